#pragma once
// The clients page's state: its query (back to page 1 without search when another shop is
// selected) and the page loader, which reloads after a change of the shop's clients or of a
// client's balance. Its repository comes with it, for the features that reach the shop's clients.
#include "core/shop/ledger_reloads.h"
#include "core/state/notifier.h"
#include "features/clients/data/client_models.h"
#include "features/clients/data/clients_repository.h"

#include <QtCore/QUrl>

class ProviderContainer;

class ClientsQueryController : public Notifier<ClientsQuery> {
public:
    // Page 1 with the text trimmed.
    void setSearch(const QString& text);
    void setPage(int page);

protected:
    ClientsQuery build(Ref ref) override;
};

extern const NotifierProvider<ClientsQueryController> clientsQueryProvider;
// The query's page of the selected shop's clients; an empty page without a shop, and no request.
extern const FutureProvider<Paged<ShopClient>> clientsProvider;

// The example spreadsheet the import dialog opens in the browser: the service's file by default.
extern const Provider<QUrl> clientImportExampleUrlProvider;

// The clients page, after clients were added or removed or a client's balance changed.
void addClientsLedgerReloads(LedgerReloads& reloads);
