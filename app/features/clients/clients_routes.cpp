/*
 * Ties the clients location to its page and wraps the two client dialogs as plain tasks that other
 * features can await.
 */
#include "features/clients/clients_routes.h"

#include "features/clients/presentation/add_client_dialog.h"
#include "features/clients/presentation/clients_page.h"
#include "features/clients/presentation/import_clients_dialog.h"

using namespace Qt::StringLiterals;

QString clientsLocation() { return u"/clients"_s; }

RouteDef clientsRoute() {
    return {clientsLocation(), [](ProviderContainer& c, const RouteMatch&) -> QWidget* { return new ClientsPage(c); }};
}

QCoro::Task<void> showClientsAddClientDialog(QWidget* context, ProviderContainer& container) {
    // The dialog's result is dropped on purpose of the signature: the caller learns that the
    // dialog closed, not whether a client was added.
    QCoro::Task<std::optional<AddClientResult>> showing = showAddClientDialog(context, container);
    (void)co_await std::move(showing);
}

QCoro::Task<void> showClientsImportDialog(QWidget* context, ProviderContainer& container) {
    QCoro::Task<void> showing = showImportClientsDialog(context, container);
    co_await std::move(showing);
}
