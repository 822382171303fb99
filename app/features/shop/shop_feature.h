#pragma once
// Shop management: the shop page with the create-shop form, and the sellers' pages under it.
#include "features/shop/presentation/shop_form_dialog.h"
#include "router/feature.h"

Feature shopFeature();
