#pragma once
// Goods receipt: its routes (the receipt list, draft links, the form), the warehouse hooks and
// the watcher of phone-scanned drafts, and the short roads into the form other features take.
#include "router/feature.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

class ProviderContainer;
class QWidget;

Feature kirimFeature();

namespace kirim {

// Imports the waybill and opens the form with it; true once the form posted the receipt.
QCoro::Task<bool> openNakladnoyKirim(ProviderContainer& container, QWidget* context, QString token);

}  // namespace kirim
