#pragma once
// Suppliers: the page the home tabs show; the supplier routes are planned (app/app).
#include "features/suppliers/presentation/suppliers_page.h"
#include "router/feature.h"

Feature suppliersFeature();
