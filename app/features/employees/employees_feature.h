#pragma once
// Employees: the list page with its dialogs (the form, balance currencies, deletion).
#include "router/feature.h"

Feature employeesFeature();
