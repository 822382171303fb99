#include "features/sales/presentation/checkout_dialog.h"

namespace sales {

// Stand-in until the dialog is built: closed at once without a sale.
QCoro::Task<std::optional<qint64>> showSaleCheckoutDialog(ProviderContainer&, QWidget*, SalesCalcSaveDebtArgs,
                                                          SaleCheckoutOptions) {
    co_return std::nullopt;
}

}  // namespace sales
