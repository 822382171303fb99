/*
 * Pins down the label and date rules with fixed days, so the results do not depend on when the
 * test runs. The picker cases sit on the edges of the offered range.
 */
#include "features/transactions_feed/presentation/feed_period_choice.h"

#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace feed;

class FeedPeriodChoiceTest : public QObject {
    Q_OBJECT
private slots:
    void chipLabels() {
        QCOMPARE(feedPeriodChipLabel(FeedPeriod::last14d, std::nullopt), u"Oxirgi 14 kun"_s);
        QCOMPARE(feedPeriodChipLabel(FeedPeriod::custom, std::nullopt), u"Davrni tanlash"_s);
        const FeedDateRange range{QDate(2024, 3, 1), QDate(2024, 3, 5)};
        QCOMPARE(feedPeriodChipLabel(FeedPeriod::custom, range), u"01.03.2024 \u2014 05.03.2024"_s);
        // A range kept beside another period does not name its chip.
        QCOMPARE(feedPeriodChipLabel(FeedPeriod::today, range), u"Bugun"_s);
    }

    void picker() {
        const QDate today(2024, 3, 5);
        QCOMPARE(customPickerBounds(today), (FeedDateRange{QDate(2021, 1, 1), today}));
        // Equal to the bounds at both ends, which still counts as inside because the comparison is
        // strict.
        const FeedDateRange inside{QDate(2021, 1, 1), today};
        QCOMPARE(customPickerPreselection(inside, today), inside);
        // One day before the first offered day is enough to lose the preselection.
        QCOMPARE(customPickerPreselection(FeedDateRange{QDate(2020, 12, 31), today}, today), std::nullopt);
        // The end is one day after today, so the upper bound alone rejects this range.
        QCOMPARE(customPickerPreselection(FeedDateRange{QDate(2024, 3, 1), QDate(2024, 3, 6)}, today), std::nullopt);
        QCOMPARE(customPickerPreselection(std::nullopt, today), std::nullopt);
        QCOMPARE(pickedFeedRange(QDate(2024, 3, 5), QDate(2024, 2, 1)),
                 (FeedDateRange{QDate(2024, 2, 1), QDate(2024, 3, 5)}));
        // Ends already in order must pass through unchanged.
        QCOMPARE(pickedFeedRange(QDate(2024, 2, 1), QDate(2024, 3, 5)),
                 (FeedDateRange{QDate(2024, 2, 1), QDate(2024, 3, 5)}));
    }
};

BEXLORA_TEST(FeedPeriodChoiceTest)
#include "feed_period_choice_test.moc"
