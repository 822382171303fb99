/*
 * Drives the refund and reason dialogs, the error box, the page header and the source and colour
 * helpers as a page and its user would. ActionFixture opens a dialog through its show function,
 * and a spawned coroutine stores what the awaiting page would receive. The tests then type, pick
 * and click, and read either the open dialog or, once it has closed, the stored outcome. Bodies
 * are compared as dumped text, so the order of the keys counts as well as their values. Labels and
 * errors are compared mostly in Uzbek, so a test that changes the language depends on cleanup to
 * restore it.
 */
#include "features/returns/presentation/return_widgets.h"

#include "core/currency/currency_models.h"
#include "core/state/spawn.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/pump.h"
#include "testkit/screens.h"
#include "testkit/test_registry.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtCore/QSet>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

// The row a refund is made against. Its amount does not reach the body: a test that types 12
// expects "12" there and not "150000".
const Json uzsRow = Json{{"currency_id", 1}, {"currency_code", "UZS"}, {"amount", "150000"}};
const QList<Json> uzsOnly = {Json{{"currency_id", 1}, {"currency_code", "UZS"}}};
// Contains the row's own currency too, yet the payout box is expected to list UZS once, at index
// 0, with USD at index 1.
const QList<Json> uzsAndUsd = {Json{{"currency_id", 1}, {"currency_code", "UZS"}},
                               Json{{"currency_id", 2}, {"currency_code", "USD"}}};

// The expected texts are not in alphabetical key order, so comparing dumps relies on Json keeping
// the order in which keys were added.
QString actionDump(const Json& j) { return QString::fromStdString(j.dump()); }

using ActionOutcome = std::shared_ptr<std::optional<std::optional<Json>>>;

// Stores the awaited result in a nested optional. The outer one stays empty while the task runs,
// and the inner one is empty when the dialog closed without confirming. The shared pointer is
// taken by value, so the place written to exists even if the fixture has dropped its own
// reference.
QCoro::Task<void> actionKeep(QCoro::Task<std::optional<Json>> task, ActionOutcome out) {
    *out = co_await std::move(task);
}

// One window with the in-window layer; the dialog under test opened in it through its show
// function, as the pages open it.
struct ActionFixture {
    // Declared before the outcome, so it is destroyed after it. That order is harmless because the
    // waiting coroutine holds its own reference to the outcome.
    widgettest::HostFixture screen{QSize(1280, 800)};
    ActionOutcome outcome = std::make_shared<std::optional<std::optional<Json>>>();

    // Gives null when no dialog came up or when its content is of another type, so callers check
    // the pointer first. Use one fixture for one dialog, as every opening writes to the same
    // outcome.
    ReturnActionDialog* openAction(std::optional<QString> title, const Json& row, const QList<Json>& currencies) {
        spawn(actionKeep(showReturnActionDialog(screen.window.get(), std::move(title), row, currencies), outcome),
              screen.window.get());
        testkit::settle();
        return dynamic_cast<ReturnActionDialog*>(content());
    }
    ReturnReasonDialog* openReason(const QString& title, const QString& message) {
        spawn(actionKeep(showReturnReasonDialog(screen.window.get(), title, message), outcome), screen.window.get());
        testkit::settle();
        return dynamic_cast<ReturnReasonDialog*>(content());
    }
    // Looks at the top dialog anew on each call, so it turns null once the dialog has closed
    // instead of keeping an old pointer.
    QWidget* content() const { return screen.host->topDialog() ? screen.host->topDialog()->content() : nullptr; }
    bool open() const { return screen.host->topDialog() != nullptr; }
    // What the awaiting page got once the dialog closed: its body, or none.
    std::optional<Json> awaited() {
        // Closing the dialog lets the coroutine resume through pending work, so the outcome is
        // read only after that has settled.
        testkit::settle();
        if (!outcome->has_value()) {
            // An unfinished task would otherwise look just like a cancelled dialog, as both give
            // none. For this reason the cancelling tests also check that the outcome has a value.
            qWarning("the dialog's task has not finished");
            return std::nullopt;
        }
        // The first dereference goes through the shared pointer and the second through the outer
        // optional, leaving the inner one.
        return **outcome;
    }
};

// Replaces a field's content by selecting all of it and typing over the selection. An empty text
// sends no keys, so it leaves the field as it was; the rows with an empty value count on a field
// that is still blank.
void actionType(QWidget* edit, const QString& text) {
    edit->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(edit)) line->selectAll();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(edit)) plain->selectAll();
    QTest::keyClicks(edit, text);
}

void actionClick(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// Picks an entry of a drop-down as the user does: the keyboard on the focused box.
void actionPick(QComboBox* box, int index) {
    // The index must exist in the box. Each loop ends only when the current index reaches it, and
    // the arrow keys stop at the last and first entries.
    box->setFocus();
    while (box->currentIndex() < index) QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > index) QTest::keyClick(box, Qt::Key_Up);
}

// The entries in display order, so a comparison covers their order as well as their texts.
QStringList actionItems(QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

}  // namespace

// Covers both modes of the dialog: the refund form with one and with two currencies, and the
// reason form used when the row is null. Every test opens a dialog in a fresh window, so no typed
// text carries over.
class ReturnActionDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Qt Test runs this after each test function and each data row, failed ones included, so a
    // switch to Russian cannot reach the next test.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void theOnlyShopCurrencyGivesThreeKeys() {
        ActionFixture f;
        ReturnActionDialog* d = f.openAction(std::nullopt, uzsRow, uzsOnly);
        QVERIFY(d && d->isRefund());
        QCOMPARE(d->titleLabel()->text(), u"Pulni qaytarish"_s);
        QCOMPARE(actionItems(d->payoutBox()), QStringList{u"UZS"_s});
        QCOMPARE(actionItems(d->methodBox()), (QStringList{u"Naqd"_s, u"Karta"_s, u"Bank o‘tkazmasi"_s}));
        QVERIFY(!d->creditField()->isVisible() && !d->rateField()->isVisible());
        // The note has no accessor, so it is looked up by its object name. Renaming the widget
        // would make this lookup return null.
        QVERIFY(!d->findChild<QWidget*>(u"fxNote"_s)->isVisible());
        QCOMPARE(QApplication::focusWidget(), d->amountEdit());
        // The edit's parent is the whole field, whose first label is the caption. It names the
        // payout currency, which here is the row's own.
        QCOMPARE(d->amountEdit()->parentWidget()->findChild<QLabel*>()->text(), u"Amalda qaytarilgan summa (UZS)"_s);

        // The outer spaces must not reach the body: "  12  " is sent as "12".
        actionType(d->amountEdit(), u"  12  "_s);
        // The method entries stand for "cash", "card" and "bank" in that order, so index 1 has to
        // come out as "card".
        actionPick(d->methodBox(), 1);
        actionClick(d->confirmButton());
        // From here on the dialog's content may be gone, so the test reads the fixture's outcome
        // and no longer uses d.
        QVERIFY(!f.open());
        const std::optional<Json> body = f.awaited();
        QVERIFY(body);
        QCOMPARE(actionDump(*body), uR"({"currency_id":1,"amount":"12","payment_method":"card"})"_s);
    }

    void aSecondCurrencyClearsTheAmountAndAddsTheCreditKeys() {
        ActionFixture f;
        ReturnActionDialog* d = f.openAction(u"Qaytarilgan pul"_s, uzsRow, uzsAndUsd);
        QCOMPARE(d->titleLabel()->text(), u"Qaytarilgan pul"_s);
        QCOMPARE(actionItems(d->payoutBox()), (QStringList{u"UZS"_s, u"USD"_s}));
        // Typed as an amount in UZS. Once the payout currency becomes USD the same digits would
        // mean another sum, so the field has to be empty again.
        actionType(d->amountEdit(), u"150000"_s);
        actionPick(d->payoutBox(), 1);
        QVERIFY(d->isCrossCurrency());
        QCOMPARE(d->amountEdit()->text(), QString());
        QVERIFY(d->creditField()->isVisible() && d->rateField()->isVisible());
        QVERIFY(d->findChild<QWidget*>(u"fxNote"_s)->isVisible());
        // Relies on the caption being the first label found inside a field, ahead of its error
        // line.
        const auto labelOf = [](QWidget* field) { return field->findChild<QLabel*>()->text(); };
        QCOMPARE(labelOf(d->creditField()), u"Hisobdan olinadigan summa (UZS)"_s);
        QCOMPARE(labelOf(d->rateField()), u"Valyuta kursi (1 UZS → USD)"_s);
        QCOMPARE(labelOf(d->amountEdit()->parentWidget()), u"Amalda qaytarilgan summa (USD)"_s);

        // Credit amounts take six places, rates twelve.
        actionType(d->creditField()->edit(), u" 126500.125 "_s);
        // Exactly twelve decimal places, the longest rate allowed. The body must carry this very
        // text and not a number rewritten as 1e-12.
        actionType(d->rateField()->edit(), u"0.000000000001"_s);
        actionType(d->amountEdit(), u"10"_s);
        // Return in the amount field submits the form just as the confirm button does.
        QTest::keyClick(d->amountEdit(), Qt::Key_Return);
        const std::optional<Json> body = f.awaited();
        QVERIFY(body);
        // The main currency is the payout one, USD with id 2, and the credit currency is the
        // row's, UZS with id 1. The method was never touched, so it is the first entry, "cash".
        QCOMPARE(actionDump(*body),
                 uR"({"currency_id":2,"amount":"10","payment_method":"cash","credit_currency_id":1,)"
                 uR"("credit_amount":"126500.125","exchange_rate":"0.000000000001"})"_s);
    }

    // Goes to the other currency and back, and expects nothing from the detour to survive: neither
    // the texts, nor the error, nor the extra keys in the body.
    void pickingTheRowCurrencyAgainHidesAndClearsAll() {
        ActionFixture f;
        ReturnActionDialog* d = f.openAction(std::nullopt, uzsRow, uzsAndUsd);
        actionPick(d->payoutBox(), 1);
        actionType(d->creditField()->edit(), u"5"_s);
        actionType(d->rateField()->edit(), u"0.00008"_s);
        // Makes the amount fail while the credit and the rate are valid, so there is an error
        // under the main field for the switch back to remove.
        actionType(d->amountEdit(), u"abc"_s);
        actionClick(d->confirmButton());
        QCOMPARE(d->mainError(), u"Musbat summa kiriting (2 tagacha kasr xona)"_s);
        actionPick(d->payoutBox(), 0);
        QVERIFY(!d->isCrossCurrency());
        QVERIFY(!d->creditField()->isVisible() && !d->rateField()->isVisible());
        // The joined text is empty only if all three fields are, so one comparison covers them.
        QCOMPARE(d->creditField()->text() + d->rateField()->text() + d->amountEdit()->text(), QString());
        QCOMPARE(d->mainError(), QString());
        // Another payment method only changes the method.
        actionType(d->amountEdit(), u"7"_s);
        // Unlike the payout currency, the method does not affect what the amount means, so the 7
        // has to stay.
        actionPick(d->methodBox(), 2);
        QCOMPARE(d->amountEdit()->text(), u"7"_s);
        actionClick(d->confirmButton());
        QCOMPARE(actionDump(*f.awaited()), uR"({"currency_id":1,"amount":"7","payment_method":"bank"})"_s);
    }

    void amountsThatAreRefused_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byEnter");
        // The last column picks how the form is submitted: texts starting with 1 go by the Return
        // key and the others by the button. So "1.234", with three places where two are allowed,
        // is sent by key and "0.00" by click. The empty text starts with the terminating zero,
        // which also means a click, and it needs a row name of its own.
        for (const char* text : {"0", "0.00", "00.0", "1,5", "-5", "1.234", "1 000", "1e3", ".5", ""})
            QTest::addRow("%s", *text ? text : "empty") << QString::fromUtf8(text) << (text[0] == '1');
    }
    void amountsThatAreRefused() {
        QFETCH(QString, typed);
        QFETCH(bool, byEnter);
        ActionFixture f;
        ReturnActionDialog* d = f.openAction(std::nullopt, uzsRow, uzsOnly);
        actionType(d->amountEdit(), typed);
        if (byEnter)
            QTest::keyClick(d->amountEdit(), Qt::Key_Return);
        else
            actionClick(d->confirmButton());
        QVERIFY(f.open());
        // A refused form must not leave a body behind, as the awaiting page would take it for a
        // confirmed one.
        QVERIFY(!d->result());
        QCOMPARE(d->mainError(), u"Musbat summa kiriting (2 tagacha kasr xona)"_s);
        // The error follows the language.
        l10n::setLanguage(u"ru");
        QCOMPARE(d->mainError(), u"Введите положительную сумму (до 2 знаков)"_s);
    }

    // Credit allows six decimal places and the rate twelve. The first two rows exceed one limit by
    // a single place while the other field stays valid, so the error has to appear under that
    // field alone.
    void theErrorStandsUnderTheFieldThatFailed_data() {
        QTest::addColumn<QString>("credit");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("creditError");
        QTest::addColumn<QString>("rateError");
        const QString badCredit = u"Musbat miqdor kiriting (6 tagacha kasr xona)"_s;
        const QString badRate = u"Musbat kurs kiriting (12 tagacha kasr xona)"_s;
        QTest::addRow("credit of seven places") << u"1.1234567"_s << u"12500"_s << badCredit << QString();
        QTest::addRow("rate of thirteen places") << u"1.5"_s << u"0.0000000000001"_s << QString() << badRate;
        // Both fields are wrong at once and both errors are expected, so the check may not stop at
        // the first failure.
        QTest::addRow("both zero") << u"0"_s << u"0.0"_s << badCredit << badRate;
        // Nothing is typed for these, so the fields keep the blank state in which they appeared.
        QTest::addRow("both empty") << QString() << QString() << badCredit << badRate;
    }
    void theErrorStandsUnderTheFieldThatFailed() {
        QFETCH(QString, credit);
        QFETCH(QString, rate);
        QFETCH(QString, creditError);
        QFETCH(QString, rateError);
        ActionFixture f;
        ReturnActionDialog* d = f.openAction(std::nullopt, uzsRow, uzsAndUsd);
        actionPick(d->payoutBox(), 1);
        actionType(d->creditField()->edit(), credit);
        actionType(d->rateField()->edit(), rate);
        // A valid amount, so that the main field has to stay without an error while the others
        // fail.
        actionType(d->amountEdit(), u"10.5"_s);
        actionClick(d->confirmButton());
        QVERIFY(f.open());
        QCOMPARE(d->creditField()->error(), creditError);
        QCOMPARE(d->rateField()->error(), rateError);
        QCOMPARE(d->mainError(), QString());
    }

    // Follows the keyboard through the form with the credit and rate fields shown. They have to be
    // visited between the payout box and the amount, although they are hidden when the dialog
    // opens.
    void tabMovesFromFieldToField() {
        ActionFixture f;
        ReturnActionDialog* d = f.openAction(std::nullopt, uzsRow, uzsAndUsd);
        actionPick(d->payoutBox(), 1);
        const QList<QWidget*> order = {d->payoutBox(),         d->creditField()->edit(),
                                       d->rateField()->edit(), d->amountEdit(),
                                       d->methodBox(),         d->findChild<QWidget*>(u"cancelButton"_s),
                                       d->confirmButton()};
        d->payoutBox()->setFocus();
        // Starts at 1 because the focus has just been put on entry 0; seven widgets therefore take
        // six Tab presses. Each press goes to whatever has the focus, so the first wrong step
        // fails right there.
        for (qsizetype i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), order.at(i));
        }
    }

    void withoutTitleOrCurrencyItAsksForAReason() {
        ActionFixture f;
        // A title of spaces counts as no title, and the null row selects reason mode even though
        // currencies are passed.
        ReturnActionDialog* d = f.openAction(u"  "_s, Json(), uzsAndUsd);
        QVERIFY(d && !d->isRefund());
        QCOMPARE(d->titleLabel()->text(), u"Qaytarishni bekor qilish"_s);
        // In reason mode the refund widgets do not exist at all, so these accessors return null
        // rather than hidden widgets.
        QVERIFY(!d->payoutBox() && !d->methodBox() && !d->amountEdit());
        QCOMPARE(QApplication::focusWidget(), d->reasonEdit());
        // Spaces alone are not a reason: the text is trimmed before it is checked.
        actionType(d->reasonEdit(), u"   "_s);
        actionClick(d->confirmButton());
        QVERIFY(f.open());
        QCOMPARE(d->mainError(), u"Sababni kiriting"_s);
        // Tab leaves the reason rather than typing into it.
        d->reasonEdit()->setFocus();
        QTest::keyClick(d->reasonEdit(), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != d->reasonEdit());
        QVERIFY(!d->reasonEdit()->toPlainText().contains(u'\t'));
        // Typing replaces the refused spaces. The Return that follows adds a line break instead of
        // submitting, and trimming has to remove it together with the outer spaces.
        actionType(d->reasonEdit(), u"  Mijoz fikridan qaytdi "_s);
        QTest::keyClick(d->reasonEdit(), Qt::Key_Return);
        actionClick(d->confirmButton());
        QCOMPARE(actionDump(*f.awaited()), uR"({"reason":"Mijoz fikridan qaytdi"})"_s);
    }

    // A valid amount is typed first, so the empty result comes from cancelling and not from a
    // refused field.
    void closingWithoutConfirmingYieldsNothing() {
        ActionFixture f;
        ReturnActionDialog* d = f.openAction(std::nullopt, uzsRow, uzsOnly);
        actionType(d->amountEdit(), u"5"_s);
        actionClick(qobject_cast<QAbstractButton*>(d->findChild<QWidget*>(u"cancelButton"_s)));
        QVERIFY(!f.open());
        QVERIFY(!f.awaited());
        // Shows that the task really finished. Without this check a coroutine that never resumed
        // would pass as well, since awaited() gives none for it too.
        QVERIFY(f.outcome->has_value());
    }
};

// Covers the dialog that takes its title and message from the caller. No test here switches the
// language, so there is no cleanup.
class ReturnReasonDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void aBlankReasonIsRefusedAndOuterSpacesGo() {
        ActionFixture f;
        ReturnReasonDialog* d = f.openReason(u"So‘rovni rad etish"_s, u"Sababni yozing."_s);
        QVERIFY(d);
        QCOMPARE(d->findChild<QLabel*>(u"returnDialogTitle"_s)->text(), u"So‘rovni rad etish"_s);
        QCOMPARE(d->findChild<QLabel*>(u"returnDialogMessage"_s)->text(), u"Sababni yozing."_s);
        QCOMPARE(QApplication::focusWidget(), d->reasonEdit());
        actionType(d->reasonEdit(), u" "_s);
        // Leaves the text as a space, a line break and two more spaces. A reason made only of
        // white space has to be refused even when it spans lines.
        QTest::keyClick(d->reasonEdit(), Qt::Key_Return);
        QTest::keyClicks(d->reasonEdit(), u"  "_s);
        actionClick(d->confirmButton());
        QVERIFY(f.open());
        QCOMPARE(d->reasonError(), u"Sababni kiriting"_s);
        // Replaces the blank text, and only the outer spaces may go: the one between the two words
        // stays in the body.
        actionType(d->reasonEdit(), u"  Narx kelishilmadi  "_s);
        actionClick(d->confirmButton());
        QCOMPARE(actionDump(*f.awaited()), uR"({"reason":"Narx kelishilmadi"})"_s);
    }

    void cancelYieldsNothing() {
        ActionFixture f;
        // An empty message is accepted; the dialog opens and can be cancelled like any other.
        ReturnReasonDialog* d = f.openReason(u"Rad etish"_s, QString());
        actionType(d->reasonEdit(), u"Sabab"_s);
        actionClick(qobject_cast<QAbstractButton*>(d->findChild<QWidget*>(u"cancelButton"_s)));
        QVERIFY(!f.awaited());
        QVERIFY(f.outcome->has_value());
    }
};

// Covers the parts that work without a dialog: the currency choices, the error box, the header,
// the source texts, the colours and the text styles.
class ReturnElementsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void theCurrencyChoicesKeepCodedOnesInOrder() {
        QList<CurrencyInfo> shop;
        // Currency 9 has no code and 6 only a space, so both are dropped. The others keep the
        // list's order, 4 before 2, which shows that they are not sorted by id.
        shop << CurrencyInfo{.id = 4, .code = u"UZS"_s} << CurrencyInfo{.id = 9, .name = u"Noma'lum"_s}
             << CurrencyInfo{.id = 6, .code = u" "_s} << CurrencyInfo{.id = 2, .code = u"USD"_s};
        QStringList dumps;
        for (const Json& c : returnCurrencyChoices(shop)) dumps << actionDump(c);
        QCOMPARE(dumps, (QStringList{uR"({"currency_id":4,"currency_code":"UZS"})"_s,
                                     uR"({"currency_id":2,"currency_code":"USD"})"_s}));
    }

    void theErrorBoxRetriesOnlyWhenGivenARetry() {
        widgettest::HostFixture screen;
        int retries = 0;
        // The message holds markup on purpose: as plain text its tags are displayed and not
        // interpreted.
        auto* box = screen.setContent(new ReturnErrorBox(u"<b>Xato</b>"_s, [&retries] { ++retries; }));
        QCOMPARE(box->messageLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(box->retryButton()->text(), u"Qayta urinish"_s);
        actionClick(box->retryButton());
        QCOMPARE(retries, 1);
        // The first box goes away before the second becomes the page's content. The lambda refers
        // to the local counter, so the box must not be clicked after this function ends.
        delete box;
        auto* bare = screen.setContent(new ReturnErrorBox(u"Xato"_s));
        // Without a retry no button is created, so the accessor is null and callers have to check
        // it before use.
        QVERIFY(!bare->retryButton());
        QVERIFY(bare->findChildren<QAbstractButton*>().isEmpty());
    }

    void theHeaderShowsBackOnlyWithAnAction() {
        widgettest::HostFixture screen;
        auto* trailing = new QToolButton;
        trailing->setObjectName(u"refresh"_s);
        int backs = 0;
        // The title is repeated three times so that it cannot fit into the 500 pixels set below
        // and has to be cut.
        auto* header = screen.setContent(new ReturnPageHeader(
            u"Qaytarish va hisobdan chiqarish — juda uzun sarlavha, oynaga sig‘maydigan darajada uzun, yana uzunroq"_s
                .repeated(3),
            [&backs] { ++backs; }, trailing));
        header->setMaximumWidth(500);
        testkit::settle();
        QVERIFY(header->backButton()->isVisible());
        actionClick(header->backButton());
        QCOMPARE(backs, 1);
        QVERIFY(header->titleLabel()->isElided());
        // The header becomes the parent of the trailing widget, so it also deletes it; the test
        // must not do so itself.
        QCOMPARE(trailing->parentWidget(), header);
        QVERIFY(trailing->isVisible());
        // The long title must give way to the trailing element instead of pushing it past the
        // header's right edge.
        QVERIFY(trailing->geometry().right() <= header->width());
        // Busy pages take the way back away.
        header->setOnBack({});
        // The button is hidden but still exists, so the accessor stays usable and a later
        // setOnBack can show it again.
        QVERIFY(!header->backButton()->isVisible());
    }

    // Each row is a source document with the availability and the subtitle expected for it. The
    // date is turned round, 2024-03-05 into 05.03.2024, and a second line follows only when there
    // is something to explain.
    void sourceAvailability_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("subtitle");
        const QString consent =
            u"Ikkala biznes tasdiqlashi kerak. Qoldiq, balans va pul faqat qabul qilingandan "
            u"keyin o‘zgaradi."_s;
        const QString unavailable = u"Bu hujjat bo‘yicha qaytarish mavjud emas. Boshqa hujjatni tanlang."_s;
        // For a linked business the list of linked sources decides: it is empty here, so the
        // document is unavailable although "available" is true.
        QTest::addRow("linked without sources")
            << uR"({"date":"2024-03-05","linked_business":true,"linked_sources":[],"available":true})"_s << false
            << u"05.03.2024\n"_s + unavailable;
        // One linked source is enough, even without an "available" key. The second line then
        // explains that both businesses have to agree.
        QTest::addRow("linked with a source")
            << uR"({"date":"2024-03-05","linked_business":true,"linked_sources":[{"id":1}]})"_s << true
            << u"05.03.2024\n"_s + consent;
        // "linked_available" wins over a false "available". The document is not marked as a linked
        // business, so only the date is shown.
        QTest::addRow("unavailable but linked available")
            << uR"({"date":"2024-03-05","available":false,"linked_available":true})"_s << true << u"05.03.2024"_s;
        // With neither key present a document counts as available.
        QTest::addRow("neither key") << uR"({"date":"2024-03-05"})"_s << true << u"05.03.2024"_s;
        // The reason given by the document replaces the general text and loses its outer spaces.
        QTest::addRow("unavailable with its reason")
            << uR"({"date":"2024-03-05","available":false,"unsupported_reason":"  Hujjat yopilgan  "})"_s << false
            << u"05.03.2024\nHujjat yopilgan"_s;
        // A reason of spaces counts as missing, so the general text comes back. The absent date is
        // shown as a dash.
        QTest::addRow("a blank reason") << uR"({"available":false,"unsupported_reason":"   "})"_s << false
                                        << u"—\n"_s + unavailable;
    }
    void sourceAvailability() {
        QFETCH(QString, source);
        QFETCH(bool, available);
        QFETCH(QString, subtitle);
        const Json s = Json::parse(source.toStdString());
        QCOMPARE(returnSourceAvailable(s), available);
        QCOMPARE(returnSourceSubtitle(s), subtitle);
    }

    void kindsHaveTheirColours() {
        const ReturnColorScheme light = ReturnColorScheme::fromTheme(Brightness::Light, ThemeColors::light());
        const ReturnColorScheme dark = ReturnColorScheme::fromTheme(Brightness::Dark, ThemeColors::dark());
        const ReturnVisual supplierLight = returnVisual(light, u"supplier_return");
        const ReturnVisual supplierDark = returnVisual(dark, u"supplier_return");
        // Supplier returns have a fixed pair of colours for each brightness, so exact values are
        // expected here and not roles of the theme.
        QCOMPARE(supplierLight.container, QColor(0xFFE9AD));
        QCOMPARE(supplierLight.foreground, QColor(0x805500));
        QCOMPARE(supplierDark.container, QColor(0x463600));
        QCOMPARE(supplierDark.foreground, QColor(0xFFCC66));

        // The theme has no tertiary: customer returns take the secondary role.
        QCOMPARE(returnVisual(light, u"customer_return").foreground, light.secondary);
        // Changes a copy, so the light scheme keeps its empty tertiary role for the checks further
        // down.
        ReturnColorScheme withTertiary = light;
        withTertiary.tertiary = QColor(0x00897B);
        withTertiary.tertiaryContainer = QColor(0xB2DFDB);
        QCOMPARE(returnVisual(withTertiary, u"customer_return").foreground, QColor(0x00897B));
        QCOMPARE(returnVisual(withTertiary, u"customer_return").container, QColor(0xB2DFDB));

        const ReturnVisual writeOff = returnVisual(light, u"write_off");
        QCOMPARE(writeOff.foreground, ThemeColors::light().error);
        QVERIFY(writeOff.container != writeOff.foreground);
        // A kind that is not known gets the write-off's icon, so new kinds still show something.
        QCOMPARE(returnVisual(light, u"anything").icon, writeOff.icon);
        ReturnColorScheme noContainer = light;
        noContainer.errorContainer.reset();
        // Without an error container the tile falls back to the error colour itself.
        QCOMPARE(returnVisual(noContainer, u"write_off").container, light.error);

        // Three different glyphs, each one the icon font draws.
        const QSet<char16_t> icons{returnVisual(light, u"customer_return").icon, supplierLight.icon, writeOff.icon};
        // A set drops equal values, so a size of 3 proves that no two kinds share an icon.
        QCOMPARE(icons.size(), 3);
        // The metrics come from the icon font, since another font could lack these code points. A
        // failure prints the code in hexadecimal.
        const QFontMetrics metrics(theme::iconFont(24));
        for (char16_t icon : icons) QVERIFY2(metrics.inFontUcs4(icon), qPrintable(QString::number(icon, 16)));
    }

    void detailsAndNamesHaveTheirStyle() {
        widgettest::HostFixture screen;
        // The tags have to appear as typed, because a detail line can hold text taken from a
        // document.
        QLabel* detail = returnDetail(u"<i>2 dona</i>"_s, screen.page);
        QCOMPARE(detail->textFormat(), Qt::PlainText);
        QCOMPARE(detail->contentsMargins().top(), 2);
        detail->show();
        // Compared with the colours of the current theme and not with a fixed value, so the check
        // holds in either brightness.
        QCOMPARE(detail->palette().color(QPalette::WindowText), AppTheme::colors().secondaryText);
        const ReturnTextStyle name = returnProductNameStyle(screen.page);
        QCOMPARE(name.font.weight(), QFont::Bold);
        QVERIFY(name.font.pixelSize() > screen.page->font().pixelSize());
        QCOMPARE(name.lineHeight, 1.2);
    }
};

// These classes are declared in a source file, so their moc output is included after them.
BEXLORA_TEST(ReturnActionDialogTest)
BEXLORA_TEST(ReturnReasonDialogTest)
BEXLORA_TEST(ReturnElementsTest)
#include "return_widgets_test.moc"
