/*
 * Drives the rental payment dialog end to end: opening it, typing, choosing a day, method and PDF,
 * saving and closing, then checking the request, the toasts and the awaited result. Each test
 * function builds its own rig and opens the dialog through openPayment, which starts a coroutine
 * that awaits showAddRentalPaymentDialog and stores the outcome in a shared PaymentRun. Work in
 * the dialog is asynchronous, so a test calls settle or until after an action before it looks at
 * the effects. The interface language is state shared between tests, which cleanup puts back to
 * Uzbek.
 */
#include "features/rentals/presentation/rental_payment_dialog.h"

#include "core/currency/widgets/currency_dropdown.h"
#include "core/state/spawn.h"
#include "features/rentals/presentation/rental_forms_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/text_field.h"
#include "testkit/screens.h"
#include "testkit/test_registry.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

// Inside the rig's namespace: a unity batch holds other test files with rigs of their own.
namespace rentalformtest {

namespace {

// Collects the text parts of a multipart request by name and leaves out parts with a file name, so
// a real attachment does not appear here. A name that was not sent reads as an empty string, just
// like a field sent empty; a test that must tell the two apart has to compare the part names as
// well.
QHash<QString, QString> paymentFields(const testkit::Request& r) {
    QHash<QString, QString> out;
    for (const SentPart& p : partsOf(r))
        if (p.fileName.isEmpty()) out.insert(p.name, QString::fromUtf8(p.data));
    return out;
}

// Opens the dialog as the details page does and keeps what it completed with.
struct PaymentRun {
    // Three states matter: no outer value while the dialog is still open, an outer value holding
    // nullopt when it closed without a payment, and an outer value holding true when one was
    // saved.
    std::optional<std::optional<bool>> result;  // outer: completed
};
// The run is taken by value, so the coroutine keeps it alive even when a test drops the pointer
// openPayment returned. The context and container are held by pointer and reference and have to
// outlive the wait.
QCoro::Task<void> paymentAwait(QWidget* context, ProviderContainer& container, RentalDetails rental,
                               std::shared_ptr<PaymentRun> run) {
    auto showing = showAddRentalPaymentDialog(context, container, std::move(rental));
    // Assigned only after the dialog has closed, which is why tests can use result.has_value() as
    // the sign that it is gone.
    run->result = co_await std::move(showing);
}
std::shared_ptr<PaymentRun> openPayment(Rig& rig, RentalDetails rental = runningRental()) {
    auto run = std::make_shared<PaymentRun>();
    spawn(paymentAwait(rig.window.get(), rig.container(), std::move(rental), run), rig.window.get());
    // Callers look up the dialog content right after this returns, so the opening has to be
    // finished here.
    rig.settle();
    return run;
}

}  // namespace

// Rows of a _data function run the test of the same name once each, with a new rig and dialog per
// row, so nothing typed in one row reaches the next.
class RentalPaymentDialogTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function and each data row, also after a failed one.
    // Without it the Russian test would leave its language behind for tests that compare Uzbek
    // texts.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Opens on the agreement's currency, cash and today, with the focus in the amount; the save
    // follows the amount.
    void theDialogOpensOnTheAgreement() {
        Rig rig;
        openPayment(rig);
        auto* dialog = rig.dialogContent<RentalPaymentDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->titleLabel()->text(), u"To'lov qo'shish"_s);
        // Currency 2 is the agreement's own. The shop's main one is 1, as the test without an
        // agreement currency shows, so this value proves that the agreement wins over the
        // fallback.
        QCOMPARE(dialog->currencyDropdown()->selectedId(), std::optional<qint64>(2));
        QCOMPARE(dialog->method(), u"cash"_s);
        QCOMPARE(dialog->paymentDate(), rig.today());
        QVERIFY(dialog->amountField()->edit()->hasFocus());
        QVERIFY(!dialog->saveButton()->isEnabled());
        // Two blanks count as no amount: the button has to look at the content and not just at
        // whether the field has characters.
        typeInto(dialog->amountField()->edit(), u"  "_s);
        QVERIFY(!dialog->saveButton()->isEnabled());
        typeInto(dialog->amountField()->edit(), u"5"_s);
        QVERIFY(dialog->saveButton()->isEnabled());
    }

    // What a payment sends: the amount with "," as ".", the method, the day, notes trimmed or ""
    // when blank, and empty image and file fields without attachments.
    void aPaymentSendsWhatWasTyped_data() {
        // The method column is the index of the segment to click: 0 sends cash, 1 card and 2
        // bank_transfer. Reordering the segments breaks these rows.
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("sentAmount");
        QTest::addColumn<QString>("sentNotes");
        QTest::addColumn<QString>("sentMethod");
        QTest::newRow("comma, no notes") << "1000,50"
                                         << "" << 0 << "1000.50"
                                         << ""
                                         << "cash";
        QTest::newRow("spaces only") << "75"
                                     << "   " << 1 << "75"
                                     << ""
                                     << "card";
        // Both ends are trimmed, the line break included, while the blank between the two words
        // stays.
        QTest::newRow("notes trimmed") << "1.5"
                                       << "  mart uchun \n"
                                       << 2 << "1.5"
                                       << "mart uchun"
                                       << "bank_transfer";
    }
    void aPaymentSendsWhatWasTyped() {
        QFETCH(QString, amount);
        QFETCH(QString, notes);
        QFETCH(int, method);
        QFETCH(QString, sentAmount);
        QFETCH(QString, sentNotes);
        QFETCH(QString, sentMethod);
        Rig rig;
        auto run = openPayment(rig);
        auto* dialog = rig.dialogContent<RentalPaymentDialog>();
        typeInto(dialog->amountField()->edit(), amount);
        dialog->notesEdit()->setPlainText(notes);
        QTest::mouseClick(dialog->methodSelector()->segments().at(method), Qt::LeftButton);
        dialog->saveButton()->click();
        // The reply arrives asynchronously. Once the result is set the request has been answered
        // and the dialog closed, so the request, the result and the toast can all be checked
        // below.
        rig.until([&] { return run->result.has_value(); });
        const auto sent = rig.last("POST", paymentRoute);
        QVERIFY(sent);
        QCOMPARE(sent->path, u"api/mobile/12/rentals/5/17/payments"_s);
        // The list comparison covers order, duplicates and presence. It is what shows that notes,
        // image and file are sent even when they are empty, which the field values further down
        // could not prove.
        const QStringList names{u"amount"_s, u"currency_id"_s, u"payment_method"_s, u"payment_date"_s, u"notes"_s,
                                u"image"_s,  u"file"_s};
        QStringList sentNames;
        for (const SentPart& p : partsOf(*sent)) sentNames << p.name;
        QCOMPARE(sentNames, names);
        const QHash<QString, QString> fields = paymentFields(*sent);
        QCOMPARE(fields.value(u"amount"_s), sentAmount);
        QCOMPARE(fields.value(u"currency_id"_s), u"2"_s);
        QCOMPARE(fields.value(u"payment_method"_s), sentMethod);
        QCOMPARE(fields.value(u"payment_date"_s), rig.today().toString(u"yyyy-MM-dd"));
        QCOMPARE(fields.value(u"notes"_s), sentNotes);
        QCOMPARE(fields.value(u"image"_s), QString());
        QCOMPARE(fields.value(u"file"_s), QString());
        // The outer optional is dereferenced, so this compares the inner value: true means saved,
        // where nullopt would mean closed without a payment.
        QCOMPARE(*run->result, std::optional<bool>(true));
        QCOMPARE(rig.toasts(), QStringList{u"So'rov muvoqiyatli bajarildi."_s});
    }

    // What is no amount stays as typed, neither stripped to another number nor sent: the save
    // is off, and a save that starts anyway says why under the field.
    void whatIsNoAmountIsKeptAndRefused_data() {
        // Three limits are covered, each with its own text: characters or separators that make no
        // number, more than two decimals (10,505 has three) and more than 15 whole digits (the
        // last row has 16). The blank in the first row is not the reason for its refusal, since "1
        // 500,25" is accepted in the refusal test; the sign and the letter are.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("why");
        const QString notANumber = u"Faqat raqamlar va bitta kasr belgisi kiriting"_s;
        QTest::newRow("sign and exponent") << "1 000,5-0e" << notANumber;
        QTest::newRow("negative") << "-5" << notANumber;
        QTest::newRow("exponent") << "1e3" << notANumber;
        QTest::newRow("two points") << "1.500.25" << notANumber;
        QTest::newRow("comma and point") << "1,500.25" << notANumber;
        QTest::newRow("a letter") << "12a" << notANumber;
        QTest::newRow("third decimal") << "10,505" << u"Verguldan keyin ko'pi bilan 2 ta raqam"_s;
        QTest::newRow("sixteen whole digits")
            << "1234567890123456" << u"Son juda katta: verguldan oldin ko'pi bilan 15 ta raqam"_s;
    }
    void whatIsNoAmountIsKeptAndRefused() {
        QFETCH(QString, typed);
        QFETCH(QString, why);
        Rig rig;
        auto run = openPayment(rig);
        auto* dialog = rig.dialogContent<RentalPaymentDialog>();
        typeInto(dialog->amountField()->edit(), typed);
        // Checked straight after typing: the field may not drop characters, or "-5" would turn
        // into a payment of 5.
        QCOMPARE(dialog->amountField()->text(), typed);
        QCOMPARE(dialog->amountField()->error(), why);
        QVERIFY(!dialog->saveButton()->isEnabled());
        // Return is the way to reach the save while its button is disabled. It must stop at the
        // same error, with no request and the dialog still open.
        QTest::keyClick(dialog->amountField()->edit(), Qt::Key_Return);
        rig.settle();
        QCOMPARE(dialog->amountField()->error(), why);
        QCOMPARE(rig.count("POST", paymentRoute), 0);
        QVERIFY(!run->result);
        QCOMPARE(dialog->amountField()->text(), typed);
    }

    // The day: now - 365 days to today on the manual clock, opening on the chosen day.
    void thePickerOffersTheLastYear() {
        Rig rig;
        // 400 days are 34,560,000,000 milliseconds, beyond a 32-bit int, so the product has to
        // start as LL. The clock moves before the dialog opens, because the payment day is taken
        // from it; the rig's first day then lies 35 days before the earliest day offered.
        rig.tc->advance(400LL * 24 * 3600 * 1000);
        openPayment(rig);
        auto* dialog = rig.dialogContent<RentalPaymentDialog>();
        const QDateTime now = rig.tc->clock().now();
        QTest::mouseClick(dialog->dateField(), Qt::LeftButton);
        rig.settle();
        QVERIFY(rig.calendar());
        QCOMPARE(rig.calendar()->minimumDate(), now.addDays(-365).date());
        QCOMPARE(rig.calendar()->maximumDate(), now.date());
        rig.calendar()->setSelectedDate(now.date().addDays(-10));
        // The day chosen in the calendar is confirmed with the OK button before the dialog's
        // payment date is checked.
        QTest::mouseClick(overlaytest::button(rig.dialog(), u"datePickerOk"_s), Qt::LeftButton);
        rig.settle();
        QCOMPARE(dialog->paymentDate(), now.date().addDays(-10));
        // Opened a second time, the picker has to start on the day chosen before and not on today.
        dialog->pickDate();
        rig.settle();
        QCOMPARE(rig.calendar()->selectedDate(), now.date().addDays(-10));
    }

    // Enter in an empty amount says what is missing; with an amount it saves.
    void enterSavesOnlyWithAnAmount() {
        Rig rig;
        auto run = openPayment(rig);
        auto* dialog = rig.dialogContent<RentalPaymentDialog>();
        // An empty field gives a toast about required fields, unlike a malformed amount, which
        // gets its error under the field.
        QTest::keyClick(dialog->amountField()->edit(), Qt::Key_Return);
        rig.settle();
        QCOMPARE(rig.toasts(), QStringList{u"Barcha majburiy maydonlarni to'ldiring"_s});
        QCOMPARE(rig.count("POST", paymentRoute), 0);
        typeInto(dialog->amountField()->edit(), u"20"_s);
        // Both key presses come before the event loop gets a chance to finish the first save, so
        // the second one meets a save in progress. The count of one request at the end proves it
        // was ignored.
        QTest::keyClick(dialog->amountField()->edit(), Qt::Key_Return);
        // A second Enter while the first runs sends nothing more.
        QTest::keyClick(dialog->amountField()->edit(), Qt::Key_Return);
        rig.until([&] { return run->result.has_value(); });
        QCOMPARE(rig.count("POST", paymentRoute), 1);
    }

    // Without a currency of its own the agreement pays in the shop's main currency.
    void withoutItsCurrencyTheShopsMainOneIsUsed() {
        Rig rig;
        RentalDetails rental = runningRental();
        // With the agreement's currency gone, currencyId() stays empty while the dropdown shows
        // the shop's main currency, 1. The two are checked separately because the fallback must
        // not be stored as a choice, yet it is what the request carries.
        rental.currency.reset();
        auto run = openPayment(rig, rental);
        auto* dialog = rig.dialogContent<RentalPaymentDialog>();
        QCOMPARE(dialog->currencyId(), std::nullopt);
        QCOMPARE(dialog->currencyDropdown()->selectedId(), std::optional<qint64>(1));
        typeInto(dialog->amountField()->edit(), u"20"_s);
        dialog->saveButton()->click();
        rig.until([&] { return run->result.has_value(); });
        QCOMPARE(paymentFields(*rig.last("POST", paymentRoute)).value(u"currency_id"_s), u"1"_s);
    }

    // An agreement without its id or client id sends nothing and says nothing.
    void anAgreementWithoutItsIdsSendsNothing_data() {
        QTest::addColumn<bool>("noId");
        QTest::newRow("no id") << true;
        QTest::newRow("no client") << false;
    }
    void anAgreementWithoutItsIdsSendsNothing() {
        QFETCH(bool, noId);
        Rig rig;
        RentalDetails rental = runningRental();
        // Each row removes one of the two ids and keeps the other, so a check on only one of them
        // would fail a row.
        if (noId)
            rental.id.reset();
        else
            rental.clientId.reset();
        openPayment(rig, rental);
        auto* dialog = rig.dialogContent<RentalPaymentDialog>();
        typeInto(dialog->amountField()->edit(), u"20"_s);
        dialog->saveButton()->click();
        rig.settle();
        // The save has to give up before it marks itself as running; otherwise the dialog would
        // stay busy with no reply to end it.
        QVERIFY(!dialog->isSaving());
        QCOMPARE(rig.count("POST", paymentRoute), 0);
        QVERIFY(rig.toasts().isEmpty());
    }

    // A refused payment shows the service's message and keeps every value, the files too.
    void aRefusalKeepsEveryValue() {
        Rig rig;
        // The reply is set up before anything is sent, and its message is the text expected in the
        // toast.
        rig.service.reply("POST", paymentRoute, Reply::json(422, Json{{"message", "Summa noto'g'ri"}}));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"chek.pdf"_s);
        {
            // The inner scope closes the file, so its bytes are on disk before the dialog picks
            // and uploads it.
            QFile f(pdf);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("%PDF");
        }
        // Has to be set before pickFile() runs, as it is the path that call ends up with.
        rig.pickedFile = pdf;
        auto run = openPayment(rig);
        auto* dialog = rig.dialogContent<RentalPaymentDialog>();
        typeInto(dialog->amountField()->edit(), u"1 500,25"_s);
        dialog->notesEdit()->setPlainText(u"izoh"_s);
        QTest::mouseClick(dialog->methodSelector()->segments().at(1), Qt::LeftButton);
        dialog->pickFile();
        rig.settle();
        dialog->saveButton()->click();
        // A refused payment leaves the dialog open, so run->result never gets a value to wait for;
        // the end of saving is the signal instead. This relies on the click having set the flag
        // before it returns, or the wait would be over at once.
        rig.until([&] { return !dialog->isSaving(); });
        const auto sent = rig.last("POST", paymentRoute);
        QVERIFY(sent);
        // The PDF is the last part, as in the field order checked for a plain payment, and goes
        // out under its bare file name without the folder.
        QCOMPARE(partsOf(*sent).back().fileName, u"chek.pdf"_s);
        QCOMPARE(rig.toasts(), QStringList{u"Summa noto'g'ri"_s});
        QVERIFY(!run->result);
        // The same pointer means the dialog was neither closed nor replaced by a new one.
        QCOMPARE(rig.dialogContent<RentalPaymentDialog>(), dialog);
        // Only the sent copy is normalised: "1 500,25" loses its blank and gets a point, giving
        // 1500.25, while the field keeps the text as typed.
        QCOMPARE(paymentFields(*sent).value(u"amount"_s), u"1500.25"_s);
        QCOMPARE(dialog->amountField()->text(), u"1 500,25"_s);
        QCOMPARE(dialog->notesEdit()->toPlainText(), u"izoh"_s);
        QCOMPARE(dialog->method(), u"card"_s);
        QCOMPARE(dialog->filePath(), std::optional<QString>(pdf));
        QVERIFY(dialog->saveButton()->isEnabled());
    }

    // Closed by "Bekor qilish" or a click outside, the caller gets nothing; closed while the
    // payment is sent, nothing is toasted later.
    void closingGivesNothing_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("outside") << "outside";
        QTest::newRow("while sending") << "sending";
    }
    void closingGivesNothing() {
        QFETCH(QString, how);
        Rig rig;
        // The delay of 5000 keeps the payment unanswered while the dialog is dismissed in the
        // "while sending" row. The other two rows send nothing and never use this reply.
        rig.service.reply("POST", paymentRoute, Reply::json(200, Json{{"data", Json::object()}}).after(5000));
        auto run = openPayment(rig);
        auto* dialog = rig.dialogContent<RentalPaymentDialog>();
        QCOMPARE(dialog->cancelButton()->text(), u"Bekor qilish"_s);
        if (how == u"cancel") {
            dialog->cancelButton()->click();
        } else if (how == u"outside") {
            overlaytest::clickOutside(rig.dialog());
        } else {
            typeInto(dialog->amountField()->edit(), u"20"_s);
            dialog->saveButton()->click();
            rig.settle();
            // Dismissed from outside the dialog's own buttons, with the request still open.
            rig.dialog()->dismiss();
        }
        rig.until([&] { return run->result.has_value(); });
        QCOMPARE(*run->result, std::nullopt);
        // 6000 passes the delay of 5000, so the late reply can arrive after the dialog is gone.
        // Advancing the second clock then gives a delayed toast its chance to appear before the
        // list is checked.
        rig.serviceClock.advance(6000);
        rig.settle();
        rig.tc->advance(1000);
        QVERIFY(rig.toasts().isEmpty());
    }

    void theDialogSpeaksRussian() {
        Rig rig;
        // Set before the dialog is opened, so its texts are Russian from the start; cleanup
        // restores Uzbek.
        l10n::setLanguage(u"ru");
        openPayment(rig);
        auto* dialog = rig.dialogContent<RentalPaymentDialog>();
        QCOMPARE(dialog->titleLabel()->text(), u"Добавить платеж"_s);
        QCOMPARE(dialog->cancelButton()->text(), u"Отмена"_s);
        QCOMPARE(dialog->methodSelector()->segments().at(2)->text(), u"Перевод"_s);
    }
};

BEXLORA_TEST(RentalPaymentDialogTest)

}  // namespace rentalformtest

#include "rental_payment_dialog_test.moc"
