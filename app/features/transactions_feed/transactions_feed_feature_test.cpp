/*
 * Checks what the feature hands to the program: one shell route, and a setup step whose overrides
 * bind the supplier dialog.
 */
#include "features/transactions_feed/transactions_feed_feature.h"

#include "core/state/container.h"
#include "core/time/clock.h"
#include "features/transactions_feed/transactions_feed_controller.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class TransactionsFeedFeatureTest : public QObject {
    Q_OBJECT
private slots:
    // The page in the shell, and a supplier's row bound to the suppliers' record dialog.
    void thePageAndTheSupplierDialog() {
        const Feature f = transactionsFeedFeature();
        QCOMPARE(f.shellRoutes.size(), 1);
        QCOMPARE(f.shellRoutes.first().pattern, u"/transactions-feed"_s);
        QVERIFY(f.setUp);
        FeatureSetup setup;
        f.setUp(setup);
        // The overrides gathered by setUp take effect only in a container built from them, so
        // setUp has to run before take().
        ProviderContainer bound(Clock::system(), setup.take());
        QVERIFY(bool(bound.read(feed::feedSupplierDetailProvider)));
        // A container without the overrides shows that the provider is empty by default, so the
        // binding above does come from setUp.
        ProviderContainer bare(Clock::system());
        QVERIFY(!bare.read(feed::feedSupplierDetailProvider));
    }
};

BEXLORA_TEST(TransactionsFeedFeatureTest)
#include "transactions_feed_feature_test.moc"
