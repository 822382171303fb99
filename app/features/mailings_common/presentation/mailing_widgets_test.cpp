/*
 * Checks the mailing widgets and their shared rules by building them directly and comparing what
 * they show, colour and report with literal values. Slots with a matching _data slot run once per
 * row of that table; the others run once. The send-time tests start a coroutine through a small
 * helper, work the dialogs in a fixture host like a user and wait for the helper to store the
 * answer. They set the fixture's clock first, so the outcome does not hang on the real time. The
 * interface language and the theme are shared by the whole process, so a test that changes one
 * relies on it being put back afterwards.
 */
#include "features/mailings_common/presentation/mailing_widgets.h"

#include "shared/l10n/l10n.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;
using namespace mailings;

namespace {
using MwSpans = QList<TextSpan>;

// Only the two balance maps vary between rows; the id and name are filler that the balance checks
// never look at.
MailingClient mwClient(MailingBalances in, MailingBalances out) {
    MailingClient c;
    c.id = 1;
    c.name = u"Aziz"_s;
    c.inBalances = std::move(in);
    c.outBalances = std::move(out);
    return c;
}

// The two optionals answer different questions: the outer one is filled once the coroutine has
// finished, the inner one is empty when no time came out of it. A test can so tell "still asking"
// from "cancelled". The target of out must live until the answer is written.
QCoro::Task<void> mwAskSendTime(QWidget* context, std::optional<std::optional<QDateTime>>* out) {
    *out = co_await pickScheduleDateTime(context, u"Yuborish vaqti"_s);
}

// 20.12.2026 14:20:30 in the tests' time zone.
const QDateTime mwNow(QDate(2026, 12, 20), QTime(14, 20, 30));
}  // namespace

class MailingWidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Qt Test calls this after each row, also after one that failed, so a switch to Russian cannot
    // leak into the next row, whose expected texts are Uzbek.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void thePagerLeadsOnlySomewhere_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("last");
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("forward");
        QTest::newRow("1 / 1") << 1 << 1 << false << false;
        // On the last page only the way back is open. The first row, a single page, is both ends
        // at once and closes both ways.
        QTest::newRow("3 / 3") << 3 << 3 << true << false;
        QTest::newRow("1 / 3") << 1 << 3 << false << true;
    }
    void thePagerLeadsOnlySomewhere() {
        QFETCH(int, page);
        QFETCH(int, last);
        QFETCH(bool, back);
        QFETCH(bool, forward);
        MailingPager pager(page, last, [](int) {});
        QCOMPARE(pager.firstButton()->isEnabled(), back);
        QCOMPARE(pager.previousButton()->isEnabled(), back);
        QCOMPARE(pager.nextButton()->isEnabled(), forward);
        QCOMPARE(pager.lastButton()->isEnabled(), forward);
        QCOMPARE(pager.text(), u"%1 / %2"_s.arg(page).arg(last));
    }

    void thePagerAsksForItsPages() {
        QList<int> asked;
        // The callback only records the number and never calls setPage, so the pager stays on page
        // 3 of 5. The four clicks therefore give 1, 3 - 1 = 2, 3 + 1 = 4 and 5, each counted from
        // page 3.
        MailingPager pager(3, 5, [&asked](int page) { asked << page; });
        pager.show();
        for (QToolButton* b : {pager.firstButton(), pager.previousButton(), pager.nextButton(), pager.lastButton()})
            QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(asked, (QList<int>{1, 2, 4, 5}));
    }

    void boldMarkup_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<MwSpans>("spans");
        // An empty text gives an empty list, not one span holding an empty string.
        QTest::newRow("empty") << QString() << MwSpans{};
        QTest::newRow("plain") << u"Salom"_s << MwSpans{{u"Salom"_s, false}};
        QTest::newRow("two marked words") << u"Hurmatli <b>Aziz</b>, qarzingiz <b>5 000</b> so'm."_s
                                          << MwSpans{{u"Hurmatli "_s, false},
                                                     {u"Aziz"_s, true},
                                                     {u", qarzingiz "_s, false},
                                                     {u"5 000"_s, true},
                                                     {u" so'm."_s, false}};
        QTest::newRow("across a line break") << u"<b>Bir\nikki</b>"_s << MwSpans{{u"Bir\nikki"_s, true}};
        // A match running on to the last closing tag would make one bold span of "a</b>b<b>c";
        // each opening tag has to pair with the nearest closing one.
        QTest::newRow("shortest run") << u"<b>a</b>b<b>c</b>"_s
                                      << MwSpans{{u"a"_s, true}, {u"b"_s, false}, {u"c"_s, true}};
        // A tag that is never closed stays in the text as typed and joins the plain span before
        // it, so no characters are lost.
        QTest::newRow("second tag unclosed")
            << u"<b>Ism</b> va <b>qoldiq"_s << MwSpans{{u"Ism"_s, true}, {u" va <b>qoldiq"_s, false}};
        QTest::newRow("tags compared exactly") << u"<B>Ism</B>"_s << MwSpans{{u"<B>Ism</B>"_s, false}};
    }
    void boldMarkup() {
        QFETCH(QString, text);
        QFETCH(MwSpans, spans);
        QCOMPARE(boldSpans(text), spans);
        // Joining the spans must give the same words as stripping the tags, which ties the two
        // functions together: an unclosed or upper-case tag has to survive in both.
        QString words;
        for (const TextSpan& span : spans) words += span.text;
        QCOMPARE(format::withoutBoldTags(text), words);
    }

    void batchStatuses_data() {
        QTest::addColumn<std::optional<QString>>("status");
        QTest::addColumn<QString>("uz");
        QTest::addColumn<QString>("ru");
        QTest::addColumn<QColor>("color");
        // Written out as a literal instead of calling mailingGreen(), so a change of that colour
        // shows up here.
        const QColor green(0x17B26A);
        QTest::newRow("completed") << std::optional(u"completed"_s) << u"Tugallangan"_s << u"Завершен"_s << green;
        QTest::newRow("done") << std::optional(u"done"_s) << u"Tugallangan"_s << u"Завершен"_s << green;
        QTest::newRow("failed") << std::optional(u"failed"_s) << u"Muvaffaqiyatsiz"_s << u"Неуспешно"_s
                                << AppColors::errorColor();
        QTest::newRow("cancelled") << std::optional(u"cancelled"_s) << u"Bekor qilingan"_s << u"Отменен"_s
                                   << mutedColor();
        QTest::newRow("processing") << std::optional(u"processing"_s) << u"Jarayonda"_s << u"В процессе"_s
                                    << AppColors::primaryColor();
        QTest::newRow("pending") << std::optional(u"pending"_s) << u"Kutilmoqda"_s << u"Ожидает"_s << mutedColor();
        QTest::newRow("scheduled") << std::optional(u"scheduled"_s) << u"Kutilmoqda"_s << u"Ожидает"_s << mutedColor();
        // A batch without a status reads as pending, unlike an unknown status, which keeps its own
        // text in both languages.
        QTest::newRow("absent") << std::optional<QString>() << u"Kutilmoqda"_s << u"Ожидает"_s << mutedColor();
        QTest::newRow("unknown") << std::optional(u"on_hold"_s) << u"on_hold"_s << u"on_hold"_s << mutedColor();
        QTest::newRow("case counts") << std::optional(u"Done"_s) << u"Done"_s << u"Done"_s << mutedColor();
    }
    void batchStatuses() {
        QFETCH(std::optional<QString>, status);
        QFETCH(QString, uz);
        QFETCH(QString, ru);
        QFETCH(QColor, color);
        QCOMPARE(batchStatusLabel(status), uz);
        QCOMPARE(batchStatusColor(status), color);
        // The Uzbek label has to be compared before this switch. The colour is checked once only,
        // as the language plays no part in it.
        l10n::setLanguage(u"ru");
        QCOMPARE(batchStatusLabel(status), ru);
    }

    void balances_data() {
        QTest::addColumn<MailingBalances>("in");
        QTest::addColumn<MailingBalances>("out");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<bool>>("debts");
        QTest::newRow("both maps empty") << MailingBalances{} << MailingBalances{} << QStringList{} << QList<bool>{};
        // Only a negative in-balance is a debt and only a positive out-balance is owed by the
        // shop. Here 0 and 12 on the one side and -3 and 0 on the other give no line.
        QTest::newRow("nothing owed either way")
            << MailingBalances{{u"UZS"_s, 0}, {u"USD"_s, 12}} << MailingBalances{{u"UZS"_s, -3}, {u"EUR"_s, 0}}
            << QStringList{} << QList<bool>{};
        // UZS comes first with its debt and then its 250. The 10 USD in-balance adds no line but
        // still fixes the place of USD, so 20 USD precedes 3.5 EUR although EUR leads the
        // out-balances.
        QTest::newRow("in-balance keys first, then the new out ones")
            << MailingBalances{{u"UZS"_s, -1500000}, {u"USD"_s, 10}}
            << MailingBalances{{u"EUR"_s, 3.5}, {u"USD"_s, 20}, {u"UZS"_s, 250}}
            << QStringList{u"-1 500 000 UZS"_s, u"250 UZS"_s, u"20 USD"_s, u"3.5 EUR"_s}
            << QList<bool>{true, false, false, false};
    }
    void balances() {
        QFETCH(MailingBalances, in);
        QFETCH(MailingBalances, out);
        QFETCH(QStringList, lines);
        QFETCH(QList<bool>, debts);
        const std::optional<QList<BalanceLine>> got = balanceLines(mwClient(in, out));
        // Nothing to show is nothing, never an empty line.
        QCOMPARE(got.has_value(), !lines.isEmpty());
        // Reached without a value only when the row expects no lines, so there is nothing left to
        // compare.
        if (!got) return;
        QStringList texts;
        QList<bool> gotDebts;
        for (const BalanceLine& l : *got) {
            texts << l.text;
            gotDebts << l.debt;
            QCOMPARE(l.color(), l.debt ? AppColors::errorColor() : QColor(0x17B26A));
        }
        QCOMPARE(texts, lines);
        QCOMPARE(gotDebts, debts);
    }

    // The day from today to 365 days on, the time half an hour on; a time already passed when
    // the user confirms it (the clock is read again then) gives nothing.
    void aSendTimeIsPicked_data() {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<qint64>("waitMs");
        QTest::addColumn<bool>("kept");
        // The picked time has no seconds, so 14:21:00 is still 30 seconds ahead of the clock at
        // 14:20:30, while 14:20:00 in the next row is already 30 seconds behind it.
        QTest::newRow("the next minute") << 14 << 21 << qint64(0) << true;
        QTest::newRow("this minute, already begun") << 14 << 20 << qint64(0) << false;
        QTest::newRow("an hour ago") << 13 << 20 << qint64(0) << false;
        // 14:25 lies ahead when the picker opens, but five minutes later the clock stands at
        // 14:25:30. A check made only at opening would let it through.
        QTest::newRow("passed while the picker stood open") << 14 << 25 << qint64(5 * 60 * 1000) << false;
    }
    void aSendTimeIsPicked() {
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(qint64, waitMs);
        QFETCH(bool, kept);
        widgettest::HostFixture fixture;
        // Must precede the call below, because the first day, the date limits and the suggested
        // time are worked out from this clock.
        fixture.clock.setNowMs(mwNow.toMSecsSinceEpoch());
        std::optional<std::optional<QDateTime>> picked;
        QCoro::Task<void> asking = mwAskSendTime(fixture.page, &picked);
        QTRY_VERIFY(fixture.host->topDialog());
        auto* calendar = fixture.host->topDialog()->findChild<QCalendarWidget*>();
        QVERIFY(calendar);
        QCOMPARE(calendar->selectedDate(), mwNow.date());
        QCOMPARE(calendar->minimumDate(), mwNow.date());
        // No 29 February falls in between, so 365 days on is the same date a year later.
        QCOMPARE(calendar->maximumDate(), QDate(2027, 12, 20));
        QTest::mouseClick(fixture.host->topDialog()->findChild<QWidget*>(u"datePickerOk"_s), Qt::LeftButton);
        // Confirming the day swaps one dialog for another, and for a moment there may be none on
        // top. The wait therefore tests for a dialog first and then for the hour box, which tells
        // the time picker from the calendar.
        QTRY_VERIFY(fixture.host->topDialog() && fixture.host->topDialog()->findChild<QSpinBox*>(u"pickerHour"_s));
        auto* hourBox = fixture.host->topDialog()->findChild<QSpinBox*>(u"pickerHour"_s);
        auto* minuteBox = fixture.host->topDialog()->findChild<QSpinBox*>(u"pickerMinute"_s);
        // Half an hour on from 14:20:30 is 14:50 once the seconds are dropped.
        QCOMPARE(hourBox->value(), 14);
        QCOMPARE(minuteBox->value(), 50);
        hourBox->setValue(hour);
        minuteBox->setValue(minute);
        // Time moves on while the time picker is open, after its defaults were set and before OK
        // is pressed.
        fixture.clock.setNowMs(fixture.clock.nowMs() + waitMs);
        QTest::mouseClick(fixture.host->topDialog()->findChild<QWidget*>(u"pickerOk"_s), Qt::LeftButton);
        QTRY_VERIFY(picked.has_value());
        const std::optional<QDateTime> expected =
            kept ? std::optional(QDateTime(mwNow.date(), QTime(hour, minute))) : std::nullopt;
        QCOMPARE(*picked, expected);
    }

    void cancellingEitherPickerGivesNothing_data() {
        QTest::addColumn<bool>("atTheTime");
        QTest::newRow("the day") << false;
        QTest::newRow("the time") << true;
    }
    void cancellingEitherPickerGivesNothing() {
        QFETCH(bool, atTheTime);
        widgettest::HostFixture fixture;
        fixture.clock.setNowMs(mwNow.toMSecsSinceEpoch());
        std::optional<std::optional<QDateTime>> picked;
        QCoro::Task<void> asking = mwAskSendTime(fixture.page, &picked);
        QTRY_VERIFY(fixture.host->topDialog());
        // The row for the time confirms the day first, so that the dismissal below hits the second
        // dialog instead of the calendar.
        if (atTheTime) {
            QTest::mouseClick(fixture.host->topDialog()->findChild<QWidget*>(u"datePickerOk"_s), Qt::LeftButton);
            QTRY_VERIFY(fixture.host->topDialog() && fixture.host->topDialog()->findChild<QSpinBox*>(u"pickerHour"_s));
        }
        fixture.host->topDialog()->dismiss();
        QTRY_VERIFY(picked.has_value());
        // The outer optional is filled and the inner one empty: the coroutine ended and gave no
        // time.
        QCOMPARE(*picked, std::optional<QDateTime>());
        // Dismissing the calendar must end the asking altogether, without the time picker opening
        // after it.
        QVERIFY(!fixture.host->topDialog());
    }

    void mutedTextFollowsTheTheme() {
        EmptyText empty(u"Hozircha ma'lumot yo'q"_s);
        empty.show();
        auto* label = empty.findChild<QLabel*>(u"emptyTextLabel"_s);
        QVERIFY(label);
        const QColor light = mutedColor();
        QCOMPARE(label->palette().color(QPalette::WindowText), light);
        // A failing check returns from the slot at once, so the light theme is restored by a guard
        // and not by a last statement.
        const auto restore = qScopeGuard([] { AppTheme::apply(Brightness::Light); });
        AppTheme::apply(Brightness::Dark);
        // Without a real difference between the two muted colours, the comparison below would pass
        // even for a label that ignored the theme.
        QVERIFY(mutedColor() != light);
        QTRY_COMPARE(label->palette().color(QPalette::WindowText), mutedColor());
    }

    void theProgressLineKeepsToItsTrack() {
        mailings::ProgressLine line(1.7, AppColors::primaryColor());
        QCOMPARE(line.shown(), 1.0);
        line.setValue(-0.2);
        QCOMPARE(line.shown(), 0.0);
        line.setValue(0.25);
        QCOMPARE(line.shown(), 0.25);
    }

    void theTimelineShowsWhatItHas() {
        // The host is never shown, so isVisible() would be false for each card. isHidden() is true
        // only for the one that was hidden explicitly.
        QWidget host;
        auto* only = new TimelineCard(std::nullopt, std::nullopt, std::nullopt,
                                      QDateTime(QDate(2026, 3, 1), QTime(11, 30)), &host);
        auto* none = new TimelineCard(std::nullopt, std::nullopt, std::nullopt, std::nullopt, &host);
        auto* all = new TimelineCard(
            QDateTime(QDate(2026, 3, 2), QTime(9, 0)), QDateTime(QDate(2026, 3, 2), QTime(9, 1)),
            QDateTime(QDate(2026, 3, 2), QTime(9, 5)), QDateTime(QDate(2026, 3, 1), QTime(8, 0)), &host);
        QCOMPARE(only->entries(), (QList<std::pair<QString, QString>>{{u"Yaratildi"_s, u"01.03.2026 11:30"_s}}));
        QVERIFY(!only->isHidden());
        QVERIFY(none->isHidden());
        // The order is fixed by kind, not by time: the creation, a day before the rest, still
        // comes last.
        QStringList labels;
        for (const auto& [label, time] : all->entries()) labels << label;
        QCOMPARE(labels, (QStringList{u"Rejalashtirilgan"_s, u"Boshlandi"_s, u"Tugadi"_s, u"Yaratildi"_s}));
    }

    void theScheduleFieldShowsTheTimeOrItsPlaceholder() {
        int taps = 0;
        int clears = 0;
        ScheduleField field(
            std::nullopt, [&taps] { ++taps; }, [&clears] { ++clears; }, u"Hozir yuborish"_s);
        field.resize(360, 44);
        field.show();
        QCOMPARE(field.shownText(), u"Hozir yuborish"_s);
        QVERIFY(!field.clearButton()->isVisible());
        // Its text wraps, so its height is the one at its width.
        const int emptyHeight = field.heightForWidth(360);
        field.setScheduledAt(QDateTime(QDate(2026, 12, 21), QTime(9, 5)));
        QCOMPARE(field.shownText(), u"Rejalashtirilgan: 21.12.2026 09:05"_s);
        QVERIFY(field.clearButton()->isVisible());
        // The clear button appearing must not change the height, or the form around the field
        // would jump when a time is set.
        QCOMPARE(field.heightForWidth(360), emptyHeight);
        // The callback only counts, so the time stays set and the field still shows it further
        // down. The click must not count as a tap on the field as well, or clearing would open the
        // picker.
        QTest::mouseClick(field.clearButton(), Qt::LeftButton);
        QCOMPARE(clears, 1);
        QCOMPARE(taps, 0);
        QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(40, 20));
        QCOMPARE(taps, 1);
        l10n::setLanguage(u"ru");
        // The new text is waited for, as the field may get word of the language change only
        // through the event loop.
        QTRY_COMPARE(field.shownText(), u"Запланировано: 21.12.2026 09:05"_s);
    }
};

BEXLORA_TEST(MailingWidgetsTest)
#include "mailing_widgets_test.moc"
