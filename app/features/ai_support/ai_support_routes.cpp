#include "features/ai_support/ai_support_routes.h"

#include "core/state/container.h"
#include "features/ai_support/ai_support_controller.h"

using namespace Qt::StringLiterals;

QList<RouteDef> aiSupportRoutes() {
    RouteDef r;
    r.pattern = u"/ai-support"_s;
    // The router asks only once its own rules let the user in, so a signed-out visitor sent
    // to sign-in does not find the panel open later.
    r.redirect = [](ProviderContainer& container, const RouteMatch&) -> std::optional<QString> {
        container.notifier(aiSupportPanelProvider).open();
        return u"/home"_s;
    };
    return {r};
}
