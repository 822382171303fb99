/*
 * Builds the feature record with a name, leaving its other members at their defaults.
 */
#include "features/subscriptions/subscriptions_feature.h"

using namespace Qt::StringLiterals;

Feature subscriptionsFeature() {
    Feature f{.name = u"subscriptions"_s};
    return f;
}
