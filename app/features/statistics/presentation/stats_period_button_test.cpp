/*
 * Pins down how a period is worked out from a menu entry, how it is labelled, and how the button
 * reports it. The two table tests and the Russian one pass the day in explicitly and need no
 * container or widget. The later tests fix the day through the rig's clock and drive a real
 * button. There the button reports a choice through its callback and the test hands it back with
 * setPeriod, the same round trip the products tab makes through its query.
 */
#include "features/statistics/presentation/stats_period_button.h"

#include "features/statistics/statistics_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace stats;

class StatsPeriodButtonTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function, even a failed one, so the Russian set in russianLabels()
    // does not leak into tests that expect Uzbek texts.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // 2024-04-01 is a Monday and the first of its month.
    void entries_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");  // invalid: none
        QTest::newRow("today") << QDate(2024, 3, 7) << int(StatsPeriodEntry::today) << QDate(2024, 3, 7) << QDate();
        QTest::newRow("yesterday across a year")
            << QDate(2024, 1, 1) << int(StatsPeriodEntry::yesterday) << QDate(2023, 12, 31) << QDate();
        // Weeks begin on Monday. 7 March 2024 is a Thursday, so the start lies three days back,
        // and the end is today, not the coming Sunday.
        QTest::newRow("week on a Thursday")
            << QDate(2024, 3, 7) << int(StatsPeriodEntry::thisWeek) << QDate(2024, 3, 4) << QDate(2024, 3, 7);
        // Sunday closes the week instead of opening one: from 10 March the start is six days back.
        QTest::newRow("week on a Sunday")
            << QDate(2024, 3, 10) << int(StatsPeriodEntry::thisWeek) << QDate(2024, 3, 4) << QDate(2024, 3, 10);
        // Start and end fall together here, yet the end is still set. A week of one day and a
        // single day are different periods, and operator== tells them apart.
        QTest::newRow("week on a Monday")
            << QDate(2024, 3, 4) << int(StatsPeriodEntry::thisWeek) << QDate(2024, 3, 4) << QDate(2024, 3, 4);
        QTest::newRow("month") << QDate(2024, 3, 7) << int(StatsPeriodEntry::thisMonth) << QDate(2024, 3, 1)
                               << QDate(2024, 3, 7);
    }
    void entries() {
        QFETCH(QDate, today);
        QFETCH(int, entry);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        // The table cannot hold "none" in a QDate column, so an invalid date stands for it. It has
        // to become nullopt here, since an optional holding an invalid date is not equal to an
        // empty one.
        const StatsPeriod expected{start, end.isValid() ? std::optional<QDate>(end) : std::nullopt};
        QCOMPARE(statsPeriodOf(StatsPeriodEntry(entry), today), expected);
    }

    void labels_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");  // invalid: none
        QTest::addColumn<QString>("label");
        const QDate thu(2024, 3, 7);
        QTest::newRow("today") << thu << thu << QDate() << u"Bugun"_s;
        QTest::newRow("yesterday") << thu << thu.addDays(-1) << QDate() << u"Kecha"_s;
        QTest::newRow("another day") << thu << QDate(2024, 2, 29) << QDate() << u"29.02.2024"_s;
        QTest::newRow("week") << thu << QDate(2024, 3, 4) << thu << u"Bu hafta"_s;
        QTest::newRow("month") << thu << QDate(2024, 3, 1) << thu << u"Bu oy"_s;
        // On 1 April 2024 the week so far and the month so far are both 1 to 1 April, so the dates
        // alone cannot say which was meant; the week wins.
        QTest::newRow("a Monday's month is its week")
            << QDate(2024, 4, 1) << QDate(2024, 4, 1) << QDate(2024, 4, 1) << u"Bu hafta"_s;
        // A complete calendar month is not "this month" unless it ends today, so the dates are
        // written out.
        QTest::newRow("a month not ending today")
            << thu << QDate(2024, 2, 1) << QDate(2024, 2, 29) << u"01.02.2024 – 29.02.2024"_s;
        // The start matches this week's Monday, but the end is 6 March instead of 7 March, which
        // is enough to lose the week's name.
        QTest::newRow("the week's days ending yesterday")
            << thu << QDate(2024, 3, 4) << QDate(2024, 3, 6) << u"04.03.2024 – 06.03.2024"_s;
    }
    void labels() {
        QFETCH(QDate, today);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QString, label);
        QCOMPARE(statsPeriodLabel({start, end.isValid() ? std::optional<QDate>(end) : std::nullopt}, today), label);
    }

    void russianLabels() {
        l10n::setLanguage(u"ru");
        const QDate thu(2024, 3, 7);
        QCOMPARE(statsPeriodLabel({thu, std::nullopt}, thu), u"Сегодня"_s);
        QCOMPARE(statsPeriodLabel({thu.addDays(-1), std::nullopt}, thu), u"Вчера"_s);
        QCOMPARE(statsPeriodLabel({QDate(2024, 3, 4), thu}, thu), u"Эта неделя"_s);
        QCOMPARE(statsPeriodLabel({QDate(2024, 3, 1), thu}, thu), u"Текущий месяц"_s);
    }

    // On the program's clock: a Monday's week starts and ends today, and reads as the week.
    void theButtonOnTheClock() {
        statstest::Rig rig;
        rig.setToday(QDate(2024, 4, 1));
        std::optional<StatsPeriod> sent;
        StatsPeriodButton button(rig.container(), [&](QDate start, std::optional<QDate> end) {
            sent = StatsPeriod{start, end};
        });
        // A new button stands at today before anyone calls setPeriod.
        QCOMPARE(button.label(), u"Bugun"_s);
        button.choose(StatsPeriodEntry::thisMonth);
        QCOMPARE(sent, (StatsPeriod{QDate(2024, 4, 1), QDate(2024, 4, 1)}));
        // The period carries only dates, not the entry pressed, so a press on "this month" comes
        // back labelled as the week.
        button.setPeriod(sent->start, sent->end);
        QCOMPARE(button.label(), u"Bu hafta"_s);
        button.choose(StatsPeriodEntry::yesterday);
        QCOMPARE(sent, (StatsPeriod{QDate(2024, 3, 31), std::nullopt}));
        button.setPeriod(sent->start, sent->end);
        // Read from the inner push button, so that the text on screen is checked and not only what
        // label() returns.
        QCOMPARE(button.findChild<QPushButton*>(u"statsPeriod"_s)->text(), u"Kecha"_s);
    }

    // The picker runs from 2020-01-01 to today and opens on the current period; one picked day
    // passes no end, and cancelling changes nothing.
    void aPickedRange() {
        widgettest::prepareApplication();
        statstest::Rig rig;
        rig.setToday(QDate(2024, 3, 7));
        QWidget window;
        window.resize(1000, 700);
        auto* host = new OverlayHost(&window, rig.tc->clock());
        std::optional<StatsPeriod> sent;
        auto* button = new StatsPeriodButton(
            rig.container(),
            [&](QDate start, std::optional<QDate> end) {
                sent = StatsPeriod{start, end};
            },
            &window);
        (new QVBoxLayout(&window))->addWidget(button);
        window.show();
        button->setPeriod(QDate(2024, 3, 5), std::nullopt);
        const auto pick = [&](QDate first, QDate last, const QString& press) {
            button->choose(StatsPeriodEntry::range);
            // choose() only starts the picker's coroutine; the dialog can be looked up once things
            // have settled.
            rig.tc->settle();
            OverlayDialog* dialog = overlaytest::topDialog(*host);
            QVERIFY(dialog);
            auto* from = dialog->findChild<QCalendarWidget*>(u"rangeFirstDay"_s);
            auto* to = dialog->findChild<QCalendarWidget*>(u"rangeLastDay"_s);
            QCOMPARE(from->minimumDate(), QDate(2020, 1, 1));
            QCOMPARE(to->maximumDate(), QDate(2024, 3, 7));
            QCOMPARE(from->selectedDate(), button->period().start);
            // A single day has no end, so both calendars open on its start: 5 March twice in the
            // first pick, 1 and 10 February in the second.
            QCOMPARE(to->selectedDate(), button->period().end.value_or(button->period().start));
            from->setSelectedDate(first);
            to->setSelectedDate(last);
            overlaytest::button(dialog, press)->click();
            rig.tc->settle();
            rig.tc->advance(0);
            rig.tc->settle();
        };
        // The same day in both calendars comes back as a single day, with no end.
        pick(QDate(2024, 2, 1), QDate(2024, 2, 1), u"dateRangeOk"_s);
        QCOMPARE(sent, (StatsPeriod{QDate(2024, 2, 1), std::nullopt}));
        button->setPeriod(QDate(2024, 2, 1), QDate(2024, 2, 10));
        pick(QDate(2024, 1, 5), QDate(2024, 2, 20), u"dateRangeOk"_s);
        QCOMPARE(sent, (StatsPeriod{QDate(2024, 1, 5), QDate(2024, 2, 20)}));
        // Emptied first, because the range from the previous pick would otherwise still be there
        // and hide whether cancelling had called back.
        sent.reset();
        pick(QDate(2024, 1, 1), QDate(2024, 1, 2), u"dateRangeCancel"_s);
        QVERIFY(!sent);
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in a .cpp and not in a
// header.
BEXLORA_TEST(StatsPeriodButtonTest)
#include "stats_period_button_test.moc"
