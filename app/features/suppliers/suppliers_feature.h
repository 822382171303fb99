#pragma once
// Suppliers: the page the home tabs show, and the avatar and labels the goods-receipt dialogs
// share with the supplier screens; the supplier routes are planned (app/app).
#include "features/suppliers/presentation/supplier_widgets.h"
#include "features/suppliers/presentation/suppliers_page.h"
#include "router/feature.h"

Feature suppliersFeature();
