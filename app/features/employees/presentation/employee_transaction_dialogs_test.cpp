/*
 * Opens the dialogs that add an employee's income or expense, show one transaction and confirm a
 * deletion, over a service with scripted replies and counted requests. AddUi sets the replies,
 * listens to three providers and then opens the add dialog, so a test only has to type, press and
 * compare. What is compared is the body sent, the toasts, the dialog's answer and the number of
 * GET requests, which shows whether a save refreshed the data. The dialogs are coroutines: their
 * answers land in shared storage that a test reads once the pending work has run.
 */
#include "features/employees/presentation/employee_transaction_dialogs.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/employees/presentation/employees_pages_test_support.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtGui/QClipboard>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace employeestest;
using namespace employees;

namespace {

// A history without rows, enough for the provider to load. Its can_deduct_from_cash does not
// decide the tick box of the add dialog: that follows the canDeduct argument, as the "not allowed"
// row of expenses shows.
Json historyJson() {
    return Json{{"data",
                 {{"total_earned", 0},
                  {"total_paid", 0},
                  {"balance", 0},
                  {"currency_code", "UZS"},
                  {"can_deduct_from_cash", true},
                  {"transactions", Json::array()}}}};
}

// The add dialog over an employee's page, whose list, employee and history are being listened to.
struct AddUi : UiRig {
    explicit AddUi(bool income, bool canDeduct = false, qint64 currencyId = 2) {
        // The replies are in place before anything listens, so the first reads already find them.
        // A test may set another reply for the same route afterwards, as the refused and the
        // delayed save do.
        rig.service.reply("GET", listRoute, Reply::json(200, pageJson(Json::array({employeeJson(17, "Ali")}))));
        rig.service.reply("GET", employeeRoute, Reply::json(200, Json{{"employee", employeeJson(17, "Ali")}}));
        rig.service.reply("GET", historyRoute, Reply::json(200, historyJson()));
        rig.service.reply("POST", addTxnRoute, Reply::json(200, Json{{"message", "ok"}}));
        // The callbacks do nothing. The subscriptions are held so that the three providers stay in
        // use and a refresh after a save turns into GET requests that reloads() can count.
        list = container().listen(employeesProvider, [](const AsyncValue<Paged<Employee>>&) {});
        one = container().listen(employeeProvider({currencyId, 17}), [](const AsyncValue<Employee>&) {});
        history = container().listen(employeeHistoryProvider({currencyId, 17}),
                                     [](const AsyncValue<EmployeeTransactionHistory>&) {});
        settle();
        QCoro::Task<bool> shown =
            showEmployeeTransactionDialog(host.page, container(), u"UZS"_s, currencyId, 17, income, canDeduct);
        // The lambda captures nothing and takes what it needs as parameters, because parameters
        // live in the coroutine's frame while captures would be gone with the temporary lambda at
        // the first suspension.
        QCoro::Task<void> t = [](std::shared_ptr<std::optional<bool>> out,
                                 QCoro::Task<bool> shown) -> QCoro::Task<void> {
            *out = co_await std::move(shown);
        }(result, std::move(shown));
        spawn(std::move(t));
        settle();
        // Looked up only after settle(), since the dialog is put up by the coroutine started just
        // above.
        d = dialog();
    }
    QLineEdit* amount() const { return d->findChild<QLineEdit*>(u"amountField"_s); }
    // Null when the dialog offers no tick box; the tests rely on that to tell whether it was
    // offered.
    QCheckBox* deduct() const { return d->findChild<QCheckBox*>(u"deductFromCash"_s); }
    // Sends one key event per character, so the field's grouping runs on each intermediate text
    // and not just on the final one.
    void type(const QString& text) { QTest::keyClicks(amount(), text); }
    void save() {
        overlaytest::button(d, u"saveButton"_s)->click();
        settle();
    }
    int posts() const { return rig.service.count("POST", addTxnRoute); }
    // The sum over the three routes. A full refresh adds three, one per route, so callers take the
    // number before the save and compare the difference.
    int reloads() const {
        return rig.service.count("GET", listRoute) + rig.service.count("GET", employeeRoute) +
               rig.service.count("GET", historyRoute);
    }

    Subscription list, one, history;
    // Shared with the coroutine, which may finish after the window is gone. The optional is empty
    // until the dialog answers, which keeps "no answer yet" apart from false.
    std::shared_ptr<std::optional<bool>> result = std::make_shared<std::optional<bool>>();
    // Becomes null when the dialog is destroyed, so tests check the pointer before they ask
    // isFinished().
    QPointer<OverlayDialog> d;
};

// The description stays unset, so the lines that details() expects hold only the cash note, the
// time and the user.
EmployeeTransactionItem item(EmployeeTransactionType type, double amount, std::optional<QString> user,
                             std::optional<QDateTime> at, bool deducted = false) {
    EmployeeTransactionItem t;
    t.transactionId = 5;
    t.type = type;
    t.amount = amount;
    t.userName = std::move(user);
    t.createdAt = std::move(at);
    t.deductFromCash = deducted;
    return t;
}

// WindowText is the palette role a QLabel draws its text with.
QColor textColor(QWidget* w) { return w->palette().color(QPalette::WindowText); }

}  // namespace

class EmployeeTransactionDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // A number being typed is grouped and goes out as typed; any other text stays as typed,
    // says why under the field and sends nothing: never stripped down to another number.
    void formatsAndReads_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("sent");   // the amount's JSON; empty: nothing is sent
        QTest::addColumn<QString>("error");  // under the field when nothing is sent
        const QString missing = u"miqdorni kiriting"_s;
        const QString noNumber = u"Faqat raqamlar va bitta kasr belgisi kiriting"_s;
        QTest::newRow("grouped") << u"1234567"_s << false << u"1 234 567"_s << u"1234567"_s << QString();
        // The comma is the decimal mark in the field and the point is the one in JSON: 1234,5 is
        // shown as 1 234,5 and sent as 1234.5.
        QTest::newRow("comma point") << u"1234,5"_s << false << u"1 234,5"_s << u"1234.5"_s << QString();
        QTest::newRow("leading comma") << u",5"_s << false << u",5"_s << u"0.5"_s << QString();
        QTest::newRow("pasted groups") << u"1 500 000"_s << true << u"1 500 000"_s << u"1500000"_s << QString();
        // Two decimal marks make no number. Dropping the points would send 1000000, an amount the
        // user did not confirm in that form.
        QTest::newRow("dots only") << u"1.000.000"_s << false << u"1.000.000"_s << QString() << noNumber;
        QTest::newRow("letters") << u"12a3"_s << false << u"12a3"_s << QString() << noNumber;
        QTest::newRow("a sign") << u"-5"_s << false << u"-5"_s << QString() << noNumber;
        QTest::newRow("exponent") << u"1e308"_s << false << u"1e308"_s << QString() << noNumber;
        // The empty "shown" beside a text that was typed means that the field's content is not
        // compared for this row; only the error and the absence of a request are.
        QTest::newRow("pasted line break inside") << u"12\n34"_s << true << QString() << QString() << noNumber;
        QTest::newRow("pasted tab inside") << u"12\t34"_s << true << u"12\t34"_s << QString() << noNumber;
        // Here the limit of 15 digits before the comma is what refuses the number, so the message
        // differs from the one for text that is no number.
        QTest::newRow("40 digits") << QString(40, u'1') << true << QString() << QString()
                                   << u"Son juda katta: verguldan oldin ko'pi bilan 15 ta raqam"_s;
        // A single point is read as the decimal mark, never as a group separator: 1.234 has three
        // decimals and is refused, not taken for 1234.
        QTest::newRow("three decimals") << u"1.234"_s << false << u"1.234"_s << QString()
                                        << u"Verguldan keyin ko'pi bilan 2 ta raqam"_s;
        QTest::newRow("empty") << QString() << false << QString() << QString() << missing;
        // Zero, a lone comma and an empty field share one message: each counts as no amount given.
        QTest::newRow("zero") << u"0"_s << false << u"0"_s << QString() << missing;
        QTest::newRow("lone comma") << u","_s << false << u","_s << QString() << missing;
    }
    void formatsAndReads() {
        QFETCH(QString, typed);
        QFETCH(bool, pasted);
        QFETCH(QString, shown);
        QFETCH(QString, sent);
        QFETCH(QString, error);
        AddUi ui(true);
        if (pasted) {
            // Pasting goes through the clipboard and the shortcut, so the text reaches the field
            // in one piece. The field needs the focus for that.
            QGuiApplication::clipboard()->setText(typed);
            ui.amount()->setFocus();
            QTest::keySequence(ui.amount(), QKeySequence::Paste);
        } else {
            ui.type(typed);
        }
        // An empty "shown" is compared only when nothing was typed; otherwise it marks a row whose
        // field text is left unchecked.
        if (!shown.isEmpty() || typed.isEmpty()) QCOMPARE(ui.amount()->text(), shown);
        ui.save();
        if (sent.isEmpty()) {
            QCOMPARE(ui.posts(), 0);
            QCOMPARE(ui.errors(ui.d), QStringList{error});
            // A refused amount must leave the dialog open, so that the text can be corrected.
            QVERIFY(ui.d && !ui.d->isFinished());
            return;
        }
        QCOMPARE(ui.posts(), 1);
        // The amount is dumped back to JSON text, so its form is checked as well as its value: a
        // whole amount has to come out as 1234567 and ",5" as 0.5, neither of them in quotes.
        QCOMPARE(QString::fromStdString(Json::parse(ui.rig.bodyOf("POST", addTxnRoute))["amount"].dump()), sent);
    }

    void readerTable_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        // Outer and inner spaces are dropped and the comma is taken as the decimal mark, which
        // gives 1234.5.
        QTest::newRow("spaces and comma") << u" 1 234,5 "_s << 1234.5;
        // Unreadable text and empty text both give 0, so the value alone does not tell a caller
        // which of the two it was.
        QTest::newRow("no number") << u"abc"_s << 0.0;
        QTest::newRow("empty") << QString() << 0.0;
    }
    void readerTable() {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(parseInput(text), value);
    }

    void anIncomeSavesReloadsAndCloses() {
        // The second argument allows the deduction on purpose: the box has to be absent because
        // this is an income, not because the right is lacking.
        AddUi ui(true, true);
        QVERIFY(!ui.deduct());  // never offered for an income
        QCOMPARE(overlaytest::labelTexts(ui.d).contains(u"Miqdori (UZS)"_s), true);
        // The amount has the focus from the start, so the user can type without a click.
        QCOMPARE(QApplication::focusWidget(), ui.amount());
        // Taken after the dialog is open, so the first loads of the three providers are not
        // counted as reloads.
        const int before = ui.reloads();
        ui.type(u"1500"_s);
        // Return in the amount field has to save just as the button does.
        QTest::keyClick(ui.amount(), Qt::Key_Return);
        ui.settle();
        // The body is compared as text, so the set of keys and their order count too. An income
        // carries no deduct_from_cash, and an empty description is left out.
        QCOMPARE(ui.rig.bodyOf("POST", addTxnRoute), R"({"amount":1500,"currency_id":2})");
        QVERIFY(ui.rig.pathOf("POST", addTxnRoute).endsWith(u"/employees/17/transactions/income"));
        QCOMPARE(*ui.result, std::optional<bool>(true));
        QCOMPARE(ui.toasts(), QStringList{u"Tranzaksiya saqlandi"_s});
        QCOMPARE(ui.reloads(), before + 3);
    }

    void expenses_data() {
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QString>("body");
        // An expense sends deduct_from_cash even where the box was not offered; it is then false.
        QTest::newRow("not allowed") << false << false
                                     << uR"({"amount":200,"deduct_from_cash":false,"currency_id":2})"_s;
        QTest::newRow("allowed, unticked")
            << true << false << uR"({"amount":200,"deduct_from_cash":false,"currency_id":2})"_s;
        QTest::newRow("allowed, ticked") << true << true
                                         << uR"({"amount":200,"deduct_from_cash":true,"currency_id":2})"_s;
    }
    // A description of spaces is not sent either.
    void expenses() {
        QFETCH(bool, allowed);
        QFETCH(bool, tick);
        QFETCH(QString, body);
        AddUi ui(false, allowed);
        // The box exists exactly when the deduction is allowed, which also makes the click below
        // valid: no row ticks without being allowed.
        QCOMPARE(ui.deduct() != nullptr, allowed);
        if (tick) ui.deduct()->click();
        ui.type(u"200"_s);
        if (tick) testkit::saveScreenshot(ui.host.window.get(), u"employee_expense_dialog"_s);
        // Three spaces count as no description, so the expected bodies have no such key.
        ui.d->findChild<QPlainTextEdit*>(u"descriptionField"_s)->setPlainText(u"   "_s);
        ui.save();
        QCOMPARE(QString::fromStdString(ui.rig.bodyOf("POST", addTxnRoute)), body);
        QVERIFY(ui.rig.pathOf("POST", addTxnRoute).endsWith(u"/transactions/expense"));
    }

    // Typed values stay; nothing is reloaded.
    void aRefusedSaveKeepsTheDialog() {
        AddUi ui(true);
        // Replaces the success reply set by AddUi. The message in the 422 body is what the toast
        // has to show.
        ui.rig.service.reply("POST", addTxnRoute, Reply::json(422, Json{{"message", "Kassa yopiq"}}));
        const int before = ui.reloads();
        ui.type(u"700"_s);
        ui.d->findChild<QPlainTextEdit*>(u"descriptionField"_s)->setPlainText(u"Avans"_s);
        ui.save();
        QCOMPARE(ui.toasts(), QStringList{u"Kassa yopiq"_s});
        QVERIFY(ui.d && !ui.d->isFinished());
        QCOMPARE(ui.amount()->text(), u"700"_s);
        QCOMPARE(ui.rig.bodyOf("POST", addTxnRoute), R"({"amount":700,"currency_id":2,"description":"Avans"})");
        QCOMPARE(ui.reloads(), before);
        // The button has to be usable again after the refusal, otherwise the user could not retry
        // with the values that were kept.
        QVERIFY(overlaytest::button(ui.d, u"saveButton"_s)->isEnabled());
    }

    // While it saves, Enter sends nothing more and Esc does not close it; torn down meanwhile, the
    // answer still reloads the balance, the history and the list, with no toast.
    void aDialogTornDownMidSaveStillReloads() {
        AddUi ui(false, true);
        // The reply is held back for 1000 on the service's clock, which leaves the save pending
        // until the test advances that clock.
        ui.rig.service.reply("POST", addTxnRoute, Reply::json(200, Json{{"message", "ok"}}).after(1000));
        const int before = ui.reloads();
        ui.type(u"300"_s);
        overlaytest::button(ui.d, u"saveButton"_s)->click();
        ui.rig.tc->settle();
        // The keys are pressed only once the POST has been counted, so they surely arrive while
        // the save is under way.
        QVERIFY(ui.runUntil([&] { return ui.posts() == 1; }));
        QTest::keyClick(ui.amount(), Qt::Key_Return);
        QTest::keyClick(ui.d, Qt::Key_Escape);
        ui.rig.tc->settle();
        QVERIFY(ui.d && !ui.d->isFinished());
        QVERIFY(!ui.deduct()->isEnabled());
        // Destroys the window and the dialog inside it while the request is pending; ui.d must not
        // be used from here on.
        ui.host.window.reset();
        // Lets the held reply arrive now that no dialog is left to receive it. The reloads must
        // therefore not depend on the dialog being alive.
        ui.rig.serviceClock.advance(1000);
        QVERIFY(ui.runUntil([&] { return ui.reloads() == before + 3; }));
        QCOMPARE(ui.posts(), 1);
        // A dialog that goes away before its save is answered gives false, even though the service
        // accepted the transaction.
        QCOMPARE(*ui.result, std::optional<bool>(false));
    }

    void cancelSendsNothing() {
        AddUi ui(true);
        ui.type(u"50"_s);
        overlaytest::button(ui.d, u"cancelButton"_s)->click();
        ui.settle();
        // Cancelling is an answer too: the optional holds false and is not left empty.
        QCOMPARE(*ui.result, std::optional<bool>(false));
        QCOMPARE(ui.posts(), 0);
    }

    void details_data() {
        QTest::addColumn<EmployeeTransactionItem>("t");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QStringList>("lines");  // below the title
        const QDateTime at(QDate(2025, 3, 1), QTime(10, 5));
        // Without a user the last line is the time alone, with no bullet after it.
        QTest::newRow("kirim, no user") << item(EmployeeTransactionType::kirim, 50000, std::nullopt, at)
                                        << u"+50 000 UZS"_s << QColor::fromRgba(0xFF16A34A)
                                        << QStringList{u"01.03.2025 10:05"_s};
        QTest::newRow("deducted chiqim with user")
            << item(EmployeeTransactionType::chiqim, 1200, u"Vali"_s, at, true) << u"-1 200 UZS"_s
            << QColor::fromRgba(0xFFDC2626) << QStringList{u"Kassadan ayirildi"_s, u"01.03.2025 10:05 • Vali"_s};
        // Without a time there is no line at all, even though this row has a user.
        QTest::newRow("no time") << item(EmployeeTransactionType::kirim, 10, u"Vali"_s, std::nullopt) << u"+10 UZS"_s
                                 << QColor::fromRgba(0xFF16A34A) << QStringList{};
    }
    void details() {
        QFETCH(EmployeeTransactionItem, t);
        QFETCH(QString, title);
        QFETCH(QColor, color);
        QFETCH(QStringList, lines);
        UiRig ui;
        // The details dialog returns no value, so this flag is the only sign that its coroutine
        // has ended.
        auto done = std::make_shared<bool>(false);
        QCoro::Task<void> shown = showEmployeeTransactionDetails(ui.host.page, u"UZS"_s, t);
        QCoro::Task<void> w = [](std::shared_ptr<bool> done, QCoro::Task<void> shown) -> QCoro::Task<void> {
            co_await std::move(shown);
            *done = true;
        }(done, std::move(shown));
        spawn(std::move(w));
        ui.settle();
        OverlayDialog* d = ui.dialog();
        QVERIFY(d);
        auto* head = d->findChild<QLabel*>(u"dialogTitle"_s);
        QCOMPARE(head->text(), title);
        QCOMPARE(textColor(head), color);
        QVERIFY(head->font().bold());
        // The amounts in the table differ, so each row saves its picture under its own name.
        testkit::saveScreenshot(ui.host.window.get(), u"employee_transaction_details_"_s + QString::number(t.amount));
        QStringList below = overlaytest::labelTexts(d);
        // labelTexts also returns the title, which was checked above. Without it, the rest can be
        // compared in full, so an unexpected extra line fails the test.
        below.removeAll(title);
        QCOMPARE(below, lines);
        overlaytest::button(d, u"Yopish"_s)->click();
        QVERIFY(ui.runUntil([&] { return *done; }));
    }

    void deleting_data() {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("toast");
        QTest::newRow("cancelled") << false << Reply::empty(204) << QString();
        QTest::newRow("deleted") << true << Reply::empty(204) << u"Tranzaksiya o'chirildi"_s;
        QTest::newRow("refused") << true << Reply::json(403, Json{{"message", "Mumkin emas"}}) << u"Mumkin emas"_s;
    }
    void deleting() {
        QFETCH(bool, confirmed);
        QFETCH(Reply, reply);
        QFETCH(QString, toast);
        UiRig ui;
        // The service matches the pattern with its placeholder; that transaction 5 was really
        // named is checked on the path further down.
        const QString route = historyRoute + u"/{txn}"_s;
        ui.rig.service.reply("GET", historyRoute, Reply::json(200, historyJson()));
        ui.rig.service.reply("DELETE", route, reply);
        Subscription history = ui.container().listen(employeeHistoryProvider({1, 17}),
                                                     [](const AsyncValue<EmployeeTransactionHistory>&) {});
        ui.settle();
        // Counted after the first load, so only a read caused by the deletion can raise it.
        const int histories = ui.rig.service.count("GET", historyRoute);
        auto answer = std::make_shared<std::optional<bool>>();
        QCoro::Task<void> t = [](std::shared_ptr<std::optional<bool>> out, QWidget* page,
                                 ProviderContainer& c) -> QCoro::Task<void> {
            *out = co_await confirmDeleteEmployeeTransaction(page, c, 17, 5);
        }(answer, ui.host.page, ui.container());
        spawn(std::move(t));
        ui.settle();
        QVERIFY(overlaytest::labelTexts(ui.dialog()).contains(u"Tranzaksiyani o'chirmoqchimisiz?"_s));
        overlaytest::button(ui.dialog(), confirmed ? u"O'chirish"_s : u"Bekor qilish"_s)->click();
        QVERIFY(ui.runUntil([&] { return answer->has_value(); }));
        // True needs both the confirmation and the service's consent: the refused row was
        // confirmed and still answers false.
        QCOMPARE(**answer, confirmed && toast == u"Tranzaksiya o'chirildi");
        QCOMPARE(ui.rig.service.count("DELETE", route), confirmed ? 1 : 0);
        if (confirmed) QVERIFY(ui.rig.pathOf("DELETE", route).endsWith(u"shops/3/employees/17/transactions/5"));
        QCOMPARE(ui.toasts(), toast.isEmpty() ? QStringList() : QStringList{toast});
        // The history is read again only after a deletion that succeeded; a cancelled or refused
        // one leaves the count as it was.
        QCOMPARE(ui.rig.service.count("GET", historyRoute), histories + (**answer ? 1 : 0));
    }
};

// The class has Q_OBJECT inside a .cpp, so the generated .moc has to be included below its
// definition.
BEXLORA_TEST(EmployeeTransactionDialogsTest)
#include "employee_transaction_dialogs_test.moc"
