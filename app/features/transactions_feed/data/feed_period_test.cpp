/*
 * Checks the period arithmetic against dates worked out by hand, first on plain days and then in
 * time zones where the clock changes. The table-driven test resolves each row twice, from the day
 * itself and from instants at both ends of that day, and expects equal ranges. The remaining tests
 * cover name lookup and the value semantics of a range.
 */
#include "features/transactions_feed/data/feed_period.h"

#include "features/transactions_feed/transactions_feed_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QDateTime>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace feed;

class FeedPeriodTest : public QObject {
    Q_OBJECT
private slots:
    void resolvesOnTheLocalDay_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("period");
        QTest::addColumn<QString>("start");
        const QDate tuesday(2024, 3, 5);
        QTest::newRow("all time") << tuesday << int(FeedPeriod::allTime) << u"2000-01-01"_s;
        QTest::newRow("today") << tuesday << int(FeedPeriod::today) << u"2024-03-05"_s;
        QTest::newRow("this week") << tuesday << int(FeedPeriod::thisWeek) << u"2024-03-04"_s;
        // Nine days from 21 to 29 February and five in March make 14.
        QTest::newRow("14 days") << tuesday << int(FeedPeriod::last14d) << u"2024-02-21"_s;
        QTest::newRow("this month") << tuesday << int(FeedPeriod::thisMonth) << u"2024-03-01"_s;
        // 26 days of January, 29 of February and 5 of March make 60; in a common year the start
        // would be a day earlier.
        QTest::newRow("60 days, leap February") << tuesday << int(FeedPeriod::last60d) << u"2024-01-06"_s;
        // Sunday closes the week that began on Monday the 4th; it does not open a new one.
        QTest::newRow("week on a Sunday") << QDate(2024, 3, 10) << int(FeedPeriod::thisWeek) << u"2024-03-04"_s;
        QTest::newRow("week on a Monday") << QDate(2024, 3, 11) << int(FeedPeriod::thisWeek) << u"2024-03-11"_s;
        QTest::newRow("month on the 1st") << QDate(2024, 3, 1) << int(FeedPeriod::thisMonth) << u"2024-03-01"_s;
    }
    void resolvesOnTheLocalDay() {
        QFETCH(QDate, today);
        QFETCH(int, period);
        QFETCH(QString, start);
        const std::optional<FeedDateRange> range = resolve(FeedPeriod(period), today);
        // Must come before the comparisons, which read through the optional.
        QVERIFY(range);
        QCOMPARE(range->startParam(), start);
        QCOMPARE(range->endParam(), today.toString(u"yyyy-MM-dd"_s));
        // The time of day never matters.
        for (QTime t : {QTime(0, 0), QTime(23, 59, 59)})
            QCOMPARE(resolveAt(FeedPeriod(period), QDateTime(today, t).toMSecsSinceEpoch()), range);
    }

    void customHasNoRange() { QVERIFY(!resolve(FeedPeriod::custom, QDate(2024, 3, 5))); }

    // Runs of days are counted on the calendar, across a clock change and on a day without a
    // midnight.
    void clockChanges() {
        {
            feedtest::Zone berlin("Europe/Berlin");
            // Clocks in Berlin went forward on 31 March 2024. Going back 13 times 24 hours from
            // 00:30 on 2 April would land at 23:30 on 19 March, one day too early; counting
            // calendar days gives the 20th.
            const qint64 now = QDateTime(QDate(2024, 4, 2), QTime(0, 30)).toMSecsSinceEpoch();
            QCOMPARE(resolveAt(FeedPeriod::last14d, now)->startParam(), u"2024-03-20"_s);
            QCOMPARE(resolveAt(FeedPeriod::last60d, now)->startParam(), u"2024-02-03"_s);
        }
        {
            feedtest::Zone cairo("Africa/Cairo");
            // Cairo's clocks jumped from 00:00 to 01:00 on this day, so code that builds a local
            // midnight for it would get no valid time.
            const qint64 now = QDateTime(QDate(2024, 4, 26), QTime(12, 0)).toMSecsSinceEpoch();
            for (FeedPeriod p : allFeedPeriods) {
                // Custom resolves to no range, so it has nothing to compare.
                if (p == FeedPeriod::custom) continue;
                const std::optional<FeedDateRange> range = resolveAt(p, now);
                QVERIFY(range);
                QCOMPARE(range->endParam(), u"2024-04-26"_s);
            }
            QCOMPARE(resolveAt(FeedPeriod::thisWeek, now)->startParam(), u"2024-04-22"_s);
        }
    }

    void fromName() {
        QCOMPARE(feedPeriodFromName(u"thisMonth"_s), FeedPeriod::thisMonth);
        QCOMPARE(feedPeriodFromName(u"custom"_s), FeedPeriod::custom);
        QCOMPARE(feedPeriodFromName(u"last60d"_s), FeedPeriod::last60d);
        // Names match by exact case; a near miss gives none rather than a default period.
        QCOMPARE(feedPeriodFromName(u"ThisMonth"_s), std::nullopt);
        QCOMPARE(feedPeriodFromName(u""_s), std::nullopt);
        QCOMPARE(feedPeriodFromName(std::nullopt), std::nullopt);
    }

    void rangesCompareByValue() {
        const FeedDateRange a{QDate(2024, 3, 1), QDate(2024, 3, 5)};
        const FeedDateRange b{QDate(2024, 3, 1), QDate(2024, 3, 5)};
        QCOMPARE(a, b);
        // Equal ranges must hash alike, or a hash container would treat them as different keys.
        QCOMPARE(qHash(a), qHash(b));
        QVERIFY(!(a == FeedDateRange{QDate(2024, 3, 1), QDate(2024, 3, 6)}));
        // The year is padded to four digits, as the parameter format demands.
        QCOMPARE((FeedDateRange{QDate(999, 1, 2), QDate(999, 1, 2)}).startParam(), u"0999-01-02"_s);
    }
};

BEXLORA_TEST(FeedPeriodTest)
#include "feed_period_test.moc"
