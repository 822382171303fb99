/*
 * Puts the report pages into the app's shell routes and, at set-up, overrides the empty receipt
 * opener with one that forwards to the sales feature, so the reports' controller code needs no
 * direct link to that feature.
 */
#include "features/operation_reports/operation_reports_feature.h"

#include "features/operation_reports/operation_reports_controller.h"
#include "features/sales/sales_feature.h"

using namespace Qt::StringLiterals;

Feature operationReportsFeature() {
    Feature f{.name = u"operation_reports"_s};
    f.shellRoutes << opreports::operationReportsRoutes();
    // A sale's row opens the point of sale's own receipt dialog.
    f.setUp = [](FeatureSetup& s) {
        s.add(opreports::saleReceiptOpenerProvider.overrideWithValue(
            [](ProviderContainer& container, QWidget* context, qint64 debtId) {
                return showSaleReceipt(container, context, debtId);
            }));
    };
    return f;
}
