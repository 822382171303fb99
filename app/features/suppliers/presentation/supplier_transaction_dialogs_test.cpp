/*
 * Drives the supplier income and expense form the way a user would, against a scripted service
 * whose delayed replies wait until a test advances the service clock. A test builds a
 * RecordFixture, which signs in, answers the routes and provides a host window, then opens the
 * form through showSupplierIncomeDialog or showSupplierExpenseDialog and keeps the answer. Input
 * arrives as key presses, clicks or direct calls, and settle() lets the resulting work finish
 * before anything is checked. The checks read the form's accessors, the requests the service
 * received, the toasts and the kept answer. Replies and file picks have to be in place before the
 * action that uses them.
 */
#include "features/suppliers/presentation/supplier_transaction_dialogs.h"

#include "core/currency/widgets/currency_dropdown.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/suppliers/suppliers_controller.h"
#include "features/suppliers/suppliers_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/pump.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"
#include "theme/app_colors.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using supplierstest::Reply;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

// The same route strings script the replies and later look up or count the requests, so the two
// uses cannot drift apart.
const QString recordIncomeRoute = u"api/mobile/shops/{shop}/supplier-transactions/income"_s;
const QString recordExpenseRoute = u"api/mobile/shops/{shop}/supplier-transactions/expense"_s;
const QString recordSummaryRoute = u"api/mobile/shops/{shop}/supplier-transactions/summary"_s;
const QString recordDetailRoute = u"api/mobile/shops/{shop}/suppliers/{id}"_s;
const QString recordImageRoute = u"api/mobile/images/upload"_s;
const QString recordVoiceRoute = u"api/mobile/voice/store"_s;

QString recordDump(const Json& j) { return QString::fromStdString(j.dump()); }

// Both parameters are copied or moved into the coroutine's frame, so the shared pointer keeps the
// result alive even if the task ends after the fixture is gone. The optional stays empty while the
// dialog is open and then holds true or false, which lets a test tell "not answered yet" from
// "answered false".
QCoro::Task<void> recordKeepAnswer(QCoro::Task<bool> task, std::shared_ptr<std::optional<bool>> out) {
    *out = co_await std::move(task);
}

// What the injected file dialogs hand out, one path per opening; nothing once empty.
struct RecordPicks {
    // Paths are taken from the front, so the order of the list is the order of the picks.
    QStringList images;
    QStringList audio;
    // Counted before the lists are looked at, so an opening with nothing to hand out counts too.
    // This is how a test proves that a picker did not open at all.
    int imageOpenings = 0;
    int audioOpenings = 0;
};

// Both function objects share one RecordPicks with the fixture, so a test can fill the lists after
// the container has started. A coroutine lambda reads its captures from the lambda object and not
// from its own frame; neither body awaits anything, so picks is used up before the call returns.
// If a co_await is added, copy picks to a local first.
SupplierRecordFilePickers recordPickers(std::shared_ptr<RecordPicks> picks) {
    return {[picks](QWidget*, bool) -> QCoro::Task<QStringList> {
                ++picks->imageOpenings;
                QStringList out;
                if (!picks->images.isEmpty()) out << picks->images.takeFirst();
                co_return out;
            },
            [picks](QWidget*) -> QCoro::Task<std::optional<QString>> {
                ++picks->audioOpenings;
                if (picks->audio.isEmpty()) co_return std::nullopt;
                co_return picks->audio.takeFirst();
            }};
}

// Supplier 7 ("Anvar", currencies 1 and 2) of shop 3, whose balance is -150 000 UZS in currency
// 1 and 500 USD in currency 2; every write and upload accepted.
struct RecordFixture {
    // The overrides go in before rig.start(), so the container comes up with the test pickers. The
    // replies follow, and the shop is selected only once its routes can be answered. A test may
    // script a route again later to replace the reply set here.
    explicit RecordFixture(QSize window = {1280, 800}) : screen(window) {
        rig.extraOverrides = {supplierRecordFilePickersProvider.overrideWithValue(recordPickers(picks))};
        rig.start();
        rig.signIn();
        rig.service.reply("GET", u"api/mobile/shops/{shop}"_s,
                          Reply::json(200, Json{{"data", {{"id", 3}, {"currency_id", 1}}}}));
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s,
                          Reply::json(200, Json{{"data", {{{"id", 3}, {"name", "Bir"}}}}}));
        rig.service.reply(
            "GET", recordDetailRoute,
            Reply::json(200, Json{{"data", {{"id", 7}, {"name", "Anvar"}, {"enabled_currency_ids", {1, 2}}}}}));
        // Only currency_id 2 gets the USD balance; every other value, or none, falls through to
        // the debt of -150 000 UZS.
        rig.service.handle("GET", recordSummaryRoute, [](const testkit::Request& r) {
            if (r.queryValue(u"currency_id"_s) == u"2")
                return Reply::json(200, Json{{"balance", 500}, {"currency_code", "USD"}});
            return Reply::json(200, Json{{"balance", -150000}, {"currency_code", "UZS"}});
        });
        rig.service.reply(
            "GET", u"api/mobile/currencies"_s,
            Reply::json(
                200,
                Json{{"data",
                      {{{"id", 1}, {"code", "UZS"}}, {{"id", 2}, {"code", "USD"}}, {{"id", 3}, {"code", "RUB"}}}}}));
        rig.service.reply("POST", recordIncomeRoute, Reply::json(200, Json{{"data", {{"id", 1}}}}));
        rig.service.reply("POST", recordExpenseRoute, Reply::json(200, Json{{"data", {{"id", 2}}}}));
        // An image reply carries its id as image_id and a voice reply as id; the tests look for 31
        // and 5 in the form and in the saved record.
        rig.service.reply("POST", recordImageRoute, Reply::json(200, Json{{"data", {{"image_id", 31}}}}));
        rig.service.reply("POST", recordVoiceRoute, Reply::json(200, Json{{"data", {{"id", 5}, {"text", ""}}}}));
        rig.selectShop(3);
        (void)rig.tc->waitForSettled(currentShopInfoProvider);
    }
    // The window, and the form in it, go first while the container and the service still exist,
    // and the posted events are run before the members are destroyed.
    ~RecordFixture() {
        screen.window.reset();
        QCoreApplication::processEvents();
    }

    // The dialog is looked up right after spawn(), so the show function has to put it on the host
    // before its first suspension. The cast gives null if the top dialog holds something else.
    // Tests stop using d once the dialog has closed.
    SupplierRecordDialog* open(bool income) {
        QWidget* w = screen.window.get();
        ProviderContainer& c = rig.container();
        spawn(
            recordKeepAnswer(income ? showSupplierIncomeDialog(w, c, 7) : showSupplierExpenseDialog(w, c, 7), answer));
        d = qobject_cast<SupplierRecordDialog*>(screen.host->topDialog()->content());
        settle();
        return d;
    }
    // A reply delayed with after() stays in flight until the service clock moves, so waiting for
    // zero work would not end. With one upload held back, 1 <= 1 ends the wait, and the container
    // then settles with that upload still running.
    void settle() {
        testkit::waitFor([this] { return rig.tc->clock().realWorkInFlight() <= rig.service.pendingReplies(); });
        rig.tc->settle();
    }
    // A readable file of that name in the fixture's folder.
    QString file(const QString& name) {
        // The name must be unique within a test, since a second file of the same name would
        // overwrite the first. If the file cannot be written the path is still returned, and the
        // form then meets an unreadable file.
        const QString path = dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write("DATA");
        return path;
    }
    // Uses key events, so the form reacts as it does to a user's editing. Needs open() to have set
    // d.
    void clearAmount() {
        QLineEdit* edit = d->amountField()->edit();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
    }
    // Gives a null Json if nothing was posted to the route, so a comparison with an expected body
    // fails instead of reading a missing request.
    Json lastBody(const QString& route) const {
        const auto r = rig.service.lastRequest("POST", route);
        return r ? r->json() : Json();
    }

    // Members are built in this order and destroyed in reverse: picks exists before the
    // constructor body hands it to the pickers, and screen goes before the rig whose container its
    // dialogs use.
    std::shared_ptr<RecordPicks> picks = std::make_shared<RecordPicks>();
    QTemporaryDir dir;
    supplierstest::Rig rig{false};
    widgettest::HostFixture screen;
    SupplierRecordDialog* d = nullptr;
    std::shared_ptr<std::optional<bool>> answer = std::make_shared<std::optional<bool>>();
};

}  // namespace

class SupplierRecordDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // The language is global and outlives a test, also one that failed halfway. Tests that set
    // none compare Uzbek texts and rely on this reset.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // A negative balance opens the expense with what is owed; the preview follows the typing, and
    // a cleared field stays cleared, a change of currency too.
    void anExpensePrefillsTheDebtOnce() {
        l10n::setLanguage(u"ru");
        RecordFixture f;
        SupplierRecordDialog* d = f.open(false);
        QVERIFY(d);
        QCOMPARE(QApplication::focusWidget(), d->amountField()->edit());
        QCOMPARE(d->titleLabel()->text(), u"Добавить расход"_s);
        QCOMPARE(d->subtitleLabel()->text(), u"Оплатили товар"_s);
        QCOMPARE(d->nameLabel()->text(), u"Anvar"_s);
        QCOMPARE(d->submitButton()->text(), u"Добавить расход"_s);
        // The balance of -150 000 is prefilled without its sign, as the amount to pay.
        QCOMPARE(d->amountField()->text(), u"150 000"_s);
        QVERIFY(d->balancePreview());
        // An expense adds to the balance: -150 000 + 150 000 = 0. The colour follows the result:
        // grey at zero, the error colour below it, green above it.
        QCOMPARE(d->balancePreviewText(), u"Баланс: -150 000 UZS  →  0 UZS"_s);
        QCOMPARE(d->balancePreview()->color(), QColor(0xFF868686));
        QVERIFY(d->submitButton()->isEnabled());
        // The service knows currencies 1, 2 and 3, but the supplier has only 1 and 2 enabled, so 3
        // must not be offered.
        QList<qint64> offered;
        for (const CurrencyInfo& c : d->currencyDropdown()->items()) offered << c.id;
        QCOMPARE(offered, (QList<qint64>{1, 2}));
        // What is typed over the prefilled debt replaces it.
        QTest::keyClicks(d->amountField()->edit(), u"100000"_s);
        QCOMPARE(d->amountField()->text(), u"100 000"_s);

        f.clearAmount();
        // An empty amount counts as zero in the preview, so both sides show the same debt.
        QCOMPARE(d->balancePreviewText(), u"Баланс: -150 000 UZS  →  -150 000 UZS"_s);
        QCOMPARE(d->balancePreview()->color(), AppColors::errorColor());
        QVERIFY(!d->submitButton()->isEnabled());
        // Enter obeys the same condition as the disabled button, so it does nothing here and shows
        // no error.
        QTest::keyClick(d->amountField()->edit(), Qt::Key_Return);
        f.settle();
        QVERIFY(!d->errorText());
        // A direct call goes past the disabled button and reaches the form's own check, which
        // reports the missing amount without sending anything.
        d->submit();
        QCOMPARE(d->errorText(), std::optional<QString>(u"Это поле является обязательным."_s));
        // The open form must follow a change of language. The error on show is translated as well,
        // so it cannot be kept as finished text.
        l10n::setLanguage(u"uz");
        QCoreApplication::processEvents();
        QCOMPARE(d->errorText(), std::optional<QString>(u"Bu maydon to'ldirilishi shart."_s));
        QCOMPARE(d->titleLabel()->text(), u"Chiqim qo'shish"_s);
        QCOMPARE(d->photoChip()->label(), u"Rasm biriktirish"_s);
        QCOMPARE(f.rig.service.count("POST", recordExpenseRoute), 0);

        d->setCurrency(2);
        f.settle();
        QCOMPARE(d->balancePreviewText(), u"Balans: 500 USD  →  500 USD"_s);
        // Coming back to the currency with the debt is where a second prefill would show: the
        // field has to stay as the user left it, empty.
        d->setCurrency(1);
        f.settle();
        QCOMPARE(d->amountField()->text(), QString());
        QTest::keyClicks(d->amountField()->edit(), u"200000"_s);
        // -150 000 + 200 000 = 50 000, an overpayment, hence the green.
        QCOMPARE(d->balancePreviewText(), u"Balans: -150 000 UZS  →  50 000 UZS"_s);
        QCOMPARE(d->balancePreview()->color(), QColor(0xFF17B26A));
    }

    // Only an expense says how it was paid: cash at first, a chosen chip stays chosen when pressed
    // again, and the choice is sent.
    void paymentMethodsForAnExpenseOnly() {
        l10n::setLanguage(u"ru");
        RecordFixture f;
        SupplierRecordDialog* d = f.open(false);
        QVERIFY(d->paymentSection()->isVisible());
        QStringList labels;
        for (AppButton* chip : d->paymentChips()) labels << chip->text();
        // The position in this list matters below: index 0 is cash, the default, and index 3 is
        // the one sent as bank_hisob.
        QCOMPARE(labels, (QStringList{u"Наличные"_s, u"Карта"_s, u"Терминал"_s, u"Банковский счёт"_s}));
        QVERIFY(d->paymentChips()[0]->isChecked());
        QTest::mouseClick(d->paymentChips()[3], Qt::LeftButton);
        QTest::mouseClick(d->paymentChips()[3], Qt::LeftButton);
        QCOMPARE(d->paymentMethod(), u"bank_hisob"_s);
        QVERIFY(d->paymentChips()[3]->isChecked() && !d->paymentChips()[0]->isChecked());
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        f.settle();
        // Comparing the whole body also proves what is left out: with no note and no attachments
        // there are no keys for them. Ids and the amount travel as text, and the prefilled 150 000
        // becomes "150000.0".
        QCOMPARE(recordDump(f.lastBody(recordExpenseRoute)),
                 uR"({"supplier_id":"7","currency_id":"1","amount":"150000.0","payment_method":"bank_hisob"})"_s);
    }
    void anIncomeOffersNoPaymentMethod() {
        l10n::setLanguage(u"ru");
        RecordFixture f;
        SupplierRecordDialog* d = f.open(true);
        // The section exists for an income too and is merely hidden, so the accessor can be used
        // for both kinds.
        QVERIFY(!d->paymentSection()->isVisible());
        QCOMPARE(d->titleLabel()->text(), u"Добавить приход"_s);
        QCOMPARE(d->subtitleLabel()->text(), u"Получили товар"_s);
        QCOMPARE(d->submitButton()->text(), u"Добавить приход"_s);
    }

    // An income never prefills; "1 500" in currency 1 goes as text, the supplier's pages switch
    // to that currency, its data reload and the dialog closes with true.
    void anIncomeSaves() {
        RecordFixture f;
        ProviderContainer& c = f.rig.container();
        // These listeners stand in for the supplier's open pages. They keep both providers in use,
        // so the chosen currency is there for the form to start from and the reload after the save
        // can be seen.
        Subscription page = c.listen(supplierCurrencyIdProvider(7), [] {});
        Subscription detail = c.listen(supplierDetailProvider(7), [] {});
        c.notifier(supplierSelectedCurrencyProvider(7)).set(2);
        f.settle();
        SupplierRecordDialog* d = f.open(true);
        // The form starts in the currency the pages show, not in its default of 1.
        QCOMPARE(d->currencyId(), 2);
        d->setCurrency(1);
        f.settle();
        // Currency 1 has a debt, which an expense would have prefilled; an income leaves the field
        // empty.
        QCOMPARE(d->amountField()->text(), QString());
        QTest::keyClicks(d->amountField()->edit(), u"1500"_s);
        QCOMPARE(d->amountField()->text(), u"1 500"_s);
        // An income subtracts from the balance: -150 000 - 1 500 = -151 500.
        QCOMPARE(d->balancePreviewText(), u"Balans: -150 000 UZS  →  -151 500 UZS"_s);
        // Taken just before the save, so the difference at the end counts only the reload the save
        // causes, which must be exactly one.
        const qsizetype details = f.rig.service.count("GET", recordDetailRoute);
        QTest::keyClick(d->amountField()->edit(), Qt::Key_Return);
        f.settle();
        QCOMPARE(recordDump(f.lastBody(recordIncomeRoute)),
                 uR"({"supplier_id":"7","currency_id":"1","amount":"1500.0"})"_s);
        QCOMPARE(*f.answer, std::optional<bool>(true));
        QVERIFY(f.screen.host->dialogs().isEmpty());
        QCOMPARE(overlaytest::toastTexts(*f.screen.host), QStringList{u"So'rov muvofaqqiyatli bajarildi."_s});
        // The pages were on currency 2 until now; saving in currency 1 moved them.
        QCOMPARE(c.read(supplierCurrencyIdProvider(7)), 1);
        (void)f.rig.tc->waitForSettled(supplierDetailProvider(7));
        QCOMPARE(f.rig.service.count("GET", recordDetailRoute), details + 1);
    }

    // While an upload runs neither the button nor Enter saves, and its chip cannot be pressed; once
    // done the ids go with the record. A transcription fills an empty description only.
    void uploadsHoldTheSave() {
        RecordFixture f;
        // The delay keeps the photo upload running until the service clock is advanced, which
        // gives the test time to look at the busy state.
        f.rig.service.reply("POST", recordImageRoute, Reply::json(200, Json{{"data", {{"image_id", 31}}}}).after(500));
        f.rig.service.reply("POST", recordVoiceRoute,
                            Reply::json(200, Json{{"data", {{"id", 5}, {"text", "Un qopi"}}}}));
        // The second photo is there so that a picker opened by mistake would have something to
        // hand out; imageOpenings shows that it stays untouched.
        f.picks->images = {f.file(u"chek.jpg"_s), f.file(u"ikkinchi.jpg"_s)};
        f.picks->audio = {f.file(u"ovoz.m4a"_s), f.file(u"yana.m4a"_s)};
        SupplierRecordDialog* d = f.open(false);
        QCOMPARE(d->photoChip()->label(), u"Rasm biriktirish"_s);
        QCOMPARE(d->voiceChip()->label(), u"Ovozli fayl"_s);
        QTest::mouseClick(d->photoChip()->button(), Qt::LeftButton);
        f.settle();
        QVERIFY(d->image().uploading);
        QCOMPARE(d->photoChip()->label(), u"chek.jpg"_s);
        QVERIFY(d->photoChip()->isBusy() && d->photoChip()->spinner()->isVisible());
        QVERIFY(!d->photoChip()->button()->isEnabled());
        QVERIFY(!d->photoChip()->removeButton()->isVisible());
        QVERIFY(!d->submitButton()->isEnabled() && !d->canSubmit());
        // Each way round the disabled controls is tried while the upload runs: picking again,
        // Enter, a click on the submit button and a direct submit(). None may open a picker or
        // post a record.
        d->pickPhoto();
        QTest::keyClick(d->amountField()->edit(), Qt::Key_Return);
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        d->submit();
        f.settle();
        QCOMPARE(f.picks->imageOpenings, 1);
        QCOMPARE(f.rig.service.count("POST", recordExpenseRoute), 0);

        f.rig.serviceClock.advance(500);
        f.settle();
        QCOMPARE(d->image().id, std::optional<qint64>(31));
        QVERIFY(d->photoChip()->isDone() && !d->photoChip()->isBusy());
        QVERIFY(d->photoChip()->removeButton()->isVisible());
        QVERIFY(d->submitButton()->isEnabled());
        // The photo is sent as a multipart form. The blank line ends the part's headers and the
        // next line break ends its value, so the match takes the whole value: an expense's photo
        // is filed under "debt".
        const QByteArray form = f.rig.service.lastRequest("POST", recordImageRoute)->body;
        QVERIFY(form.contains("name=\"model\"\r\n\r\ndebt\r\n"));

        QTest::mouseClick(d->voiceChip()->button(), Qt::LeftButton);
        f.settle();
        QCOMPARE(d->voice().id, std::optional<qint64>(5));
        QCOMPARE(d->descriptionEdit()->toPlainText(), u"Un qopi"_s);
        // The second recording returns the same text, "Un qopi", so a description that still reads
        // as typed proves that the transcription did not replace it.
        d->descriptionEdit()->setPlainText(u"O'zim yozdim"_s);
        QTest::mouseClick(d->voiceChip()->removeButton(), Qt::LeftButton);
        // Removing the file has to drop the id along with the path, or the record would still
        // carry the recording the user took away.
        QVERIFY(!d->voice().id && !d->voice().path);
        QTest::mouseClick(d->voiceChip()->button(), Qt::LeftButton);
        f.settle();
        QCOMPARE(d->voiceChip()->label(), u"yana.m4a"_s);
        QCOMPARE(d->descriptionEdit()->toPlainText(), u"O'zim yozdim"_s);

        QTest::keyClick(d->amountField()->edit(), Qt::Key_Return);
        f.settle();
        // The voice id is the one from the second upload, as the first was cleared on removal.
        // Both ids go as text.
        const Json sent = f.lastBody(recordExpenseRoute);
        QCOMPARE(sent.value("image_id", std::string()), "31");
        QCOMPARE(sent.value("voice_id", std::string()), "5");
        QCOMPARE(sent.value("description", std::string()), "O'zim yozdim");
    }

    // An income's photo is filed under "repayment".
    void anIncomePhotoIsARepayment() {
        RecordFixture f;
        f.picks->images = {f.file(u"yuk.jpg"_s)};
        SupplierRecordDialog* d = f.open(true);
        QTest::mouseClick(d->photoChip()->button(), Qt::LeftButton);
        f.settle();
        QCOMPARE(d->image().id, std::optional<qint64>(31));
        const QByteArray form = f.rig.service.lastRequest("POST", recordImageRoute)->body;
        QVERIFY(form.contains("name=\"model\"\r\n\r\nrepayment\r\n"));
        // Guards against the kind being fixed or swapped: the form must not carry the expense's
        // value as well.
        QVERIFY(!form.contains("\r\n\r\ndebt\r\n"));
    }

    // A file that cannot be read gives its error and the chip its placeholder; a refused upload
    // likewise; a refused save keeps everything typed and can be tried again.
    void failuresKeepTheForm() {
        RecordFixture f;
        // This path is only named and no file is created there, so reading it fails before
        // anything can be uploaded.
        f.picks->images = {f.dir.filePath(u"yoq.jpg"_s)};
        f.picks->audio = {f.file(u"ovoz.m4a"_s)};
        f.rig.service.reply("POST", recordVoiceRoute, Reply::json(422, Json{{"message", "Fayl katta"}}));
        SupplierRecordDialog* d = f.open(false);
        QTest::mouseClick(d->photoChip()->button(), Qt::LeftButton);
        f.settle();
        QStringList toasts = overlaytest::toastTexts(*f.screen.host);
        QCOMPARE(toasts.size(), 1);
        QVERIFY2(toasts.first().contains(u"yoq.jpg"_s), qPrintable(toasts.first()));
        QVERIFY(!d->image().path && !d->image().uploading);
        QCOMPARE(d->photoChip()->label(), u"Rasm biriktirish"_s);
        QVERIFY(d->photoChip()->button()->isEnabled());
        // Must be set before the request that causes the message. Qt Test fails the test if the
        // expected message does not come, so this also checks that the refusal is logged. One call
        // covers one message, hence the second one before the refused save.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: "_s));
        QTest::mouseClick(d->voiceChip()->button(), Qt::LeftButton);
        f.settle();
        // Only the newest toast is expected; the one about the unreadable photo is no longer among
        // them.
        QCOMPARE(overlaytest::toastTexts(*f.screen.host), QStringList{u"Fayl katta"_s});
        QCOMPARE(d->voiceChip()->label(), u"Ovozli fayl"_s);
        QVERIFY(d->submitButton()->isEnabled());

        // Held back for 300 so that the form can be seen while it saves: cancel, submit and the
        // photo chip are all disabled, and they come back after the refusal.
        f.rig.service.reply("POST", recordExpenseRoute, Reply::json(422, Json{{"message", "Limit"}}).after(300));
        QTest::keyClicks(d->descriptionEdit(), u"un"_s);
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        f.settle();
        QVERIFY(d->isSubmitting() && !d->cancelButton()->isEnabled() && !d->submitButton()->isEnabled());
        QVERIFY(!d->photoChip()->button()->isEnabled());
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: "_s));
        f.rig.serviceClock.advance(300);
        f.settle();
        QCOMPARE(f.rig.service.count("POST", recordExpenseRoute), 1);
        QCOMPARE(d->errorText(), std::optional<QString>(u"Limit"_s));
        QVERIFY(d->errorLabel()->isVisible());
        QCOMPARE(d->amountField()->text(), u"150 000"_s);
        QCOMPARE(d->descriptionEdit()->toPlainText(), u"un"_s);
        QVERIFY(d->submitButton()->isEnabled() && d->cancelButton()->isEnabled());
        // Still empty, not false: a refused save leaves the dialog open and its caller waiting.
        QVERIFY(!f.answer->has_value());
        QCOMPARE(f.screen.host->dialogs().size(), 1);
    }

    void cancelAnswersFalse() {
        RecordFixture f;
        f.open(true);
        QTest::mouseClick(f.d->cancelButton(), Qt::LeftButton);
        f.settle();
        // Cancelling has to complete the caller's task with false, not leave it without an answer.
        QCOMPARE(*f.answer, std::optional<bool>(false));
    }

    // A dismissal answers false; a late upload answer lands nowhere.
    void aDismissalAnswersFalse() {
        RecordFixture g;
        g.rig.service.reply("POST", recordImageRoute, Reply::json(200, Json{{"data", {{"image_id", 31}}}}).after(500));
        g.picks->images = {g.file(u"chek.jpg"_s)};
        SupplierRecordDialog* d = g.open(false);
        QTest::mouseClick(d->photoChip()->button(), Qt::LeftButton);
        g.settle();
        // Escape arrives while the upload is still waiting for its reply, so the form closes with
        // work in flight.
        QTest::keyClick(d->amountField()->edit(), Qt::Key_Escape);
        g.settle();
        QCOMPARE(*g.answer, std::optional<bool>(false));
        // Only now does the upload's answer come in, after the form has closed. It must show no
        // toast and save nothing.
        g.rig.serviceClock.advance(500);
        g.settle();
        QVERIFY(overlaytest::toastTexts(*g.screen.host).isEmpty());
        QCOMPARE(g.rig.service.count("POST", recordExpenseRoute), 0);
    }

    // Both kinds at the smallest window and a wide one, in both languages: nothing is cut off
    // (build/screenshots/supplier_record_*.png).
    void noTextIsCutOff_data() { testkit::addWindowRows({u"income"_s, u"expense"_s}); }
    // Runs once for each row of window size, language and view; the names fetched here have to
    // match the columns that addWindowRows creates.
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        QFETCH(QString, view);
        l10n::setLanguage(language);
        RecordFixture f(window);
        // Far longer than the chip is wide, so the name has to be elided without widening the
        // form.
        f.picks->images = {f.file(u"Chilonzor bozori yuk xati 2026 dekabr oxirgi hafta.jpg"_s)};
        SupplierRecordDialog* d = f.open(view == u"income");
        QTest::mouseClick(d->photoChip()->button(), Qt::LeftButton);
        // An expense is prefilled with the debt, but an income opens empty, so an amount is typed
        // to bring its preview to a realistic width.
        if (view == u"income") QTest::keyClicks(d->amountField()->edit(), u"1250000"_s);
        f.settle();
        QWidget* frame = f.screen.host->topDialog()->frame();
        // The frame has to fit inside the window before the checks of its contents mean anything.
        QVERIFY(f.screen.window->rect().contains(frame->geometry()));
        const QStringList problems =
            testkit::textFitProblems(frame) + testkit::squeezedButtons(frame) + testkit::widerThanTheirView(frame);
        // Saved before the verdict on the texts, so a failing run leaves its picture to look at.
        // An empty result means the picture could not be saved.
        QVERIFY(!testkit::saveScreenshot(
                     f.screen.window.get(),
                     u"supplier_record_%1_%2x%3_%4"_s.arg(view).arg(window.width()).arg(window.height()).arg(language))
                     .isEmpty());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

// The test class is declared with Q_OBJECT in a .cpp file, so its generated .moc has to be
// included below, after the class.
BEXLORA_TEST(SupplierRecordDialogTest)
#include "supplier_transaction_dialogs_test.moc"
