// Timing of a supplier's catalog: the demo supplier shop with 3,000 generated products (what
// `./run.sh --supplier-products 3000` seeds). One run times the JSON decode of the answer
// alone, then the decode, the catalog read from it, the grid's model and filter and the first
// paint of the grid with the tile delegate (offscreen); then keystrokes into the search, each
// timed until the filtered grid is repainted, beside one repaint of the grid as the floor
// under any keystroke.
// Built, not run by CTest: `bench_supplier_catalog` (medians of 5; add a number of runs).
#include "core/time/clock.h"
#include "devserver/demo/suppliers.h"
#include "devserver/demo/world.h"
#include "features/suppliers/data/supplier_catalog_models.h"
#include "features/suppliers/presentation/supplier_catalog_filter_model.h"
#include "features/suppliers/presentation/supplier_catalog_list_model.h"
#include "features/suppliers/presentation/supplier_catalog_tile_delegate.h"
#include "testkit/bench_demo.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int catalogBenchProducts = 3000;
constexpr double catalogBenchShownRatio = 3;
constexpr double catalogBenchFilterGoalMs = 16;
// A product code typed, then taken back key by key: from every product down to ten.
const QString catalogBenchTyped = u"sk-1012"_s;

QString catalogBenchPath() {
    return u"api/mobile/shops/%1/suppliers/%2/catalog"_s.arg(devserver::demoOwnedShopId)
        .arg(devserver::demoSupplierShop);
}

double catalogBenchMs(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

double catalogBenchDecode(const QByteArray& body) {
    QElapsedTimer t;
    t.start();
    const Json json = Json::parse(body.begin(), body.end(), nullptr, false);
    const double ms = catalogBenchMs(t);
    if (!json.is_object()) std::fprintf(stderr, "supplier_catalog: the answer is not JSON\n");
    return ms;
}

// The grid as the page builds it, with the search field above it.
struct CatalogBenchGrid {
    QWidget window;
    QLineEdit* search = nullptr;
    QListView* grid = nullptr;
    SupplierCatalogListModel* model = nullptr;
    SupplierCatalogFilterModel* filter = nullptr;

    CatalogBenchGrid() {
        window.resize(1280, 800);
        auto* column = new QVBoxLayout(&window);
        search = new QLineEdit(&window);
        column->addWidget(search);
        grid = new QListView(&window);
        setUpSupplierCatalogGrid(grid);
        column->addWidget(grid, 1);
        model = new SupplierCatalogListModel(grid);
        filter = new SupplierCatalogFilterModel(model, grid);
        grid->setModel(filter);
        grid->setItemDelegate(new SupplierCatalogTileDelegate(model, Clock::system(), grid));
        QObject::connect(search, &QLineEdit::textChanged, filter,
                         [this](const QString& text) { filter->setQuery(text); });
        window.show();
    }
};

struct CatalogBenchSteps {
    double decode = 0, read = 0, model = 0, paint = 0;
};

double catalogBenchShown(const QByteArray& body, int* rows, CatalogBenchSteps* steps) {
    QElapsedTimer t;
    t.start();
    auto lap = [&t, last = qint64(0)]() mutable {
        const qint64 now = t.nsecsElapsed();
        return double(now - std::exchange(last, now)) / 1e6;
    };
    const Json json = Json::parse(body.begin(), body.end(), nullptr, false);
    steps->decode = lap();
    const SupplierCatalog catalog = SupplierCatalog::fromJson(json);
    steps->read = lap();
    CatalogBenchGrid bench;
    bench.model->setCatalog(catalog);
    steps->model = lap();
    (void)bench.grid->grab();
    steps->paint = lap();
    *rows = bench.filter->rowCount();
    return catalogBenchMs(t);
}

// Each key from its event until the grid it filtered is painted; the floor: one repaint.
QList<double> catalogBenchKeys(CatalogBenchGrid& bench, double* floor, int* narrowest) {
    QList<double> keys;
    *narrowest = bench.filter->rowCount();
    bench.search->setFocus();
    const auto timeKey = [&](auto press) {
        QElapsedTimer t;
        t.start();
        press();
        (void)bench.grid->grab();
        keys << catalogBenchMs(t);
        *narrowest = std::min(*narrowest, bench.filter->rowCount());
    };
    for (QChar c : catalogBenchTyped) timeKey([&] { QTest::keyClicks(bench.search, QString(c)); });
    for (qsizetype i = 0; i < catalogBenchTyped.size(); ++i)
        timeKey([&] { QTest::keyClick(bench.search, Qt::Key_Backspace); });
    QElapsedTimer t;
    t.start();
    (void)bench.grid->grab();
    *floor = catalogBenchMs(t);
    return keys;
}
}  // namespace

int main(int argc, char** argv) {
    bench::useOffscreenUnlessNamed();
    QApplication app(argc, argv);
    bench::prepareLook();
    const int runs = bench::runsFrom(argc, argv);

    bench::DemoBench rig;
    rig.demo.seedSupplierProducts(catalogBenchProducts);
    if (!rig.start("supplier_catalog")) return 1;
    const QByteArray body = rig.get(catalogBenchPath());
    const SupplierCatalog check = SupplierCatalog::fromJson(Json::parse(body.begin(), body.end(), nullptr, false));
    std::printf("catalog: %lld products in %lld folders, %lld bytes\n", qlonglong(check.products.size()),
                qlonglong(check.folders.size()), qlonglong(body.size()));
    if (check.products.size() != catalogBenchProducts) {
        std::fprintf(stderr, "supplier_catalog: the demo catalog holds %lld products\n",
                     qlonglong(check.products.size()));
        return 1;
    }

    QList<double> decode, shown, filter, floors;
    int rows = 0, narrowest = 0;
    for (int i = 0; i < runs; ++i) {
        decode << catalogBenchDecode(body);
        CatalogBenchSteps steps;
        shown << catalogBenchShown(body, &rows, &steps);
        CatalogBenchGrid bench;
        bench.model->setCatalog(check);
        (void)bench.grid->grab();
        double floor = 0;
        const QList<double> keys = catalogBenchKeys(bench, &floor, &narrowest);
        filter << bench::median(keys);
        floors << floor;
        std::printf(
            "run %d: decode_ms=%.1f shown_ms=%.1f (decode %.1f, read %.1f, model %.1f, paint %.1f) rows=%d; "
            "%lld keys median_ms=%.2f max_ms=%.2f narrowest=%d; repaint floor_ms=%.2f\n",
            i + 1, decode.last(), shown.last(), steps.decode, steps.read, steps.model, steps.paint, rows,
            qlonglong(keys.size()), filter.last(), *std::max_element(keys.begin(), keys.end()), narrowest, floor);
        QCoreApplication::processEvents();
    }
    const double d = bench::median(decode);
    const double s = bench::median(shown);
    const double f = bench::median(filter);
    const double floor = bench::median(floors);
    const bool filtered = rows == catalogBenchProducts && narrowest < rows;
    std::printf("goal: shown_ms at most %.0f x decode_ms (%s: ratio %.2f)\n", catalogBenchShownRatio,
                s <= catalogBenchShownRatio * d ? "met" : "missed", d > 0 ? s / d : 0);
    std::printf("goal: filter_ms at most %.0f ms a key (%s); floor (one repaint of the grid) %.2f ms\n",
                catalogBenchFilterGoalMs, f <= catalogBenchFilterGoalMs ? "met" : "missed", floor);
    std::printf("supplier_catalog: products=%d decode_ms=%.1f shown_ms=%.1f filter_ms=%.2f\n", rows, d, s, f);
    return filtered ? 0 : 1;
}
