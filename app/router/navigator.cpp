#include "router/navigator.h"

#include "core/state/container.h"
#include "router/router.h"

// The router belongs to the container; this provider only hands it out under its interface.
const ServiceProvider<Navigator> navigatorProvider =
    ServiceProvider<Navigator>::borrowed([](Ref ref) -> Navigator& { return ref.read(routerProvider); });
