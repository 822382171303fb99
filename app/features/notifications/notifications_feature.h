#pragma once
// Notifications: the watcher that shows them on the desktop, the news tab's route and the
// counts kept for the run; the navigation item of the page comes in the navigation order.
#include "router/feature.h"

Feature notificationsFeature();
Feature notificationsPageFeature();
