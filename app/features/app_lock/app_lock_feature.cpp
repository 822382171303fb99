#include "features/app_lock/app_lock_feature.h"

using namespace Qt::StringLiterals;

Feature appLockFeature() {
    Feature f{.name = u"app_lock"_s};
    return f;
}
