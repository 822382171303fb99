#pragma once
#include "router/route.h"

// "/home": the home tabs, the debtors first.
RouteDef homeRoute();
