#pragma once
// The point of sale, and the receipt dialog of one sale that other features open.
#include "router/feature.h"

#include <qcoro/qcorotask.h>

class ProviderContainer;
class QWidget;

Feature salesFeature();

// Shows the receipt of the sale with that debt id in a dialog over context; completes when it
// closes.
QCoro::Task<> showSaleReceipt(ProviderContainer& container, QWidget* context, qint64 debtId);
