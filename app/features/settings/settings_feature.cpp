/*
 * Packs the settings routes into two features: the root page goes to the navigation routes, the
 * section pattern to the shell's.
 */
#include "features/settings/settings_feature.h"

#include "features/settings/settings_routes.h"
#include "router/route.h"

using namespace Qt::StringLiterals;

Feature settingsSectionsFeature() {
    Feature f{.name = u"settings_sections"_s};
    f.shellRoutes << settings::settingsExtraRoutes();
    return f;
}

Feature settingsFeature() {
    Feature f{.name = u"settings"_s};
    f.navigationRoutes << settings::settingsRootRoute();
    return f;
}
