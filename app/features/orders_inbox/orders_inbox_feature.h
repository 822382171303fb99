#pragma once
// Incoming orders; the page is planned (app/app).
#include "router/feature.h"

Feature ordersInboxFeature();
