/*
 * Builds the feature whose setup step overrides the shell factory provider with AppShell's own
 * factory.
 */
#include "features/shell/shell_feature.h"

#include "features/shell/app_shell.h"
#include "router/shell_host.h"

using namespace Qt::StringLiterals;

Feature shellFeature() {
    Feature f{.name = u"shell"_s};
    f.setUp = [](FeatureSetup& s) { s.add(shellFactoryProvider.overrideWithValue(AppShell::factory())); };
    return f;
}
