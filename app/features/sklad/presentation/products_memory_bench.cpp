// What the warehouse page costs in resident memory when its list is one answer of 100,000
// products, against its floor, the bare read of the same answer (decoded and read as the program
// reads it): the page opened over the test kit's fake service (the demo shop, its product list
// answered by this one page) until the table holds every product and is painted, then closed.
// decoded_mb is the read's peak growth, shown_mb the page's growth with the table shown,
// after_leaving_mb what stays of it once the page is gone, all over start_mb, the resident size
// before the page opened (it was shown and closed once, on a short answer); peaks come from VmHWM,
// reset before each step. Also the longest stall of the UI thread meanwhile.
// Built, not run by CTest: `bench_products_memory` (add a number of products to change).
#include "features/sklad/data/sklad_models.h"
#include "features/sklad/presentation/product_table_model.h"
#include "features/sklad/presentation/sklad_page.h"
#include "features/sklad/sklad_test_support.h"
#include "testkit/bench.h"
#include "testkit/stall.h"

#include <QtWidgets/QApplication>

#include <malloc.h>

#include <cstdio>
#include <string>

#include "shared/models/json_io.h"
#include "shared/models/json_parse.h"

using namespace Qt::StringLiterals;

namespace {

std::string productsAnswer(int n) {
    Json items = Json::array();
    for (int i = 0; i < n; ++i) {
        const std::string code = std::to_string(100000 + i);
        items.push_back(Json{{"id", i + 1},
                             {"name", "Mahsulot " + std::to_string(i + 1)},
                             {"code", code},
                             {"barcode", "4780" + std::to_string(100000000 + i)},
                             {"price", 12000 + (i % 977) * 100},
                             {"quantity", i % 50},
                             {"unit_id", 1},
                             {"unit", {{"name", "dona"}, {"short_name", "dona"}}},
                             {"currency_id", 1},
                             {"currency", {{"code", "UZS"}}},
                             {"last_purchase_price", 9000 + (i % 977) * 100},
                             {"is_visible_to_clients", i % 2 == 0},
                             {"folder_ids", Json::array()}});
    }
    return Json{{"data", std::move(items)}, {"meta", {{"current_page", 1}, {"last_page", 1}, {"total", n}}}}.dump();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 100'000;

    skladtest::Rig rig;
    rig.signIn();
    rig.selectShop(1);
    // First a short answer, so that what the page's first showing loads for good (its code, fonts
    // and caches) is in the start figure; then the long one.
    auto served = std::make_shared<QByteArray>(QByteArray::fromStdString(productsAnswer(20)));
    rig.service.handle("GET", u"api/mobile/shops/{shop}/inventory/products"_s, [served](const testkit::Request&) {
        return skladtest::Reply::text(200, *served, "application/json");
    });
    skladtest::Window window(rig);
    rig.settle();
    SkladPage* warm = window.setContent(new SkladPage(rig.container()));
    (void)testkit::pumpUntil([warm] { return warm->model()->rowCount() > 0; }, {&rig.tc->clock()});
    delete warm;
    rig.settle();
    const QByteArray answer = QByteArray::fromStdString(productsAnswer(n));
    *served = answer;
    malloc_trim(0);

    // The floor: the answer's text decoded and read as the program reads it.
    double before = bench::residentMb();
    bench::resetPeak();
    {
        const std::optional<Json> decoded = parseJson(answer.toStdString());
        const SkladProductPage read = SkladProductPage::fromJson(*decoded, 1);
        if (read.items.size() != n) std::fprintf(stderr, "products_100k: %lld read\n", qlonglong(read.items.size()));
    }
    const double decodedMb = bench::peakMb() - before;
    malloc_trim(0);

    const double startMb = bench::residentMb();
    const double startHeapMb = bench::heapInUseMb();
    bench::resetPeak();
    testkit::Heartbeat heart;
    heart.start();
    SkladPage* page = window.setContent(new SkladPage(rig.container()));
    const bool shown = testkit::pumpUntil([page, n] { return page->model()->rowCount() >= n; }, {&rig.tc->clock()});
    (void)window.window->grab();
    const double stallMs = heart.stopMs();
    rig.settle();
    const int rows = page->model()->rowCount();
    const double shownMb = bench::residentMb() - startMb;
    const double shownPeakMb = bench::peakMb() - startMb;
    delete page;
    rig.settle();
    rig.settle();
    const double leftMb = bench::residentMb() - startMb;
    const double leftHeapMb = bench::heapInUseMb() - startHeapMb;
    if (!shown) std::fprintf(stderr, "products_100k: the table never showed its %d products\n", n);
    std::printf(
        "rows shown: %d of %d (%.1f MB of JSON); shown peak %.1f MB; longest UI stall %.0f ms; heap in use after "
        "leaving %+.1f MB\n",
        rows, n, double(answer.size()) / (1024.0 * 1024.0), shownPeakMb, stallMs, leftHeapMb);
    std::printf("products_100k: decoded_mb=%.1f shown_mb=%.1f ratio=%.2f after_leaving_mb=%.1f start_mb=%.1f\n",
                decodedMb, shownMb, decodedMb > 0 ? shownMb / decodedMb : 0, leftMb, startMb);
    return shown ? 0 : 1;
}
