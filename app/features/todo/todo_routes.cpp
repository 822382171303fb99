/*
 * Maps the to-do path to a builder of its page.
 */
#include "features/todo/todo_routes.h"

#include "features/todo/presentation/todo_page.h"
#include "router/route.h"

namespace todo {

QList<RouteDef> todoRoutes() {
    // Each call makes a new page without a parent, so the caller must own it.
    return {{QStringView(todoPath).toString(),
             [](ProviderContainer& c, const RouteMatch&) -> QWidget* { return new TodoPage(c); }}};
}

}  // namespace todo
