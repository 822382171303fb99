/*
 * Plugs the feed into the program: its route goes into the shell, and its setup step overrides the
 * provider through which a supplier's row opens a dialog. The link to the suppliers' feature is
 * thus made here at setup. The embedded employees' view is built here as well.
 */
#include "features/transactions_feed/transactions_feed_feature.h"

#include "features/suppliers/suppliers_feature.h"
#include "features/transactions_feed/presentation/transactions_feed_view.h"
#include "features/transactions_feed/transactions_feed_controller.h"

using namespace Qt::StringLiterals;

Feature transactionsFeedFeature() {
    Feature f{.name = u"transactions_feed"_s};
    f.shellRoutes << feed::transactionsFeedRoutes();
    // A supplier's row opens the suppliers' own record dialog.
    f.setUp = [](FeatureSetup& s) {
        s.add(feed::feedSupplierDetailProvider.overrideWithValue(
            [](QWidget* context, ProviderContainer& container, qint64 supplierId, qint64 transactionId) {
                return showSupplierTransactionDetailDialog(context, container, supplierId, transactionId);
            }));
    };
    return f;
}

QWidget* feed::makeEmployeeFeedView(ProviderContainer& container, qint64 shopId, int currencyId, QWidget* parent) {
    // Without a direction the view lists incomes and expenses together.
    return new TransactionsFeedView(container, FeedSource::employee, shopId, currencyId, std::nullopt,
                                    FeedPeriod::allTime, parent);
}
