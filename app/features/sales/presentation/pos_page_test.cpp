/*
 * Runs the point-of-sale page against a scripted service and a clock moved by hand, then checks
 * what the seller would see, what the cart holds and which requests went out. PosPageFixture puts
 * its replies in place first, then signs in, selects the shop, opens the window and builds the
 * page, so replies a test needs at start-up have to come in through its script. Keys go to
 * whichever widget has the focus, so the tests follow the same focus path as a user. FakeCheckout
 * can take the place of the checkout dialog: it keeps what the page handed over and leaves the
 * sale suspended until the test answers. The cart lives in the provider container rather than in
 * the page, which is why tests can read or replace it behind the page's back.
 */
#include "features/sales/presentation/pos_page.h"

#include "features/sales/presentation/checkout_dialog.h"
#include "features/sales/presentation/pos_product_list_model.h"
#include "features/sales/presentation/pos_product_row_delegate.h"
#include "features/sales/presentation/pos_widgets.h"
#include "features/sales/presentation/receipt_page.h"
#include "features/sales/sales_controller.h"
#include "features/sales/sales_texts.h"
#include "features/sklad/sklad_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/virtual_keyboard/vk_settings.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/qty_input.h"
#include "shared/widgets/toast.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

// One screen large enough for the fixture's default window of 1400 by 860.
BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

using sales::PosProduct;
using sales::SalesPage;

// Builds one product as the service would send it. Currency id 1 gives UZS and any other id gives
// USD; the code is "C" plus the id, so product 4 can be found as "c4".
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
    // Without a stock figure the field is left out altogether, which is not the same as a stock of
    // 0.
    if (stock) p["quantity"] = *stock;
    return p;
}

// A small shop: three colas for the ranking, a product with little stock, one in dollars and
// one without any price.
Json posFixtureProducts() {
    // Ids run from 1 in array order, so index 0 is product 1. Tests that patch a product by its
    // index depend on this.
    Json data = Json::array();
    data.push_back(posProductJson(1, "Chocolate", "4780000000001", 12000, 50));
    // No stock figure, so the quantity tests can take this product into the millions without being
    // refused for the stock.
    data.push_back(posProductJson(2, "Cola 1L", "4780000000002", 9000, std::nullopt));
    data.push_back(posProductJson(3, "Diet cola", "4780000000003", 9500, 30));
    // A stock of 2 lets the refusal be reached quickly: from 1, one plus gives 2 and the next one
    // is turned down.
    data.push_back(posProductJson(4, "Tea", "4780000000004", 5000, 2));
    // Currency 2, so a cart holding this together with another product has two totals.
    data.push_back(posProductJson(5, "Coffee beans", "4780000000005", 7.5, std::nullopt, 2));
    data.push_back(posProductJson(6, "Sample", "4780000000006", 0, 5));
    // The total counts all six products, also the unpriced one that the page leaves out of its
    // list.
    return Json{{"data", data},
                {"meta",
                 {{"current_page", 1},
                  {"last_page", 1},
                  {"total", 6},
                  {"trade_catalog", {{"capabilities", {{"product_units_currencies_v1", false}}}}}}}};
}

// Path templates: replies are registered and requests counted under the same text, placeholders
// included. A recorded request still carries its real path, with the ids filled in.
const QString posProductsPath = u"api/mobile/shops/{shopId}/inventory/products"_s;
const QString posListsPath = u"api/mobile/shops/{shopId}/sales-calc-lists"_s;
const QString posBatchPath = u"api/mobile/shops/{shopId}/sales-calc-lists/{listId}/items/batch"_s;

// The checkout as the page sees it: what it was handed, open until the test answers.
struct FakeCheckout {
    // How many times the page has opened the checkout; tests use it to prove one opening, a second
    // one, or none.
    int opened = 0;
    sales::SalesCalcSaveDebtArgs args;
    // Holds the callbacks into the page's sale. Tests also call them after the checkout has been
    // answered, to see what the page has forgotten by then.
    sales::SaleCheckoutOptions options;
    // Opened with a debt id it means a recorded sale; opened with no value it means the checkout
    // was closed without one.
    testkit::Gate<std::optional<qint64>> answer;

    // Records the handover and then suspends, so the page stays in the middle of its sale while
    // the test calls the callbacks.
    QCoro::Task<std::optional<qint64>> open(ProviderContainer& container, sales::SalesCalcSaveDebtArgs a,
                                            sales::SaleCheckoutOptions o) {
        ++opened;
        args = std::move(a);
        options = std::move(o);
        // Each opening gets a gate of its own, so an answer given to an earlier checkout does not
        // answer this one.
        answer = {};
        // Waits on a copy kept in the coroutine, so a later opening that replaces the member does
        // not change what this one waits for. Copy and member share their state, since tests open
        // the member.
        const testkit::Gate<std::optional<qint64>> gate = answer;
        const std::optional<qint64> debtId = co_await gate.wait();
        // A recorded sale reloads the product list, as the real checkout does.
        if (debtId) container.invalidate(sales::posProductsProvider);
        co_return debtId;
    }
    // The launcher captures this object, so a FakeCheckout has to outlive the fixture that uses
    // it. Tests declare it before the fixture for that reason.
    Override override() {
        return sales::saleCheckoutLauncherProvider.overrideWithValue(sales::SaleCheckoutLauncher(
            [this](ProviderContainer& c, QWidget*, sales::SalesCalcSaveDebtArgs a, sales::SaleCheckoutOptions o) {
                return open(c, std::move(a), std::move(o));
            }));
    }
};

// The POS page of the demo's shop over the fixture's products, with every toast recorded.
struct PosPageFixture {
    // The script runs after the default replies, so it can replace them, and before sign-in, so
    // that its replies already apply to the first requests.
    explicit PosPageFixture(qint64 shopId = 1, std::function<void(skladtest::Rig&)> script = {},
                            sales::SalesPageArgs args = {}, std::vector<Override> overrides = {},
                            QSize windowSize = {1400, 860})
        : rig(true, {}, std::move(overrides)) {
        // A later reply for the same method and path takes the place of this one; several tests
        // swap the product list that way.
        rig.service.reply("GET", posProductsPath, testkit::Reply::json(200, posFixtureProducts()));
        // A code that is not in the loaded list is looked up at the service. By default the answer
        // is "not found", which the unknown barcode test relies on.
        rig.service.reply("GET", u"api/mobile/shops/{shopId}/inventory/products/lookup"_s,
                          testkit::Reply::json(404, Json{{"message", "Not found"}}));
        if (script) script(rig);
        rig.signIn();
        rig.selectShop(shopId);
        window = std::make_unique<skladtest::Window>(rig, windowSize);
        // Records a toast's text when it appears; the signal also comes when a toast goes, hence
        // the test for a visible one. Tests that compare the whole list clear it just before the
        // action they check.
        QObject::connect(window->host, &OverlayHost::toastChanged, window->host, [this] {
            if (Toast* t = window->host->toast(); t && t->isVisible()) toasts << t->text();
        });
        // The shop's data is waited for before the page is built, so the page starts with its shop
        // known.
        rig.tc->waitForSettled(currentShopInfoProvider);
        page = window->setContent(new SalesPage(rig.container(), std::move(args)));
        // Tests start from a filled list: they look products up by id straight away, and before
        // the first load there would be none to find.
        rig.tc->runUntil([this] { return page->productModel()->rowCount() > 0; }, 10'000);
        rig.settle();
        rig.tc->settle();
    }

    // Returned by value, so a test can keep a state and compare it later. The key comes from the
    // page, so this needs a live page; the test that deletes its page reads the provider itself.
    sales::PosCartState cart() { return rig.container().read(sales::posCartProvider(page->cartKey())); }
    // Each line's unit price, in cart order.
    QList<double> prices() {
        QList<double> out;
        for (const auto& [key, line] : cart().lines) out << line.unitPrice();
        return out;
    }
    // Runs a checkout callback to its end and unwraps the answer. The dereference expects the task
    // to have finished with a value.
    template <class T>
    T run(QCoro::Task<T> task) {
        return *rig.run(std::move(task));
    }
    // Products 2 (9 000) and 4 (5 000) in the cart.
    void colaAndTea() {
        // Keys go to the focused widget, so the field needs the focus before Enter is pressed.
        page->searchField()->setFocus();
        for (qint64 id : {2, 4}) {
            // The barcode is set as a whole instead of typed, so no key timing is involved that
            // could make it a scan. Enter then adds the product and clears the field for the next
            // one.
            page->searchField()->setText(product(id).barcode.value_or(QString()));
            key(Qt::Key_Return);
            rig.settle();
        }
    }
    // Looks in the products loaded at this moment. An id that is not among them gives a default
    // product, without a barcode or a price.
    PosProduct product(qint64 id) {
        for (const PosProduct& p : rig.container().read(sales::posProductsProvider).items)
            if (p.id == id) return p;
        return {};
    }
    // In row order, so a comparison checks the ranking as well as the filter.
    QList<qint64> visibleIds() const {
        QList<qint64> out;
        for (const sales::PosProductRowData& r : page->productModel()->rows()) out << r.product.id;
        return out;
    }
    // A product that is not in the cart counts as 0, so one comparison covers both its presence
    // and its quantity.
    double quantityOf(qint64 productId) {
        for (const auto& [key, line] : cart().lines)
            if (line.product.id == productId) return line.quantity;
        return 0;
    }
    // Looks up the focused widget anew for each key, so a key that moves the focus sends the next
    // one elsewhere. The clock does not move here: keys sent this way alone arrive in the same
    // instant.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
        rig.tc->settle();
    }
    // A typed key, with a person's pause after it.
    void typed(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The parameter hides the method of the same name, hence the explicit this.
        this->key(key, modifiers);
        // Quick keys are taken for a scanner's. The pause of 200 ms makes each key count as typed
        // by hand.
        rig.advance(200);
        rig.tc->settle();
    }
    // Typed by a person: slower than a scanner.
    void type(const QString& text) {
        // Characters pass through Latin-1, so this suits plain Latin text and digits only.
        for (QChar c : text) {
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
            rig.advance(150);
        }
        rig.tc->settle();
    }
    // Sends the code as a scanner would, timed on the same clock that the pauses of typed keys
    // move forward. That timing is what tells the two apart.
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
        // A check that fails in this helper leaves the helper only. The test is marked as failed,
        // but its own body runs on.
        QCOMPARE(cart().count(), 2);
        // From the search field, Tab leads to the cart.
        key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), page->cartList());
        // The line added last stays selected.
        QCOMPARE(page->selectedLine(), std::optional(sales::PosLineKey(qint64(4))));
        // Home moves the selection from tea, added last, to cola. The quantity tests start from
        // this line.
        typed(Qt::Key_Home);
        QCOMPARE(page->selectedLine(), std::optional(sales::PosLineKey(qint64(2))));
    }

    // Declared before the window so that it is built first and destroyed last: the window is made
    // from it.
    skladtest::Rig rig;
    std::unique_ptr<skladtest::Window> window;
    // Not owned by the fixture; the page belongs to the window. The test that deletes the page
    // early sets this to null.
    SalesPage* page = nullptr;
    // Toast texts in the order in which they appeared.
    QStringList toasts;
};

// The stock figures the product list paints cut short: what each row's stock column elides.
QStringList cutStocks(const QListView* list) {
    const auto* delegate = qobject_cast<const sales::PosProductRowDelegate*>(list->itemDelegate());
    const auto* model = qobject_cast<const sales::PosProductListModel*>(list->model());
    const QFontMetrics metrics(sales::PosProductRowDelegate::stockFont());
    QStringList cut;
    for (int i = 0; i < model->rowCount(); ++i) {
        const sales::PosProductRowData* row = model->rowAt(i);
        // The columns depend on whether the row has its wide controls, so each row is measured
        // with its own flag rather than with one layout for the whole list.
        const QRect stock = sales::PosProductRowDelegate::columns(list->visualRect(model->index(i)), row->wideControls,
                                                                  delegate->stockTextWidth())
                                .stock;
        const QString text = sales::posStockText(row->product);
        // Elided text that differs from the full text means the column is too narrow for it. An
        // empty result means every figure is painted whole.
        if (metrics.elidedText(text, Qt::ElideRight, stock.width()) != text) cut << text;
    }
    return cut;
}

// How far the stock head stands right of the stock column painted under it.
int stockHeadOffset(const QWidget* page, const QListView* list) {
    const QLabel* head = nullptr;
    for (const QLabel* label : page->findChildren<QLabel*>())
        if (label->text() == sales_texts::stock()) head = label;
    // Far outside the 0 to 16 pixels the callers accept, so a head that is not found fails their
    // check.
    if (!head) return -1000;
    const auto* delegate = qobject_cast<const sales::PosProductRowDelegate*>(list->itemDelegate());
    const auto* model = qobject_cast<const sales::PosProductListModel*>(list->model());
    // The first row stands for the whole column, so the list must not be empty.
    const QRect stock = sales::PosProductRowDelegate::columns(list->visualRect(model->index(0)),
                                                              model->rowAt(0)->wideControls, delegate->stockTextWidth())
                            .stock;
    // The head and the painted column live in different widgets, so both are brought to screen
    // coordinates first. A head at 810 over a column at 800 gives 10; a negative result means the
    // head starts too far left.
    return head->mapToGlobal(QPoint()).x() - list->viewport()->mapToGlobal(stock.topLeft()).x();
}

}  // namespace

// Each test slot builds its own fixture and shares no cart, page or recorded toast with the
// others. A slot ending in _data supplies rows, and the slot of the same name without it runs once
// per row.
class PosPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Runs after each test and each row, also after a failed one. The expected texts elsewhere are
    // Uzbek, so a language left over from the text fit test would break them.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // The page as a shop sees it at the smallest window and a wide one, in both languages:
    // long names, stock in the hundreds, every product in the cart so that the list shows its
    // quantity column; then the cart cleared, with its undo on the toast.
    void noTextIsCutOff_data() { testkit::addWindowRows(); }
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        // Set before the fixture exists, so that the page builds its texts in this language from
        // the start.
        l10n::setLanguage(language);
        PosPageFixture f(
            1,
            [](skladtest::Rig& rig) {
                Json products = posFixtureProducts();
                products["data"][0]["name"] = "Shokolad «Alpen Gold» yong'oqli, 90 g, sutli";
                products["data"][0]["quantity"] = 157;
                products["data"][2]["name"] = "Coca-Cola Zero Sugar 1.5 L plastik idishda";
                // A large figure with a decimal: the widest stock text in the list, and so the
                // hardest to fit.
                products["data"][2]["quantity"] = 1284.5;
                rig.service.reply("GET", posProductsPath, testkit::Reply::json(200, products));
            },
            {}, {}, testkit::pageSizeIn(window));
        // The title as the page opens, before anything refreshes it again: whole.
        auto* title = f.page->findChild<QLabel*>(u"posTitle"_s);
        QVERIFY(title);
        QCOMPARE(title->text(), sales_texts::sales());
        const auto* elided = dynamic_cast<const ElidedLabel*>(title);
        // A plain label passes; only a label that can shorten its own text is asked whether it
        // did.
        QVERIFY(!elided || !elided->isElided());
        f.page->searchField()->setFocus();
        // Product 6 is left out because, without a price, it is not listed.
        for (qint64 id : {1, 2, 3, 4, 5}) {
            f.page->searchField()->setText(f.product(id).barcode.value_or(QString()));
            f.key(Qt::Key_Return);
            f.rig.settle();
        }
        QCOMPARE(f.cart().count(), 5);
        f.rig.tc->settle();
        // Looks at the page's widgets and returns one line per text that does not fit, so a
        // failure message lists them all.
        const QStringList problems = testkit::textFitProblems(f.page);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        const auto* list = f.page->findChild<QListView*>(u"posProducts"_s);
        QVERIFY(list);
        // Painted by the delegate, out of the check's sight; the head over its column (a name
        // column narrower than its own head pushes it a little along).
        QCOMPARE(cutStocks(list), QStringList());
        QVERIFY2(stockHeadOffset(f.page, list) >= 0 && stockHeadOffset(f.page, list) <= 16,
                 qPrintable(QString::number(stockHeadOffset(f.page, list))));
        // An empty result means that no picture was written, which fails the test.
        QVERIFY(
            !testkit::saveScreenshot(f.window->window.get(),
                                     u"pos_full_cart_%1x%2_%3"_s.arg(window.width()).arg(window.height()).arg(language))
                 .isEmpty());

        f.page->clearButton()->click();
        f.rig.tc->settle();
        Toast* toast = f.window->host->toast();
        QVERIFY(toast && toast->actionButton() && toast->isVisible());
        QVERIFY(!testkit::saveScreenshot(
                     f.window->window.get(),
                     u"pos_cart_cleared_%1x%2_%3"_s.arg(window.width()).arg(window.height()).arg(language))
                     .isEmpty());
        // With the cart empty the rows no longer show their quantity column and the columns are
        // laid out differently, so both stock checks are made a second time.
        QCOMPARE(cutStocks(list), QStringList());
        QVERIFY2(stockHeadOffset(f.page, list) >= 0 && stockHeadOffset(f.page, list) <= 16,
                 qPrintable(QString::number(stockHeadOffset(f.page, list))));
        const QStringList toastProblems = testkit::textFitProblems(toast);
        QVERIFY2(toastProblems.isEmpty(), qPrintable(toastProblems.join(u'\n')));
        // Whole on the window, centred over it.
        QVERIFY(f.window->window->rect().contains(toast->geometry()));
        // One pixel of slack, because the centre of a rectangle with an even width falls between
        // two pixels and is rounded.
        QVERIFY(std::abs(toast->geometry().center().x() - f.window->window->rect().center().x()) <= 1);
    }

    void searchRanksStartsBeforeContains_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qint64>>("ids");
        // The label or one of its words starts with it, then the label only contains it.
        QTest::newRow("cola") << u"cola"_s << QList<qint64>{2, 3, 1};
        // The query is trimmed and compared without regard to case, so the result equals that of
        // plain "cola".
        QTest::newRow("upper case, blanks") << u"  COLA "_s << QList<qint64>{2, 3, 1};
        QTest::newRow("a word") << u"diet"_s << QList<qint64>{3};
        // The first twelve of thirteen digits, which all six products share. Product 6 still does
        // not show, because it has no price.
        QTest::newRow("barcode prefix") << u"478000000000"_s << QList<qint64>{1, 2, 3, 4, 5};
        QTest::newRow("barcode inside") << u"0000004"_s << QList<qint64>{4};
        // Matches the product's code, again without regard to case.
        QTest::newRow("code") << u"c4"_s << QList<qint64>{4};
        // The product without a price is never listed.
        QTest::newRow("empty") << QString() << QList<qint64>{1, 2, 3, 4, 5};
        QTest::newRow("nothing") << u"zzz"_s << QList<qint64>{};
    }
    void searchRanksStartsBeforeContains() {
        QFETCH(QString, query);
        QFETCH(QList<qint64>, ids);
        // Works on the search function alone, with no page and no service, so a failure here
        // points at the ranking itself.
        QList<PosProduct> items;
        const Json body = posFixtureProducts();
        for (const Json& p : body["data"]) items << PosProduct::fromJson(p);
        QList<qint64> got;
        for (const PosProduct& p : sales::posVisibleProducts(items, query)) got << p.id;
        QCOMPARE(got, ids);
    }

    // A word starts after a tab, a line break or a run of spaces; a query with a blank starts no
    // word, and a no-break space joins two words into one.
    void searchFindsWordsAtBlanks_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("after a tab") << u"juice"_s << QList<qint64>{1};
        QTest::newRow("after spaces and a line break") << u"fresh"_s << QList<qint64>{2};
        QTest::newRow("inside a word only") << u"uice"_s << QList<qint64>{1};
        // The name has a tab between its words, so a query with a space is not contained in it
        // either, and nothing is found.
        QTest::newRow("a query with a blank") << u"orange juice"_s << QList<qint64>{};
        // "Milk" at the start of a label comes before "milk" behind a no-break space, which counts
        // as the inside of a word. Product 3 is therefore found, but second.
        QTest::newRow("after a no-break space") << u"milk"_s << QList<qint64>{2, 3};
    }
    void searchFindsWordsAtBlanks() {
        QFETCH(QString, query);
        QFETCH(QList<qint64>, ids);
        QList<PosProduct> items;
        // Given in the order 3, 1, 2, so an expected 2 before 3 can only come from the ranking.
        for (const auto& [id, name] :
             {std::pair<qint64, const char*>{3, "Soy\u00a0milk"}, {1, "Orange\tjuice"}, {2, "Milk  \n fresh"}})
            items << PosProduct::fromJson(posProductJson(id, name, "", 1000, std::nullopt));
        QList<qint64> got;
        for (const PosProduct& p : sales::posVisibleProducts(items, query)) got << p.id;
        QCOMPARE(got, ids);
    }

    // Typed into the field, the ranking shows at once, before the service's own search.
    void typingFiltersTheList() {
        PosPageFixture f;
        // The page takes the keyboard into the search field by itself when it opens.
        QCOMPARE(QApplication::focusWidget(), f.page->searchField());
        f.type(u"cola"_s);
        QCOMPARE(f.visibleIds(), (QList<qint64>{2, 3, 1}));
        f.key(Qt::Key_Down);
        // The highlight starts at row 0. Row 1 of 2, 3, 1 is product 3, which Enter then adds.
        QCOMPARE(f.page->highlight(), 1);
        f.key(Qt::Key_Return);
        QCOMPARE(f.quantityOf(3), 1.0);
        // Enter on a text that is no code adds the highlighted product and selects the text.
        QCOMPARE(f.page->searchField()->selectedText(), u"cola"_s);
    }

    // A search the service finds nothing for is "not found"; only no product at all is an empty warehouse.
    void anEmptyListSaysWhyItIsEmpty() {
        PosPageFixture f;
        const Json none{{"data", Json::array()}, {"meta", {{"current_page", 1}, {"last_page", 1}, {"total", 0}}}};
        // Swapped in after the fixture has loaded, so the page starts with products and loses them
        // at its next request.
        f.rig.service.reply("GET", posProductsPath, testkit::Reply::json(200, none));
        // Waits for an empty list that has also finished loading; empty items alone could belong
        // to a request still on its way.
        const auto emptied = [&] {
            return f.rig.tc->runUntil(
                [&] {
                    const auto& s = f.rig.container().read(sales::posProductsProvider);
                    return s.items.isEmpty() && !s.loading;
                },
                10'000);
        };
        f.type(u"zzzz"_s);
        QVERIFY(emptied());
        f.rig.settle();
        QCOMPARE(f.page->listMessage()->text(), u"Ma'lumot topilmadi"_s);
        // The list is already empty at this point, so waiting for emptiness alone would succeed
        // before the new request had even left. The count makes sure that a fresh request was sent
        // first.
        const int asked = f.rig.service.count("GET", posProductsPath);
        f.page->searchField()->clear();
        QVERIFY(f.rig.tc->runUntil([&] { return f.rig.service.count("GET", posProductsPath) > asked; }, 10'000));
        QVERIFY(emptied());
        f.rig.settle();
        // The same empty reply, but with no search text, now reads as an empty warehouse.
        QCOMPARE(f.page->listMessage()->text(), u"Omborda mahsulot yo'q"_s);
    }

    void enterAfterAFullBarcodeAddsItAndClearsTheSearch() {
        PosPageFixture f;
        // Typed at a person's pace, so the code stays in the field as text and it is Enter that
        // looks it up.
        f.type(u"4780000000004"_s);
        f.key(Qt::Key_Return);
        f.rig.settle();
        QCOMPARE(f.quantityOf(4), 1.0);
        QCOMPARE(f.cart().count(), 1);
        QCOMPARE(f.page->searchField()->text(), QString());
        // A three-character text adds the highlighted product instead.
        f.type(u"Tea"_s);
        f.key(Qt::Key_Return);
        // The second addition raises the quantity of the existing line from 1 to 2 instead of
        // adding a line. It also uses up the stock of 2.
        QCOMPARE(f.quantityOf(4), 2.0);
    }

    void unknownDigitsAskTheService() {
        PosPageFixture f;
        // Eight digits that match no loaded product: Enter passes them on to the service's lookup.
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
        // The line stands at 1, and the first digit replaces that: the result is 2, not 12.
        // Further digits are then appended, so 5 gives 25.
        f.typed(Qt::Key_2);
        QCOMPARE(f.quantityOf(2), 2.0);
        f.typed(Qt::Key_5);
        QCOMPARE(f.quantityOf(2), 25.0);
        f.typed(Qt::Key_Backspace);
        QCOMPARE(f.quantityOf(2), 2.0);
        // Behind the remaining 2, these six keys give 2500000, which is seven digits and the
        // longest number that can be typed.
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
        // Coming back to a line, Backspace starts from its stored quantity and drops the last
        // digit: 2500000 becomes 250000.
        QCOMPARE(f.quantityOf(2), 250000.0);
    }

    void numMinusNeverGoesBelowOne() {
        PosPageFixture f;
        f.twoLinesInTheCart();
        f.typed(Qt::Key_Minus, Qt::KeypadModifier);
        // The line is at 1 already, so minus leaves it there; it does not remove the line.
        QCOMPARE(f.quantityOf(2), 1.0);
        f.typed(Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(f.quantityOf(2), 2.0);
        f.typed(Qt::Key_Minus, Qt::KeypadModifier);
        QCOMPARE(f.quantityOf(2), 1.0);
        // From the search field too, on the highlighted product.
        f.typed(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.page->searchField());
        // Matches the start of "Cola 1L" and nothing else, so the highlighted product is the one
        // that is already in the cart at quantity 1.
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
        // The last line was removed, so the selection moves to the line above it.
        QCOMPARE(f.page->selectedLine(), std::optional(sales::PosLineKey(qint64(2))));
        f.typed(Qt::Key_Delete);
        QCOMPARE(f.cart().count(), 0);
        // With nothing left to select, the focus goes back to the search field, ready for the next
        // product.
        QCOMPARE(QApplication::focusWidget(), f.page->searchField());
    }

    // A removed line's row goes at once: it is neither shown nor painted while it waits for its
    // deletion.
    void aRemovedLineLeavesNoRowBehind() {
        PosPageFixture f;
        f.colaAndTea();
        QCOMPARE(f.page->cartRows().size(), 2);
        // A guarded pointer, because the row may be deleted at any time after its removal; it then
        // reads as null instead of dangling.
        const QPointer<sales::PosCartRow> tea = f.page->cartRows().at(1);
        // Removed through the cart's notifier and not through a key, with no settling in between:
        // the row has to be gone by the time this call returns.
        f.rig.container().notifier(sales::posCartProvider(f.page->cartKey())).removeLine(tea->line().lineKey());
        QCOMPARE(f.page->cartRows().size(), 1);
        QVERIFY(!tea || tea->isHidden());
    }

    void shiftDeleteClearsAndUndoRestoresTheWholeCart() {
        PosPageFixture f;
        f.twoLinesInTheCart();
        sales::PosCartState kept = f.cart();
        // The wholesale tier and the list id are set as well, so that the undo has to bring back
        // more than the lines.
        kept.wholesale = true;
        kept.activeListId = 77;
        // Key 0 is the cart of a page opened without a client, so this replaces the very state the
        // page is showing.
        f.rig.container().notifier(sales::posCartProvider(0)).restore(kept);
        f.rig.tc->settle();
        f.page->cartList()->setFocus();
        f.key(Qt::Key_Delete, Qt::ShiftModifier);
        // Equal to a default state, so the tier and the list id are gone along with the lines.
        QCOMPARE(f.cart(), sales::PosCartState());
        QCOMPARE(QApplication::focusWidget(), f.page->searchField());
        Toast* toast = f.window->host->toast();
        QVERIFY(toast && toast->actionButton());
        QCOMPARE(toast->text(), u"Savat tozalandi"_s);
        // 100 ms before the offer ends; the same toast has to be there still, with its button
        // working.
        f.rig.advance(4900);
        QVERIFY(f.window->host->toast() == toast);
        QTest::mouseClick(toast->actionButton(), Qt::LeftButton);
        f.rig.tc->settle();
        QCOMPARE(f.cart(), kept);
        QCOMPARE(f.page->cartRows().size(), 2);
        // The offer ends after 5 s.
        f.page->cartList()->setFocus();
        f.key(Qt::Key_Delete, Qt::ShiftModifier);
        // One millisecond past the end of the offer.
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
        // Reaching the stock exactly is allowed; the refusal starts at the step beyond it.
        QCOMPARE(f.quantityOf(4), 2.0);
        // Cleared so that the comparison below sees the refusal's toast and nothing else.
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
        // Gives the line a typed quantity that stray digits of the scan would be appended to or
        // would replace.
        f.typed(Qt::Key_3);
        QCOMPARE(f.quantityOf(2), 3.0);
        f.scan(u"4780000000003"_s);
        // Time moves on past the scan before the check, so a digit reaching the line late would
        // show as well.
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

    // A quantity typed over the whole box and committed by Enter or Tab, in a cart line or in a
    // product row, is the one the box then shows (rounded for show) and the one the checkout
    // gets, however the seller goes on to Sell. One refused for the stock springs back.
    void aTypedQuantityIsTheOneSold_data() {
        QTest::addColumn<bool>("productRow");
        QTest::addColumn<int>("commitKey");
        QTest::addColumn<qint64>("productId");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("expression");
        // For each kind of box, both commit keys run with a whole number and with three decimals,
        // and one more row goes beyond the stock: ten rows in all.
        for (bool productRow : {false, true}) {
            const char* box = productRow ? "product row" : "cart line";
            for (int key : {int(Qt::Key_Return), int(Qt::Key_Tab)}) {
                const char* by = key == Qt::Key_Return ? "Enter" : "Tab";
                QTest::addRow("%s, %s", box, by) << productRow << key << qint64(2) << u"5"_s << u"5"_s << u"5*9000"_s;
                // The box rounds 2.125 to 2.13 for show, while the checkout has to get the
                // unrounded 2.125.
                QTest::addRow("%s, %s, three decimals", box, by)
                    << productRow << key << qint64(2) << u"2.125"_s << u"2.13"_s << u"2.125*9000"_s;
            }
            // Tea has 2 in stock.
            QTest::addRow("%s, beyond the stock", box)
                << productRow << int(Qt::Key_Return) << qint64(4) << u"5"_s << u"1"_s << u"1*5000"_s;
        }
    }
    void aTypedQuantityIsTheOneSold() {
        QFETCH(bool, productRow);
        QFETCH(int, commitKey);
        QFETCH(qint64, productId);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, expression);
        FakeCheckout checkout;
        PosPageFixture f(1, {}, {}, {checkout.override()});
        f.colaAndTea();
        // Puts cola at 3, a number no row types, so the box's first content can be told apart from
        // both the default of 1 and the new entry.
        f.rig.container().notifier(sales::posCartProvider(f.page->cartKey())).setLineQuantity(qint64(2), 3);
        f.rig.tc->settle();
        const double before = f.quantityOf(productId);
        // The quantity in front of the asterisk: "2.125*9000" gives 2.125. The fallback of -1 can
        // match no quantity in the cart, so a text that does not parse fails the test.
        const double sold = parseQtyText(expression.section(u'*', 0, 0)).value_or(-1);

        QListView* list = f.page->productList();
        const QModelIndex row = f.page->productModel()->index(int(f.visibleIds().indexOf(productId)));
        // The position in the cart, from the order in which colaAndTea adds the two products.
        const int line = productId == 2 ? 0 : 1;
        QtyInput* box = f.page->cartRows().at(line)->quantityInput();
        if (productRow) {
            // The list paints its quantities, so the click is aimed at the painted rectangle. Only
            // the click brings up a real input box, which is then fetched from the row.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              sales::PosProductRowDelegate::qtyRect(list->visualRect(row), true).center());
            box = qobject_cast<QtyInput*>(list->indexWidget(row));
            QVERIFY(box);
        } else {
            QTest::mouseClick(box, Qt::LeftButton);
        }
        QTRY_VERIFY(box->hasFocus());
        // Before any typing, the box has to show the quantity that the cart holds.
        QCOMPARE(parseQtyText(box->text()), std::optional(before));
        // At a person's pace: a burst would be a scan.
        f.typed(Qt::Key_A, Qt::ControlModifier);
        f.type(typed);
        // Committing may close and delete the editor of a product row. The guarded pointer lets
        // the test read the box only if it still exists.
        const QPointer<QtyInput> alive(box);
        f.typed(commitKey);
        if (alive) QCOMPARE(box->text(), shown);
        // The edit value of the row keeps its full precision, although the row shows the rounded
        // text.
        if (productRow) QCOMPARE(f.page->productModel()->data(row, Qt::EditRole).toDouble(), sold);
        // Whichever box was used, the cart line has to show the new quantity too.
        QCOMPARE(f.page->cartRows().at(line)->quantityInput()->text(), shown);
        QCOMPARE(f.quantityOf(productId), sold);

        QTest::mouseClick(f.page->sellButton(), Qt::LeftButton);
        f.rig.settle();
        f.rig.tc->settle();
        QCOMPARE(checkout.opened, 1);
        QCOMPARE(checkout.args.items.size(), 2);
        QCOMPARE(checkout.args.items.at(line).expression, expression);
        QCOMPARE(f.quantityOf(productId), sold);
        // Closes the checkout without a sale, so that the suspended sale can finish before the
        // fixture goes away.
        checkout.answer.open(std::nullopt);
        f.rig.tc->settle();
    }

    void twoCurrenciesGiveTwoTotals() {
        PosPageFixture f;
        f.page->searchField()->setFocus();
        // The dollar product goes in between the two others, so the amounts have to be grouped by
        // currency and not merely by neighbouring lines.
        for (const char* code : {"4780000000002", "4780000000005", "4780000000003"}) {
            f.page->searchField()->setText(QString::fromLatin1(code));
            f.key(Qt::Key_Return);
        }
        // 9000 + 9500 = 18500 in the one currency and 7.5 in the other. The two are listed side by
        // side, not converted.
        QCOMPARE(f.page->totalLines(), (QStringList{u"18 500 UZS"_s, u"7.50 USD"_s}));
        QCOMPARE(f.page->cartTitle()->text(), u"Savat (3)"_s);
        testkit::saveScreenshot(f.window->window.get(), u"pos_cart_two_currencies"_s);
    }

    void sellingHandsTheCartToTheCheckoutOnce() {
        FakeCheckout checkout;
        PosPageFixture f(1, {}, {}, {checkout.override()});
        // On an empty cart the keys do nothing.
        f.key(Qt::Key_F9);
        f.rig.settle();
        QCOMPARE(f.rig.service.count("POST", posListsPath), 0);
        f.colaAndTea();
        // Pressed twice quickly, one preparation runs.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(f.cart().preparing);
        QVERIFY(!f.page->sellButton()->isEnabled() && !f.page->clearButton()->isEnabled());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        f.rig.settle();
        f.rig.tc->settle();
        QCOMPARE(f.rig.service.count("POST", posListsPath), 1);
        QCOMPARE(checkout.opened, 1);
        QVERIFY(!f.cart().preparing);

        QCOMPARE(checkout.args.listId, f.cart().activeListId);
        QCOMPARE(checkout.args.items.size(), 2);
        // 9000 + 5000, at one of each.
        QCOMPARE(checkout.args.total, 14000.0);
        QCOMPARE(checkout.args.clientId, std::nullopt);
        const sales::SaleCheckoutOptions& o = checkout.options;
        // The page was opened without a client, so the checkout leaves the choice of one open.
        QVERIFY(!o.lockClient);
        QCOMPARE(o.currencyCodes, (QMap<qint64, QString>{{1, u"UZS"_s}}));
        QVERIFY(o.currentUnitPrice && o.onEditUnitPrice && o.onApplyDiscount && o.preDiscountTotal);
        // Neither line has a unit of its own, so prices are edited by product id and the
        // structured callback stays empty.
        QVERIFY(!o.onEditStructuredPrice);
        QVERIFY(o.allowDiscountAmount);
        QCOMPARE(o.discountCurrencyCode, std::optional<QString>(u"UZS"_s));
        QCOMPARE(o.currentUnitPrice(2), std::optional<double>(9000));
        QCOMPARE(o.currentUnitPrice(99), std::nullopt);
        // No discount has been given yet, so there is no earlier total to report.
        QCOMPARE(o.preDiscountTotal(), std::nullopt);
    }

    // Each discount is worked out from the prices before the first one; a failed sheet write
    // puts back the prices of before the attempt.
    void discountsStartFromTheUndiscountedPrices() {
        FakeCheckout checkout;
        bool failWrites = false;
        int writes = 0;
        // The handler keeps references to the flag and the counter above, so these are declared
        // before the fixture and a test can turn failures on and off while it runs.
        PosPageFixture f(1,
                         [&](skladtest::Rig& rig) {
                             rig.service.handle("PUT", posBatchPath, [&](const devserver::Request&) {
                                 ++writes;
                                 return failWrites ? testkit::Reply::json(500, Json{{"message", "down"}})
                                                   : testkit::Reply::json(200, Json::object());
                             });
                         },
                         {}, {checkout.override()});
        f.colaAndTea();
        f.page->sellButton()->click();
        f.rig.settle();
        QCOMPARE(checkout.opened, 1);
        // One of the two arguments is given and the other left empty: a discount by amount or by
        // percent.
        const auto discount = [&](std::optional<double> amount, std::optional<double> percent) {
            return f.run(checkout.options.onApplyDiscount(amount, percent));
        };

        // 10 percent off 9000 and 5000 gives 8100 and 4500, together 12600.
        sales::SaleDiscountAnswer a = discount(std::nullopt, 10);
        QCOMPARE(f.prices(), (QList<double>{8100, 4500}));
        QVERIFY(a.resync && !a.error);
        QCOMPARE(a.resync->total, 12600.0);
        a = discount(std::nullopt, 5);
        // 5 percent off the first prices. Had it been taken from the already reduced ones, the
        // result would be 7695 and 4275.
        QCOMPARE(f.prices(), (QList<double>{8550, 4750}));
        QCOMPARE(a.resync->total, 13300.0);
        QCOMPARE(checkout.options.preDiscountTotal(), std::optional<double>(14000));
        // 1400 of 14000 is a tenth, so the amount is spread over the lines and leads to the same
        // prices as 10 percent.
        a = discount(1400.0, std::nullopt);
        QCOMPARE(a.resync->total, 12600.0);

        failWrites = true;
        const int before = writes;
        a = discount(std::nullopt, 20);
        QVERIFY(!a.resync);
        QCOMPARE(a.error, std::optional<QString>(u"Chegirmani qo'llab bo'lmadi. Qayta urinib ko'ring."_s));
        // Back to the prices of the discount before, not to the undiscounted 9000 and 5000.
        QCOMPARE(f.prices(), (QList<double>{8100, 4500}));
        // Shows that the attempt did reach the service, so the old prices are the result of a
        // rollback.
        QVERIFY(writes > before);
        failWrites = false;

        // A full discount is refused before anything is sent; so is an amount beyond the sale.
        const int sent = writes;
        a = discount(std::nullopt, 100);
        QCOMPARE(a.error, std::optional<QString>(u"Chegirma 0 dan 100 gacha bo'lishi kerak"_s));
        a = discount(14000.0, std::nullopt);
        // 14000 is exactly the undiscounted total, and an amount has to stay below it.
        QCOMPARE(a.error, std::optional<QString>(u"Chegirma savdo summasidan kam bo‘lishi kerak"_s));
        QCOMPARE(writes, sent);
        QCOMPARE(f.prices(), (QList<double>{8100, 4500}));

        a = discount(std::nullopt, 0);
        // A discount of 0 is accepted and brings the first prices back; it is the way to undo a
        // discount.
        QCOMPARE(f.prices(), (QList<double>{9000, 5000}));

        // Switching the tier forgets the undiscounted prices.
        checkout.answer.open(std::nullopt);
        f.rig.tc->settle();
        QTest::mouseClick(f.page->tierSwitch()->wholesaleButton(), Qt::LeftButton);
        f.rig.tc->settle();
        QVERIFY(f.cart().wholesale);
        // The callback still answers after its checkout has closed, and reports that no
        // undiscounted prices are kept.
        QCOMPARE(checkout.options.preDiscountTotal(), std::nullopt);
    }

    void aPriceEditGoesToTheLineTheSheetAndTheProduct() {
        FakeCheckout checkout;
        bool failWrites = false;
        PosPageFixture f(1,
                         [&](skladtest::Rig& rig) {
                             rig.service.handle("PUT", posBatchPath, [&](const devserver::Request&) {
                                 // Here the failure is a dropped connection instead of an error
                                 // reply; the page has to take the new price back in this case
                                 // too.
                                 return failWrites ? testkit::Reply::disconnect()
                                                   : testkit::Reply::json(200, Json::object());
                             });
                             rig.service.reply("PATCH", u"api/mobile/shops/products/{id}"_s,
                                               testkit::Reply::json(200, Json::object()));
                         },
                         {}, {checkout.override()});
        f.colaAndTea();
        f.page->sellButton()->click();
        f.rig.settle();

        // With true as the last argument, the price also goes to the product itself, which shows
        // as the PATCH checked below. The new total is 8000 + 5000 = 13000.
        std::optional<sales::SaleResync> r = f.run(checkout.options.onEditUnitPrice(2, 8000, true));
        QVERIFY(r);
        QCOMPARE(r->total, 13000.0);
        QCOMPARE(f.prices(), (QList<double>{8000, 5000}));
        const auto patched = f.rig.service.lastRequest("PATCH", u"api/mobile/shops/products/{id}"_s);
        QVERIFY(patched);
        QCOMPARE(patched->path, u"api/mobile/shops/products/2"_s);
        QCOMPARE(patched->json()["price"].get<double>(), 8000.0);

        failWrites = true;
        // No value stands for a refused or failed edit; the line keeps the 8000 of the edit
        // before.
        QCOMPARE(f.run(checkout.options.onEditUnitPrice(2, 7000, false)), std::nullopt);
        QCOMPARE(f.prices(), (QList<double>{8000, 5000}));
        // A price of 0 and a line that is not there change nothing.
        failWrites = false;
        QCOMPARE(f.run(checkout.options.onEditUnitPrice(2, 0, false)), std::nullopt);
        QCOMPARE(f.run(checkout.options.onEditUnitPrice(99, 10, false)), std::nullopt);

        // Closed without a sale: the cart keeps the price set in the checkout.
        checkout.answer.open(std::nullopt);
        f.rig.tc->settle();
        QCOMPARE(f.prices(), (QList<double>{8000, 5000}));
        // No receipt opens, because nothing was sold.
        QVERIFY(!f.window->host->topDialog());
    }

    void whatTheCheckoutGetsFollowsTheCart() {
        FakeCheckout checkout;
        PosPageFixture f(1, {}, {}, {checkout.override()});
        // Two currencies: no discount by amount, no code, no total before the discount.
        f.page->searchField()->setFocus();
        for (const char* code : {"4780000000002", "4780000000005"}) {
            f.page->searchField()->setText(QString::fromLatin1(code));
            f.key(Qt::Key_Return);
        }
        f.page->sellButton()->click();
        f.rig.settle();
        QCOMPARE(checkout.opened, 1);
        QVERIFY(!checkout.options.allowDiscountAmount);
        QCOMPARE(checkout.options.discountCurrencyCode, std::nullopt);
        QVERIFY(checkout.options.onApplyDiscount);
        // A percentage works across currencies, since each price is reduced on its own; a single
        // amount would have no currency to belong to.
        QVERIFY(f.run(checkout.options.onApplyDiscount(std::nullopt, 10)).resync);
        QCOMPARE(checkout.options.preDiscountTotal(), std::nullopt);
        checkout.answer.open(std::nullopt);
        f.rig.tc->settle();

        // A line in a unit of its own: the unit callback instead of the price ones.
        sales::PosCartState state;
        sales::PosCartLine line;
        line.product = f.product(1);
        line.quantity = 2;
        // The presence of this option is what makes the page hand over the structured price
        // callback further down.
        line.unitOption = sales::ProductUnitOption{7, 1, 1, u"1"_s, u"1"_s, u"dona"_s};
        line.currencyId = 1;
        line.currencyCode = u"UZS"_s;
        line.quantityText = u"2"_s;
        line.unitPriceText = u"12000"_s;
        // The line supplies its own key, which is read once its fields are filled in.
        state.lines.put(line.lineKey(), line);
        f.rig.container().notifier(sales::posCartProvider(0)).restore(state);
        f.rig.tc->settle();
        f.page->sellButton()->click();
        f.rig.settle();
        // The second opening in this test, waiting on a gate of its own that the earlier answer
        // did not open.
        QCOMPARE(checkout.opened, 2);
        QVERIFY(checkout.options.onEditStructuredPrice);
        // The two ways of editing exclude each other: with the structured one present, both price
        // callbacks are empty.
        QVERIFY(!checkout.options.onEditUnitPrice && !checkout.options.currentUnitPrice);
        QVERIFY(checkout.options.onApplyDiscount && checkout.options.allowDiscountAmount);
        checkout.answer.open(std::nullopt);
        f.rig.tc->settle();
    }

    void aFailedPreparationSaysWhyAndKeepsTheCart_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("units changed") << 409
                                       << u"Mahsulotning birlik sozlamalari o‘zgargan. Birlikni qayta tanlang va "
                                          u"miqdorni tekshiring."_s
                                       << true;
        // Status 0 stands for a dropped connection, which has no status to report.
        QTest::newRow("no connection") << 0 << u"Internet aloqasi yo'q"_s << false;
        QTest::newRow("server") << 500 << u"Xatolik yuz berdi"_s << false;
    }
    void aFailedPreparationSaysWhyAndKeepsTheCart() {
        QFETCH(int, status);
        QFETCH(QString, toast);
        QFETCH(bool, reloads);
        FakeCheckout checkout;
        PosPageFixture f(1,
                         [status](skladtest::Rig& rig) {
                             rig.service.reply("POST", posListsPath,
                                               status ? testkit::Reply::json(status, Json{{"message", "no"}})
                                                      : testkit::Reply::disconnect());
                         },
                         {}, {checkout.override()});
        f.colaAndTea();
        // Taken before the attempt, together with the number of loads, so that both can be
        // compared after the failure.
        const sales::PosCartState kept = f.cart();
        const int loads = f.rig.service.count("GET", posProductsPath);
        f.toasts.clear();
        f.page->sellButton()->click();
        f.rig.settle();
        f.rig.tc->settle();
        QCOMPARE(checkout.opened, 0);
        QCOMPARE(f.toasts, QStringList{toast});
        // Only the lines are compared. That the cart is released again for another attempt is
        // checked by itself in the next line.
        QCOMPARE(f.cart().lines, kept.lines);
        QVERIFY(!f.cart().preparing);
        // Only the conflict over units asks for fresh products; after the other two failures the
        // list stays as it is.
        QCOMPARE(f.rig.service.count("GET", posProductsPath) > loads, reloads);
    }

    // After a sale on a client's page: the cart is empty, the client's statistics reload, the
    // receipt shows, and once it closes the keyboard is in the search field.
    void aCompletedSaleEmptiesTheCartAndShowsTheReceipt() {
        FakeCheckout checkout;
        PosPageFixture f(1,
                         [](skladtest::Rig& rig) {
                             // The receipt loads the debt by its id after the sale, so the reply
                             // has to carry the same 77 that the checkout is answered with.
                             rig.service.reply(
                                 "GET", u"api/mobile/debts/{id}"_s,
                                 testkit::Reply::json(200, Json{{"data", {{"id", 77}, {"base_amount", 14000}}}}));
                         },
                         sales::SalesPageArgs{1, u"Aziz"_s, std::nullopt}, {checkout.override()});
        f.colaAndTea();
        f.page->sellButton()->click();
        f.rig.settle();
        QCOMPARE(checkout.opened, 1);
        // The page was opened for a client, so the checkout may not change to another one.
        QVERIFY(checkout.options.lockClient);
        QCOMPARE(checkout.args.clientId, std::optional<qint64>(1));
        QCOMPARE(checkout.args.clientName, std::optional<QString>(u"Aziz"_s));
        // Leaves undiscounted prices behind, so that the check after the sale can show they were
        // dropped.
        QVERIFY(f.run(checkout.options.onApplyDiscount(std::nullopt, 10)).resync);

        const QString stats = u"api/mobile/shops/{shopId}/clients/{clientId}/product-stats"_s;
        // Both counts are taken just before the answer, so that earlier loads do not pass for the
        // reload.
        const int statsBefore = f.rig.service.count("GET", stats);
        const int loadsBefore = f.rig.service.count("GET", posProductsPath);
        checkout.answer.open(77);
        f.rig.settle();
        f.rig.tc->settle();
        QCOMPARE(f.cart().count(), 0);
        QCOMPARE(checkout.options.preDiscountTotal(), std::nullopt);
        QVERIFY(f.rig.service.count("GET", stats) > statsBefore);
        QVERIFY(f.rig.service.count("GET", posProductsPath) > loadsBefore);
        OverlayDialog* shown = f.window->host->topDialog();
        QVERIFY(shown);
        auto* receipt = shown->findChild<sales::SalesReceiptPage*>();
        QVERIFY(receipt);
        QCOMPARE(receipt->debtId(), 77);
        // The receipt's data has arrived, not merely its window.
        QVERIFY(receipt->receipt());
        QTest::mouseClick(receipt->doneButton(), Qt::LeftButton);
        f.rig.tc->settle();
        QVERIFY(!f.window->host->topDialog());
        QCOMPARE(QApplication::focusWidget(), f.page->searchField());
    }

    // Through the checkout itself: a discount typed there reprices the cart, the sale is
    // recorded at the discounted total, and the receipt follows.
    void aSaleThroughTheCheckout() {
        PosPageFixture f(1, [](skladtest::Rig& rig) {
            // The id in this reply is the one the receipt is then opened with.
            rig.service.reply("POST", u"api/mobile/debts/store/{shopId}"_s,
                              testkit::Reply::json(200, Json{{"data", {{"debt_id", 88}}}}));
            // 12600 is the total after the discount of 10 percent given below.
            rig.service.reply("GET", u"api/mobile/debts/{id}"_s,
                              testkit::Reply::json(200, Json{{"data", {{"id", 88}, {"base_amount", 12600}}}}));
        });
        f.colaAndTea();
        // No override is passed here, so the key opens the real checkout dialog.
        f.key(Qt::Key_F9);
        f.rig.settle();
        f.rig.tc->settle();
        OverlayDialog* shown = f.window->host->topDialog();
        QVERIFY(shown);
        auto* checkout = shown->findChild<sales::SaleCheckoutDialog*>();
        QVERIFY(checkout);
        QVERIFY(checkout->discountRow()->isVisible());
        checkout->discountEdit()->setText(u"10"_s);
        QTest::mouseClick(checkout->discountApplyButton(), Qt::LeftButton);
        f.rig.settle();
        f.rig.tc->settle();
        // The discount reaches the cart behind the dialog while the dialog is still open, and both
        // agree on 12600.
        QCOMPARE(f.prices(), (QList<double>{8100, 4500}));
        QCOMPARE(checkout->total(), 12600.0);

        QTest::mouseClick(checkout->completeButton(), Qt::LeftButton);
        f.rig.settle();
        f.rig.tc->settle();
        const auto sold = f.rig.service.lastRequest("POST", u"api/mobile/debts/store/{shopId}"_s);
        QVERIFY(sold);
        // The recorded amount is the discounted 12600, not the 14000 of the list prices.
        QCOMPARE(sold->json()["base_amount"].get<double>(), 12600.0);
        QCOMPARE(f.cart().count(), 0);
        shown = f.window->host->topDialog();
        auto* receipt = shown ? shown->findChild<sales::SalesReceiptPage*>() : nullptr;
        QVERIFY(receipt);
        QCOMPARE(receipt->debtId(), 88);
        // Escape closes the receipt just as its button does, and the focus returns to the search
        // field the same way.
        QTest::keyClick(receipt, Qt::Key_Escape);
        f.rig.tc->settle();
        QVERIFY(!f.window->host->topDialog());
        QCOMPARE(QApplication::focusWidget(), f.page->searchField());
    }

    void theCheckoutsRightColumnFollowsTheWindowWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("column");
        // The two rows sit on either side of the limit: from a window width of 1280 on, the column
        // is 440 wide, below it 380.
        QTest::newRow("1279") << 1279 << 380;
        QTest::newRow("1280") << 1280 << 440;
    }
    void theCheckoutsRightColumnFollowsTheWindowWidth() {
        QFETCH(int, width);
        QFETCH(int, column);
        PosPageFixture f(1, {}, {}, {}, QSize(width, 860));
        f.colaAndTea();
        f.page->sellButton()->click();
        f.rig.settle();
        f.rig.tc->settle();
        auto* checkout = f.window->host->topDialog()
                             ? f.window->host->topDialog()->findChild<sales::SaleCheckoutDialog*>()
                             : nullptr;
        QVERIFY(checkout);
        QCOMPARE(checkout->rightColumn()->width(), column);
        // Closed without a sale, the cart stays.
        QTest::mouseClick(checkout->closeButton(), Qt::LeftButton);
        f.rig.tc->settle();
        QVERIFY(!f.window->host->topDialog());
        QCOMPARE(f.cart().count(), 2);
    }

    // Pressed, the hint shows at once; it stays 4 s from the last press and then fades out
    // over 900 ms. Hovering opens nothing.
    void theNegativeStockHintOpensOnAPressAndFades() {
        PosPageFixture f;
        QVERIFY(f.page->stockWarning()->isHidden());
        sales::PosCartState state;
        sales::PosCartLine tea;
        tea.product = f.product(4);
        // 3 against a stock of 2. Put into the cart directly, because adding by key would be
        // refused at this point.
        tea.quantity = 3;
        state.lines.put(tea.lineKey(), tea);
        f.rig.container().notifier(sales::posCartProvider(0)).restore(state);
        f.rig.tc->settle();
        QToolButton* icon = f.page->stockWarning();
        QVERIFY(icon->isVisible());
        // Without a tooltip there is nothing that hovering could bring up.
        QVERIFY(icon->toolTip().isEmpty());
        sales::FlashHint* hint = f.page->stockHint();
        QVERIFY(hint->isHidden());

        QTest::mousePress(icon, Qt::LeftButton);
        QVERIFY(hint->isVisible());
        QCOMPARE(hint->text(), u"Tugagan mahsulotlarni kirim qilib qo'ying"_s);
        QCOMPARE(hint->opacity(), 1.0);
        testkit::saveScreenshot(f.window->window.get(), u"pos_stock_hint"_s);
        QTest::mouseRelease(icon, Qt::LeftButton);
        // The second press comes 3 s after the first, while the hint is still fully shown, and
        // starts the 4 s again.
        f.rig.advance(3000);
        QTest::mousePress(icon, Qt::LeftButton);
        QTest::mouseRelease(icon, Qt::LeftButton);
        // 6999 ms after the first press. Had the second one not counted, the hint would have been
        // gone since 4900 ms.
        f.rig.advance(3999);
        QCOMPARE(hint->opacity(), 1.0);
        // The one millisecond completes the 4 s, and 450 is half of the 900 ms fade, hence an
        // opacity of about 0.5.
        f.rig.advance(1 + 450);
        QVERIFY(hint->isVisible());
        QVERIFY(std::abs(hint->opacity() - 0.5) < 0.05);
        // 450 + 460 = 910 ms, just past the end of the fade.
        f.rig.advance(460);
        QVERIFY(hint->isHidden());
    }

    // While the keyboard is docked the footer is one line that shrinks to fit, beside a
    // smaller Sell button.
    void theCompactFooterShrinksToFit() {
        PosPageFixture f;
        f.page->searchField()->setFocus();
        for (const char* code : {"4780000000002", "4780000000005"}) {
            f.page->searchField()->setText(QString::fromLatin1(code));
            f.key(Qt::Key_Return);
        }
        // Both are set: the keyboard counts as open and as shown, as it would be when docked.
        f.rig.container().notifier(vkOpenProvider).set(true);
        f.rig.container().notifier(vkShownProvider).set(true);
        f.rig.tc->settle();
        QVERIFY(f.page->compactFooter()->isVisible());
        QVERIFY(!f.page->sellButton()->isVisible());
        sales::FitLabel* total = f.page->compactTotal();
        QCOMPARE(total->text(), u"Jami: 9 000 UZS  ·  7.50 USD"_s);
        QVERIFY(f.page->compactSellButton()->isEnabled());
        QCOMPARE(f.page->compactSellButton()->text(), u"Sotish"_s);
        // At the default width the text fits, so it is not scaled.
        QCOMPARE(total->fitScale(), 1.0);
        testkit::saveScreenshot(f.window->window.get(), u"pos_compact_footer"_s);

        f.window->window->resize(700, 860);
        f.rig.tc->settle();
        // The width the text would take at full size, against which the scale is checked.
        const qreal needed = QFontMetricsF(total->font()).horizontalAdvance(total->text());
        QVERIFY(total->width() < needed);
        QVERIFY(total->fitScale() < 1);
        // The text is scaled to fill the label exactly: 400 pixels of text in 300 of space would
        // give a scale of 0.75.
        QVERIFY(std::abs(needed * total->fitScale() - total->contentsRect().width()) < 1);

        // An empty cart: "0", and nothing to sell.
        f.rig.container().notifier(sales::posCartProvider(0)).clear();
        f.rig.tc->settle();
        QCOMPARE(total->text(), u"Jami: 0"_s);
        QVERIFY(!f.page->compactSellButton()->isEnabled());
    }

    // A name with no break in it stays inside the cart: the line's quantity, total and remove
    // button remain in view, and the cart never scrolls sideways.
    void aLongNameStaysInsideTheCart() {
        // A million letters without a place to break, so any layout that takes its width from the
        // name would be pushed far out of the window.
        const std::string longName = "Pepsi " + std::string(1'000'000, 'y');
        PosPageFixture f(
            1,
            [&](skladtest::Rig& rig) {
                Json products = posFixtureProducts();
                // Index 1 is product 2, whose barcode is entered below.
                products["data"][1]["name"] = longName;
                rig.service.reply("GET", posProductsPath, testkit::Reply::json(200, products));
            },
            {}, {}, QSize(1024, 640));
        f.page->searchField()->setFocus();
        f.page->searchField()->setText(u"4780000000002"_s);
        f.key(Qt::Key_Return);
        f.rig.settle();
        QCOMPARE(f.page->cartRows().size(), 1);
        sales::PosCartRow* row = f.page->cartRows().first();
        // The parent of the cart list is the visible part of the scroll area. A row wider than
        // this would make the cart scroll sideways.
        QWidget* viewport = f.page->cartList()->parentWidget();
        QVERIFY(row->width() <= viewport->width());
        auto* total = row->findChild<QLabel*>(u"posLineTotal"_s);
        QVERIFY(total && total->isVisible());
        // Mapped into the visible part, the total has to lie in it completely; being visible as a
        // widget would not show that it has been pushed out of sight.
        QVERIFY(viewport->rect().contains(QRect(total->mapTo(viewport, QPoint(0, 0)), total->size())));
    }

    // A page closed while its sale is being prepared goes no further and shows nothing.
    void aPageClosedDuringPreparationStops() {
        FakeCheckout checkout;
        PosPageFixture f(1,
                         [](skladtest::Rig& rig) {
                             // The reply is held back for a second on the service's clock, which
                             // leaves time to delete the page while the request is open.
                             rig.service.reply("POST", posListsPath,
                                               testkit::Reply::json(200, Json{{"data", {{"id", 5}}}}).after(1000));
                         },
                         {}, {checkout.override()});
        f.colaAndTea();
        f.toasts.clear();
        f.page->sellButton()->click();
        QVERIFY(f.cart().preparing);
        // Deleted any earlier, the page might go before its request had reached the service, and
        // the test would cover a different moment.
        QVERIFY(testkit::waitFor([&] { return f.rig.service.pendingReplies() == 1; }));
        delete f.page;
        // From here on the fixture's helpers that go through the page cannot be used.
        f.page = nullptr;
        // Lets the reply arrive when there is no page left to receive it.
        f.rig.serviceClock.advance(1000);
        f.rig.settle();
        f.rig.tc->settle();
        QCOMPARE(checkout.opened, 0);
        QVERIFY(f.toasts.isEmpty());
        // The cart was written to its sheet and waits for the next visit.
        const sales::PosCartState cart = f.rig.container().read(sales::posCartProvider(0));
        // The cart outlives its page, so the flag has to be cleared without one. Left set, it
        // would keep Sell and Clear disabled on the next visit.
        QVERIFY(!cart.preparing);
        QCOMPARE(cart.count(), 2);
    }

    void aSellerWithoutTheRightSeesOnlyTheLock() {
        // The script denies the right before the shop is selected, so the page gets the refusal
        // with its first answer about permissions.
        PosPageFixture f(2, [](skladtest::Rig& rig) {
            rig.service.reply(
                "GET", u"api/mobile/shops/{shopId}/permissions"_s,
                testkit::Reply::json(200, Json{{"data", {{"permissions", {{"sell-from-stock", false}}}}}}));
        });
        // The permissions arrive from the service while the page is already open, so the change to
        // the lock view is waited for.
        QVERIFY(
            f.rig.tc->runUntil([&] { return f.page->content()->currentWidget() == f.page->noPermissionView(); }, 5000));
        QVERIFY(f.page->noPermissionView()->isVisible());
        const QStringList texts = overlaytest::labelTexts(f.page->noPermissionView());
        QVERIFY(texts.contains(u"Sizda bu bo'limni ko'rish uchun ruxsat yo'q"_s));
        testkit::saveScreenshot(f.window->window.get(), u"pos_no_permission"_s);
    }
};

// Registers the class with the test runner. The .moc include that follows is needed because a
// class with Q_OBJECT is defined in this source file and not in a header.
BEXLORA_TEST(PosPageTest)
#include "pos_page_test.moc"
