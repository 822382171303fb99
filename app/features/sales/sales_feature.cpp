/*
 * Registers the sales routes and a ledger reload setup step as one feature, and forwards receipt
 * requests to the sales dialog.
 */
#include "features/sales/sales_feature.h"

#include "core/shop/ledger_reloads.h"
#include "features/sales/presentation/receipt_page.h"
#include "features/sales/sales_controller.h"
#include "features/sales/sales_routes.h"

using namespace Qt::StringLiterals;

Feature salesFeature() {
    Feature f{.name = u"sales"_s};
    f.shellRoutes << salesRoutes();
    f.setUp = [](FeatureSetup& s) { sales::addSalesLedgerReloads(s.shared<LedgerReloads>()); };
    return f;
}

QCoro::Task<> showSaleReceipt(ProviderContainer& container, QWidget* context, qint64 debtId) {
    // Not a coroutine itself: the dialog's own task goes straight to the caller.
    return sales::showSaleReceiptDialog(container, context, debtId);
}
