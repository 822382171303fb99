#pragma once
// Shop management: the shop page with the create-shop form, and the sellers' pages under it.
#include "router/feature.h"

#include <qcoro/qcorotask.h>

class ProviderContainer;
class QWidget;

Feature shopFeature();

// Opens the shop form in create mode and completes when it closes.
QCoro::Task<void> showCreateShopDialog(QWidget* context, ProviderContainer& container);
