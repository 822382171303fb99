/*
 * Maps one path to a factory that builds a new page from the container.
 */
#include "features/guidance/guidance_routes.h"

#include "features/guidance/presentation/guidance_videos_page.h"

using namespace Qt::StringLiterals;

QList<RouteDef> guidanceRoutes() {
    return {{u"/guidance"_s,
             [](ProviderContainer& c, const RouteMatch&) -> QWidget* { return new GuidanceVideosPage(c); }}};
}
