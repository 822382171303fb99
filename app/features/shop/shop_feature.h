#pragma once
// The shop: the form dialog the shell opens; the shop pages are planned (app/app).
#include "features/shop/presentation/shop_form_dialog.h"
#include "router/feature.h"

Feature shopFeature();
