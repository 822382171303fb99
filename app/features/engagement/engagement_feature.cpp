#include "features/engagement/engagement_feature.h"

using namespace Qt::StringLiterals;

Feature engagementFeature() {
    Feature f{.name = u"engagement"_s};
    return f;
}
