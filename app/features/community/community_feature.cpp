#include "features/community/community_feature.h"

#include "features/community/presentation/community_chat_view.h"
#include "router/route.h"

using namespace Qt::StringLiterals;

Feature communityFeature() {
    Feature f{.name = u"community"_s};
    f.shellRoutes << RouteDef{u"/community"_s, [](ProviderContainer& c, const RouteMatch&) -> QWidget* {
                                  return new community::CommunityChatView(c);
                              }};
    return f;
}
