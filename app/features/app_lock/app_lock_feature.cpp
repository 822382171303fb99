/*
 * Lets the rest of the program create the lock's gate and settings section as plain widgets,
 * without their classes.
 */
#include "features/app_lock/app_lock_feature.h"

#include "features/app_lock/presentation/app_lock_gate.h"
#include "features/app_lock/presentation/app_lock_settings_section.h"

using namespace Qt::StringLiterals;

Feature appLockFeature() {
    Feature f{.name = u"app_lock"_s};
    return f;
}

QWidget* makeAppLockGate(ProviderContainer& container, QWidget* parent) {
    return new AppLockGate(container, nullptr, parent);
}

// The cast is unchecked: gate must come from makeAppLockGate(). The gate keeps its first content
// and ignores later calls.
void setAppLockGateContent(QWidget* gate, QWidget* content) { static_cast<AppLockGate*>(gate)->setContent(content); }

QWidget* makeAppLockSettingsSection(ProviderContainer& container, QWidget* parent) {
    return new AppLockSettingsSection(container, parent);
}
