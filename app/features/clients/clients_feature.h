#pragma once
// The clients list: its navigation item (the repository the debtors page reaches comes with
// clients_controller.h).
#include "router/feature.h"

Feature clientsFeature();
