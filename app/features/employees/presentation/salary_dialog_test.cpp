/*
 * Checks the one-line salary summary as a plain function and the salary dialog through a real
 * window against a scripted service. The fixture queues the service's replies, starts listening to
 * the employee list and the salaries, and only then opens the dialog, storing its outcome where a
 * test can read it later. The tests drive the widgets by object name and look at what is shown, at
 * the JSON body that was posted and at how often the two lists were fetched again. Those fetch
 * counts mean something only because the listeners stay subscribed for the whole test.
 */
#include "features/employees/presentation/salary_dialog.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/employees/presentation/employees_pages_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/switch_row.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace employeestest;
using namespace employees;

namespace {
// Without a code currencyCode stays unset, which differs from an empty string: it is what makes
// the summary fall back to no currency at all.
EmployeeSalary salary(const char* period, double amount, int day, bool active, const char* code = nullptr,
                      std::optional<int> reminder = std::nullopt) {
    EmployeeSalary s;
    s.period = QString::fromLatin1(period);
    s.amount = amount;
    s.dayOfMonth = day;
    s.isActive = active;
    s.reminderEveryDays = reminder;
    if (code) s.currencyCode = QString::fromLatin1(code);
    return s;
}

// The expected texts are Uzbek, the language these tests run in; inRussian() switches it for
// itself and puts it back.
const QString newMonthlyHint = u"Birinchi kirim keyingi oyning shu kunida yoziladi. Bugun hech narsa yozilmaydi."_s;
const QString disabledHint = u"Avtomatik yozish o‘chirilgan. Maosh avtomatik hisoblanmaydi."_s;
const QString needsAuto = u"Eslatma faqat maosh avtomatik yozilganda ishlaydi."_s;

// The dialog over a page that listens to the list and the employee's salaries.
struct SalaryUi : UiRig {
    explicit SalaryUi(std::optional<EmployeeSalary> stored = std::nullopt, QString code = u"UZS"_s) {
        // The replies are set before anything listens, since the first load would otherwise find
        // none. A test that needs another answer to the POST sets it again after construction.
        rig.service.reply("GET", listRoute, Reply::json(200, pageJson(Json::array({employeeJson(17, "Ali")}))));
        rig.service.reply("GET", salariesRoute, Reply::json(200, Json{{"data", Json::array()}}));
        rig.service.reply("POST", salariesRoute,
                          Reply::json(200, Json{{"data", {{"period", "monthly"}, {"amount", 1}, {"currency_id", 1}}}}));
        // The callbacks do nothing; the subscriptions are there so that both lists are in use and
        // a save has something to reload.
        list = container().listen(employeesProvider, [](const AsyncValue<Paged<Employee>>&) {});
        salaries = container().listen(employeeSalariesProvider(17), [](const AsyncValue<QList<EmployeeSalary>>&) {});
        // Lets the first loads finish before the dialog opens, so a count of reloads taken later
        // is a steady baseline.
        settle();
        QCoro::Task<bool> shown = showEmployeeSalaryDialog(host.page, container(), code, 1, 17, std::move(stored));
        // The pointer and the task are parameters, not captures: parameters live in the
        // coroutine's frame, while captures would die with this temporary lambda at the end of the
        // statement. The outcome is shared, so a late answer still has somewhere to go.
        QCoro::Task<void> t = [](std::shared_ptr<std::optional<bool>> out,
                                 QCoro::Task<bool> shown) -> QCoro::Task<void> {
            *out = co_await std::move(shown);
        }(result, std::move(shown));
        spawn(std::move(t));
        settle();
        d = dialog();
    }
    QLineEdit* amount() const { return d->findChild<QLineEdit*>(u"salaryAmountField"_s); }
    AppButton* chip(const QString& name) const { return d->findChild<AppButton*>(name); }
    SwitchRow* autoSwitch() const { return d->findChild<SwitchRow*>(u"salaryAutoSwitch"_s); }
    QString hint() const { return d->findChild<QLabel*>(u"scheduleHint"_s)->text(); }
    QString reminderHint() const { return d->findChild<QLabel*>(u"reminderHint"_s)->text(); }
    // Asks whether the widget would show if the dialog did, so it reports what the dialog itself
    // has hidden and not the state of the window.
    bool shown(const char* name) const { return d->findChild<QWidget*>(QString::fromLatin1(name))->isVisibleTo(d); }
    // Gives the names of the checked chips with this prefix, so one comparison shows both that the
    // right chip is checked and that no other is.
    QStringList checked(const QString& prefix) const {
        QStringList out;
        for (AppButton* b : d->findChildren<AppButton*>())
            if (b->objectName().startsWith(prefix) && b->isChecked()) out << b->objectName();
        return out;
    }
    void save() {
        overlaytest::button(d, u"saveButton"_s)->click();
        settle();
    }
    int posts() const { return rig.service.count("POST", salariesRoute); }
    // Counts the fetches of both lists together, so one successful save raises it by 2.
    int reloads() const { return rig.service.count("GET", listRoute) + rig.service.count("GET", salariesRoute); }

    // Members of the derived struct are destroyed before its base, so the subscriptions end while
    // the container in the rig still exists.
    Subscription list, salaries;
    // Empty until the dialog has finished, then true for saved and false for anything else.
    std::shared_ptr<std::optional<bool>> result = std::make_shared<std::optional<bool>>();
    // Becomes null once the dialog is deleted, so a test can ask whether it is still there.
    QPointer<OverlayDialog> d;
};
}  // namespace

// Needs no window, as the summary is built from its arguments alone.
class SalarySummaryTest : public QObject {
    Q_OBJECT
private slots:
    void summarises_data() {
        QTest::addColumn<EmployeeSalary>("s");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("line");
        QTest::newRow("monthly, not automatic")
            << salary("monthly", 1500000, 5, false) << u"UZS"_s
            << u"1 500 000 UZS · Har oyning 5-kuni · Avtomatik yozish o‘chirilgan"_s;
        // An empty code argument lets the salary's own USD through, and the day of 1 does not
        // appear because the period is daily.
        QTest::newRow("daily, the salary's code")
            << salary("daily", 2500, 1, true, "USD") << QString() << u"2 500 USD · Kunlik"_s;
        QTest::newRow("given code wins") << salary("monthly", 10, 30, true, "USD") << u"UZS"_s
                                         << u"10 UZS · Har oyning 30-kuni"_s;
        // With no code from either side, the amount is followed directly by the separator, with no
        // double space.
        QTest::newRow("no code") << salary("monthly", 10, 1, true) << QString() << u"10 · Har oyning 1-kuni"_s;
    }
    void summarises() {
        QFETCH(EmployeeSalary, s);
        QFETCH(QString, code);
        QFETCH(QString, line);
        QCOMPARE(employeeSalarySummary(s, code), line);
    }
};

class SalaryDialogTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once, before the first test function, so the application is ready when
    // the first window is built.
    void initTestCase() { widgettest::prepareApplication(); }

    // New and monthly: automatic, day 1, no reminder; "Kunlik" turns automatic off and hides
    // the day and the reminder, which come back as they were.
    void aNewScheduleAndThePeriods() {
        SalaryUi ui;
        QCOMPARE(ui.checked(u"period"_s), QStringList{u"periodMonthly"_s});
        QCOMPARE(ui.hint(), newMonthlyHint);
        QVERIFY(ui.autoSwitch()->value());
        QCOMPARE(ui.checked(u"day_"_s), QStringList{u"day_1"_s});
        QCOMPARE(ui.checked(u"reminder_"_s), QStringList{u"reminder_off"_s});
        // Nothing was clicked yet, so this shows that the dialog itself puts the focus in the
        // amount field.
        QCOMPARE(QApplication::focusWidget(), ui.amount());
        QVERIFY(overlaytest::labelTexts(ui.d).contains(u"Summa (UZS)"_s));
        QVERIFY(!ui.d->findChild<QLabel*>(u"salarySummary"_s));
        // Both choices differ from the defaults, day 1 and "off"; otherwise the return to monthly
        // below could not tell values that were kept from values that were reset.
        ui.chip(u"day_5"_s)->click();
        ui.chip(u"reminder_3"_s)->click();
        testkit::saveScreenshot(ui.host.window.get(), u"employee_salary_dialog_monthly"_s);

        ui.chip(u"periodDaily"_s)->click();
        QVERIFY(!ui.autoSwitch()->value());
        QCOMPARE(ui.hint(), disabledHint);
        QVERIFY(!ui.shown("dayPicker") && !ui.shown("reminderPicker"));
        QCOMPARE(ui.autoSwitch()->titleLabel()->text(), u"Kunlik maoshni avtomatik yozish"_s);

        ui.chip(u"periodMonthly"_s)->click();
        QVERIFY(ui.autoSwitch()->value());  // nothing stored: on again
        QVERIFY(ui.shown("dayPicker") && ui.shown("reminderPicker"));
        QCOMPARE(ui.checked(u"day_"_s), QStringList{u"day_5"_s});
        QCOMPARE(ui.checked(u"reminder_"_s), QStringList{u"reminder_3"_s});
    }

    void theHints_data() {
        QTest::addColumn<EmployeeSalary>("stored");
        QTest::addColumn<QString>("choose");  // a period chip, or none
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("hint");
        QTest::newRow("active monthly, kept") << salary("monthly", 10, 5, true) << QString() << true
                                              << u"Saqlash hozir kirim yaratmaydi. Keyingi kirim tanlangan kun va "
                                                 u"mavjud maosh jadvali bo'yicha yoziladi."_s;
        // The stored flag is off, so coming back to monthly must not switch it on, unlike in a
        // dialog with nothing stored.
        QTest::newRow("inactive monthly: daily and back keeps it off")
            << salary("monthly", 10, 5, false) << u"periodMonthly"_s << false << disabledHint;
        QTest::newRow("stored daily, to monthly: on and new")
            << salary("daily", 10, 1, true) << u"periodMonthly"_s << true << newMonthlyHint;
        QTest::newRow("active daily, kept")
            << salary("daily", 10, 1, true) << QString() << true
            << u"Kunlik maosh har kuni avtomatik yoziladi. Saqlash hozir kirim yaratmaydi."_s;
        // The stored schedule is monthly, but it was not running, so switching it on gives the
        // hint for a new schedule and not the one for an edit.
        QTest::newRow("inactive monthly switched on counts as new")
            << salary("monthly", 10, 5, false) << u"switch"_s << true << newMonthlyHint;
    }
    void theHints() {
        QFETCH(EmployeeSalary, stored);
        QFETCH(QString, choose);
        QFETCH(bool, active);
        QFETCH(QString, hint);
        SalaryUi ui(stored);
        // "switch" is no chip name: it stands for a click on the automatic switch.
        if (choose == u"switch") {
            QTest::mouseClick(ui.autoSwitch(), Qt::LeftButton);
        } else if (!choose.isEmpty()) {
            // Clicks the other period first, because choosing the current one again changes
            // nothing. For a stored monthly schedule this goes to daily and back; for a stored
            // daily one the first click has no effect and the second moves to monthly.
            ui.chip(choose == u"periodMonthly" ? u"periodDaily"_s : u"periodMonthly"_s)->click();
            ui.chip(choose)->click();
        }
        QCOMPARE(ui.autoSwitch()->value(), active);
        QCOMPARE(ui.hint(), hint);
    }

    // Stored 2500 on day 30 with a reminder every 2 days: shown as "2500", no box and no chip
    // chosen, sent back unchanged; with automatic off the chips do not react.
    void aStoredScheduleGoesBackUnchanged() {
        // The code passed in is empty, so the USD in both the summary and the field's label can
        // only come from the stored salary.
        SalaryUi ui(salary("monthly", 2500, 30, false, "USD", 2), QString());
        QCOMPARE(ui.amount()->text(), u"2500"_s);
        QCOMPARE(ui.d->findChild<QLabel*>(u"salarySummary"_s)->text(),
                 u"2 500 USD · Har oyning 30-kuni · Avtomatik yozish o‘chirilgan"_s);
        QVERIFY(overlaytest::labelTexts(ui.d).contains(u"Summa (USD)"_s));
        QVERIFY(ui.checked(u"day_"_s).isEmpty());
        QVERIFY(ui.checked(u"reminder_"_s).isEmpty());
        QCOMPARE(ui.reminderHint(), needsAuto);
        // The chip is disabled while automatic writing is off, so the click must leave the stored
        // 2 in place; the body below shows that it did.
        QTest::mouseClick(ui.chip(u"reminder_5"_s), Qt::LeftButton);
        QVERIFY(ui.checked(u"reminder_"_s).isEmpty());
        testkit::saveScreenshot(ui.host.window.get(), u"employee_salary_dialog_stored"_s);
        const int before = ui.reloads();
        ui.save();
        // Day 30 and reminder 2 match no box and no chip, yet both are sent as stored. Filling in
        // a default for a missing choice would silently change the user's schedule.
        QCOMPARE(
            ui.rig.bodyOf("POST", salariesRoute),
            R"({"amount":2500,"day_of_month":30,"currency_id":1,"is_active":false,"period":"monthly","reminder_every_days":2})");
        QCOMPARE(*ui.result, std::optional<bool>(true));
        QCOMPARE(ui.toasts(), QStringList{u"Maosh saqlandi"_s});
        // One fetch of the salaries and one of the employee list.
        QCOMPARE(ui.reloads(), before + 2);
    }

    void theBodies_data() {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("body");
        // The day and the reminder are chosen before switching to daily, and the body must still
        // leave both out. "2 500,5" is read with the space as grouping and the comma as the
        // decimal sign, giving 2500.5.
        QTest::newRow("daily") << QStringList{u"day_9"_s, u"reminder_7"_s, u"periodDaily"_s} << u"2 500,5"_s
                               << uR"({"amount":2500.5,"currency_id":1,"is_active":false,"period":"daily"})"_s;
        // For a monthly schedule no reminder is sent as an explicit null, not left out as it is
        // for a daily one.
        QTest::newRow("monthly, reminder off, not automatic")
            << QStringList{u"day_5"_s, u"switch"_s} << u"1500000"_s
            << uR"({"amount":1500000,"day_of_month":5,"currency_id":1,"is_active":false,"period":"monthly","reminder_every_days":null})"_s;
        QTest::newRow("monthly, every 3 days")
            << QStringList{u"day_5"_s, u"reminder_3"_s} << u"100"_s
            << uR"({"amount":100,"day_of_month":5,"currency_id":1,"is_active":true,"period":"monthly","reminder_every_days":3})"_s;
    }
    void theBodies() {
        QFETCH(QStringList, clicks);
        QFETCH(QString, typed);
        QFETCH(QString, body);
        SalaryUi ui;
        for (const QString& c : clicks) {
            if (c == u"switch")
                QTest::mouseClick(ui.autoSwitch(), Qt::LeftButton);
            else
                ui.chip(c)->click();
        }
        // Typed key by key so that the amount formatter takes part, and sent with Return, which
        // covers the way to save that does not use the button.
        QTest::keyClicks(ui.amount(), typed);
        QTest::keyClick(ui.amount(), Qt::Key_Return);
        ui.settle();
        QCOMPARE(QString::fromStdString(ui.rig.bodyOf("POST", salariesRoute)), body);
        QVERIFY(ui.rig.pathOf("POST", salariesRoute).endsWith(u"shops/3/employees/17/salaries"));
    }

    void noAmountIsRefused_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << QString();
        QTest::newRow("zero") << u"0"_s;
        // A lone comma is text but no number, so it must be refused like an empty field.
        QTest::newRow("comma") << u","_s;
    }
    void noAmountIsRefused() {
        QFETCH(QString, typed);
        SalaryUi ui;
        QTest::keyClicks(ui.amount(), typed);
        ui.save();
        QCOMPARE(ui.toasts(), QStringList{u"Summani kiriting"_s});
        QCOMPARE(ui.posts(), 0);
        QVERIFY(ui.d && !ui.d->isFinished());
    }

    void aRefusalKeepsTheValues() {
        SalaryUi ui;
        // Replaces the fixture's successful answer. The message in it is what the toast must show.
        ui.rig.service.reply("POST", salariesRoute, Reply::json(422, Json{{"message", "Noto'g'ri kun"}}));
        const int before = ui.reloads();
        ui.chip(u"day_7"_s)->click();
        QTest::keyClicks(ui.amount(), u"900"_s);
        ui.save();
        QCOMPARE(ui.toasts(), QStringList{u"Noto'g'ri kun"_s});
        QVERIFY(ui.d && !ui.d->isFinished());
        QCOMPARE(ui.amount()->text(), u"900"_s);
        QCOMPARE(ui.checked(u"day_"_s), QStringList{u"day_7"_s});
        QVERIFY(overlaytest::button(ui.d, u"saveButton"_s)->isEnabled());
        // A refused save changed nothing on the service, so neither list is fetched again.
        QCOMPARE(ui.reloads(), before);
    }

    // While it saves nothing reacts and Esc does not close it; torn down meanwhile, the answer
    // still reloads the salaries and the list.
    void aDialogTornDownMidSaveStillReloads() {
        SalaryUi ui;
        // The answer is held back until the service's clock has moved on by 1000, which leaves the
        // request open while the test tries the locked dialog.
        ui.rig.service.reply("POST", salariesRoute,
                             Reply::json(200, Json{{"data", {{"period", "monthly"}, {"amount", 1}}}}).after(1000));
        const int before = ui.reloads();
        QTest::keyClicks(ui.amount(), u"300"_s);
        overlaytest::button(ui.d, u"saveButton"_s)->click();
        ui.rig.tc->settle();
        QVERIFY(ui.runUntil([&] { return ui.posts() == 1; }));
        // Return would start a second save and Escape would close the dialog if the lock did not
        // hold; the count of posts at the end covers the first.
        QTest::keyClick(ui.amount(), Qt::Key_Return);
        QTest::keyClick(ui.d, Qt::Key_Escape);
        ui.rig.tc->settle();
        QVERIFY(ui.d && !ui.d->isFinished());
        QVERIFY(!ui.chip(u"periodDaily"_s)->isEnabled());
        QVERIFY(!ui.chip(u"day_3"_s)->isEnabled());
        QVERIFY(!ui.autoSwitch()->isEnabled());
        QVERIFY(!overlaytest::button(ui.d, u"cancelButton"_s)->isEnabled());
        // Destroys the window together with the dialog in it, so the answer arrives when the
        // content no longer exists.
        ui.host.window.reset();
        ui.rig.serviceClock.advance(1000);
        QVERIFY(ui.runUntil([&] { return ui.reloads() == before + 2; }));
        QCOMPARE(ui.posts(), 1);
        // The save went through, but the dialog ended without a value, and that is reported as
        // false.
        QCOMPARE(*ui.result, std::optional<bool>(false));
    }

    void cancelSendsNothing() {
        SalaryUi ui;
        // An amount is typed first, so the dialog holds something that could be saved when it is
        // cancelled.
        QTest::keyClicks(ui.amount(), u"50"_s);
        overlaytest::button(ui.d, u"cancelButton"_s)->click();
        ui.settle();
        QCOMPARE(*ui.result, std::optional<bool>(false));
        QCOMPARE(ui.posts(), 0);
    }

    void inRussian() {
        l10n::setLanguage(u"ru");
        // A failed QCOMPARE returns from the function at once, so a guard is needed to restore the
        // language for later tests. It is declared before the fixture and so runs after the
        // fixture is gone.
        const auto back = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        SalaryUi ui;
        QCOMPARE(ui.d->findChild<QLabel*>(u"dialogTitle"_s)->text(), u"Настроить зарплату"_s);
        QCOMPARE(ui.chip(u"reminder_3"_s)->text(), u"Каждые 3 дн."_s);
        QCOMPARE(ui.hint(), u"Первое начисление — в этот же день следующего месяца. Сегодня ничего не начислится."_s);
    }
};

// Both classes use Q_OBJECT inside a .cpp, so the generated .moc has to be included below them,
// after their full definitions.
BEXLORA_TEST(SalarySummaryTest)
BEXLORA_TEST(SalaryDialogTest)
#include "salary_dialog_test.moc"
