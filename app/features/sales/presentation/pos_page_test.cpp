#include "features/sales/presentation/pos_page.h"

#include "features/sales/presentation/pos_widgets.h"
#include "features/sales/sales_controller.h"
#include "features/sklad/sklad_test_support.h"
#include "shared/widgets/qty_input.h"
#include "shared/widgets/toast.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

using sales::PosProduct;
using sales::SalesPage;

Json posProductJson(qint64 id, const char* name, const char* barcode, double price, std::optional<double> stock,
                    qint64 currency = 1) {
    Json p = {{"id", id},
              {"name", name},
              {"barcode", barcode},
              {"code", "C" + std::to_string(id)},
              {"price", price},
              {"currency_id", currency},
              {"currency", {{"code", currency == 1 ? "UZS" : "USD"}}},
              {"unit", {{"name", "dona"}, {"short_name", "dona"}}}};
    if (stock) p["quantity"] = *stock;
    return p;
}

// A small shop: three colas for the ranking, a product with little stock, one in dollars and
// one without any price.
Json posFixtureProducts() {
    Json data = Json::array();
    data.push_back(posProductJson(1, "Chocolate", "4780000000001", 12000, 50));
    data.push_back(posProductJson(2, "Cola 1L", "4780000000002", 9000, std::nullopt));
    data.push_back(posProductJson(3, "Diet cola", "4780000000003", 9500, 30));
    data.push_back(posProductJson(4, "Tea", "4780000000004", 5000, 2));
    data.push_back(posProductJson(5, "Coffee beans", "4780000000005", 7.5, std::nullopt, 2));
    data.push_back(posProductJson(6, "Sample", "4780000000006", 0, 5));
    return Json{{"data", data},
                {"meta",
                 {{"current_page", 1},
                  {"last_page", 1},
                  {"total", 6},
                  {"trade_catalog", {{"capabilities", {{"product_units_currencies_v1", false}}}}}}}};
}

// The POS page of the demo's shop over the fixture's products, with every toast recorded.
struct PosPageFixture {
    explicit PosPageFixture(qint64 shopId = 1, std::function<void(skladtest::Rig&)> script = {}) {
        rig.service.reply("GET", u"api/mobile/shops/{shopId}/inventory/products"_s,
                          testkit::Reply::json(200, posFixtureProducts()));
        rig.service.reply("GET", u"api/mobile/shops/{shopId}/inventory/products/lookup"_s,
                          testkit::Reply::json(404, Json{{"message", "Not found"}}));
        if (script) script(rig);
        rig.signIn();
        rig.selectShop(shopId);
        window = std::make_unique<skladtest::Window>(rig);
        QObject::connect(window->host, &OverlayHost::toastChanged, window->host, [this] {
            if (Toast* t = window->host->toast(); t && t->isVisible()) toasts << t->text();
        });
        rig.tc->waitForSettled(currentShopInfoProvider);
        page = window->setContent(new SalesPage(rig.container(), {}));
        rig.tc->runUntil([this] { return page->productModel()->rowCount() > 0; }, 10'000);
        rig.settle();
        rig.tc->settle();
    }

    sales::PosCartState cart() { return rig.container().read(sales::posCartProvider(0)); }
    PosProduct product(qint64 id) {
        for (const PosProduct& p : rig.container().read(sales::posProductsProvider).items)
            if (p.id == id) return p;
        return {};
    }
    QList<qint64> visibleIds() const {
        QList<qint64> out;
        for (const sales::PosProductRowData& r : page->productModel()->rows()) out << r.product.id;
        return out;
    }
    double quantityOf(qint64 productId) {
        for (const auto& [key, line] : cart().lines)
            if (line.product.id == productId) return line.quantity;
        return 0;
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
        rig.tc->settle();
    }
    // A typed key, with a person's pause after it.
    void typed(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        this->key(key, modifiers);
        rig.advance(200);
        rig.tc->settle();
    }
    // Typed by a person: slower than a scanner.
    void type(const QString& text) {
        for (QChar c : text) {
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
            rig.advance(150);
        }
        rig.tc->settle();
    }
    void scan(const QString& code) {
        skladtest::scan(rig.tc->clock(), code);
        rig.settle();
        rig.tc->settle();
    }
    // Products 2 and 4 in the cart, the cart focused on the first line.
    void twoLinesInTheCart() {
        page->searchField()->setFocus();
        for (qint64 id : {2, 4}) {
            page->searchField()->setText(product(id).barcode.value_or(QString()));
            key(Qt::Key_Return);
            rig.settle();
        }
        QCOMPARE(cart().count(), 2);
        key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), page->cartList());
        // The line added last stays selected.
        QCOMPARE(page->selectedLine(), std::optional(sales::PosLineKey(qint64(4))));
        typed(Qt::Key_Home);
        QCOMPARE(page->selectedLine(), std::optional(sales::PosLineKey(qint64(2))));
    }

    skladtest::Rig rig;
    std::unique_ptr<skladtest::Window> window;
    SalesPage* page = nullptr;
    QStringList toasts;
};

}  // namespace

class PosPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void searchRanksStartsBeforeContains_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qint64>>("ids");
        // The label or one of its words starts with it, then the label only contains it.
        QTest::newRow("cola") << u"cola"_s << QList<qint64>{2, 3, 1};
        QTest::newRow("upper case, blanks") << u"  COLA "_s << QList<qint64>{2, 3, 1};
        QTest::newRow("a word") << u"diet"_s << QList<qint64>{3};
        QTest::newRow("barcode prefix") << u"478000000000"_s << QList<qint64>{1, 2, 3, 4, 5};
        QTest::newRow("barcode inside") << u"0000004"_s << QList<qint64>{4};
        QTest::newRow("code") << u"c4"_s << QList<qint64>{4};
        // The product without a price is never listed.
        QTest::newRow("empty") << QString() << QList<qint64>{1, 2, 3, 4, 5};
        QTest::newRow("nothing") << u"zzz"_s << QList<qint64>{};
    }
    void searchRanksStartsBeforeContains() {
        QFETCH(QString, query);
        QFETCH(QList<qint64>, ids);
        QList<PosProduct> items;
        const Json body = posFixtureProducts();
        for (const Json& p : body["data"]) items << PosProduct::fromJson(p);
        QList<qint64> got;
        for (const PosProduct& p : sales::posVisibleProducts(items, query)) got << p.id;
        QCOMPARE(got, ids);
    }

    // Typed into the field, the ranking shows at once, before the service's own search.
    void typingFiltersTheList() {
        PosPageFixture f;
        QCOMPARE(QApplication::focusWidget(), f.page->searchField());
        f.type(u"cola"_s);
        QCOMPARE(f.visibleIds(), (QList<qint64>{2, 3, 1}));
        f.key(Qt::Key_Down);
        QCOMPARE(f.page->highlight(), 1);
        f.key(Qt::Key_Return);
        QCOMPARE(f.quantityOf(3), 1.0);
        // Enter on a text that is no code adds the highlighted product and selects the text.
        QCOMPARE(f.page->searchField()->selectedText(), u"cola"_s);
    }

    void enterAfterAFullBarcodeAddsItAndClearsTheSearch() {
        PosPageFixture f;
        f.type(u"4780000000004"_s);
        f.key(Qt::Key_Return);
        f.rig.settle();
        QCOMPARE(f.quantityOf(4), 1.0);
        QCOMPARE(f.cart().count(), 1);
        QCOMPARE(f.page->searchField()->text(), QString());
        // A three-character text adds the highlighted product instead.
        f.type(u"Tea"_s);
        f.key(Qt::Key_Return);
        QCOMPARE(f.quantityOf(4), 2.0);
    }

    void unknownDigitsAskTheService() {
        PosPageFixture f;
        f.type(u"12345678"_s);
        f.key(Qt::Key_Return);
        f.rig.settle();
        f.rig.tc->settle();
        const auto asked = f.rig.service.lastRequest("GET", u"api/mobile/shops/{shopId}/inventory/products/lookup"_s);
        QVERIFY(asked);
        QCOMPARE(asked->query.queryItemValue(u"code"_s), u"12345678"_s);
        QVERIFY(f.toasts.contains(u"Bunday mahsulot topilmadi: 12345678"_s));
        QCOMPARE(f.cart().count(), 0);
        // Not found: the text stays for the user to correct.
        QCOMPARE(f.page->searchField()->text(), u"12345678"_s);
    }

    void digitsTypeTheSelectedLinesQuantity() {
        PosPageFixture f;
        f.twoLinesInTheCart();
        f.typed(Qt::Key_2);
        QCOMPARE(f.quantityOf(2), 2.0);
        f.typed(Qt::Key_5);
        QCOMPARE(f.quantityOf(2), 25.0);
        f.typed(Qt::Key_Backspace);
        QCOMPARE(f.quantityOf(2), 2.0);
        for (int k : {Qt::Key_5, Qt::Key_0, Qt::Key_0, Qt::Key_0, Qt::Key_0, Qt::Key_0}) f.typed(k);
        QCOMPARE(f.quantityOf(2), 2500000.0);
        // An eighth digit is taken and changes nothing.
        f.typed(Qt::Key_7);
        QCOMPARE(f.quantityOf(2), 2500000.0);
        QCOMPARE(QApplication::focusWidget(), f.page->cartList());
        // Another line: the typing starts afresh, and a leading zero changes nothing.
        f.typed(Qt::Key_Down);
        f.typed(Qt::Key_0);
        QCOMPARE(f.quantityOf(4), 1.0);
        // Backspace with nothing typed works on the line's own quantity: 1 stays 1.
        f.typed(Qt::Key_Backspace);
        QCOMPARE(f.quantityOf(4), 1.0);
        f.typed(Qt::Key_Up);
        f.typed(Qt::Key_Backspace);
        QCOMPARE(f.quantityOf(2), 250000.0);
    }

    void numMinusNeverGoesBelowOne() {
        PosPageFixture f;
        f.twoLinesInTheCart();
        f.typed(Qt::Key_Minus, Qt::KeypadModifier);
        QCOMPARE(f.quantityOf(2), 1.0);
        f.typed(Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(f.quantityOf(2), 2.0);
        f.typed(Qt::Key_Minus, Qt::KeypadModifier);
        QCOMPARE(f.quantityOf(2), 1.0);
        // From the search field too, on the highlighted product.
        f.typed(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.page->searchField());
        f.type(u"cola 1"_s);
        f.typed(Qt::Key_Minus, Qt::KeypadModifier);
        QCOMPARE(f.quantityOf(2), 1.0);
        QCOMPARE(f.cart().count(), 2);
    }

    void deleteRemovesTheLineAndMovesTheSelection() {
        PosPageFixture f;
        f.twoLinesInTheCart();
        f.typed(Qt::Key_End);
        f.typed(Qt::Key_Delete);
        QCOMPARE(f.cart().count(), 1);
        QCOMPARE(f.page->selectedLine(), std::optional(sales::PosLineKey(qint64(2))));
        f.typed(Qt::Key_Delete);
        QCOMPARE(f.cart().count(), 0);
        QCOMPARE(QApplication::focusWidget(), f.page->searchField());
    }

    void shiftDeleteClearsAndUndoRestoresTheWholeCart() {
        PosPageFixture f;
        f.twoLinesInTheCart();
        sales::PosCartState kept = f.cart();
        kept.wholesale = true;
        kept.activeListId = 77;
        f.rig.container().notifier(sales::posCartProvider(0)).restore(kept);
        f.rig.tc->settle();
        f.page->cartList()->setFocus();
        f.key(Qt::Key_Delete, Qt::ShiftModifier);
        QCOMPARE(f.cart(), sales::PosCartState());
        QCOMPARE(QApplication::focusWidget(), f.page->searchField());
        Toast* toast = f.window->host->toast();
        QVERIFY(toast && toast->actionButton());
        QCOMPARE(toast->text(), u"Savat tozalandi"_s);
        f.rig.advance(4900);
        QVERIFY(f.window->host->toast() == toast);
        QTest::mouseClick(toast->actionButton(), Qt::LeftButton);
        f.rig.tc->settle();
        QCOMPARE(f.cart(), kept);
        QCOMPARE(f.page->cartRows().size(), 2);
        // The offer ends after 5 s.
        f.page->cartList()->setFocus();
        f.key(Qt::Key_Delete, Qt::ShiftModifier);
        f.rig.advance(5001);
        QVERIFY(!f.window->host->toast());
    }

    void addingBeyondTheStockIsRefused() {
        // The demo shop allows no negative stock.
        PosPageFixture f;
        f.twoLinesInTheCart();
        // Tea has stock 2.
        f.typed(Qt::Key_Down);
        f.typed(Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(f.quantityOf(4), 2.0);
        f.toasts.clear();
        f.typed(Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(f.quantityOf(4), 2.0);
        QCOMPARE(f.toasts, QStringList{u"Omborda yetarli qoldiq yo'q. Avval kirim qiling."_s});
        // Typing 3 is refused, typing 1 accepted.
        f.typed(Qt::Key_3);
        QCOMPARE(f.quantityOf(4), 2.0);
        f.typed(Qt::Key_Backspace);
        f.typed(Qt::Key_1);
        QCOMPARE(f.quantityOf(4), 1.0);
    }

    // The scanner's digits reach the focused cart too; they go to the scan, never to the line.
    void aScanOnASelectedLineLeavesItsQuantity() {
        PosPageFixture f;
        f.twoLinesInTheCart();
        f.typed(Qt::Key_3);
        QCOMPARE(f.quantityOf(2), 3.0);
        f.scan(u"4780000000003"_s);
        f.rig.advance(200);
        f.rig.tc->settle();
        QCOMPARE(f.quantityOf(2), 3.0);
        QCOMPARE(f.quantityOf(3), 1.0);
        QCOMPARE(f.cart().count(), 3);
        QVERIFY(f.toasts.contains(u"Diet cola savatga qo'shildi"_s));
        // A scan in the search field leaves the field empty.
        f.page->searchField()->setFocus();
        f.rig.tc->settle();
        f.scan(u"4780000000001"_s);
        QCOMPARE(f.quantityOf(1), 1.0);
        QCOMPARE(f.page->searchField()->text(), QString());
    }

    void twoCurrenciesGiveTwoTotals() {
        PosPageFixture f;
        f.page->searchField()->setFocus();
        for (const char* code : {"4780000000002", "4780000000005", "4780000000003"}) {
            f.page->searchField()->setText(QString::fromLatin1(code));
            f.key(Qt::Key_Return);
        }
        QCOMPARE(f.page->totalLines(), (QStringList{u"18 500 UZS"_s, u"7.50 USD"_s}));
        QCOMPARE(f.page->cartTitle()->text(), u"Savat (3)"_s);
        testkit::saveScreenshot(f.window->window.get(), u"pos_cart_two_currencies"_s);
    }

    void aSellerWithoutTheRightSeesOnlyTheLock() {
        PosPageFixture f(2, [](skladtest::Rig& rig) {
            rig.service.reply(
                "GET", u"api/mobile/shops/{shopId}/permissions"_s,
                testkit::Reply::json(200, Json{{"data", {{"permissions", {{"sell-from-stock", false}}}}}}));
        });
        QVERIFY(
            f.rig.tc->runUntil([&] { return f.page->content()->currentWidget() == f.page->noPermissionView(); }, 5000));
        QVERIFY(f.page->noPermissionView()->isVisible());
        const QStringList texts = overlaytest::labelTexts(f.page->noPermissionView());
        QVERIFY(texts.contains(u"Sizda bu bo'limni ko'rish uchun ruxsat yo'q"_s));
        testkit::saveScreenshot(f.window->window.get(), u"pos_no_permission"_s);
    }
};

BEXLORA_TEST(PosPageTest)
#include "pos_page_test.moc"
