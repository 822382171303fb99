/*
 * Maps the /home path to a new HomeTabsPage built with the container it is given.
 */
#include "features/debtors/debtors_routes.h"

#include "features/debtors/presentation/home_tabs_page.h"

using namespace Qt::StringLiterals;

RouteDef homeRoute() {
    return {u"/home"_s,
            [](ProviderContainer& container, const RouteMatch&) -> QWidget* { return new HomeTabsPage(container); }};
}
