#include "features/transactions_feed/presentation/feed_tab_setup.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace feed;

class FeedTabSetupTest : public QObject {
    Q_OBJECT
private slots:
    void tabs() {
        // No query: every tab both directions, all time, the shop's currency.
        for (FeedSource tab : allFeedSources)
            QCOMPARE(feedTabSetup(tab, FeedSource::client, std::nullopt, std::nullopt), FeedTabSetup{});
        // Supplier incomes in 3: this month there, all time in 3 on the other tabs.
        QCOMPARE(feedTabSetup(FeedSource::supplier, FeedSource::supplier, u"kirim"_s, 3),
                 (FeedTabSetup{u"kirim"_s, FeedPeriod::thisMonth, 3}));
        QCOMPARE(feedTabSetup(FeedSource::client, FeedSource::supplier, u"kirim"_s, 3),
                 (FeedTabSetup{std::nullopt, FeedPeriod::allTime, 3}));
        QCOMPARE(feedTabSetup(FeedSource::employee, FeedSource::supplier, u"kirim"_s, 3),
                 (FeedTabSetup{std::nullopt, FeedPeriod::allTime, 3}));
        // The employees' feed starts at all time whatever it is opened for.
        QCOMPARE(feedTabSetup(FeedSource::employee, FeedSource::employee, u"chiqim"_s, std::nullopt),
                 (FeedTabSetup{u"chiqim"_s, FeedPeriod::allTime, std::nullopt}));
        // "all" and other texts mean both.
        QCOMPARE(feedTabSetup(FeedSource::client, FeedSource::client, u"all"_s, std::nullopt), FeedTabSetup{});
        QCOMPARE(feedTabSetup(FeedSource::client, FeedSource::client, u"Kirim"_s, std::nullopt), FeedTabSetup{});
    }

    void currencyAndKey() {
        QCOMPARE(feedTabCurrency(3, 2), 3);
        QCOMPARE(feedTabCurrency(std::nullopt, 2), 2);
        QCOMPARE(feedTabCurrency(std::nullopt, std::nullopt), 1);
        QCOMPARE(feedViewKey(FeedSource::supplier, 7), u"feed-supplier-7"_s);
    }
};

BEXLORA_TEST(FeedTabSetupTest)
#include "feed_tab_setup_test.moc"
