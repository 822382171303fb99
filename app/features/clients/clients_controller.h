#pragma once
// The clients page's state: its query (back to page 1 without search when another shop is
// selected), the page loader and the helper every writer of clients calls.
#include "core/state/notifier.h"
#include "features/clients/data/client_models.h"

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

// After clients were added: reloads the clients page, the debtor list and the shop's total.
void invalidateClientLists(ProviderContainer& container);
void invalidateClientLists(const Ref& ref);
