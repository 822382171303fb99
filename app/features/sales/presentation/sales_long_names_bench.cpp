// The worst UI freeze when a product's name is 10,000,000 characters: the point of sale opening
// on a product list that holds it (until the list is painted), and the checkout opening on a
// sale with that product in the cart (until the dialog is painted). The floor is the same screen
// on a normal name. Each is the longest gap of a 1 ms heartbeat on the UI thread. The screens run
// over the test kit's fake service, as the page tests build them (the service answers on the UI
// thread too, from an answer encoded beforehand).
// Built, not run by CTest: `bench_sales_long_names` (medians of 3; add a number of runs).
#include "core/state/spawn.h"
#include "features/sales/presentation/checkout_dialog.h"
#include "features/sales/presentation/pos_page.h"
#include "features/sales/presentation/pos_product_list_model.h"
#include "features/sales/sales_test_support.h"
#include "features/sklad/sklad_test_support.h"
#include "testkit/stall.h"

#include <QtWidgets/QApplication>

#include <cstdio>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// The outcome of one opening: whether the screen showed up, the longest gap in the heartbeat, and
// the time from the start until it was painted.
struct Shown {
    bool ok = false;
    double stallMs = 0;
    double totalMs = 0;
};

Json benchProduct(qint64 id, const std::string& name, const char* barcode, double price) {
    return Json{{"id", id},
                {"name", name},
                {"barcode", barcode},
                {"code", "C" + std::to_string(id)},
                {"price", price},
                {"currency_id", 1},
                {"currency", {{"code", "UZS"}}},
                {"quantity", 50},
                {"unit", {{"name", "dona"}, {"short_name", "dona"}}}};
}

// Only the first product carries the name under test, so the floor and the long run list the same
// four rows and differ in that name alone. The meta block declares a single page of four, in step
// with the data.
Json benchProducts(const std::string& name) {
    Json data = Json::array();
    data.push_back(benchProduct(1, name, "4780000000001", 12000));
    data.push_back(benchProduct(2, "Cola 1L", "4780000000002", 9000));
    data.push_back(benchProduct(3, "Diet cola", "4780000000003", 9500));
    data.push_back(benchProduct(4, "Tea", "4780000000004", 5000));
    return Json{{"data", data},
                {"meta",
                 {{"current_page", 1},
                  {"last_page", 1},
                  {"total", 4},
                  {"trade_catalog", {{"capabilities", {{"product_units_currencies_v1", false}}}}}}}};
}

// Sign-in, the shop choice and the encoding of the answers are done before the clock starts, so
// the figures cover building the page, loading its list and painting it.
Shown benchPos(const std::string& name) {
    skladtest::Rig rig(true);
    rig.service.reply("GET", u"api/mobile/shops/{shopId}/inventory/products"_s,
                      testkit::Reply::json(200, benchProducts(name)));
    rig.service.reply("GET", u"api/mobile/shops/{shopId}/inventory/products/lookup"_s,
                      testkit::Reply::json(404, Json{{"message", "Not found"}}));
    rig.signIn();
    rig.selectShop(1);
    skladtest::Window window(rig, {1400, 860});
    rig.tc->waitForSettled(currentShopInfoProvider);
    rig.settle();
    testkit::Heartbeat heart;
    QElapsedTimer total;
    heart.start();
    total.start();
    auto* page = window.setContent(new sales::SalesPage(rig.container(), {}));
    Shown shown;
    shown.ok = testkit::pumpUntil([page] { return page->productModel()->rowCount() > 0; }, {&rig.tc->clock()});
    (void)window.window->grab();
    // Stopped after the grab, which renders the window at once, so painting the list is inside
    // both figures; the settling further down is outside them.
    shown.stallMs = heart.stopMs();
    shown.totalMs = double(total.nsecsElapsed()) / 1e6;
    if (!shown.ok) std::fprintf(stderr, "long_names: the point of sale never listed its products\n");
    rig.settle();
    return shown;
}

// Turns the dialog's task into one without a result for spawn. The task is taken by value, so this
// coroutine's frame owns it for as long as it waits.
QCoro::Task<void> benchKeepAnswer(QCoro::Task<std::optional<qint64>> task) { (void)co_await std::move(task); }

// Opens the checkout on a cart of one line. The replies, the host window and the cart are ready
// before the clock starts, so converting the long name to a QString is not measured.
Shown benchCheckout(const std::string& name) {
    salestest::Rig rig;
    const QString lists = u"api/mobile/shops/3/sales-calc-lists/{id}"_s;
    rig.service.reply("POST", lists + u"/clone"_s, testkit::Reply::json(201, Json{{"data", {{"id", 77}}}}));
    rig.service.reply("PUT", lists, testkit::Reply::json(200, Json::object()));
    rig.service.reply("GET", u"api/mobile/shops/3/shop-clients"_s,
                      testkit::Reply::json(200, Json{{"data", Json::array()}}));
    rig.service.reply("GET", u"api/mobile/shops/user-shops"_s,
                      testkit::Reply::json(200, Json{{"data", Json::array()}}));
    rig.service.reply(
        "GET", u"api/mobile/currencies"_s,
        testkit::Reply::json(200, Json{{"data", {{{"id", 1}, {"code", "UZS"}}, {{"id", 2}, {"code", "USD"}}}}}));
    widgettest::HostFixture screen({1400, 940});
    rig.settle();

    sales::SalesCalcItem line;
    line.label = QString::fromStdString(name);
    // 2 * 6000 = 12000 agrees with the line's result and with the total below, so the cart is
    // consistent in itself.
    line.expression = u"2*6000"_s;
    line.result = 12000;
    line.productId = 1;
    sales::SalesCalcSaveDebtArgs args;
    args.listId = 11;
    args.items = {line};
    args.total = 12000;
    sales::SaleCheckoutOptions options;
    options.currencyCodes = {{1, u"UZS"_s}, {2, u"USD"_s}};

    testkit::Heartbeat heart;
    QElapsedTimer total;
    heart.start();
    total.start();
    // The task ends with the dialog's answer, which nobody gives here. Waiting for it would block
    // the run, so it is started on its own and the pump below watches for the dialog.
    spawn(benchKeepAnswer(
        sales::showSaleCheckoutDialog(rig.container(), screen.window.get(), std::move(args), std::move(options))));
    Shown shown;
    // An open dialog is not enough: work it has started may still be running, and stopping then
    // would miss the stall that work causes.
    shown.ok = testkit::pumpUntil([&] { return screen.host->topDialog() && rig.tc->clock().realWorkInFlight() == 0; },
                                  {&rig.tc->clock(), &screen.clock});
    (void)screen.window->grab();
    shown.stallMs = heart.stopMs();
    shown.totalMs = double(total.nsecsElapsed()) / 1e6;
    if (!shown.ok) std::fprintf(stderr, "long_names: the checkout never opened\n");
    rig.settle();
    return shown;
}

}  // namespace

int main(int argc, char** argv) {
    // Lets the bench run without a display, while a platform set by the user is kept. It has to
    // come before QApplication, which reads the variable as it is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    widgettest::prepareApplication();
    // toInt gives 0 for a text that is no number and max lifts it to 1, so "abc" and "-2" both
    // mean one run; without an argument there are three.
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    const std::string longName = testkit::longName();
    QList<double> posFloor, pos, checkoutFloor, checkout;
    bool ok = true;
    for (int i = 0; i < runs; ++i) {
        // Floor and long name alternate within each round, so a slow spell of the machine tends to
        // fall on both.
        const Shown p0 = benchPos("Chocolate");
        const Shown p1 = benchPos(longName);
        const Shown c0 = benchCheckout("Chocolate");
        const Shown c1 = benchCheckout(longName);
        // One screen that fails to show makes the exit code 1, but the remaining rounds still run
        // and print.
        ok = ok && p0.ok && p1.ok && c0.ok && c1.ok;
        posFloor << p0.stallMs;
        pos << p1.stallMs;
        checkoutFloor << c0.stallMs;
        checkout << c1.stallMs;
        std::printf(
            "run %d: pos floor_ms=%.1f (shown in %.0f ms) pos_ms=%.1f (shown in %.0f ms); "
            "checkout floor_ms=%.1f (shown in %.0f ms) checkout_ms=%.1f (shown in %.0f ms)\n",
            i + 1, p0.stallMs, p0.totalMs, p1.stallMs, p1.totalMs, c0.stallMs, c0.totalMs, c1.stallMs, c1.totalMs);
    }
    // A median keeps a single slow round from deciding the figure: 12, 90 and 13 give 13.
    std::printf("long_names_sales: pos_ms=%.1f checkout_ms=%.1f pos_floor_ms=%.1f checkout_floor_ms=%.1f\n",
                testkit::median(pos), testkit::median(checkout), testkit::median(posFloor),
                testkit::median(checkoutFloor));
    return ok ? 0 : 1;
}
