#pragma once
// Stand-in until the edit dialog lands.
#include "core/printer/receipt_models.h"

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderContainer;
class QWidget;

namespace sales {
QCoro::Task<std::optional<bool>> showSaleEditDialog(ProviderContainer& container, QWidget* context,
                                                    ReceiptData receipt);
}  // namespace sales
