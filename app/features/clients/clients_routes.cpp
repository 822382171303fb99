#include "features/clients/clients_routes.h"

#include "features/clients/presentation/clients_page.h"

using namespace Qt::StringLiterals;

RouteDef clientsRoute() {
    return {u"/clients"_s, [](ProviderContainer& c, const RouteMatch&) -> QWidget* { return new ClientsPage(c); }};
}
