/*
 * Builds the Feature value named ai_support and fills in its shell routes.
 */
#include "features/ai_support/ai_support_feature.h"

#include "features/ai_support/ai_support_routes.h"

using namespace Qt::StringLiterals;

Feature aiSupportFeature() {
    Feature f{.name = u"ai_support"_s};
    f.shellRoutes << aiSupportRoutes();
    return f;
}
