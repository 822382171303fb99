#pragma once
// The PIN lock: the gate the root view puts over the routed pages, and its settings section.
#include "router/feature.h"

class ProviderContainer;
class QWidget;

Feature appLockFeature();

// The gate over content: it locks what it holds behind the PIN when the settings ask for it.
QWidget* makeAppLockGate(ProviderContainer& container, QWidget* parent);
void setAppLockGateContent(QWidget* gate, QWidget* content);

// The lock's section of the security settings: on and off, the idle time, a new PIN.
QWidget* makeAppLockSettingsSection(ProviderContainer& container, QWidget* parent);
