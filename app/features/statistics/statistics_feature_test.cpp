/*
 * Runs the feature's setUp and builds one container with the collected overrides and one without,
 * to show where the employees tab's factory comes from.
 */
#include "features/statistics/statistics_feature.h"

#include "core/state/container.h"
#include "core/time/clock.h"
#include "features/statistics/presentation/stats_employees_tab.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class StatisticsFeatureTest : public QObject {
    Q_OBJECT
private slots:
    // The employees tab gets the transactions feed's view once the feature is set up.
    void theEmployeesTabIsBoundToTheFeed() {
        const Feature f = statisticsFeature();
        QVERIFY(f.setUp);
        FeatureSetup setup;
        f.setUp(setup);
        ProviderContainer bound(Clock::system(), setup.take());
        QVERIFY(bool(bound.read(stats::employeeFeedFactoryProvider)));
        // Without the overrides the factory is empty, so code that reads it has to check before
        // calling.
        ProviderContainer bare(Clock::system());
        QVERIFY(!bare.read(stats::employeeFeedFactoryProvider));
    }
};

BEXLORA_TEST(StatisticsFeatureTest)
#include "statistics_feature_test.moc"
