#include "features/sales/presentation/checkout_dialog.h"

#include "core/printer/printer_settings.h"
#include "core/printer/printer_test_support.h"
#include "core/state/spawn.h"
#include "features/client_profile/client_profile_controller.h"
#include "features/debtors/debtors_controller.h"
#include "features/sales/presentation/checkout_panels.h"
#include "features/sales/presentation/sales_common.h"
#include "features/sales/sales_test_support.h"
#include "features/sales/sales_texts.h"
#include "shared/format/display_text.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/prefix_line_edit.h"
#include "shared/widgets/toast.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

using sales::SaleCheckoutDialog;
using sales::SalesCalcItem;
using sales::SalesCalcSaveDebtArgs;
using salestest::Reply;

const QString checkoutClonePattern = u"api/mobile/shops/3/sales-calc-lists/{id}/clone"_s;
const QString checkoutListPattern = u"api/mobile/shops/3/sales-calc-lists/{id}"_s;
const QString checkoutStorePath = u"api/mobile/debts/store/3"_s;
const QString checkoutClientsPath = u"api/mobile/shops/3/shop-clients"_s;
const QString checkoutSummaryPath = u"api/mobile/clients/42/summary"_s;
const QString checkoutProductsPath = u"api/mobile/shops/3/inventory/products"_s;

SalesCalcItem simpleLine(const char* label, const char* expression, double result, qint64 productId = 5) {
    SalesCalcItem i;
    i.label = QString::fromUtf8(label);
    i.expression = QString::fromUtf8(expression);
    i.result = result;
    i.productId = productId;
    return i;
}

SalesCalcItem unitLine(const char* label, qint64 currency, const char* quantity, const char* price, double result,
                       qint64 productId) {
    SalesCalcItem i = simpleLine(label, "", result, productId);
    i.expression = QString::fromUtf8(quantity) + u'*' + QString::fromUtf8(price);
    i.productUnitId = productId * 10;
    i.currencyId = currency;
    i.quantity = QString::fromUtf8(quantity);
    i.enteredQuantity = QString::fromUtf8(quantity);
    i.unitPrice = QString::fromUtf8(price);
    i.unitNameSnapshot = u"dona"_s;
    return i;
}

// Rice in sums and a phone in dollars: two currency totals.
SalesCalcSaveDebtArgs twoCurrencySale(std::optional<qint64> clientId = std::nullopt) {
    SalesCalcSaveDebtArgs a;
    a.listId = 11;
    a.items = {unitLine("Rice", 1, "2", "60000", 120000, 4), unitLine("Phone", 2, "1", "150.5", 150.5, 6)};
    a.clientId = clientId;
    if (clientId) {
        a.clientName = u"Aziz"_s;
        a.clientPhone = u"+998901112233"_s;
    }
    return a;
}

SalesCalcSaveDebtArgs simpleSale(double total, std::optional<qint64> clientId = std::nullopt) {
    SalesCalcSaveDebtArgs a;
    a.listId = 11;
    a.items = {simpleLine("Tea", "2*50", total)};
    a.total = total;
    a.clientId = clientId;
    if (clientId) a.clientName = u"Aziz"_s;
    return a;
}

QCoro::Task<void> checkoutKeepAnswer(QCoro::Task<std::optional<qint64>> task,
                                     std::shared_ptr<std::optional<std::optional<qint64>>> out) {
    *out = co_await std::move(task);
}

QCoro::Task<std::optional<sales::SaleResync>> checkoutNoResync() { co_return std::nullopt; }

// The checkout over a window of the sales rig. The window's layer runs on a clock of its own,
// so that the spinners drawn while a request waits do not tick through a minute of time-out.
struct CheckoutFixture {
    explicit CheckoutFixture(QSize size = {1400, 940}) : screen(size) {
        rig.service.reply("POST", checkoutClonePattern, Reply::json(201, Json{{"data", {{"id", 77}}}}));
        rig.service.reply("POST", checkoutStorePath, Reply::json(201, Json{{"data", {{"debt_id", 501}}}}));
        rig.service.reply("PUT", checkoutListPattern, Reply::json(200, Json::object()));
        rig.service.reply("GET", checkoutClientsPath, Reply::json(200, Json{{"data", Json::array()}}));
        // What every screen loads, answered so that no loader retries through a time-out.
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s, Reply::json(200, Json{{"data", Json::array()}}));
        rig.service.reply(
            "GET", u"api/mobile/currencies"_s,
            Reply::json(200, Json{{"data", {{{"id", 1}, {"code", "UZS"}}, {{"id", 2}, {"code", "USD"}}}}}));
        QObject::connect(host, &OverlayHost::toastChanged, host, [this] {
            if (Toast* t = host->toast(); t && t->isVisible()) toasts << t->text();
        });
    }

    SaleCheckoutDialog* open(SalesCalcSaveDebtArgs args, sales::SaleCheckoutOptions options = {}) {
        if (options.currencyCodes.isEmpty()) options.currencyCodes = {{1, u"UZS"_s}, {2, u"USD"_s}};
        spawn(checkoutKeepAnswer(
            sales::showSaleCheckoutDialog(rig.container(), window.get(), std::move(args), std::move(options)), answer));
        dialog = qobject_cast<SaleCheckoutDialog*>(host->topDialog()->content());
        rig.settle();
        return dialog;
    }

    // A key pressed wherever the focus is.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, k, mods);
    }
    void submit() {
        key(Qt::Key_F9);
        rig.settle();
    }
    void type(qint64 currency, const QString& text) {
        PrefixLineEdit* field = dialog->paymentSection(currency)->amountField();
        field->clear();
        QTest::keyClicks(field, text);
    }
    void choose(qint64 currency, const QString& type) {
        QTest::mouseClick(dialog->paymentSection(currency)->chip(type), Qt::LeftButton);
    }
    Json lastSale() const { return rig.service.lastRequest("POST", checkoutStorePath)->json(); }
    int sales() const { return rig.service.count("POST", checkoutStorePath); }
    int clones() const { return rig.service.count("POST", checkoutClonePattern); }
    Json kept() { return rig.store().read<Json>(u"sales.uncertain_sales"_s).value_or(Json::array()); }

    salestest::Rig rig;
    widgettest::HostFixture screen;
    ManualClock& uiClock = screen.clock;
    std::unique_ptr<QWidget>& window = screen.window;
    OverlayHost*& host = screen.host;
    SaleCheckoutDialog* dialog = nullptr;
    std::shared_ptr<std::optional<std::optional<qint64>>> answer =
        std::make_shared<std::optional<std::optional<qint64>>>();
    QStringList toasts;
};

// Runs the text-fit check on every paint of a widget that shows something new, and keeps what
// any of them found. After each new state it asks for the next paint at once, as a blinking
// caret does in the program, so that a layout pass left for later is painted in between. (The
// check itself repaints a rich-text label: a state already checked is not checked again.)
struct CheckoutPaintWatch : QObject {
    explicit CheckoutPaintWatch(QWidget* w) : watched(w) { w->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o != watched || e->type() != QEvent::Paint) return false;
        QString state;
        for (const QWidget* c : watched->findChildren<QWidget*>()) {
            if (!c->isVisible()) continue;
            const QRect g = c->geometry();
            state += u"%1,%2,%3,%4;"_s.arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
            if (auto* label = qobject_cast<const QLabel*>(c)) state += label->text();
        }
        if (state == checked) return false;
        checked = state;
        ++paints;
        for (const QString& p : testkit::textFitProblems(watched))
            if (!problems.contains(p)) problems << p;
        watched->update();
        return false;
    }
    QWidget* watched;
    QString checked;
    int paints = 0;
    QStringList problems;
};

}  // namespace

Q_DECLARE_METATYPE(sales::SalesCalcItem)

class CheckoutDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    // A 10 MB product and client name: every label and the description field show them cut; the
    // description goes out whole unless the user edits the cut one, which then goes as typed.
    void hugeNamesAreShownCutAndSentWhole_data() {
        QTest::addColumn<bool>("edited");
        QTest::newRow("unedited") << false;
        QTest::newRow("edited") << true;
    }
    void hugeNamesAreShownCutAndSentWhole() {
        QFETCH(bool, edited);
        CheckoutFixture f;
        const QString huge = u"Choy "_s + QString(10'000'000, u'x');
        SalesCalcSaveDebtArgs sale = simpleSale(100, 42);
        sale.items.first().label = huge;
        sale.clientName = huge;
        SaleCheckoutDialog* d = f.open(sale);
        for (const QLabel* label : d->findChildren<QLabel*>())
            QVERIFY2(label->text().size() <= format::displayTextLimit + 200, qPrintable(label->objectName()));
        auto* description = d->findChild<QPlainTextEdit*>(u"checkoutDescription"_s);
        QVERIFY(description);
        QCOMPARE(description->toPlainText().size(), format::displayNoteLimit);
        const QString full = sales::formatItemsAsDescription(sale.items);
        QVERIFY(full.size() > 10'000'000);
        if (edited) {
            description->moveCursor(QTextCursor::End);
            QTest::keyClicks(description, u"!"_s);
        }
        f.submit();
        QCOMPARE(f.sales(), 1);
        const QString sent = QString::fromStdString(f.lastSale().at("description").get<std::string>());
        QCOMPARE(sent, edited ? format::displayText(full, format::displayNoteLimit) + u"!"_s : full);
    }

    void lineTexts_data() {
        QTest::addColumn<SalesCalcItem>("line");
        QTest::addColumn<bool>("multi");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("amount");
        SalesCalcItem bare = simpleLine("", "3*12000", 36000);
        bare.label.reset();
        SalesCalcItem empty = simpleLine(" ", " ", 0);
        QTest::newRow("unit line") << unitLine("Rice", 1, "2.5", "12000", 30000, 4) << false << u"Rice"_s
                                   << u"2.50 dona × 12 000 UZS"_s << u"30 000 UZS"_s;
        QTest::newRow("labelled simple line")
            << simpleLine("Tea", "2*6000", 12000) << false << u"Tea"_s << u"2 × 6 000"_s << u"12 000"_s;
        QTest::newRow("simple line of a sale in two currencies")
            << simpleLine("Tea", "2*6000", 12000) << true << u"Tea"_s << u"2 × 6 000"_s << u"12 000 UZS"_s;
        QTest::newRow("no label: the expression") << bare << false << u"3*12 000"_s << QString() << u"36 000"_s;
        QTest::newRow("nothing: the number") << empty << false << u"#4"_s << QString() << u"0"_s;
    }
    void lineTexts() {
        QFETCH(SalesCalcItem, line);
        QFETCH(bool, multi);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, amount);
        QCOMPARE(sales::checkoutLineTitle(line, 4, u"UZS"_s), title);
        QCOMPARE(sales::checkoutLineSubtitle(line, u"UZS"_s).value_or(QString()), subtitle);
        QCOMPARE(sales::checkoutLineAmount(line, u"UZS"_s, multi), amount);
    }

    // Cash with the field left empty in sums, on credit in dollars: both amounts go, one payment.
    void twoCurrencySaleSendsEveryAmountAndThePaidOne() {
        CheckoutFixture f;
        f.rig.service.reply("GET", checkoutClientsPath,
                            Reply::json(200, Json{{"data",
                                                   {{{"id", 42},
                                                     {"name", "Aziz"},
                                                     {"phone_number", "+998901112233"},
                                                     {"balances",
                                                      {{{"currency_code", "UZS"}, {"balance", -50000}},
                                                       {{"currency_code", "USD"}, {"balance", 10}}}}}}}}));
        SaleCheckoutDialog* d = f.open(twoCurrencySale(42));
        QAbstractItemModelTester tester(d->linesModel());
        QTRY_COMPARE(d->client()->balances.size(), 2);  // refreshed from the search of its phone
        QCOMPARE(f.rig.service.lastRequest("GET", checkoutClientsPath)->queryValue(u"search"_s), u"+998901112233"_s);
        f.choose(2, u"nasiya"_s);
        QVERIFY(d->deadlinePicker()->isVisible());
        QCOMPARE(d->summaries().size(), 2);
        QCOMPARE(d->balancePreview()->rows().value(1).after, 10 - 150.5);
        f.submit();
        QTRY_VERIFY(f.answer->has_value());
        QCOMPARE(**f.answer, std::optional<qint64>(501));
        const Json body = f.lastSale();
        QCOMPARE(body.dump(),
                 Json({{"amounts",
                        {{{"currency_id", 1}, {"amount", "120000.00"}}, {{"currency_id", 2}, {"amount", "150.50"}}}},
                       {"payments", {{{"currency_id", 1}, {"amount", "120000.00"}, {"payment_type", "cash"}}}},
                       {"client_id", 42},
                       {"currency_id", 1},
                       {"sales_calc_list_id", 77},
                       {"description", "Rice: 2*60000 = 120 000\nPhone: 1*150.5 = 150.5"}})
                     .dump());
        // The live sheet, not the copy, goes to the client.
        QTRY_COMPARE(f.rig.service.count("PUT", checkoutListPattern), 1);
        const auto assigned = f.rig.service.lastRequest("PUT", checkoutListPattern);
        QCOMPARE(assigned->path, u"api/mobile/shops/3/sales-calc-lists/11"_s);
        QCOMPARE(assigned->json().dump(), Json({{"client_id", 42}}).dump());
    }

    // Without a client and with the general client on, only a fully paid sale goes; 0.005 is
    // the tolerance. A paid amount is read with a decimal comma.
    void paidAmountAndTheGeneralClient_data() {
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<bool>("bound");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<double>("paidAmount");
        QTest::newRow("0.004 short is fully paid") << 100.0 << u"99,996"_s << false << true << 99.996;
        QTest::newRow("a decimal comma") << 12.5 << u"12,50"_s << false << true << 12.5;
        QTest::newRow("empty pays the total") << 100.0 << u""_s << false << true << 100.0;
        QTest::newRow("0.006 short needs a client") << 100.0 << u"99,994"_s << false << false << 0.0;
        QTest::newRow("a typed 0 pays nothing") << 100.0 << u"0"_s << true << true << 0.0;
    }
    void paidAmountAndTheGeneralClient() {
        QFETCH(double, total);
        QFETCH(QString, paid);
        QFETCH(bool, bound);
        QFETCH(bool, sent);
        QFETCH(double, paidAmount);
        CheckoutFixture f;
        SaleCheckoutDialog* d = f.open(simpleSale(total, bound ? std::optional<qint64>(42) : std::nullopt));
        f.type(1, paid);
        const bool debt = !sent || paidAmount < total - 0.005;
        QCOMPARE(d->deadlinePicker()->isVisible(), debt);
        QCOMPARE(d->completeLooksMuted(), !sent);
        QVERIFY(d->completeButton()->isEnabled());
        f.submit();
        QCOMPARE(f.sales(), sent ? 1 : 0);
        if (!sent) {
            QCOMPARE(d->errorCode(), std::optional(u"no_client"_s));
            QVERIFY(d->clientPill()->isShaking());
            QVERIFY(d->clientPill()->attention());
            QCOMPARE(d->noClientLabel()->text(), u"Mijoz tanlanmagan"_s);
            QCOMPARE(d->noClientLabel()->property("role").toString(), u"negativeNote"_s);
            QVERIFY(!d->errorLabel()->isVisible());
            QVERIFY(!f.answer->has_value());
            // Switching the general client off clears the code.
            QTest::mouseClick(d->generalClientSwitch()->titleLabel(), Qt::LeftButton);
            QVERIFY(!d->generalClient());
            QVERIFY(!d->errorCode());
            return;
        }
        QTRY_VERIFY(f.answer->has_value());
        const Json body = f.lastSale();
        QCOMPARE(body.contains("client_id"), bound);
        QCOMPARE(body.value("payment_type", ""), std::string("cash"));
        QCOMPARE(body["paid_amount"].get<double>(), paidAmount);
        QCOMPARE(body["base_amount"].get<double>(), total);
        QVERIFY(!body.contains("amounts"));
    }

    // A time-out may have recorded the sale: the dialog stays, closed to edits, and the retry
    // sends the same copy and the same payments; a 409 then stays uncertain, a success ends it.
    void timeoutLeavesTheSaleUncertain() {
        CheckoutFixture f;
        f.rig.service.sequence(
            "POST", checkoutStorePath,
            {Reply::json(201, Json::object()).after(600'000), Reply::json(409, Json{{"message", "Busy"}}),
             Reply::json(201, Json{{"data", {{"debt_id", 502}}}})});
        SaleCheckoutDialog* d = f.open(twoCurrencySale(42));
        f.type(1, u"100000"_s);
        f.key(Qt::Key_F9);  // its answer never comes: nothing waits for it
        f.rig.tc->settle();
        QVERIFY(d->isSubmitting());
        QVERIFY(!d->closeButton()->isEnabled());
        f.rig.tc->advance(61'000);
        QTRY_VERIFY(d->isUncertain());
        QVERIFY(!d->isSubmitting());
        QVERIFY(d->uncertainBanner()->isVisible());
        QVERIFY(!d->errorLabel()->isVisible());  // the banner says it; "no internet" would mislead
        QVERIFY(!d->body()->isEnabled());
        QVERIFY(!d->closeButton()->isEnabled());
        QCOMPARE(d->cloneListId(), std::optional<qint64>(77));
        const Json first = f.lastSale();
        // Kept so that the sale can be found again, whatever becomes of the dialog.
        QTRY_COMPARE(f.kept().size(), std::size_t(1));
        QCOMPARE(f.kept()[0]["sales_calc_list_id"].get<qint64>(), 77);
        QCOMPARE(f.kept()[0]["payments"].dump(), first["payments"].dump());
        testkit::saveScreenshot(f.window.get(), u"checkout_uncertain"_s);

        // Neither Esc, F4 nor a changed amount moves it. The body is disabled and holds no
        // focus: the keys are pressed on Complete, the one live control, so Esc reaches the dialog.
        d->completeButton()->setFocus();
        QCOMPARE(QApplication::focusWidget(), d->completeButton());
        f.key(Qt::Key_Escape);
        f.key(Qt::Key_F4);
        f.rig.settle();
        QCOMPARE(f.host->dialogs().size(), 1);
        QVERIFY(!f.answer->has_value());
        d->paidTextFor(1)->setText(u"5"_s);

        f.key(Qt::Key_Return, Qt::ControlModifier);
        f.rig.settle();
        QTRY_COMPARE(f.sales(), 2);
        QVERIFY(d->isUncertain());  // a 409 after an uncertain attempt proves nothing
        QCOMPARE(f.clones(), 1);
        QCOMPARE(f.lastSale().dump(), first.dump());

        f.submit();
        QTRY_VERIFY(f.answer->has_value());
        QCOMPARE(**f.answer, std::optional<qint64>(502));
        QCOMPARE(f.lastSale().dump(), first.dump());
        QCOMPARE(f.clones(), 1);
        QTRY_COMPARE(f.kept().size(), std::size_t(0));
    }

    // A simple sale whose answer is lost is uncertain too: Complete stays the one live button and
    // resends the same copy; it is kept in the store until the success.
    void lostAnswerOfASimpleSaleIsRetriedByComplete() {
        CheckoutFixture f;
        f.rig.service.sequence("POST", checkoutStorePath,
                               {Reply::disconnect(), Reply::json(201, Json{{"data", {{"debt_id", 502}}}})});
        SaleCheckoutDialog* d = f.open(simpleSale(100, 42));
        QTest::mouseClick(d->completeButton(), Qt::LeftButton);
        f.rig.settle();
        QTRY_VERIFY(d->isUncertain());
        QVERIFY(d->uncertainBanner()->isVisible());
        QVERIFY(!d->errorLabel()->isVisible());
        QVERIFY(!d->body()->isEnabled());
        QVERIFY(!d->closeButton()->isEnabled());
        QVERIFY(d->completeButton()->isEnabled());
        QCOMPARE(d->cloneListId(), std::optional<qint64>(77));
        QTRY_COMPARE(f.kept().size(), std::size_t(1));
        QCOMPARE(f.kept()[0]["client_name"].get<std::string>(), std::string("Aziz"));
        QCOMPARE(f.kept()[0]["total_text"].get<std::string>(), std::string("100 UZS"));
        const Json first = f.lastSale();

        QTest::mouseClick(d->completeButton(), Qt::LeftButton);
        f.rig.settle();
        QTRY_VERIFY(f.answer->has_value());
        QCOMPARE(**f.answer, std::optional<qint64>(502));
        QCOMPARE(f.sales(), 2);
        QCOMPARE(f.clones(), 1);
        QCOMPARE(f.lastSale().dump(), first.dump());
        QTRY_COMPARE(f.kept().size(), std::size_t(0));
    }

    // After an uncertain outcome the seller may still leave, once warned.
    void uncertainSaleClosesOnlyWhenWarned() {
        CheckoutFixture f;
        f.rig.service.reply("POST", checkoutStorePath, Reply::disconnect());
        Subscription listed = f.rig.container().listen(sales::uncertainSalesProvider, [] {});
        SaleCheckoutDialog* d = f.open(twoCurrencySale(42));
        f.submit();
        QTRY_VERIFY(d->isUncertain());
        QTest::mouseClick(d->uncertainCloseButton(), Qt::LeftButton);
        f.rig.settle();
        QCOMPARE(f.host->dialogs().size(), 2);
        QWidget* warning = f.host->topDialog()->content();
        QCOMPARE(warning->findChild<QLabel*>(u"confirmTitle"_s)->text(), u"Sotuv saqlangan bo'lishi mumkin"_s);
        QTest::mouseClick(overlaytest::button(warning, u"cancelButton"_s), Qt::LeftButton);
        f.rig.settle();
        QVERIFY(!f.answer->has_value());
        QTest::mouseClick(d->uncertainCloseButton(), Qt::LeftButton);
        f.rig.settle();
        QTest::mouseClick(overlaytest::button(f.host->topDialog()->content(), u"confirmButton"_s), Qt::LeftButton);
        QTRY_VERIFY(f.answer->has_value());
        QVERIFY(!f.answer->value());
        QCOMPARE(f.kept().size(), std::size_t(1));
        // The point of sale lists it from then on.
        QCOMPARE(f.rig.container().read(sales::uncertainSalesProvider).size(), 1);
    }

    // A refusal of the service is definite: its message shows, and the next attempt is a new sale
    // on a new copy with the payments as they are now.
    void refusedSaleStartsAfresh() {
        CheckoutFixture f;
        f.rig.service.sequence(
            "POST", checkoutClonePattern,
            {Reply::json(201, Json{{"data", {{"id", 77}}}}), Reply::json(201, Json{{"data", {{"id", 78}}}})});
        f.rig.service.sequence("POST", checkoutStorePath,
                               {Reply::json(422, Json{{"message", "Omborda yetarli emas"}}),
                                Reply::json(201, Json{{"data", {{"debt_id", 503}}}})});
        SaleCheckoutDialog* d = f.open(twoCurrencySale(42));
        f.submit();
        QTRY_COMPARE(d->errorLabel()->text(), u"Omborda yetarli emas"_s);
        QVERIFY(d->errorLabel()->isVisible());
        QVERIFY(!d->isUncertain());
        QVERIFY(!d->cloneListId());
        QVERIFY(d->body()->isEnabled());
        f.type(1, u"1000"_s);
        f.submit();
        QTRY_VERIFY(f.answer->has_value());
        QCOMPARE(f.clones(), 2);
        const Json body = f.lastSale();
        QCOMPARE(body["sales_calc_list_id"].get<qint64>(), 78);
        QCOMPARE(body["payments"][0]["amount"].get<std::string>(), std::string("1000.00"));
    }

    // A recorded sale reloads what shows the client's debt and the stock it took, each once:
    // the debtors list, the client's balance and the product list. A refused one reloads none.
    void saleReloadsTheDebtAndTheProducts_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("recorded") << 201;
        QTest::newRow("refused") << 422;
    }
    void saleReloadsTheDebtAndTheProducts() {
        QFETCH(int, status);
        const bool recorded = status == 201;
        CheckoutFixture f;
        testkit::FakeService& service = f.rig.service;
        service.reply("GET", u"api/mobile/shops/user-shops"_s,
                      Reply::json(200, Json{{"data", {{{"id", 3}, {"name", "Shop"}}}}}));
        service.reply("GET", u"api/mobile/shops/3"_s, Reply::json(200, Json{{"data", {{"id", 3}}}}));
        service.reply("GET", checkoutSummaryPath, Reply::json(200, Json{{"data", {{"left_balance", -100}}}}));
        service.reply("GET", checkoutProductsPath,
                      Reply::json(200, Json{{"data", Json::array()},
                                            {"meta", {{"current_page", 1}, {"last_page", 1}, {"total", 0}}}}));
        if (!recorded) service.reply("POST", checkoutStorePath, Reply::json(422, Json{{"message", "Yopiq"}}));
        f.rig.selectShop(3);
        // The dialog's own search of the client goes to the same list, with a search.
        const auto debtorLoads = [&service] {
            int n = 0;
            for (const testkit::Request& r : service.requests("GET", checkoutClientsPath))
                n += r.query.hasQueryItem(u"search"_s) ? 0 : 1;
            return n;
        };
        const auto loads = [&] {
            return QList<int>{debtorLoads(), service.count("GET", checkoutSummaryPath),
                              service.count("GET", checkoutProductsPath)};
        };
        // Watched as the pages watch them: unwatched, an invalidated loader waits for its next
        // read; and the product list starts its load on the next turn of the clock.
        ProviderContainer& c = f.rig.container();
        const Subscription debtors = c.listen(debtorsProvider, [] {});
        const Subscription balance = c.listen(clientSummaryProvider(ClientCurrencyKey{42, 1}), [] {});
        const Subscription products = c.listen(sales::posProductsProvider, [] {});
        QVERIFY(f.rig.tc->runUntil([&] { return loads() == QList<int>{1, 1, 1}; }, 1000));

        SaleCheckoutDialog* d = f.open(simpleSale(100, 42));
        f.submit();
        if (recorded) {
            QTRY_VERIFY(f.answer->has_value());
        } else {
            QTRY_COMPARE(d->errorLabel()->text(), u"Yopiq"_s);
        }
        const QList<int> after = recorded ? QList<int>{2, 2, 2} : QList<int>{1, 1, 1};
        f.rig.tc->runUntil([&] { return loads() == after; }, 1000);
        f.rig.tc->advance(1000);
        QCOMPARE(loads(), after);
    }

    void failingCloneSendsNoSale() {
        CheckoutFixture f;
        f.rig.service.reply("POST", checkoutClonePattern, Reply::json(500, Json{{"message", "Down"}}));
        SaleCheckoutDialog* d = f.open(simpleSale(100, 42));
        f.submit();
        QTRY_COMPARE(d->errorCode(), std::optional(u"clone_failed"_s));
        QCOMPARE(d->errorLabel()->text(), u"Sotuv ro'yxatini saqlab bo'lmadi"_s);
        QVERIFY(!d->isSubmitting());
        QCOMPARE(f.sales(), 0);
        l10n::setLanguage(u"ru");
        QTRY_COMPARE(d->errorLabel()->text(), u"Не удалось сохранить список продаж"_s);
    }

    // A per-currency amount that does not read stops the sale with a toast; the state stays.
    void unreadableAmountStopsWithAToast() {
        CheckoutFixture f;
        SaleCheckoutDialog* d = f.open(twoCurrencySale(42));
        f.type(2, u"1,5.5"_s);
        QVERIFY(d->invalidSummaryLabel()->isVisible());
        QVERIFY(!d->deadlinePicker()->isVisible());
        f.submit();
        QCOMPARE(f.toasts, QStringList{u"Summa noto'g'ri"_s});
        QVERIFY(!d->errorCode());
        QCOMPARE(f.clones(), 0);
    }

    void columnFollowsTheWindowWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("column");
        QTest::newRow("1279") << 1279 << 380;
        QTest::newRow("1280") << 1280 << 440;
    }
    void columnFollowsTheWindowWidth() {
        QFETCH(int, width);
        QFETCH(int, column);
        CheckoutFixture f({1600, 940});
        SaleCheckoutDialog* d = f.open(simpleSale(100));
        f.window->resize(width, 940);
        f.rig.settle();
        QCOMPARE(d->rightColumn()->width(), column);
        QVERIFY(f.host->topDialog()->frame()->width() <= 1160);
    }

    // The dialog is as high as the window allows, up to 900, so a due date picker that appears
    // under the paid amount is not hidden in a short column.
    void dialogTakesTheWindowsHeight() {
        CheckoutFixture f({1600, 1000});
        f.open(simpleSale(100));
        QCOMPARE(f.host->topDialog()->frame()->height(), 900);
        f.window->resize(1600, 700);
        f.rig.settle();
        QCOMPARE(f.host->topDialog()->frame()->height(), 700 - 40);
    }

    // F4 opens the picker unless the client is locked; Ctrl+Enter is left alone while it is open.
    void keysPickTheClientAndComplete() {
        {
            CheckoutFixture f;
            f.rig.service.reply("GET", u"api/mobile/shops/3/clients/recent"_s,
                                Reply::json(200, Json{{"data", Json::array()}}));
            SaleCheckoutDialog* d = f.open(simpleSale(100));
            f.key(Qt::Key_F4);
            f.rig.settle();
            QCOMPARE(f.host->dialogs().size(), 2);
            QCOMPARE(f.host->topDialog()->content()->objectName(), u"pickClientDialog"_s);
            // Room for a list, not two rows.
            QVERIFY(f.host->topDialog()->frame()->height() >= 400);
            f.key(Qt::Key_Return, Qt::ControlModifier);
            f.rig.settle();
            QCOMPARE(f.clones(), 0);
            f.key(Qt::Key_Escape);
            f.rig.settle();
            QTRY_VERIFY(!d->isPickingClient());
            QCOMPARE(f.host->dialogs().size(), 1);
            f.key(Qt::Key_Return, Qt::ControlModifier);
            QTRY_VERIFY(f.answer->has_value());
            QCOMPARE(f.sales(), 1);
        }
        CheckoutFixture locked;
        sales::SaleCheckoutOptions options;
        options.lockClient = true;
        SaleCheckoutDialog* l = locked.open(simpleSale(100, 42), options);
        QVERIFY(!l->clientPill()->isTappable());
        locked.key(Qt::Key_F4);
        locked.rig.settle();
        QCOMPARE(locked.host->dialogs().size(), 1);
    }

    // A line's price button, clicked or reached by keys, asks for that line's product.
    void aLinesPriceIsEditedByClickOrKeys_data() {
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("mouse") << false;
        QTest::newRow("keys") << true;
    }
    void aLinesPriceIsEditedByClickOrKeys() {
        QFETCH(bool, byKeys);
        QList<qint64> asked;
        CheckoutFixture f;
        sales::SaleCheckoutOptions options;
        options.onEditStructuredPrice = [&asked](qint64 productId) {
            asked << productId;
            return checkoutNoResync();
        };
        SalesCalcSaveDebtArgs sale = simpleSale(100);
        sale.items << simpleLine("Sugar", "3*10", 30, 8);
        SaleCheckoutDialog* d = f.open(std::move(sale), options);
        QListView* lines = d->linesView();
        if (byKeys) {
            QVERIFY(widgettest::tabTo(lines));
            widgettest::keyOnRow(lines, 1, Qt::Key_Return);
        } else {
            const QRect row = lines->visualRect(lines->model()->index(1, 0));
            QTest::mouseClick(lines->viewport(), Qt::LeftButton, {},
                              sales::CheckoutLineDelegate::editRect(row).center());
        }
        f.rig.settle();
        QCOMPARE(asked, QList<qint64>{8});
    }

    // Percent 100 would price every line at 0: refused before anything is sent.
    void discountBounds_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("sent");
        QTest::newRow("100 is refused") << u"100"_s << false;
        QTest::newRow("above 100") << u"100,5"_s << false;
        QTest::newRow("99,5 goes") << u"99,5"_s << true;
        QTest::newRow("empty applies 0") << QString() << true;
    }
    void discountBounds() {
        QFETCH(QString, typed);
        QFETCH(bool, sent);
        CheckoutFixture f;
        auto asked = std::make_shared<QList<std::optional<double>>>();
        sales::SaleCheckoutOptions options;
        options.onApplyDiscount = [asked](std::optional<double>, std::optional<double> percent) {
            *asked << percent;
            return checkoutNoDiscount();
        };
        SaleCheckoutDialog* d = f.open(simpleSale(100), options);
        QTest::keyClicks(d->discountEdit(), typed);
        QTest::keyClick(d->discountEdit(), Qt::Key_Return);
        f.rig.settle();
        QCOMPARE(asked->size(), sent ? 1 : 0);
        if (sent) QCOMPARE(asked->first(), sales::parseDecimalInput(typed.isEmpty() ? u"0"_s : typed));
        QCOMPARE(f.toasts, sent ? QStringList() : QStringList{u"Chegirma 0 dan 100 gacha bo'lishi kerak"_s});
    }

    // A paid amount or a discount the reader refuses says why right under its field, in the
    // language of the moment, shown whole at the smallest window; neither the button nor the
    // keys sell. Once the text reads again the line goes and the sale does.
    void refusedAmountSaysWhyUnderItsField_data() {
        QTest::addColumn<bool>("discount");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("uz");
        QTest::addColumn<QString>("ru");
        const QString tooLarge = u"Son juda katta: verguldan oldin ko'pi bilan 14 ta raqam"_s;
        const QString tooLargeRu = u"Слишком большое число: не более 14 цифр до запятой"_s;
        const QString twoPoints = u"Faqat raqamlar va bitta kasr belgisi kiriting"_s;
        const QString twoPointsRu = u"Введите только цифры и один десятичный знак"_s;
        QTest::newRow("paid: 20 digits") << false << u"12345678901234567890"_s << tooLarge << tooLargeRu;
        QTest::newRow("paid: a second point") << false << u"12,5.5"_s << twoPoints << twoPointsRu;
        QTest::newRow("paid: 7 decimals") << false << u"1.1234567"_s << u"Verguldan keyin ko'pi bilan 6 ta raqam"_s
                                          << u"Не более 6 знаков после запятой"_s;
        QTest::newRow("discount: 15 digits") << true << u"123456789012345"_s << tooLarge << tooLargeRu;
        QTest::newRow("discount: a second point") << true << u"1.2.3"_s << twoPoints << twoPointsRu;
    }
    void refusedAmountSaysWhyUnderItsField() {
        QFETCH(bool, discount);
        QFETCH(QString, typed);
        QFETCH(QString, uz);
        QFETCH(QString, ru);
        CheckoutFixture f({1024, 640});
        auto asked = std::make_shared<int>(0);
        sales::SaleCheckoutOptions options;
        options.allowDiscountAmount = true;
        options.onApplyDiscount = [asked](std::optional<double>, std::optional<double>) {
            ++*asked;
            return checkoutNoDiscount();
        };
        SaleCheckoutDialog* d = f.open(simpleSale(100, 42), options);
        if (discount) QTest::mouseClick(d->discountAmountButton(), Qt::LeftButton);
        QLineEdit* field = discount ? d->discountEdit() : d->paymentSection(1)->amountField();
        QLabel* line = discount ? d->discountRefusalLabel() : d->paymentSection(1)->refusalLabel();
        // Typed in with the field at the foot of the column, as far down as it shows.
        auto* column = d->findChild<QScrollArea*>();
        field->setFocus();
        column->ensureWidgetVisible(field, 0, 0);
        QTest::keyClicks(field, typed);
        f.rig.settle();
        const auto shownWhole = [&] {
            const int below = line->mapTo(d, QPoint()).y() - field->mapTo(d, QPoint(0, field->height())).y();
            return line->isVisible() && below >= 0 && below <= 12 && line->visibleRegion() == QRegion(line->rect()) &&
                   line->height() >= line->heightForWidth(line->width());
        };
        QCOMPARE(line->text(), uz);
        QVERIFY(shownWhole());
        QVERIFY(!d->completeButton()->isEnabled());
        f.key(Qt::Key_F9);
        f.key(Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Return);
        f.rig.settle();
        QCOMPARE(f.clones() + f.sales(), 0);
        QCOMPARE(*asked, 0);
        l10n::setLanguage(u"ru");
        QTRY_COMPARE(line->text(), ru);
        QTRY_VERIFY(shownWhole());

        field->selectAll();
        QTest::keyClicks(field, u"50"_s);
        QVERIFY(line->isHidden());
        f.submit();
        QTRY_VERIFY(f.answer->has_value());
        QCOMPARE(f.sales(), 1);
        QCOMPARE(f.lastSale()["paid_amount"].get<double>(), discount ? 100.0 : 50.0);
    }

    // The list as it stands goes to the shop's printer before anything is recorded.
    void proformaPrintsTheLinesAsTheyStand() {
        printertest::PrinterSink printer;
        QVERIFY(printer.listening());
        CheckoutFixture f;
        const PrinterSettings settings = PrinterSettings{}.copyWith(
            {.kind = PrinterKind::network, .host = u"127.0.0.1"_s, .port = printer.port(), .rasterReceipt = false});
        f.rig.run(f.rig.store().setPrinterSettings(settings.toJson()));
        SaleCheckoutDialog* d = f.open(simpleSale(100));
        QVERIFY(d->printButton()->isEnabled());
        QTest::mouseClick(d->printButton(), Qt::LeftButton);
        QVERIFY(testkit::waitFor([&] { return printer.closed > 0; }));
        // The print ends only once the printer closed its side too: the fixture outlives it.
        QVERIFY(testkit::waitFor([&] { return f.toasts.contains(u"Chek chop etildi"_s); }));
        QVERIFY(printer.received.contains("Ro'yxat"));
        QVERIFY(printer.received.contains("Tea"));
        QCOMPARE(f.clones() + f.sales(), 0);
        QVERIFY(!f.answer->has_value());
    }

    void screenshotOfTheNormalState() {
        CheckoutFixture f;
        sales::SaleCheckoutOptions options;
        options.onApplyDiscount = [](std::optional<double>, std::optional<double>) { return checkoutNoDiscount(); };
        SaleCheckoutDialog* d = f.open(twoCurrencySale(42), options);
        f.choose(2, u"nasiya"_s);
        f.rig.settle();
        QVERIFY(d->isVisible());
        QVERIFY(!testkit::saveScreenshot(f.window.get(), u"checkout_normal"_s).isEmpty());
    }

    // The checkout as a seller meets it, at the smallest window and a wide one, in both
    // languages: a long client name with balances, a discount given, several lines; then a sale
    // in two currencies with no client, one of them on credit. Checked as it first shows, with
    // no second layout pass, and again once settled.
    void noTextIsCutOff_data() {
        testkit::addWindowRows();
        // The first window the wider column shows at.
        QTest::newRow("1280x800 uz") << QSize(1280, 800) << u"uz"_s;
        QTest::newRow("1280x800 ru") << QSize(1280, 800) << u"ru"_s;
    }
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        for (const bool twoCurrencies : {false, true}) {
            const QString name = twoCurrencies ? u"two"_s : u"client"_s;
            CheckoutFixture f(window);
            f.rig.service.reply(
                "GET", checkoutSummaryPath,
                Reply::json(200, Json{{"data", {{"left_balance", -1250000}, {"balances", Json::array()}}}}));
            sales::SaleCheckoutOptions options;
            options.onApplyDiscount = [](std::optional<double>, std::optional<double>) { return checkoutNoDiscount(); };
            SalesCalcSaveDebtArgs sale;
            if (twoCurrencies) {
                sale = twoCurrencySale();
                sale.items << unitLine("Shokoladli pechenye «Yubileynoye» 112 g", 1, "24", "18500", 444000, 7);
            } else {
                sale = simpleSale(1840800, 42);
                sale.clientName = u"Abdurahmonov Abdulaziz Abdurashidovich (Chilonzor bozori)"_s;
                sale.items = {simpleLine("Kungaboqar yog'i «Oltin vodiy» 5 litr", "12*135000", 1620000, 5),
                              simpleLine("Guruch lazer", "10*18500", 185000, 6),
                              simpleLine("Choy", "3*11933.33", 35800, 7)};
                options.allowDiscountAmount = true;
                options.discountCurrencyCode = u"UZS"_s;
                options.preDiscountTotal = [] { return std::optional<double>(1900000); };
            }
            spawn(checkoutKeepAnswer(sales::showSaleCheckoutDialog(f.rig.container(), f.window.get(), sale, options),
                                     f.answer));
            f.dialog = qobject_cast<SaleCheckoutDialog*>(f.host->topDialog()->content());
            // The column has the window's width before anything is laid out.
            QCOMPARE(f.dialog->rightColumn()->maximumWidth(), window.width() >= 1280 ? 440 : 380);
            QWidget* frame = f.host->topDialog()->frame();
            // Every paint while it opens, not only the settled state: a pass laid out on stale
            // sizes shows the seller a cut total until something lays it out again.
            CheckoutPaintWatch painted(frame);
            f.rig.settle();
            QVERIFY2(painted.problems.isEmpty(), qPrintable(name + u" as opened:\n"_s + painted.problems.join(u'\n')));
            QVERIFY(painted.paints > 0);
            if (twoCurrencies) {
                f.choose(2, u"nasiya"_s);
                f.type(1, u"50000"_s);
            } else {
                f.type(f.dialog->currencyId(), u"1000000"_s);
                f.dialog->discountEdit()->setText(u"3.5"_s);
            }
            f.rig.settle();
            // What typing showed on the way, and where it came to rest.
            QStringList problems = painted.problems + testkit::textFitProblems(frame);
            // The discount in sight, not scrolled away under the payments.
            if (!twoCurrencies &&
                f.dialog->discountRow()->visibleRegion().boundingRect() != f.dialog->discountRow()->rect())
                problems << u"the discount is not wholly in sight"_s;
            QVERIFY2(problems.isEmpty(), qPrintable(name + u":\n"_s + problems.join(u'\n')));
            QVERIFY(!testkit::saveScreenshot(
                         f.window.get(),
                         u"checkout_%1_%2x%3_%4"_s.arg(name).arg(window.width()).arg(window.height()).arg(language))
                         .isEmpty());
        }
    }

    // The client picker the checkout opens, over a full list of long names with balances in
    // two currencies, at the smallest window and a wide one, in both languages.
    void theClientPickerShowsWhole_data() { testkit::addWindowRows(); }
    void theClientPickerShowsWhole() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        CheckoutFixture f(window);
        Json clients = Json::array();
        for (int i = 1; i <= 12; ++i)
            clients.push_back(
                {{"id", 100 + i},
                 {"name", "Abdurahmonov Abdulaziz Abdurashidovich (Chilonzor bozori) " + std::to_string(i)},
                 {"phone_number", "+99890123456" + std::to_string(i % 10)},
                 {"balance", -1250000 * i},
                 {"balances",
                  {{{"currency_code", "UZS"}, {"balance", -1250000 * i}},
                   {{"currency_code", "USD"}, {"balance", 150.5 * i}}}}});
        f.rig.service.reply("GET", u"api/mobile/shops/3/clients/recent"_s, Reply::json(200, Json{{"data", clients}}));
        f.rig.service.reply("GET", checkoutClientsPath, Reply::json(200, Json{{"data", clients}}));
        // The picker lists the clients of the shop chosen.
        f.rig.service.reply("GET", u"api/mobile/shops/user-shops"_s,
                            Reply::json(200, Json{{"data", {{{"id", 3}, {"name", "Shop"}}}}}));
        f.rig.service.reply("GET", u"api/mobile/shops/3"_s, Reply::json(200, Json{{"data", {{"id", 3}}}}));
        f.rig.selectShop(3);
        f.open(simpleSale(100));
        f.key(Qt::Key_F4);
        f.rig.settle();
        QCOMPARE(f.host->topDialog()->content()->objectName(), u"pickClientDialog"_s);
        QTRY_COMPARE(f.host->topDialog()->findChild<QListView*>()->model()->rowCount(), 12);
        QWidget* frame = f.host->topDialog()->frame();
        QVERIFY(f.window->rect().contains(frame->geometry()));
        const QStringList problems = testkit::textFitProblems(frame);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        QVERIFY(!testkit::saveScreenshot(
                     f.window.get(),
                     u"checkout_client_picker_%1x%2_%3"_s.arg(window.width()).arg(window.height()).arg(language))
                     .isEmpty());
    }

private:
    static QCoro::Task<sales::SaleDiscountAnswer> checkoutNoDiscount() { co_return sales::SaleDiscountAnswer{}; }
};

BEXLORA_TEST(CheckoutDialogTest)
#include "checkout_dialog_test.moc"
