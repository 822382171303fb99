/*
 * Drives the payment flow through payInstalment against a scripted service, with keys and mouse
 * clicks, then checks the requests sent, the toasts shown and the reloads of the details.
 * PayFixture holds the service, the window, the page and the watched details; a test queues any
 * special reply first, then calls start() and answer(), which let the work settle themselves. A
 * reply delayed with after() lands only once the test advances serviceClock and settles again. A
 * second class opens the same dialog in several window sizes and languages and checks that its
 * texts fit.
 */
#include "features/instalments/presentation/instalment_payment_dialog.h"

#include "core/shop/shop_test_support.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/instalments/instalments_controller.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/prefix_line_edit.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/pump.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using testkit::Reply;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

// The {id} part is a placeholder: replies and counts go by route, while a recorded request keeps
// the real path, such as the one ending in 72/pay.
const QString payEntryRoute = u"api/mobile/installments/installment/{id}/pay"_s;
const QString payCompleteRoute = u"api/mobile/installments/{id}/complete"_s;
const QString payDetailsRoute = u"api/mobile/installments/{id}"_s;

// Agreement 7 in UZS: entry 71 paid, entry 72 with remaining as given, then entry 73.
Json payDetailsJson(const Json& remaining, const Json& agreementRemaining = "750000") {
    // The remaining argument goes to entry 72 alone. By default agreementRemaining is a JSON
    // string, not a number, and the dialog is still expected to show 750 000 UZS, so the parsing
    // has to accept both forms.
    Json data = {{"id", 7},
                 {"client_name", "Vali"},
                 {"currency", {{"code", "UZS"}}},
                 {"total_amount", 1000000},
                 {"remaining_amount", agreementRemaining},
                 {"payments", Json::array({Json{{"id", 71}, {"number", 1}, {"amount", 250000}, {"is_paid", true}},
                                           Json{{"id", 72},
                                                {"number", 2},
                                                {"amount", 250000},
                                                {"remaining_amount", remaining},
                                                {"due_date", "2024-07-10T00:00:00"}},
                                           Json{{"id", 73}, {"number", 3}, {"amount", 250000}}})}};
    // A null argument stands for an absent key, not for a key holding null.
    if (agreementRemaining.is_null()) data.erase("remaining_amount");
    return Json{{"data", data}};
}

// The error line under the amount.
QString payError(InstalmentPayDialog* d) {
    // The dialog does not expose its TextField, so the search climbs from the inner line edit
    // through its parents.
    for (QObject* o = d->amountEdit(); o; o = o->parent())
        if (auto* field = qobject_cast<TextField*>(o)) return field->error();
    // A visible marker instead of an empty string, so a field that was not found fails the
    // comparison rather than passing as "no error".
    return u"(no field)"_s;
}

// Goes through fromJson, so the dialog gets details parsed in the same way as a service answer.
InstalmentDetails payDetails(const Json& remaining, const Json& agreementRemaining = "750000") {
    return InstalmentDetails::fromJson(payDetailsJson(remaining, agreementRemaining));
}

// The page a payment starts from, with the details of agreement 7 watched as the details page
// watches them.
struct PayFixture {
    explicit PayFixture(QSize window = {1280, 800}) : screen(window) {
        rig.signIn();
        // The replies are set before listen(), so a load it starts finds an answer. This one keeps
        // 250000 whatever a test hands to start(): the dialog takes its figures from that
        // argument, and the loads here matter for their count.
        rig.service.reply("GET", payDetailsRoute, Reply::json(200, payDetailsJson(250000)));
        rig.service.reply("POST", payEntryRoute, Reply::json(200, Json{{"message", "To'lov saqlandi"}}));
        rig.service.reply("POST", payCompleteRoute, Reply::json(200, Json::object()));
        page = screen.setContent(new QWidget);
        // Kept in a member so that the details stay watched for the whole test; the reload counts
        // are taken with this subscription alive.
        details = rig.container().listen(instalmentDetailsProvider(7), [] {});
        settle();
    }
    // Closes the window first and then runs the queued events while the rig still exists to serve
    // them.
    ~PayFixture() {
        screen.window.reset();
        QCoreApplication::processEvents();
    }

    // Starts the flow for entry 72 (or the next unpaid one) and gives its dialog.
    InstalmentPayDialog* start(const InstalmentDetails& d, bool givenEntry = true) {
        // payments.at(1) is entry 72. Without a given entry the flow has to find one through
        // nextPayment().
        if (givenEntry)
            spawn(payInstalment(page, rig.container(), 7, d, d.payments.at(1)), page);
        else
            spawn(payInstalment(page, rig.container(), 7, d), page);
        settle();
        OverlayDialog* top = screen.host->topDialog();
        // Null when nothing opened or when the top dialog holds other content; nothingToPay relies
        // on this.
        return top ? qobject_cast<InstalmentPayDialog*>(top->content()) : nullptr;
    }
    void settle() {
        // A delayed reply counts as work in flight but cannot finish until the test moves the
        // clock. With one such reply pending, one piece of work is therefore accepted; waiting for
        // zero would not end.
        testkit::waitFor([this] { return rig.tc->clock().realWorkInFlight() <= rig.service.pendingReplies(); });
        rig.tc->settle();
    }
    // The open confirmation: its title and message, as shown.
    QStringList question() const { return overlaytest::labelTexts(screen.host->topDialog()); }
    void answer(bool yes) {
        QAbstractButton* b =
            overlaytest::button(screen.host->topDialog(), yes ? u"confirmButton"_s : u"cancelButton"_s);
        // On failure QVERIFY leaves this helper alone, and the calling test goes on with its next
        // statement.
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }
    int detailLoads() const { return rig.service.count("GET", payDetailsRoute); }
    QStringList toasts() const { return overlaytest::toastTexts(*screen.host); }

    // Declared first and so destroyed last: the subscription and the screen go before the
    // container they work with.
    shoptest::Rig rig{shoptest::RigOptions{.realtime = false}};
    widgettest::HostFixture screen;
    QWidget* page = nullptr;
    Subscription details;
};

}  // namespace

class InstalmentPayDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // The language is global and outlives a test, so it is put back after each one, also after a
    // failure; the tests that expect Uzbek texts depend on it.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // The suggestion is the entry's remaining rounded halves away from zero; nothing at or below
    // zero fills the input and the pay button waits for an amount.
    void suggestsTheRemaining_data() {
        QTest::addColumn<double>("remaining");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chip");
        // 250000.5 is exact in binary, so this row meets the tie itself and not a value close to
        // it.
        QTest::newRow("half up") << 250000.5 << u"250001"_s << u"250 001 UZS"_s;
        // Rules out rounding up in general: 99.49 has to give 99, not 100.
        QTest::newRow("below half") << 99.49 << u"99"_s << u"99 UZS"_s;
        QTest::newRow("zero") << 0.0 << QString() << u"0 UZS"_s;
        QTest::newRow("overpaid") << -20.0 << QString() << u"-20 UZS"_s;
    }
    void suggestsTheRemaining() {
        QFETCH(double, remaining);
        PayFixture f;
        InstalmentPayDialog* d = f.start(payDetails(remaining));
        QVERIFY(d);
        QTEST(d->amountEdit()->text(), "typed");
        QTEST(d->suggestionChip()->text(), "chip");
        // The input has the focus as soon as the dialog opens, so the first key replaces the
        // selected suggestion without a click.
        QCOMPARE(QApplication::focusWidget(), d->amountEdit());
        QCOMPARE(d->payButton()->isEnabled(), !d->amountEdit()->text().isEmpty());
        if (d->amountEdit()->text().isEmpty()) {
            // Enter in an empty input does nothing.
            QTest::keyClick(d->amountEdit(), Qt::Key_Return);
            f.settle();
            // The amount dialog is still on top, which shows that no confirmation opened over it.
            QCOMPARE(f.screen.host->topDialog(), d->dialog());
        }
    }

    // By keyboard, in Russian: Enter asks to accept the formatted amount; yes pays that amount on
    // the entry behind the loader, then the service's message shows and the details reload.
    void paysByKeyboard() {
        // Set before the dialog is built, so its first texts are already Russian.
        l10n::setLanguage(u"ru");
        PayFixture f;
        // Replaces the fixture's reply. The delay of 200 keeps the request pending long enough for
        // the loader to be seen.
        f.rig.service.reply("POST", payEntryRoute, Reply::json(200, Json{{"message", "Принято"}}).after(200));
        InstalmentPayDialog* d = f.start(payDetails(250000.5));
        QCOMPARE(d->titleLabel()->text(), u"Оплата"_s);
        QCOMPARE(d->dateLabel()->text(), u"Время: 10.07.2024"_s);
        QCOMPARE(d->remainingLabel()->text(), u"Оставшаяся сумма: 750 000 UZS"_s);
        QCOMPARE(d->payAllLabel()->text(), u"Оплатить всё: 750 000 UZS"_s);
        QTest::keyClick(d->amountEdit(), Qt::Key_Return);
        f.settle();
        QCOMPARE(f.question(), (QStringList{u"Оплата"_s, u"Принять платёж 250 001 UZS?"_s}));
        // Taken after the dialog has opened, so the first load of the details is not counted as
        // the reload.
        const int loadsBefore = f.detailLoads();
        f.answer(true);
        // The reply is still held back here, so the loader has to be the top dialog.
        QCOMPARE(f.screen.host->topDialog()->objectName(), u"loader"_s);
        f.rig.serviceClock.advance(200);
        f.settle();
        const auto paid = f.rig.service.lastRequest("POST", payEntryRoute);
        QVERIFY(paid);
        QCOMPARE(paid->path, u"api/mobile/installments/installment/72/pay"_s);
        // The whole body is compared, which shows that nothing but the amount is sent and that it
        // is written as an integer, without a decimal part.
        QCOMPARE(QString::fromStdString(paid->json().dump()), u"{\"payment_amount\":250001}"_s);
        QCOMPARE(f.rig.service.count("POST", payCompleteRoute), 0);
        QVERIFY(f.screen.host->dialogs().isEmpty());
        QCOMPARE(f.toasts(), QStringList{u"Принято"_s});
        QCOMPARE(f.detailLoads(), loadsBefore + 1);
    }

    // The chip puts the suggestion back over what was typed, refused text included. Without a
    // message the toast says the payment was taken.
    void theChipRestoresTheSuggestion() {
        PayFixture f;
        f.rig.service.reply("POST", payEntryRoute, Reply::json(200, Json::object()));
        InstalmentPayDialog* d = f.start(payDetails(120000));
        d->amountEdit()->clear();
        // Simulated typing fires textEdited and so brings up the error; setText would not.
        QTest::keyClicks(d->amountEdit(), u"5a0 0"_s);
        // ImhDigitsOnly is a hint to input methods and filters nothing, so the letter stays in the
        // text.
        QCOMPARE(d->amountEdit()->text(), u"5a0 0"_s);
        QVERIFY(!d->payButton()->isEnabled());
        QTest::mouseClick(d->suggestionChip(), Qt::LeftButton);
        QCOMPARE(d->amountEdit()->text(), u"120000"_s);
        // The click sets the text by code, so this checks that useSuggestion() clears the error
        // itself.
        QCOMPARE(payError(d), QString());
        QTest::mouseClick(d->payButton(), Qt::LeftButton);
        f.settle();
        // labelTexts gives the title first and the message last.
        QCOMPARE(f.question().last(), u"120 000 UZS to'lov qabul qilinsinmi?"_s);
        f.answer(true);
        QCOMPARE(QString::fromStdString(f.rig.service.lastRequest("POST", payEntryRoute)->json().dump()),
                 u"{\"payment_amount\":120000}"_s);
        QCOMPARE(f.toasts(), QStringList{u"To'lov qabul qilindi"_s});
    }

    // What is typed over the suggestion is paid as typed, or not at all: a text that is no whole
    // amount says why under the field and leaves the pay button off, and Enter pays nothing;
    // an emptied field never pays the suggestion.
    void paysWhatIsTypedOrNothing_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("paid");   // the body; empty: nothing can be paid
        QTest::addColumn<QString>("error");  // under the field
        const QString noNumber = u"Faqat raqamlar va bitta kasr belgisi kiriting"_s;
        // Spaces between groups are accepted: "150 000" is read as 150000 and sent without them.
        QTest::newRow("grouped") << u"150 000"_s << u"{\"payment_amount\":150000}"_s << QString();
        // This row and the next show no error, yet the button stays off, because value() gives 0
        // for both.
        QTest::newRow("emptied") << QString() << QString() << QString();
        QTest::newRow("zero") << u"0"_s << QString() << QString();
        // The comma is read as a decimal point, so the text is a number, 12.5, and the error asks
        // for a whole one instead of complaining about the characters.
        QTest::newRow("a fraction") << u"12,5"_s << QString() << u"Butun son kiriting"_s;
        QTest::newRow("a sign") << u"-5"_s << QString() << noNumber;
        // A general number parser would accept this form; here the letter makes it unusable text.
        QTest::newRow("exponent") << u"1e308"_s << QString() << noNumber;
        QTest::newRow("letters") << u"5a00"_s << QString() << noNumber;
        // One digit above the limit of 15 in payShape.
        QTest::newRow("16 digits") << u"1234567890123456"_s << QString()
                                   << u"Son juda katta: verguldan oldin ko'pi bilan 15 ta raqam"_s;
    }
    void paysWhatIsTypedOrNothing() {
        QFETCH(QString, typed);
        QFETCH(QString, paid);
        QFETCH(QString, error);
        PayFixture f;
        InstalmentPayDialog* d = f.start(payDetails(400000));
        QCOMPARE(d->amountEdit()->text(), u"400000"_s);
        d->amountEdit()->selectAll();
        // Empties the field through the keyboard, as a user would. In the "emptied" row the
        // following keyClicks types nothing, so this is the last change.
        QTest::keyClick(d->amountEdit(), Qt::Key_Backspace);
        QTest::keyClicks(d->amountEdit(), typed);
        QCOMPARE(d->amountEdit()->text(), typed);
        QCOMPARE(payError(d), error);
        QCOMPARE(d->payButton()->isEnabled(), !paid.isEmpty());
        QTest::keyClick(d->amountEdit(), Qt::Key_Return);
        f.settle();
        // Nothing payable: Enter must have left the amount dialog on top and the service without a
        // payment.
        if (paid.isEmpty()) {
            QCOMPARE(f.screen.host->topDialog(), d->dialog());
            QCOMPARE(f.rig.service.count("POST", payEntryRoute), 0);
            return;
        }
        f.answer(true);
        QCOMPARE(QString::fromStdString(f.rig.service.lastRequest("POST", payEntryRoute)->json().dump()), paid);
    }

    // Paying everything asks with the agreement's remaining and completes the agreement with no
    // body and no payment; a refused payment shows the service's text and still reloads.
    void paysAllOrIsRefused() {
        {
            // Each block has its own fixture, destroyed before the next starts, so request counts
            // and toasts do not carry over.
            PayFixture f;
            InstalmentPayDialog* d = f.start(payDetails(250000), false);
            // No entry was passed to start(), so this amount comes from the entry the flow found
            // itself.
            QCOMPARE(d->config().suggestedAmount, 250000);
            QTest::mouseClick(d->payAllButton(), Qt::LeftButton);
            f.settle();
            // The question names the agreement's 750 000, not the 250 000 standing in the input.
            QCOMPARE(f.question(),
                     (QStringList{u"Bo'lib to'lashni to'liq to'langan deb belgilaysizmi?"_s, u"750 000 UZS"_s}));
            f.answer(true);
            const auto done = f.rig.service.lastRequest("POST", payCompleteRoute);
            QVERIFY(done);
            QCOMPARE(done->path, u"api/mobile/installments/7/complete"_s);
            QVERIFY(done->body.isEmpty());
            QCOMPARE(f.rig.service.count("POST", payEntryRoute), 0);
            // The completion reply is an empty object, so the built-in text is shown.
            QCOMPARE(f.toasts(), QStringList{u"To'lov qabul qilindi"_s});
        }
        {
            PayFixture f;
            // The service turns the payment down; its own message has to reach the toast.
            f.rig.service.reply("POST", payEntryRoute, Reply::json(422, Json{{"message", "Summa juda katta"}}));
            InstalmentPayDialog* d = f.start(payDetails(250000));
            const int loadsBefore = f.detailLoads();
            QTest::keyClick(d->amountEdit(), Qt::Key_Return);
            f.settle();
            f.answer(true);
            QCOMPARE(f.toasts(), QStringList{u"Summa juda katta"_s});
            // One more load is expected although the payment was refused.
            QCOMPARE(f.detailLoads(), loadsBefore + 1);
        }
    }

    // Declining the question or cancelling the dialog sends nothing; without a remaining amount
    // of the agreement there is no pay-all button.
    void cancelsSendNothing() {
        PayFixture f;
        // nullptr becomes a JSON null, so remaining_amount is left out of the details.
        InstalmentPayDialog* d = f.start(payDetails(250000, nullptr));
        QVERIFY(!d->payAllButton());
        QTest::keyClick(d->amountEdit(), Qt::Key_Return);
        f.settle();
        f.answer(false);
        // Declining closes the question alone and returns to the amount dialog.
        QCOMPARE(f.screen.host->topDialog(), d->dialog());
        QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
        f.settle();
        QVERIFY(f.screen.host->dialogs().isEmpty());
        QCOMPARE(f.rig.service.count("POST", payEntryRoute), 0);
        QVERIFY(f.toasts().isEmpty());
    }

    // Every entry paid: nothing opens.
    void nothingToPay() {
        PayFixture f;
        Json body = payDetailsJson(0);
        // Iterates by reference so the flags change in body itself; with each entry paid,
        // nextPayment() finds none and the flow ends before it opens a dialog.
        for (Json& p : body["data"]["payments"]) p["is_paid"] = true;
        InstalmentPayDialog* d = f.start(InstalmentDetails::fromJson(body), false);
        QVERIFY(!d);
    }

    // The page is gone while the payment runs: no toast, no crash.
    void pageClosedWhilePaying() {
        PayFixture f;
        // The delay of 300 keeps the payment running while the page is deleted.
        f.rig.service.reply("POST", payEntryRoute, Reply::json(200, Json{{"message", "OK"}}).after(300));
        InstalmentPayDialog* d = f.start(payDetails(1000));
        QTest::keyClick(d->amountEdit(), Qt::Key_Return);
        f.settle();
        f.answer(true);
        // Destroys the page while the flow is suspended; its QPointer turns null and the later
        // toast is skipped.
        delete f.page;
        f.page = nullptr;
        f.rig.serviceClock.advance(300);
        f.settle();
        // The request had already gone out, so it is counted once: deleting the page does not take
        // it back.
        QCOMPARE(f.rig.service.count("POST", payEntryRoute), 1);
        QVERIFY(f.toasts().isEmpty());
        // The loader has to disappear as well, although the page it was opened for no longer
        // exists.
        QVERIFY(f.screen.host->dialogs().isEmpty());
    }
};

// The dialog at both window sizes in both languages (build/screenshots/instalment_pay_*.png).
class InstalmentPayDialogScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    // The rows supply the window and language columns fetched in fits().
    void fits_data() { testkit::addWindowRows(); }
    void fits() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        PayFixture f(window);
        // Longer sums than in the other tests, 1 250 001 and 12 500 000, put more strain on the
        // width.
        InstalmentPayDialog* d = f.start(payDetails(1250000.5, "12500000"));
        QVERIFY(d);
        QWidget* frame = f.screen.host->topDialog()->frame();
        QVERIFY(f.screen.window->rect().contains(frame->geometry()));
        // Collected here but checked after the screenshot, so a picture exists even when a text
        // does not fit.
        const QStringList problems = testkit::textFitProblems(frame);
        // An empty return value counts as a failed save.
        QVERIFY(!testkit::saveScreenshot(
                     f.screen.window.get(),
                     u"instalment_pay_%1x%2_%3"_s.arg(window.width()).arg(window.height()).arg(language))
                     .isEmpty());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

// Both classes use Q_OBJECT inside a .cpp file, so the moc file included at the end has to follow
// their definitions.
BEXLORA_TEST(InstalmentPayDialogTest)
BEXLORA_TEST(InstalmentPayDialogScreenshotTest)
#include "instalment_payment_dialog_test.moc"
