#pragma once
// The cash register: its state, and its routes in the shell.
#include "features/cash_register/cash_register_controller.h"
#include "router/feature.h"

Feature cashRegisterFeature();
