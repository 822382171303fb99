#include "features/suppliers/presentation/supplier_catalog_page.h"

#include "features/suppliers/presentation/supplier_catalog_cart_bar.h"
#include "features/suppliers/presentation/supplier_catalog_confirm_dialog.h"
#include "features/suppliers/presentation/supplier_catalog_filter_model.h"
#include "features/suppliers/presentation/supplier_catalog_list_model.h"
#include "features/suppliers/presentation/supplier_catalog_page_test_support.h"
#include "features/suppliers/presentation/supplier_catalog_stepper.h"
#include "features/suppliers/presentation/supplier_catalog_tile_delegate.h"
#include "features/suppliers/suppliers_controller.h"
#include "shared/format/date_format.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/error_view.h"
#include "testkit/test_registry.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using suppliercatalogtest::CatalogProductSpec;
using suppliercatalogtest::CatalogRig;
using suppliercatalogtest::Reply;

namespace {

// Enter on a product's tile, as a keyboard user adds it.
void scpEnterOn(CatalogRig& rig, qint64 productId) {
    SupplierCatalogPage* page = rig.page;
    const QModelIndex index = page->filter()->mapFromSource(page->model()->index(page->model()->rowOf(productId)));
    QVERIFY(index.isValid());
    page->grid()->setFocus();
    page->grid()->setCurrentIndex(index);
    QTest::keyClick(page->grid(), Qt::Key_Return);
    rig.settle();
}

// Replaces the stepper field's text by typing.
void scpType(CatalogRig& rig, qint64 productId, const QString& text) {
    SupplierCatalogStepper* stepper = rig.page->stepperOf(productId);
    QVERIFY(stepper);
    stepper->field()->setFocus();
    stepper->field()->selectAll();
    QTest::keyClick(stepper->field(), Qt::Key_Backspace);
    QTest::keyClicks(stepper->field(), text);
    rig.settle();
}

SupplierCatalogTileDelegate::TileTexts scpTile(CatalogRig& rig, qint64 productId) {
    return rig.page->delegate()->textsAt(rig.page->model()->rowOf(productId));
}

}  // namespace

class SupplierCatalogPageTest : public QObject {
    Q_OBJECT
private slots:
    void init() { l10n::setLanguage(u"ru"); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Half a unit in stock adds half a unit and leaves no more to add; typed quantities read a
    // comma as a point, come down to the stock, keep "2." as typed, and 0 committed gives "Add"
    // back.
    void stepperFollowsTheStock() {
        CatalogRig rig;
        rig.state->products = {
            {.id = 1, .name = "Sut", .stock = 0.5}, {.id = 2, .name = "Un", .stock = 20}, {.id = 3, .name = "Tuz"}};
        rig.showCatalog();
        scpEnterOn(rig, 1);
        QCOMPARE(rig.page->cart().value(1), 0.5);
        SupplierCatalogStepper* half = rig.page->stepperOf(1);
        QVERIFY(half);
        QCOMPARE(half->field()->text(), u"0.5"_s);
        QVERIFY(!half->plusButton()->isEnabled());
        QCOMPARE(half->plusButton()->toolTip(), u"Больше нет на складе"_s);
        QVERIFY(half->field()->hasFocus());

        scpEnterOn(rig, 3);
        QCOMPARE(rig.page->cart().value(3), 1.0);
        scpType(rig, 3, u"12,5"_s);
        QCOMPARE(rig.page->cart().value(3), 12.5);
        QCOMPARE(rig.page->stepperOf(3)->field()->text(), u"12.5"_s);
        scpType(rig, 3, u"2."_s);
        QCOMPARE(rig.page->cart().value(3), 2.0);
        QCOMPARE(rig.page->stepperOf(3)->field()->text(), u"2."_s);
        QVERIFY(rig.page->stepperOf(3)->plusButton()->isEnabled());
        QTest::mouseClick(rig.page->stepperOf(3)->plusButton(), Qt::LeftButton);
        QCOMPARE(rig.page->cart().value(3), 3.0);
        QCOMPARE(rig.page->stepperOf(3)->field()->text(), u"3"_s);

        scpEnterOn(rig, 2);
        scpType(rig, 2, u"100"_s);
        QCOMPARE(rig.page->cart().value(2), 20.0);
        QCOMPARE(rig.page->stepperOf(2)->field()->text(), u"20"_s);
        // Typed again while the cart already holds the stock: the field still shows the stock.
        scpType(rig, 2, u"100"_s);
        QCOMPARE(rig.page->stepperOf(2)->field()->text(), u"20"_s);
        QVERIFY(!rig.page->stepperOf(2)->plusButton()->isEnabled());

        // "0.5" typed key by key: the 0 on the way removes nothing.
        scpType(rig, 2, u"0.5"_s);
        QCOMPARE(rig.page->cart().value(2), 0.5);
        scpType(rig, 2, u"0"_s);
        QCOMPARE(rig.page->cart().value(2), 0.5);
        QCOMPARE(rig.page->stepperOf(2)->field()->text(), u"0"_s);
        QTest::keyClick(rig.page->stepperOf(2)->field(), Qt::Key_Return);
        rig.settle();
        QVERIFY(!rig.page->cart().contains(2));
        rig.settle();
        QVERIFY(!rig.page->stepperOf(2));
        QCOMPARE(scpTile(rig, 2).control, u"Добавить"_s);
        QTest::mouseClick(rig.page->stepperOf(1)->minusButton(), Qt::LeftButton);
        QVERIFY(!rig.page->cart().contains(1));
        QCOMPARE(rig.page->cartBar()->countLabel()->text(), u"1 товаров"_s);
    }

    // A typed quantity is taken as typed or not at all: a text that is no number leaves the
    // cart as it was and the field shows it again once committed; never stripped to another
    // number ("1e3" is not 13, "-5" is not 5).
    void aTypedQuantityIsTakenAsTypedOrNotAtAll_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("inCart");
        QTest::addColumn<QString>("shown");  // once committed
        QTest::newRow("decimal comma") << u"2,5"_s << 2.5 << u"2.5"_s;
        QTest::newRow("grouped") << u"1 200"_s << 1200.0 << u"1 200"_s;
        QTest::newRow("exponent") << u"4e3"_s << 4.0 << u"4"_s;
        QTest::newRow("negative") << u"-5"_s << 1.0 << u"1"_s;
        QTest::newRow("letters") << u"x7"_s << 1.0 << u"1"_s;
        QTest::newRow("seven decimals") << u"0.1234567"_s << 0.123456 << u"0.123456"_s;
    }
    void aTypedQuantityIsTakenAsTypedOrNotAtAll() {
        QFETCH(QString, typed);
        QFETCH(double, inCart);
        QFETCH(QString, shown);
        CatalogRig rig;
        rig.state->products = {{.id = 3, .name = "Tuz"}};
        rig.showCatalog();
        scpEnterOn(rig, 3);
        QCOMPARE(rig.page->cart().value(3), 1.0);
        scpType(rig, 3, typed);
        QTest::keyClick(rig.page->stepperOf(3)->field(), Qt::Key_Return);
        rig.settle();
        QCOMPARE(rig.page->cart().value(3), inCart);
        QCOMPARE(rig.page->stepperOf(3)->field()->text(), shown);
    }

    // A mouse click on the painted "Add" of a tile adds it; an unavailable tile adds nothing.
    void clickingAddOnATile() {
        CatalogRig rig;
        rig.state->products = {{.id = 1, .name = "Sut"}, {.id = 2, .name = "Yog'", .available = false}};
        rig.showCatalog();
        QListView* grid = rig.page->grid();
        for (qint64 id : {2, 1}) {
            const QModelIndex index = rig.page->filter()->index(int(id) - 1, 0);
            const QRect control = SupplierCatalogTileDelegate::controlRect(grid->visualRect(index));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, control.center());
            rig.settle();
        }
        QCOMPARE(rig.page->cart().keys(), QList<qint64>{1});
        QCOMPARE(scpTile(rig, 2).control, u"Нет в наличии"_s);
        QVERIFY(scpTile(rig, 1).control.isEmpty());
        QVERIFY(rig.page->stepperOf(1));
    }

    // The press of a click may scroll the grid (the tile it makes current is brought into full
    // view): the tile the button went down on is added all the same; a release on another tile
    // adds nothing.
    void aClickAddsWhereItWentDown() {
        CatalogRig rig;
        for (int i = 1; i <= 30; ++i) rig.state->products.push_back({.id = i, .name = "Mahsulot " + std::to_string(i)});
        rig.showCatalog();
        QListView* grid = rig.page->grid();
        QVERIFY(grid->verticalScrollBar()->maximum() > 30);
        const auto addAt = [&](qint64 id) {
            return SupplierCatalogTileDelegate::controlRect(grid->visualRect(rig.page->filter()->index(int(id) - 1, 0)))
                .center();
        };
        const QPoint at = addAt(2);
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at);
        grid->verticalScrollBar()->setValue(27);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
        rig.settle();
        QVERIFY(rig.page->cart().contains(2));

        grid->verticalScrollBar()->setValue(0);
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, addAt(3));
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, addAt(4));
        rig.settle();
        QVERIFY(!rig.page->cart().contains(3));
        QVERIFY(!rig.page->cart().contains(4));
    }

    // From the wholesale minimum on, the tile's price is the wholesale one, in blue, and the
    // totals use it; below it the plain price.
    void wholesaleFromItsMinimum() {
        CatalogRig rig;
        rig.state->products = {{.id = 1, .name = "Guruch", .price = 1000, .wholesalePrice = 800, .wholesaleMin = 10}};
        rig.showCatalog();
        QCOMPARE(scpTile(rig, 1).wholesaleLine, u"Опт: 800 (от 10)"_s);
        scpEnterOn(rig, 1);
        scpType(rig, 1, u"10"_s);
        QCOMPARE(scpTile(rig, 1).price, u"800 UZS / шт"_s);
        QVERIFY(scpTile(rig, 1).wholesale);
        QCOMPARE(rig.page->cartBar()->totalsLabel()->text(), u"8 000 UZS"_s);
        scpType(rig, 1, u"9"_s);
        QCOMPARE(scpTile(rig, 1).price, u"1 000 UZS / шт"_s);
        QVERIFY(!scpTile(rig, 1).wholesale);
        QCOMPARE(rig.page->cartBar()->totalsLabel()->text(), u"9 000 UZS"_s);
        l10n::setLanguage(u"uz");
        QCOMPARE(scpTile(rig, 1).wholesaleLine, u"Ulgurji: 800 (10+)"_s);
        QCOMPARE(rig.page->cartBar()->countLabel()->text(), u"1 ta mahsulot"_s);
    }

    // Two currencies sum apart; a product without price stays out of the totals but is ordered;
    // a search that finds nothing empties the grid only.
    void totalsAndSearch() {
        CatalogRig rig;
        rig.state->products = {{.id = 1, .name = "Guruch", .price = 1500, .currency = "uzs"},
                               {.id = 2, .name = "Kofe", .price = 2.5, .currency = "USD"},
                               {.id = 3, .name = "Sovg'a", .price = std::nullopt}};
        rig.showCatalog();
        QCOMPARE(scpTile(rig, 3).price, u"—"_s);
        scpEnterOn(rig, 1);
        scpType(rig, 1, u"2"_s);
        scpEnterOn(rig, 2);
        scpType(rig, 2, u"3"_s);
        scpEnterOn(rig, 3);
        QCOMPARE(rig.page->cartBar()->totalsLabel()->text(), u"3 000 UZS · 7.5 USD"_s);

        QTest::keyClicks(rig.page->searchField(), u"  yo'q narsa "_s);
        rig.settle();
        QCOMPARE(rig.page->filter()->rowCount(), 0);
        QCOMPARE(rig.page->shownBody(), rig.page->grid());
        QVERIFY(rig.page->cartBar()->isVisible());
        QCOMPARE(rig.page->cartBar()->countLabel()->text(), u"3 товаров"_s);
        QCOMPARE(rig.page->cartBar()->totalsLabel()->text(), u"3 000 UZS · 7.5 USD"_s);
        // Back in view, the steppers are back too.
        rig.page->searchField()->clear();
        rig.settle();
        QCOMPARE(rig.page->filter()->rowCount(), 3);
        QVERIFY(rig.page->stepperOf(2));
        QCOMPARE(rig.page->stepperOf(2)->field()->text(), u"3"_s);

        rig.service.reply("POST", suppliercatalogtest::orderRoute, Reply::json(201, Json{{"data", {{"id", 1}}}}));
        rig.page->searchField()->setText(u"kofe"_s);
        rig.settle();
        QCOMPARE(rig.page->filter()->rowCount(), 1);
        QTest::mouseClick(rig.page->cartBar()->orderButton(), Qt::LeftButton);
        rig.settle();
        auto* confirm = qobject_cast<SupplierCatalogConfirmContent*>(rig.top()->content());
        QVERIFY(confirm);
        QCOMPARE(confirm->lineTexts().size(), 3);
        QCOMPARE(confirm->lineTexts().at(2), (QStringList{u"Sovg'a"_s, u"1 шт  ×  "_s, u"0 UZS"_s}));
        QCOMPARE(confirm->totalsText(), u"3 000 UZS · 7.5 USD"_s);
        QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
        rig.settle();
        const Json items = rig.service.lastRequest("POST", suppliercatalogtest::orderRoute)->json()["items"];
        QCOMPARE(items.size(), 3u);
        QCOMPARE(items[2]["product_id"].get<qint64>(), 3);
    }

    // The order goes out as the cart and the dialog say: a blank note sends none, a day whose
    // hour was not picked is delivered at 12:00; then the orders reload, the cart empties and
    // the page goes back.
    void checkoutSendsTheCart() {
        CatalogRig rig;
        rig.state->products = {
            {.id = 3, .name = "Guruch"}, {.id = 4, .name = "Un"}, {.id = 5, .name = "Sut", .stock = 0.5}};
        rig.service.reply("POST", suppliercatalogtest::orderRoute,
                          Reply::json(201, Json{{"data", {{"id", 81}, {"status", "pending"}}}}));
        rig.nav.poppable = true;
        rig.showCatalog();
        const Subscription orders = rig.container().listen(supplierOrdersProvider(7), [] {});
        rig.settle();
        const int ordersBefore = rig.service.count("GET", u"api/mobile/shops/{shop}/user-orders/outgoing"_s);
        scpEnterOn(rig, 3);
        scpType(rig, 3, u"2"_s);
        scpEnterOn(rig, 5);

        QTest::mouseClick(rig.page->cartBar()->orderButton(), Qt::LeftButton);
        rig.settle();
        auto* confirm = qobject_cast<SupplierCatalogConfirmContent*>(rig.top()->content());
        QVERIFY(confirm);
        QCOMPARE(confirm->deliveryValue()->text(), u"Выбрать"_s);
        QVERIFY(!confirm->deliveryClear()->isVisible());
        QTest::keyClicks(confirm->noteEdit(), u"  "_s);
        QTest::mouseClick(confirm->deliveryField(), Qt::LeftButton);
        rig.settle();
        QPushButton* ok = rig.window->findChild<QPushButton*>(u"datePickerOk"_s);
        QVERIFY(ok);
        QTest::mouseClick(ok, Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.top()->content()->objectName(), u"timePicker"_s);
        QTest::keyClick(rig.top(), Qt::Key_Escape);
        rig.settle();
        const QDate today = rig.tc->clock().now().toLocalTime().date();
        QCOMPARE(confirm->deliveryAt(), QDateTime(today, QTime(12, 0)));
        QCOMPARE(confirm->deliveryValue()->text(), format::formatDateTime(QDateTime(today, QTime(12, 0))));
        QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
        rig.settle();

        const auto sent = rig.service.lastRequest("POST", suppliercatalogtest::orderRoute);
        QVERIFY(sent);
        QCOMPARE(sent->params.value(u"shop"_s), u"3"_s);
        QCOMPARE(QString::fromStdString(sent->json().dump()),
                 uR"({"supplier_id":7,"delivery_at":")"_s + today.toString(u"yyyy-MM-dd"_s) +
                     uR"( 12:00:00","items":[{"product_id":3,"quantity":2},{"product_id":5,"quantity":0.5}]})"_s);
        QCOMPARE(rig.toasts(), QStringList{u"Заказ отправлен"_s});
        QVERIFY(rig.page->cart().isEmpty());
        QVERIFY(!rig.page->cartBar()->isVisible());
        QCOMPARE(rig.nav.moves(), QStringList{u"<pop>"_s});
        QCOMPARE(rig.service.count("GET", u"api/mobile/shops/{shop}/user-orders/outgoing"_s), ordersBefore + 1);
    }

    // Dismissing the dialog sends nothing; a refusal keeps the cart; an out-of-stock answer
    // removes the product it names and reloads the catalog, whose new stock the cart follows.
    void refusalsKeepTheCart() {
        CatalogRig rig;
        rig.state->products = {{.id = 3, .name = "Guruch", .stock = 50}, {.id = 5, .name = "Sut"}};
        rig.showCatalog();
        scpEnterOn(rig, 3);
        scpType(rig, 3, u"40"_s);
        scpEnterOn(rig, 5);
        QTest::mouseClick(rig.page->cartBar()->orderButton(), Qt::LeftButton);
        rig.settle();
        rig.top()->dismiss();
        rig.settle();
        QCOMPARE(rig.service.count("POST", suppliercatalogtest::orderRoute), 0);

        // While the order is out the button spins and takes no clicks.
        auto busy = std::make_shared<QList<bool>>();
        QPointer<SupplierCatalogPage> page = rig.page;
        rig.service.handle("POST", suppliercatalogtest::orderRoute, [busy, page](const testkit::Request&) {
            *busy << (page && page->isSubmitting() && page->cartBar()->orderButton()->isBusy());
            return Reply::json(422, Json{{"message", "Mahsulot yetarli emas"},
                                         {"error", {{"code", "out_of_stock"}, {"product_id", 5}}}});
        });
        rig.state->products[0].stock = 30;
        const int loads = rig.catalogLoads();
        QTest::mouseClick(rig.page->cartBar()->orderButton(), Qt::LeftButton);
        rig.settle();
        auto* confirm = qobject_cast<SupplierCatalogConfirmContent*>(rig.top()->content());
        QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(*busy, QList<bool>{true});
        QVERIFY(!rig.page->isSubmitting());
        QCOMPARE(rig.toasts(), QStringList{u"Mahsulot yetarli emas"_s});
        QCOMPARE(rig.catalogLoads(), loads + 1);
        QCOMPARE(rig.page->cart(), (SupplierCatalogCart{{3, 30.0}}));
        QCOMPARE(rig.page->stepperOf(3)->field()->text(), u"30"_s);
        QVERIFY(rig.nav.calls.empty());

        // Another refusal: the message, nothing removed, nothing reloaded.
        rig.service.reply("POST", suppliercatalogtest::orderRoute, Reply::json(500, Json{{"message", "Xato"}}));
        QTest::mouseClick(rig.page->cartBar()->orderButton(), Qt::LeftButton);
        rig.settle();
        confirm = qobject_cast<SupplierCatalogConfirmContent*>(rig.top()->content());
        QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.page->cart(), (SupplierCatalogCart{{3, 30.0}}));
        QCOMPARE(rig.catalogLoads(), loads + 1);
    }

    // A page closed while its order is out shows nothing of the answer.
    void closedWhileSending() {
        CatalogRig rig;
        rig.state->products = {{.id = 3, .name = "Guruch"}};
        rig.showCatalog();
        scpEnterOn(rig, 3);
        QPointer<SupplierCatalogPage> page = rig.page;
        rig.service.handle("POST", suppliercatalogtest::orderRoute, [page](const testkit::Request&) {
            delete page.data();
            return Reply::json(201, Json{{"data", {{"id", 1}}}});
        });
        QTest::mouseClick(rig.page->cartBar()->orderButton(), Qt::LeftButton);
        rig.settle();
        auto* confirm = qobject_cast<SupplierCatalogConfirmContent*>(rig.top()->content());
        QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
        rig.settle();
        QVERIFY(!page);
        QCOMPARE(rig.service.count("POST", suppliercatalogtest::orderRoute), 1);
        QVERIFY(rig.toasts().isEmpty());
        QVERIFY(rig.nav.calls.empty());
    }

    // Over the demo service: its supplier shop's catalog shows with its folders, and an order
    // of its first product goes through.
    void ordersFromTheDemoSupplierShop() {
        supplierspagetest::PageRig rig({}, true, Json::object(), true);
        l10n::setLanguage(u"ru");
        rig.nav.poppable = true;
        rig.window->resize(1280, 800);
        // Supplier 4 of the demo shop is itself a shop with a catalog.
        auto* page = new SupplierCatalogPage(rig.container(), 4, std::nullopt, rig.window.get());
        rig.window->layout()->addWidget(page);
        page->show();
        rig.settle();
        QCOMPARE(page->shownBody(), page->grid());
        QVERIFY(page->model()->rowCount() > 0);
        QCOMPARE(page->folderChips().size(), page->model()->catalog().folders.size() + 1);
        QVERIFY(!page->nameLabel()->isVisible());
        const CatalogProduct first = page->model()->at(0);
        page->grid()->setFocus();
        page->grid()->setCurrentIndex(page->filter()->index(0, 0));
        QTest::keyClick(page->grid(), Qt::Key_Space);
        rig.settle();
        QCOMPARE(page->cart().keys(), QList<qint64>{first.id});
        QTest::mouseClick(page->cartBar()->orderButton(), Qt::LeftButton);
        rig.settle();
        auto* confirm = qobject_cast<SupplierCatalogConfirmContent*>(overlaytest::topDialog(*rig.host)->content());
        QVERIFY(confirm);
        QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(overlaytest::toastTexts(*rig.host), QStringList{u"Заказ отправлен"_s});
        QVERIFY(page->cart().isEmpty());
        QCOMPARE(rig.nav.moves(), QStringList{u"<pop>"_s});
    }

    // A newly delivered catalog drops products gone or unavailable and lowers quantities above
    // the new stock; the folder chips filter the grid, but the cart keeps what they hide.
    void cartFollowsANewCatalog() {
        CatalogRig rig;
        rig.state->folders = Json::array({Json{{"id", 1}, {"name", "Ichimlik"}, {"products_count", 2}},
                                          Json{{"id", 2}, {"name", "Non"}, {"products_count", "1"}}});
        rig.state->products = {{.id = 1, .name = "Suv", .folders = {1}},
                               {.id = 2, .name = "Sharbat", .stock = 9, .folders = {1}},
                               {.id = 3, .name = "Non", .folders = {2}}};
        rig.showCatalog();
        const QList<AppButton*> chips = rig.page->folderChips();
        QCOMPARE(chips.size(), 3);
        QCOMPARE(chips[0]->text(), u"Все"_s);
        QCOMPARE(chips[2]->text(), u"Non (1)"_s);
        QVERIFY(chips[0]->isChecked());
        for (qint64 id : {1, 2, 3}) scpEnterOn(rig, id);
        scpType(rig, 2, u"8"_s);
        QTest::mouseClick(chips[2], Qt::LeftButton);
        QCOMPARE(rig.page->filter()->rowCount(), 1);
        QVERIFY(chips[2]->isChecked() && !chips[0]->isChecked());

        rig.state->products[1].stock = 4;
        rig.state->products[0].available = false;
        rig.state->products.pop_back();
        QTest::mouseClick(rig.page->reloadButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.page->cart(), (SupplierCatalogCart{{2, 4.0}}));
        QTest::mouseClick(rig.page->folderChips()[1], Qt::LeftButton);
        QCOMPARE(rig.page->stepperOf(2)->field()->text(), u"4"_s);
    }

    // Nothing loaded: the spinner; a failure: its message and a retry; no products at all: the
    // empty panel; the name under the title; back goes to the profile when nothing is below.
    void bodyStates() {
        CatalogRig rig;
        rig.state->fails = true;
        rig.showCatalog();
        QCOMPARE(rig.page->shownBody(), rig.page->errorView());
        QCOMPARE(rig.page->errorView()->message(), u"Katalog yuklanmadi"_s);
        QVERIFY(!rig.page->cartBar()->isVisible());
        QCOMPARE(rig.page->nameLabel()->text(), u"Ulgurji Savdo"_s);
        rig.state->fails = false;
        QTest::mouseClick(rig.page->errorView()->retryButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.page->shownBody()->findChild<EmptyState*>(), rig.page->emptyState());
        QCOMPARE(rig.page->emptyState()->title(), u"В этом магазине нет видимых товаров"_s);
        QVERIFY(!rig.page->folderChips().size());
        QTest::mouseClick(rig.page->backButton(), Qt::LeftButton);
        QCOMPARE(rig.nav.moves(), QStringList{u"replace /suppliers/7"_s});
    }
};

BEXLORA_TEST(SupplierCatalogPageTest)
#include "supplier_catalog_page_test.moc"
