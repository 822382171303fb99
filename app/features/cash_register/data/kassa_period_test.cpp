/*
 * Checks how a range of days becomes request values and on-screen text, and how the main page's
 * filter is copied. The two table-driven tests take their rows from the matching _data slot: one
 * sends a range through both the list form and the statistics form, the other tries the heading
 * with different bounds, summary texts and periods. Wherever an anchor day is needed it is fixed
 * at 1 April 2025, so the results don't depend on the clock. The expected labels are Uzbek unless
 * a test switches the language itself.
 */
#include "features/cash_register/data/kassa_period.h"

#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {
// Keeps the query's own order, so comparing the result also fails when entries are right but
// swapped.
QStringList kassaQueryItems(const Query& query) {
    QStringList out;
    for (const auto& [k, v] : query) out << k + u'=' + v;
    return out;
}
const KassaRange kassaMarch = KassaRange::customDays(QDate(2025, 3, 3), QDate(2025, 3, 9));
}  // namespace

// The test tables store column values by meta type, so both types are declared before addColumn
// and QFETCH use them.
Q_DECLARE_METATYPE(KassaRange)
Q_DECLARE_METATYPE(KassaPeriod)

class KassaPeriodTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test function and each data row, even a failed one. Without it the Russian
    // set in captions would carry over to later tests that expect Uzbek.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // What the list and balances send, and what the statistics send for the same range.
    void queries_data() {
        QTest::addColumn<KassaRange>("range");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QStringList>("stats");
        QTest::newRow("all time") << KassaRange::allTime() << QStringList{}
                                  << QStringList{u"period=all_time"_s, u"date=2025-04-01"_s};
        // One day alone is not enough: the list form sends nothing, while the statistics form
        // still names the period but drops the 3 March it was given.
        QTest::newRow("custom without days") << KassaRange{KassaPeriod::custom, QDate(2025, 3, 3), std::nullopt}
                                             << QStringList{} << QStringList{u"period=custom"_s, u"date=2025-04-01"_s};
        QTest::newRow("custom") << kassaMarch
                                << QStringList{u"period=custom"_s, u"from=2025-03-03"_s, u"to=2025-03-09"_s}
                                << QStringList{u"period=custom"_s, u"date=2025-04-01"_s, u"from=2025-03-03"_s,
                                               u"to=2025-03-09"_s};
        QTest::newRow("this week") << KassaRange{KassaPeriod::thisWeek} << QStringList{u"period=this_week"_s}
                                   << QStringList{u"period=this_week"_s, u"date=2025-04-01"_s};
        QTest::newRow("last 365 days") << KassaRange{KassaPeriod::last365Days} << QStringList{u"period=last_365_days"_s}
                                       << QStringList{u"period=last_365_days"_s, u"date=2025-04-01"_s};
    }
    void queries() {
        QFETCH(KassaRange, range);
        QFETCH(QStringList, list);
        QFETCH(QStringList, stats);
        QCOMPARE(kassaQueryItems(range.toListQuery()), list);
        const KassaStatsQuery q = KassaStatsQuery::of(range, QDate(2025, 4, 1));
        // An absent bound adds no entry, so a row that expects no "from" fails if one is set, even
        // to an empty text.
        QStringList sent{u"period="_s + q.period, u"date="_s + q.date};
        if (q.from) sent << u"from="_s + *q.from;
        if (q.to) sent << u"to="_s + *q.to;
        QCOMPARE(sent, stats);
    }

    void wireTextsAndChips() {
        const QStringList wire{u"today"_s,      u"this_week"_s,    u"last_7_days"_s, u"last_14_days"_s,
                               u"this_month"_s, u"last_30_days"_s, u"this_year"_s,   u"last_365_days"_s,
                               u"custom"_s,     u"all_time"_s};
        // The index is cast straight to the enum, so this list must follow the enum's order; a
        // period inserted in the middle shifts the ones after it.
        for (int i = 0; i < wire.size(); ++i) QCOMPARE(kassaPeriodWireText(KassaPeriod(i)), wire[i]);
        const QList<KassaPeriod> chips = kassaChipPeriods();
        // Ten periods less this year leaves nine, with all time at index 7 and the custom range at
        // index 8.
        QCOMPARE(chips.size(), 9);
        QVERIFY(!chips.contains(KassaPeriod::thisYear));
        QCOMPARE(chips.at(7), KassaPeriod::allTime);
        QCOMPARE(chips.last(), KassaPeriod::custom);
    }

    void captions() {
        QCOMPARE(kassaMarch.caption(), u"03.03.2025 \u2013 09.03.2025"_s);
        QCOMPARE(KassaRange{KassaPeriod::custom}.caption(), u"Boshqa davr"_s);
        QCOMPARE(KassaRange{KassaPeriod::last365Days}.caption(), u"1 yil"_s);
        l10n::setLanguage(u"ru");
        QCOMPARE(KassaRange{KassaPeriod::last365Days}.caption(), u"1 год"_s);
        QCOMPARE(KassaRange::allTime().caption(), u"Все"_s);
        // Choosing the same chip twice gives an equal range.
        QCOMPARE(KassaRange{KassaPeriod::today}, KassaRange{KassaPeriod::today});
        // The ranges differ only in their last day, 9 against 10 March, which must be enough to
        // make them unequal.
        QVERIFY(kassaMarch != KassaRange::customDays(QDate(2025, 3, 3), QDate(2025, 3, 10)));
    }

    void headerLabel_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<KassaPeriod>("period");
        QTest::addColumn<QString>("summaryDate");
        QTest::addColumn<QString>("shown");
        // All time wins over both the bounds and the summary's text.
        QTest::newRow("all time") << u"2025-01-01"_s << u"2025-03-01"_s << KassaPeriod::allTime << u"Mart"_s
                                  << u"Barcha vaqt"_s;
        // The time after the day is dropped from the second bound.
        QTest::newRow("bounds as dates") << u"2025-03-01"_s << u"2025-03-31T23:59:59"_s << KassaPeriod::thisMonth
                                         << u"Mart"_s << u"01.03.2025 \u2013 31.03.2025"_s;
        // A bound that can't be read as a date is shown as it came, while the other is still
        // formatted.
        QTest::newRow("a bound that is no date")
            << u"boshi"_s << u"2025-03-31"_s << KassaPeriod::thisMonth << QString() << u"boshi \u2013 31.03.2025"_s;
        QTest::newRow("today: never the bounds")
            << u"2025-04-01"_s << u"2025-04-01"_s << KassaPeriod::today << u"1-aprel"_s << u"1-aprel"_s;
        // A single bound makes no range, so the summary's text is used.
        QTest::newRow("one bound") << QString() << u"2025-04-01"_s << KassaPeriod::thisWeek << u"Hafta"_s << u"Hafta"_s;
        QTest::newRow("nothing: today") << QString() << QString() << KassaPeriod::today << QString() << u"01.04.2025"_s;
    }
    void headerLabel() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(KassaPeriod, period);
        QFETCH(QString, summaryDate);
        QFETCH(QString, shown);
        QCOMPARE(kassaPeriodHeaderLabel(from, to, period, summaryDate, QDate(2025, 4, 1)), shown);
    }

    void filterCopy() {
        const KassaFilter f{3, u"cash"_s, kassaMarch, 4, 2};
        QCOMPARE(f.copyWith({}), f);
        // The outer optional is set and the inner one is empty, which means "change it to none";
        // leaving the field out would keep "cash".
        const KassaFilter cleared = f.copyWith({.paymentGroup = std::make_optional(std::optional<QString>())});
        QCOMPARE(cleared.paymentGroup, std::nullopt);
        QCOMPARE(cleared.range, kassaMarch);
        QCOMPARE(f.copyWith({.incomePage = 7}), (KassaFilter{3, u"cash"_s, kassaMarch, 4, 7}));
    }
};

BEXLORA_TEST(KassaPeriodTest)
#include "kassa_period_test.moc"
