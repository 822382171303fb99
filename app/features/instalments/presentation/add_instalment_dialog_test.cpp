#include "features/instalments/presentation/add_instalment_dialog.h"

#include "core/currency/currency_models.h"
#include "core/currency/currency_providers.h"
#include "core/shop/shop_test_support.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/instalments/instalments_controller.h"
#include "features/instalments/presentation/instalment_client_list_model.h"
#include "features/instalments/presentation/instalment_client_picker.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/pump.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using testkit::Reply;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

// The same constant scripts the reply and finds the recorded requests, so creates() and sent()
// look at the very route the fixture answers.
const QString addCreateRoute = u"api/mobile/installments"_s;
const QString addSearchRoute = u"api/mobile/clients/search"_s;

// The form fields of a multipart body, in the order sent: name, then the value (a file part's
// value is "file name:bytes").
QList<std::pair<QString, QString>> addFormParts(const testkit::Request& r) {
    QList<std::pair<QString, QString>> out;
    const QByteArray type = r.header("Content-Type");
    const qsizetype at = type.indexOf("boundary=");
    // Without a boundary the body cannot be split: the result is an empty list.
    if (at < 0) return out;
    QByteArray boundary = type.mid(at + 9);
    // The header may quote the boundary, but the quotes are not part of the delimiter in the body:
    // "abc" in quotes becomes abc.
    if (boundary.startsWith('"')) boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = r.body.indexOf(delimiter);
    // At the top of each round pos stands on a delimiter; the part is what lies between it and the
    // next one.
    while (pos >= 0) {
        const qsizetype start = pos + delimiter.size();
        // Two dashes right after a delimiter mark the end of the whole body, so no part follows.
        if (r.body.mid(start, 2) == "--") break;
        const qsizetype next = r.body.indexOf(delimiter, start);
        // A body cut off before its next delimiter gives no half-read part; the parts found so far
        // are returned.
        if (next < 0) break;
        const QByteArray part = r.body.mid(start + 2, next - start - 2 - 2);  // after CRLF, before CRLF
        // The first blank line ends the part's headers. Later ones belong to the value, so a text
        // or file with blank lines of its own stays whole; the 4 below skips the two line ends.
        const qsizetype split = part.indexOf("\r\n\r\n");
        const QByteArray head = part.left(split);
        const QByteArray value = part.mid(split + 4);
        // This text also occurs inside filename=", so the lookup relies on the name standing
        // before the file name in the header. The 6 is the length of name=" and the search for the
        // closing quote starts after it.
        const qsizetype n = head.indexOf("name=\"");
        const QString name = QString::fromUtf8(head.mid(n + 6, head.indexOf('"', n + 6) - n - 6));
        const qsizetype f = head.indexOf("filename=\"");
        // Only a file part carries a file name; its bytes are joined to it with a colon so that
        // one comparison checks both.
        if (f >= 0)
            out.append({name, QString::fromUtf8(head.mid(f + 10, head.indexOf('"', f + 10) - f - 10)) + u':' +
                                  QString::fromUtf8(value)});
        else
            out.append({name, QString::fromUtf8(value)});
        // The delimiter that closed this part opens the next.
        pos = next;
    }
    return out;
}

// Both parameters are taken by value and so live in the coroutine's frame: the slot stays valid
// even if the fixture goes before the dialog's task ends. It is written only after the task has
// finished, and is empty until then.
QCoro::Task<void> addKeep(QCoro::Task<bool> task, std::shared_ptr<std::optional<bool>> out) {
    *out = co_await std::move(task);
}

// Sets only the id and the code; the other fields keep their defaults.
CurrencyInfo addCurrency(qint64 id, const QString& code) {
    CurrencyInfo c;
    c.id = id;
    c.code = code;
    return c;
}

// Shop 3 in currency 2 (UZS; the shop also takes USD); the files the dialog "picks" are the
// test's. Today is 15 January 2024, 10:00.
struct AddFixture {
    // The rig is made with start off, so the overrides can be put in place before start() is
    // called. They capture this, so a fixture must stay at its address for as long as the
    // container may call them.
    explicit AddFixture(QSize window = {1280, 800}) : screen(window) {
        rig.extraOverrides = {shopCurrenciesProvider.overrideWithValue(ApiResult<QList<CurrencyInfo>>(
                                  QList<CurrencyInfo>{addCurrency(2, u"UZS"_s), addCurrency(5, u"USD"_s)})),
                              instalmentFilePickersProvider.overrideWith([this](Ref) {
                                  // The pickers read image and pdf at the moment of the call, so a
                                  // test may set them after the fixture is built.
                                  return InstalmentFilePickers{[this](QWidget*) -> QCoro::Task<QStringList> {
                                                                   ++imagePicks;
                                                                   // An empty list plays the user cancelling the
                                                                   // dialog; for the PDF an empty optional does the
                                                                   // same.
                                                                   co_return image ? QStringList{*image}
                                                                                   : QStringList{};
                                                               },
                                                               [this](QWidget*) -> QCoro::Task<std::optional<QString>> {
                                                                   ++pdfPicks;
                                                                   co_return pdf;
                                                               }};
                              })};
        // The replies below are scripted before selectShop(3), and the shop list names currency 2
        // for that shop, which the form then shows as its first choice.
        rig.start();
        rig.signIn();
        rig.service.reply(
            "GET", u"api/mobile/shops/user-shops"_s,
            Reply::json(200,
                        Json{{"data", {{{"id", 3}, {"name", "Bir"}, {"currency", {{"id", 2}, {"code", "UZS"}}}}}}}));
        // The default is success; a test that needs a refusal or a delay scripts the same route
        // again before it submits.
        rig.service.reply("POST", addCreateRoute, Reply::json(200, Json{{"message", "ok"}}));
        rig.service.reply(
            "GET", addSearchRoute,
            Reply::json(
                200, Json{{"data", Json::array({Json{
                                       {"id", 41}, {"name", "Salim Karimov"}, {"phone_number", "998901234567"}}})}}));
        rig.selectShop(3);
        // The time is built in the local zone, so the local date is 15 January wherever the tests
        // run. The expected due dates are counted from it.
        rig.tc->clock().setNowMs(QDateTime(QDate(2024, 1, 15), QTime(10, 0)).toMSecsSinceEpoch());
    }
    // The window goes first and the events still posted are run here, while the rig and the picker
    // fields are alive; the members are destroyed only after this body.
    ~AddFixture() {
        screen.window.reset();
        QCoreApplication::processEvents();
    }

    // A client id takes the entry point of a client's page, none takes the one with the picker.
    // The dialog is looked up straight after spawn, so the task must have opened it before its
    // first suspension. The pointer is null if the top dialog holds something else.
    AddInstalmentDialog* openFor(std::optional<qint64> clientId, std::optional<QString> name) {
        if (clientId)
            spawn(addKeep(
                showAddInstalmentDialog(screen.window.get(), rig.container(), *clientId, name.value_or(QString())),
                answer));
        else
            spawn(addKeep(showNewInstalmentDialog(screen.window.get(), rig.container()), answer));
        d = qobject_cast<AddInstalmentDialog*>(screen.host->topDialog()->content());
        settle();
        return d;
    }
    // Waits until the work in flight is no more than the replies the service still holds back.
    // With one create delayed by 300 that is 1 <= 1, so settle returns while the create is
    // running; waiting for zero would never end, as only the test advances the service clock.
    void settle() {
        testkit::waitFor([this] { return rig.tc->clock().realWorkInFlight() <= rig.service.pendingReplies(); });
        rig.tc->settle();
    }
    // Sends real key events, so the form's handling of each edit runs as for a user. Nothing is
    // cleared first: the text joins what the field already holds.
    void type(TextField* field, const QString& text) { QTest::keyClicks(field->edit(), text); }
    void fill(const QString& total, const QString& months, const QString& initial = {}) {
        type(d->totalField(), total);
        type(d->monthsField(), months);
        if (!initial.isEmpty()) type(d->initialField(), initial);
    }
    // Counts the requests that reached the service, refused ones included.
    int creates() const { return rig.service.count("POST", addCreateRoute); }
    // The fields of the latest create only; an empty list when none was sent.
    QList<std::pair<QString, QString>> sent() const {
        const auto r = rig.service.lastRequest("POST", addCreateRoute);
        return r ? addFormParts(*r) : QList<std::pair<QString, QString>>{};
    }
    QStringList toasts() const { return overlaytest::toastTexts(*screen.host); }

    // Declared before the screen on purpose of lifetime: members are destroyed in reverse order,
    // so the widgets go before the container they use.
    shoptest::Rig rig{shoptest::RigOptions{.realtime = false, .start = false}};
    widgettest::HostFixture screen;
    AddInstalmentDialog* d = nullptr;
    std::shared_ptr<std::optional<bool>> answer = std::make_shared<std::optional<bool>>();
    std::optional<QString> image;
    std::optional<QString> pdf;
    int imagePicks = 0;
    int pdfPicks = 0;
};

}  // namespace

// The arithmetic of the form: grouping what is typed, the monthly payment and the first date.
class AddInstalmentFormTest : public QObject {
    Q_OBJECT
private slots:
    void groupsTheDigits_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("millions") << u"1500000"_s << u"1 500 000"_s;
        // A digit typed at the end of "1 500 000" gives this text; the old spaces are dropped and
        // the groups counted anew from the right.
        QTest::newRow("regrouped") << u"1 500 0001"_s << u"15 000 001"_s;
        QTest::newRow("leading zeros") << u"007"_s << u"7"_s;
        QTest::newRow("only zeros") << u"00"_s << u"0"_s;
        // The sign and the point go like letters do, so an amount can be neither negative nor
        // fractional.
        QTest::newRow("letters and signs dropped") << u"-1a2.5"_s << u"125"_s;
        QTest::newRow("nothing left") << u"abc"_s << QString();
        // The largest signed 64-bit number passes; one more, in the next row, turns into "0" and
        // is not held at the maximum.
        QTest::newRow("largest") << u"9223372036854775807"_s << u"9 223 372 036 854 775 807"_s;
        QTest::newRow("past 64 bits") << u"9223372036854775808"_s << u"0"_s;
    }
    void groupsTheDigits() {
        QFETCH(QString, typed);
        QTEST(instalmentform::groupThousands(typed), "shown");
    }

    void monthly_data() {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("initial");
        QTest::addColumn<qint64>("months");
        QTest::addColumn<double>("monthly");
        QTest::newRow("even") << qint64(1500000) << qint64(300000) << qint64(12) << 100000.0;
        // The quotient is not rounded here; the two decimals on screen come from the label.
        QTest::newRow("a third") << qint64(100) << qint64(0) << qint64(3) << 100.0 / 3;
        QTest::newRow("no total") << qint64(0) << qint64(0) << qint64(3) << 0.0;
        QTest::newRow("no months") << qint64(100) << qint64(0) << qint64(0) << 0.0;
        QTest::newRow("initial is the total") << qint64(100) << qint64(100) << qint64(2) << 0.0;
        // (100 - 160) / 2 = -30: the function lets a negative payment through.
        QTest::newRow("initial above") << qint64(100) << qint64(160) << qint64(2) << -30.0;
        // The limit itself is allowed, 1200 / 120 = 10, and one month more gives 0.
        QTest::newRow("the longest plan") << qint64(1200) << qint64(0) << qint64(120) << 10.0;
        QTest::newRow("past the longest plan") << qint64(100) << qint64(0) << qint64(121) << 0.0;
    }
    void monthly() {
        QFETCH(qint64, total);
        QFETCH(qint64, initial);
        QFETCH(qint64, months);
        QTEST(instalmentform::monthlyPayment(total, initial, months), "monthly");
    }

    void firstPaymentDate_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("day");  // 0: none chosen
        QTest::addColumn<QDate>("first");
        QTest::newRow("no day") << QDate(2024, 3, 5) << 0 << QDate(2024, 3, 5);
        // The 20th is still ahead on 5 March, yet the first payment falls in April.
        QTest::newRow("next month, never this one") << QDate(2024, 3, 5) << 20 << QDate(2024, 4, 20);
        QTest::newRow("leap February") << QDate(2024, 1, 15) << 31 << QDate(2024, 2, 29);
        QTest::newRow("plain February") << QDate(2023, 1, 15) << 30 << QDate(2023, 2, 28);
        QTest::newRow("into January") << QDate(2024, 12, 20) << 10 << QDate(2025, 1, 10);
        // May and June differ in length: the 31st asked for becomes 30 June and does not spill
        // into July.
        QTest::newRow("short month") << QDate(2024, 5, 31) << 31 << QDate(2024, 6, 30);
    }
    void firstPaymentDate() {
        QFETCH(QDate, today);
        QFETCH(int, day);
        // The data column cannot hold an absent day as an int, so 0 is turned into an empty
        // optional here.
        QTEST(instalmentform::firstPaymentDate(today, day ? std::optional<int>(day) : std::nullopt), "first");
    }

    void readsNumbers() {
        QCOMPARE(instalmentform::readNumber(u"1 500 000"_s), 1500000);
        QCOMPARE(instalmentform::readNumber(QString()), 0);
        // One stray letter makes the whole text unreadable: the result is 0, not the 12 before it.
        QCOMPARE(instalmentform::readNumber(u"12x"_s), 0);
    }
};

// Each test builds its own fixture, so no dialog, reply or count passes from one to the next. The
// language is shared by the process, and cleanup puts it back.
class AddInstalmentDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // The expected texts are Uzbek unless a test switches, so a failed Russian test must not leave
    // its language to the next one.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // For a client's page: no client chooser, the name already there; 1 500 000 over 12 months
    // after 300 000 shows 100 000 UZS a month and sends every field in order, the empty texts
    // and the day counts included; then the dialog closes with the success toast.
    void createsForAFixedClient() {
        AddFixture f;
        AddInstalmentDialog* d = f.openFor(5, u"Vali"_s);
        QVERIFY(d);
        QVERIFY(!d->clientSection()->isVisible());
        QCOMPARE(d->titleLabel()->text(), u"Bo'lib to'lashni rasmiylashtirish"_s);
        QCOMPARE(d->clientNameField()->text(), u"Vali"_s);
        QCOMPARE(d->currencyBox()->currentText(), u"UZS"_s);
        QVERIFY(!d->monthlyBox()->isVisible());
        // The total and the months are still empty, so there is nothing to submit.
        QVERIFY(!d->submitButton()->isEnabled());

        f.fill(u"1500000"_s, u"12"_s, u"300000"_s);
        QCOMPARE(d->totalField()->text(), u"1 500 000"_s);
        // Seven digits and two spaces: the cursor is at the end after regrouping. If it stayed
        // behind, the next typed digit would land inside the number.
        QCOMPARE(d->totalField()->edit()->cursorPosition(), 9);
        QCOMPARE(d->initialField()->text(), u"300 000"_s);
        QVERIFY(d->monthlyBox()->isVisible());
        QCOMPARE(d->monthlyLabel()->text(), u"Oylik to'lov: 100 000 UZS"_s);
        // With no payment day chosen the first payment is today.
        QCOMPARE(d->firstPaymentLabel()->text(), u"Birinchi to'lov: 15.01.2024"_s);
        // Adds two spaces after "Vali"; the request below must carry the name without them.
        f.type(d->clientNameField(), u"  "_s);

        // Return in a field submits just as the button does.
        QTest::keyClick(d->monthsField()->edit(), Qt::Key_Return);
        f.settle();
        QCOMPARE(f.creates(), 1);
        const QList<std::pair<QString, QString>> expected{
            {u"shop_id"_s, u"3"_s},
            {u"client_id"_s, u"5"_s},
            {u"currency_id"_s, u"2"_s},
            {u"total_amount"_s, u"1500000"_s},
            {u"initial_payment"_s, u"300000"_s},
            {u"installment_count"_s, u"12"_s},
            {u"due_date"_s, u"2024-01-15"_s},
            {u"send_sms_before_deadline"_s, u"0"_s},
            {u"send_sms_after_deadline"_s, u"0"_s},
            {u"client_name"_s, u"Vali"_s},
            {u"description"_s, QString()},
        };
        QCOMPARE(f.sent(), expected);
        QVERIFY(f.screen.host->dialogs().isEmpty());
        QCOMPARE(f.toasts(), QStringList{u"Bo'lib to'lash muvaffaqiyatli yaratildi"_s});
        // The fallback is the wrong answer, so a dialog that never finished fails here too.
        QCOMPARE(f.answer->value_or(false), true);
    }

    // Digits only: 0, 0, 7 shows 7; the months take no grouping; a chosen day and currency go
    // out as chosen, the first date in the next month.
    void typedValuesAndChoices() {
        AddFixture f;
        AddInstalmentDialog* d = f.openFor(5, u"Vali"_s);
        QTest::keyClick(d->totalField()->edit(), Qt::Key_0);
        QCOMPARE(d->totalField()->text(), u"0"_s);
        QTest::keyClick(d->totalField()->edit(), Qt::Key_0);
        QCOMPARE(d->totalField()->text(), u"0"_s);
        QTest::keyClick(d->totalField()->edit(), Qt::Key_7);
        QCOMPARE(d->totalField()->text(), u"7"_s);
        // Typing appends, so the 7 has to go before the next amount.
        d->totalField()->edit()->clear();
        f.fill(u"100"_s, u"1 2x"_s);
        QCOMPARE(d->monthsField()->text(), u"12"_s);
        d->monthsField()->edit()->clear();
        f.type(d->monthsField(), u"3"_s);
        // 100 / 3 is shown with two decimals, while a whole payment such as 100 000 is shown with
        // none.
        QCOMPARE(d->monthlyLabel()->text(), u"Oylik to'lov: 33.33 UZS"_s);

        d->currencyBox()->setCurrentIndex(1);
        // Qt emits activated only when the user picks an entry, not on setCurrentIndex, so the
        // test emits it to have the form take the choice.
        emit d->currencyBox()->activated(1);
        QCOMPARE(d->monthlyLabel()->text(), u"Oylik to'lov: 33.33 USD"_s);
        // The list starts at day 1, so index 30 is the 31st; February 2024 cuts it to the 29th.
        d->dayBox()->setCurrentIndex(30);
        emit d->dayBox()->activated(30);
        QCOMPARE(d->dayBox()->currentText(), u"31-sana"_s);
        QCOMPARE(d->firstPaymentLabel()->text(), u"Birinchi to'lov: 29.02.2024"_s);
        f.type(d->smsBeforeField(), u"3"_s);
        f.type(d->smsAfterField(), u"2"_s);
        f.type(d->descriptionField(), u"  Televizor "_s);
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        f.settle();
        const auto sent = f.sent();
        // The positions are those of the full list in createsForAFixedClient: 2 is the currency, 6
        // the due date, 7 and 8 the reminders, 10 the description.
        QCOMPARE(sent.at(2), std::make_pair(u"currency_id"_s, u"5"_s));
        QCOMPARE(sent.at(6), std::make_pair(u"due_date"_s, u"2024-02-29"_s));
        QCOMPARE(sent.at(7), std::make_pair(u"send_sms_before_deadline"_s, u"3"_s));
        QCOMPARE(sent.at(8), std::make_pair(u"send_sms_after_deadline"_s, u"2"_s));
        QCOMPARE(sent.at(10), std::make_pair(u"description"_s, u"Televizor"_s));
    }

    // Months past a plan's length are refused as typed, and a fix clears the refusal.
    void tooManyMonths() {
        AddFixture f;
        AddInstalmentDialog* d = f.openFor(5, u"Vali"_s);
        f.fill(u"6100000"_s, u"61000000"_s);
        QVERIFY(!d->monthlyBox()->isVisible());
        QVERIFY(!d->submitButton()->isEnabled());
        // The message is there before any attempt to submit.
        QCOMPARE(d->monthsField()->error(), u"1 dan 120 oygacha"_s);
        // Return must not get round the disabled button.
        QTest::keyClick(d->monthsField()->edit(), Qt::Key_Return);
        f.settle();
        QCOMPARE(f.creates(), 0);
        d->monthsField()->edit()->clear();
        f.type(d->monthsField(), u"61"_s);
        QCOMPARE(d->monthsField()->error(), QString());
        // 6 100 000 / 61 = 100 000.
        QCOMPARE(d->monthlyLabel()->text(), u"Oylik to'lov: 100 000 UZS"_s);
        QVERIFY(d->submitButton()->isEnabled());
    }

    // An initial payment as large as the total hides the monthly line and the button stays off.
    void initialAsLargeAsTheTotal() {
        AddFixture f;
        AddInstalmentDialog* d = f.openFor(5, u"Vali"_s);
        // (500 - 500) / 2 leaves 0 a month, which does not count as a plan.
        f.fill(u"500"_s, u"2"_s, u"500"_s);
        QVERIFY(!d->monthlyBox()->isVisible());
        QVERIFY(!d->submitButton()->isEnabled());
        QTest::keyClick(d->initialField()->edit(), Qt::Key_Return);
        f.settle();
        QCOMPARE(f.creates(), 0);
    }

    // From the list page: no client says "Mijozni tanlang" and sends nothing; the picker's
    // choice becomes the label (name · phone), the name and the request's client.
    void choosesTheClient() {
        AddFixture f;
        AddInstalmentDialog* d = f.openFor(std::nullopt, std::nullopt);
        QVERIFY(d->clientSection()->isVisible());
        QCOMPARE(d->clientButton()->toolTip(), u"Mijozni tanlang"_s);
        QVERIFY(d->clientNameField()->text().isEmpty());
        f.fill(u"1000"_s, u"2"_s);
        // A missing client does not switch the button off: the click is taken and answered with a
        // toast.
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        f.settle();
        QCOMPARE(f.toasts(), QStringList{u"Mijozni tanlang"_s});
        QCOMPARE(f.creates(), 0);

        QTest::mouseClick(d->clientButton(), Qt::LeftButton);
        f.settle();
        auto* picker = qobject_cast<InstalmentClientPicker*>(f.screen.host->topDialog()->content());
        QVERIFY(picker);
        // visualRect is in the viewport's coordinates, so the click goes to the viewport and not
        // to the list itself.
        const QRect row = picker->listView()->visualRect(picker->model()->index(0));
        QTest::mouseClick(picker->listView()->viewport(), Qt::LeftButton, {}, row.center());
        f.settle();
        // The picker was a second dialog above the form; after the choice it is closed and the
        // form is on top again.
        QCOMPARE(f.screen.host->topDialog(), d->dialog());
        QCOMPARE(d->clientId(), std::optional<qint64>(41));
        QCOMPARE(d->clientButton()->toolTip(), u"Salim Karimov · 998901234567"_s);
        QCOMPARE(d->clientNameField()->text(), u"Salim Karimov"_s);
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        f.settle();
        QCOMPARE(f.sent().at(1), std::make_pair(u"client_id"_s, u"41"_s));
        QCOMPARE(f.sent().at(9), std::make_pair(u"client_name"_s, u"Salim Karimov"_s));
    }

    // An image or a PDF, never both: a PDF while an image is chosen says so and keeps the image;
    // once the image is removed the PDF goes out under the name after the last separator.
    void oneDocumentOnly() {
        AddFixture f;
        // Must outlive the submit, which reads the file; the directory and its files are removed
        // when this goes out of scope.
        QTemporaryDir dir;
        const QString imagePath = dir.filePath(u"chek.png"_s);
        QImage(8, 8, QImage::Format_RGB32).save(imagePath);
        const QString pdfPath = dir.filePath(u"shartnoma.pdf"_s);
        {
            // The inner block closes the file, so its bytes are on disk before the form reads
            // them.
            QFile file(pdfPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("%PDF-1.4 test");
        }
        f.image = imagePath;
        f.pdf = pdfPath;
        AddInstalmentDialog* d = f.openFor(5, u"Vali"_s);
        QTest::mouseClick(d->imageButton(), Qt::LeftButton);
        f.settle();
        QCOMPARE(d->imagePath(), std::optional<QString>(imagePath));
        QVERIFY(d->imagePreview()->isVisible());
        QTest::mouseClick(d->pdfButton(), Qt::LeftButton);
        f.settle();
        QCOMPARE(f.toasts(),
                 QStringList{u"Siz allaqachon rasm tanlagansiz. Faqat bitta fayl yuklash mumkin: rasm yoki PDF"_s});
        // The refusal comes before the system dialog: the PDF picker was not even called.
        QCOMPARE(f.pdfPicks, 0);
        QCOMPARE(d->imagePath(), std::optional<QString>(imagePath));

        QTest::mouseClick(d->imageRemoveButton(), Qt::LeftButton);
        QVERIFY(!d->imagePreview()->isVisible());
        QTest::mouseClick(d->pdfButton(), Qt::LeftButton);
        f.settle();
        QCOMPARE(d->pdfPath(), std::optional<QString>(pdfPath));
        QVERIFY(d->pdfRow()->isVisible());
        QCOMPARE(d->pdfNameLabel()->toolTip(), u"shartnoma.pdf"_s);
        QTest::mouseClick(d->imageButton(), Qt::LeftButton);
        f.settle();
        QCOMPARE(
            f.toasts(),
            QStringList{u"Siz allaqachon PDF faylni tanlagansiz. Faqat bitta fayl yuklash mumkin: rasm yoki PDF"_s});
        // The one call is the first pick; the click made with a PDF chosen did not reach the
        // picker.
        QCOMPARE(f.imagePicks, 1);

        f.fill(u"1000"_s, u"2"_s);
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        f.settle();
        const auto sent = f.sent();
        // The eleven text fields and the file, which comes last.
        QCOMPARE(sent.size(), 12);
        QCOMPARE(sent.last(), std::make_pair(u"file"_s, u"shartnoma.pdf:%PDF-1.4 test"_s));
    }

    // A refused create shows the service's message and keeps the dialog and its inputs; a
    // cancelled file dialog changes nothing.
    void aRefusalKeepsTheForm() {
        AddFixture f;
        f.rig.service.reply("POST", addCreateRoute, Reply::json(422, Json{{"message", "Mijoz topilmadi"}}));
        AddInstalmentDialog* d = f.openFor(5, u"Vali"_s);
        // No image is set in the fixture, so the picker returns an empty list as if cancelled.
        QTest::mouseClick(d->imageButton(), Qt::LeftButton);
        f.settle();
        QVERIFY(!d->imagePath());
        f.fill(u"1000"_s, u"2"_s);
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        f.settle();
        QCOMPARE(f.toasts(), QStringList{u"Mijoz topilmadi"_s});
        QCOMPARE(f.screen.host->topDialog(), d->dialog());
        QVERIFY(!d->isSubmitting());
        QVERIFY(d->submitButton()->isEnabled());
        QCOMPARE(d->totalField()->text(), u"1 000"_s);
        // The dialog is still open, so whoever awaits it has no answer yet, not even false.
        QVERIFY(!f.answer->has_value());
    }

    // While the create runs every control is off; the cancel button closes with no agreement and
    // nothing sent.
    void busyThenCancel() {
        {
            AddFixture f;
            // The reply is held until the rig's service clock is moved on by 300, which keeps the
            // form busy for as long as the checks need.
            f.rig.service.reply("POST", addCreateRoute, Reply::json(200, Json::object()).after(300));
            AddInstalmentDialog* d = f.openFor(5, u"Vali"_s);
            f.fill(u"1000"_s, u"2"_s);
            QTest::mouseClick(d->submitButton(), Qt::LeftButton);
            f.settle();
            QVERIFY(d->isSubmitting());
            QVERIFY(d->submitButton()->isBusy());
            // Cancel is among them: once the request is out, the button cannot close the form.
            for (QWidget* w : std::initializer_list<QWidget*>{d->cancelButton(), d->totalField(), d->currencyBox(),
                                                              d->dayBox(), d->imageButton(), d->pdfButton()})
                QVERIFY(!w->isEnabled());
            f.rig.serviceClock.advance(300);
            f.settle();
            QCOMPARE(f.creates(), 1);
            QVERIFY(f.screen.host->dialogs().isEmpty());
        }
        {
            AddFixture f;
            AddInstalmentDialog* d = f.openFor(5, u"Vali"_s);
            f.fill(u"1000"_s, u"2"_s);
            QCOMPARE(d->cancelButton()->text(), u"Bekor qilish"_s);
            QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
            f.settle();
            // The fallback is true, so only a real answer of false passes.
            QCOMPARE(f.answer->value_or(true), false);
            QCOMPARE(f.creates(), 0);
        }
    }

    // The window is closed while the create runs: no toast, no crash.
    void closedWhileCreating() {
        AddFixture f;
        f.rig.service.reply("POST", addCreateRoute, Reply::json(200, Json::object()).after(300));
        AddInstalmentDialog* d = f.openFor(5, u"Vali"_s);
        f.fill(u"1000"_s, u"2"_s);
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        f.settle();
        // Closes the dialog from outside, since its own cancel button is off during the create.
        f.screen.host->topDialog()->dismiss();
        f.settle();
        // The reply arrives with the dialog already closed; the resumed coroutine must then show
        // nothing.
        f.rig.serviceClock.advance(300);
        f.settle();
        QVERIFY(f.toasts().isEmpty());
        // The answer was settled by the closing, although the service went on to accept the
        // create. A caller therefore cannot take false to mean that nothing was created.
        QCOMPARE(f.answer->value_or(true), false);
    }

    // Russian texts of the form; a change of language keeps what was typed.
    void speaksRussian() {
        AddFixture f;
        AddInstalmentDialog* d = f.openFor(std::nullopt, std::nullopt);
        f.fill(u"1500000"_s, u"12"_s, u"300000"_s);
        QCOMPARE(d->monthlyLabel()->text(), u"Oylik to'lov: 100 000 UZS"_s);
        // The form is open and filled in at this point, so the texts must change in place, the
        // computed ones included.
        l10n::setLanguage(u"ru");
        QCOMPARE(d->titleLabel()->text(), u"Оформить рассрочку"_s);
        QCOMPARE(d->clientButton()->toolTip(), u"Выберите клиента"_s);
        QCOMPARE(d->dayBox()->placeholderText(), u"День месяца не выбран"_s);
        QCOMPARE(d->dayBox()->itemText(0), u"1-е число"_s);
        QCOMPARE(d->cancelButton()->text(), u"Отменить"_s);
        QCOMPARE(d->monthlyLabel()->text(), u"Ежемесячный платёж: 100 000 UZS"_s);
        QCOMPARE(d->firstPaymentLabel()->text(), u"Первый платёж: 15.01.2024"_s);
        QCOMPARE(d->totalField()->text(), u"1 500 000"_s);
        QCOMPARE(d->initialField()->text(), u"300 000"_s);
    }
};

// The dialog at both window sizes in both languages, with a client, figures and a PDF
// (build/screenshots/instalment_add_*.png).
class AddInstalmentScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    void fits_data() { testkit::addWindowRows(); }
    void fits() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        // Set before the fixture, so the dialog is built in this language and not translated
        // afterwards.
        l10n::setLanguage(language);
        AddFixture f(window);
        // Only the path is needed, as this test never submits; the long name puts the file row's
        // text to the test.
        f.pdf = u"/home/user/Hujjatlar/bo'lib to'lash shartnomasi 2024.pdf"_s;
        AddInstalmentDialog* d = f.openFor(std::nullopt, std::nullopt);
        f.fill(u"1500000"_s, u"12"_s, u"300000"_s);
        d->chooseDay(20);
        QTest::mouseClick(d->pdfButton(), Qt::LeftButton);
        f.settle();
        QWidget* frame = f.screen.host->topDialog()->frame();
        QVERIFY(f.screen.window->rect().contains(frame->geometry()));
        const QStringList problems = testkit::textFitProblems(frame);
        // The picture is saved before the problems are checked, so a failed run still leaves one
        // to look at. An empty result means that saving failed.
        QVERIFY(!testkit::saveScreenshot(
                     f.screen.window.get(),
                     u"instalment_add_%1x%2_%3"_s.arg(window.width()).arg(window.height()).arg(language))
                     .isEmpty());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        // The foot of the form: the documents and the chosen PDF.
        auto* scroll = d->findChild<QScrollArea*>();
        QVERIFY(scroll);
        // The form is taller than its scroll area can be relied on to show, so the last rows are
        // brought into view for a second picture.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        f.settle();
        // isVisible is true for a row scrolled out of sight as well; the picture below is what
        // shows it in place.
        QVERIFY(d->pdfRow()->isVisible());
        QVERIFY(!testkit::saveScreenshot(
                     f.screen.window.get(),
                     u"instalment_add_end_%1x%2_%3"_s.arg(window.width()).arg(window.height()).arg(language))
                     .isEmpty());
    }
};

// The test classes are declared in this source file, so their Q_OBJECT code comes from the moc
// include that follows.
BEXLORA_TEST(AddInstalmentFormTest)
BEXLORA_TEST(AddInstalmentDialogTest)
BEXLORA_TEST(AddInstalmentScreenshotTest)
#include "add_instalment_dialog_test.moc"
