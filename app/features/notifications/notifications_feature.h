#pragma once
// Notifications: the watcher that shows them on the desktop.
#include "router/feature.h"

Feature notificationsFeature();
