/*
 * Exercises the pager, date field, both pickers, chip and info row by simulated clicks and keys,
 * and checks what their callbacks receive. Widgets that open no dialog are built on the stack,
 * while the picker tests go through widgettest::HostFixture, whose host hands out the open dialog
 * as topDialog(). A dialog and its answer may arrive only after the event loop has run, so these
 * tests wait with the QTRY_ macros before searching the dialog and again before reading the
 * result.
 */
#include "shared/widgets/profile_widgets.h"

#include "shared/l10n/l10n.h"

#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QtTest>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;

namespace {
// The outer optional tells whether the picker has finished, the inner one what it gave: *out stays
// empty while the dialog is open, and a dismissed picker would leave it holding an empty inner
// value. Both pointers are used across the co_await, so what they point to must outlive the
// dialog.
QCoro::Task<void> pwAskTime(QWidget* context, std::optional<std::optional<QTime>>* out) {
    *out = co_await pickTime(context, QTime(21, 45), u"Vaqt"_s, u"Bekor qilish"_s);
}
}  // namespace

class ProfileWidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // Qt Test pairs this slot with the test of the same name and runs that test once per row.
    // "back" is expected of the first and previous buttons together, "forward" of next and last;
    // the rows cover a single page, both ends and the middle.
    void thePagerEnablesWhatLeadsSomewhere_data() {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("last");
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("forward");
        QTest::newRow("1 of 1") << 1 << 1 << false << false;
        QTest::newRow("1 of 5") << 1 << 5 << false << true;
        QTest::newRow("3 of 5") << 3 << 5 << true << true;
        QTest::newRow("5 of 5") << 5 << 5 << true << false;
    }
    void thePagerEnablesWhatLeadsSomewhere() {
        QFETCH(int, current);
        QFETCH(int, last);
        QFETCH(bool, back);
        QFETCH(bool, forward);
        // The last two fields are the same in every row, so the expected states follow from
        // current and last alone.
        PaginationBar bar(Paginator{current, last, 20, 100}, [](int) {});
        QCOMPARE(bar.firstButton()->isEnabled(), back);
        QCOMPARE(bar.previousButton()->isEnabled(), back);
        QCOMPARE(bar.nextButton()->isEnabled(), forward);
        QCOMPARE(bar.lastButton()->isEnabled(), forward);
        QCOMPARE(bar.text(), QString::number(current) + u" / "_s + QString::number(last));
    }

    void thePagerAsksForItsPages() {
        QList<int> asked;
        // Page 3 of 5 leaves all four buttons enabled; a click on a disabled one would report
        // nothing.
        PaginationBar bar(Paginator{3, 5, 20, 100}, [&asked](int page) { asked << page; });
        bar.show();
        for (QToolButton* b : {bar.firstButton(), bar.previousButton(), bar.nextButton(), bar.lastButton()})
            QTest::mouseClick(b, Qt::LeftButton);
        // Nothing calls setPaginator between the clicks, so the bar stays on page 3: previous asks
        // for 2 and next for 4, whatever was asked before.
        QCOMPARE(asked, (QList<int>{1, 2, 4, 5}));
    }

    void theDateFieldShowsWhatItsOwnerGivesIt() {
        QList<std::optional<QDate>> changes;
        DateField field(u"Qaytarish sanasi"_s, std::nullopt, [&changes](std::optional<QDate> d) { changes << d; });
        // isVisible() is true only once the parent is shown too, so without show() the later check
        // for a visible clear button would fail.
        field.show();
        QCOMPARE(field.shownText(), QString());
        QVERIFY(!field.clearButton()->isVisible());
        field.setValue(QDate(2026, 12, 30));
        QCOMPARE(field.shownText(), u"30.12.2026"_s);
        QVERIFY(field.clearButton()->isVisible());
        QTest::mouseClick(field.clearButton(), Qt::LeftButton);
        // The single entry comes from the click; it also proves that the setValue call above did
        // not report a change.
        QCOMPARE(changes, (QList<std::optional<QDate>>{std::nullopt}));
        // It keeps no value: only its owner clears it.
        QCOMPARE(field.value(), std::optional<QDate>(QDate(2026, 12, 30)));

        // With clearable false the button stays hidden although the field holds a date.
        DateField fixed(
            u"Sana"_s, QDate(2026, 1, 2), [](std::optional<QDate>) {}, std::nullopt, std::nullopt, false);
        fixed.show();
        QVERIFY(!fixed.clearButton()->isVisible());
    }

    void theDatePickerKeepsToItsBounds() {
        // A fixed day keeps the expected bounds independent of the date on which the test runs.
        const QDate today(2026, 12, 17);
        DateField open(u"Dan"_s, std::nullopt, [](std::optional<QDate>) {});
        QCOMPARE(open.pickerFirst(), QDate(2000, 1, 1));
        QCOMPARE(open.pickerLast(today), QDate(2046, 1, 1));
        QCOMPARE(open.pickerInitial(today), today);
        DateField bounded(
            u"Gacha"_s, QDate(2026, 3, 1), [](std::optional<QDate>) {}, QDate(2026, 6, 1));
        // The value, 1 March, lies before the first allowed day, 1 June, so the picker opens on
        // that bound and not on today, though today is within range.
        QCOMPARE(bounded.pickerInitial(today), QDate(2026, 6, 1));
    }

    void aPickedDayReachesTheOwner() {
        widgettest::HostFixture fixture;
        std::optional<QDate> picked;
        auto* field = fixture.setContent(
            new DateField(u"Dan"_s, QDate(2026, 12, 1), [&picked](std::optional<QDate> d) { picked = d; }));
        QTest::mouseClick(field, Qt::LeftButton);
        QTRY_VERIFY(fixture.host->topDialog());
        auto* calendar = fixture.host->topDialog()->findChild<QCalendarWidget*>();
        QVERIFY(calendar);
        QCOMPARE(calendar->selectedDate(), QDate(2026, 12, 1));
        // Selecting a day only moves the calendar's selection; the test then confirms it with the
        // OK button, found by its object name.
        calendar->setSelectedDate(QDate(2026, 12, 24));
        QTest::mouseClick(fixture.host->topDialog()->findChild<QWidget*>(u"datePickerOk"_s), Qt::LeftButton);
        QTRY_COMPARE(picked, std::optional<QDate>(QDate(2026, 12, 24)));
    }

    // The hour and minute are typed (the fields have no arrows to aim at).
    void aTypedTimeReachesTheOwner() {
        widgettest::HostFixture fixture;
        std::optional<std::optional<QTime>> picked;
        // The picker starts at 21:45, so the 10:30 expected at the end can only come from the
        // typed digits.
        QCoro::Task<void> asking = pwAskTime(fixture.page, &picked);
        QTRY_VERIFY(fixture.host->topDialog());
        for (const auto& [name, typed] : {std::pair{u"pickerHour"_s, u"10"_s}, std::pair{u"pickerMinute"_s, u"30"_s}}) {
            auto* box = fixture.host->topDialog()->findChild<QSpinBox*>(name);
            QVERIFY(box);
            QCOMPARE(box->buttonSymbols(), QAbstractSpinBox::NoButtons);
            // With the old text selected, the typed digits replace 21 and 45 instead of being
            // added to them.
            box->selectAll();
            QTest::keyClicks(box, typed);
        }
        QTest::mouseClick(fixture.host->topDialog()->findChild<QWidget*>(u"pickerOk"_s), Qt::LeftButton);
        // The outer optional must be filled before it is dereferenced below.
        QTRY_VERIFY(picked.has_value());
        QCOMPARE(*picked, std::optional<QTime>(QTime(10, 30)));
    }

    // The calendar names months in the program's language whatever the system's is.
    void theCalendarSpeaksTheProgramsLanguage() {
        // With the C locale as default, a calendar that ignored the program's language would name
        // the month in English and fail for both languages.
        QLocale::setDefault(QLocale::c());
        for (const auto& [language, december] : {std::pair{u"uz"_s, u"dekabr"_s}, std::pair{u"ru"_s, u"декабрь"_s}}) {
            // The language is set before the fixture and field exist, so everything in this round
            // is built under it.
            l10n::setLanguage(language);
            widgettest::HostFixture fixture;
            auto* field = fixture.setContent(new DateField(u"Dan"_s, QDate(2026, 12, 1), [](std::optional<QDate>) {}));
            QTest::mouseClick(field, Qt::LeftButton);
            QTRY_VERIFY(fixture.host->topDialog());
            auto* calendar = fixture.host->topDialog()->findChild<QCalendarWidget*>();
            QVERIFY(calendar);
            QCOMPARE(calendar->locale().standaloneMonthName(12).toLower(), december);
        }
        // The language outlives this test, so it is set back to uz for whatever runs next.
        l10n::setLanguage(u"uz");
    }

    void theChipShowsItsWholeLabelOnHover() {
        StatusChip chip(u"Mijoz tasdig'i kutilmoqda"_s, QColor(0xFFFB8C00), 0xe8b5);
        QCOMPARE(chip.toolTip(), chip.label());
        StatusChip plain(u"Bekor qilingan"_s, Qt::red);
        // The first chip has both the longer label and an icon. Comparing two hints avoids a pixel
        // count that would change with the font.
        QVERIFY(chip.sizeHint().width() > plain.sizeHint().width());
    }

    void theInfoRowKeepsItsLabelColumn() {
        InfoRow row(u"Qarzdor"_s, u"Juda uzun ism familiya va otasining ismi bilan birga yozilgan"_s);
        // At 400 px at most 230 remain for the value, too little for this long text on one line,
        // yet the label column must not give way.
        row.resize(400, 100);
        row.show();
        QCOMPARE(row.labelLabel()->width(), 170);
        QVERIFY(row.valueLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
        // Plain text makes markup characters in a value appear as typed.
        QCOMPARE(row.valueLabel()->textFormat(), Qt::PlainText);
    }
};

BEXLORA_TEST(ProfileWidgetsTest)
#include "profile_widgets_test.moc"
