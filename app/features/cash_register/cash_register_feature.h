#pragma once
// The cash register: for now its state alone; its pages and routes follow.
#include "features/cash_register/cash_register_controller.h"
#include "router/feature.h"

Feature cashRegisterFeature();
