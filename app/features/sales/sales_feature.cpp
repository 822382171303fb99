#include "features/sales/sales_feature.h"

#include "features/sales/presentation/receipt_page.h"
#include "features/sales/sales_routes.h"

using namespace Qt::StringLiterals;

Feature salesFeature() {
    Feature f{.name = u"sales"_s};
    f.shellRoutes << salesRoutes();
    return f;
}

QCoro::Task<> showSaleReceipt(ProviderContainer& container, QWidget* context, qint64 debtId) {
    return sales::showSaleReceiptDialog(container, context, debtId);
}
