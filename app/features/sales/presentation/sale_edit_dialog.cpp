#include "features/sales/presentation/sale_edit_dialog.h"

namespace sales {
QCoro::Task<std::optional<bool>> showSaleEditDialog(ProviderContainer&, QWidget*, ReceiptData) {
    co_return std::nullopt;
}
}  // namespace sales
