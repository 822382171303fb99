#include "features/clients/clients_routes.h"

#include "features/clients/presentation/clients_page.h"

using namespace Qt::StringLiterals;

QString clientsLocation() { return u"/clients"_s; }

RouteDef clientsRoute() {
    return {clientsLocation(), [](ProviderContainer& c, const RouteMatch&) -> QWidget* { return new ClientsPage(c); }};
}
