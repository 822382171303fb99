#pragma once
// The PIN lock: the gate the root view puts over the routed pages, and its settings section.
#include "features/app_lock/presentation/app_lock_gate.h"
#include "features/app_lock/presentation/app_lock_settings_section.h"
#include "router/feature.h"

Feature appLockFeature();
