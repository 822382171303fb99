// The products tab's stock view over the demo shop of 10,000 products, offscreen: the demo
// service's answer (its dead stock and out-of-stock blocks list thousands of products) from its
// text to a painted stock view inside the page's scroll area (decoded, read, laid out, painted),
// and the switch from the first tile to the longest list until it is painted again. Beside
// them, the bare decode of the same text as the floor. Built, not run by CTest:
// `bench_product_statistics` (medians of 5; add a number of runs to change). Goals: the first
// paint within 3 × the floor, a tile switch within one frame (16 ms).
#include "core/time/clock.h"
#include "devserver/demo/auth.h"
#include "devserver/demo/service.h"
#include "devserver/demo/world.h"
#include "devserver/fake_server.h"
#include "features/statistics/data/product_statistics_models.h"
#include "features/statistics/presentation/stats_stock_view.h"
#include "shared/format/calendar_days.h"
#include "testkit/bench.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>

#include <cstdio>
#include <memory>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int benchProducts = 10000;

double benchMs(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

void benchSettle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
    bench::useOffscreenUnlessNamed();
    QApplication app(argc, argv);
    bench::prepareLook();
    const int runs = bench::runsFrom(argc, argv);

    devserver::DemoService demo;
    demo.seedProducts(benchProducts);
    devserver::FakeServer server{Clock::system()};
    if (!server.listen()) {
        std::fprintf(stderr, "bench_product_statistics: the demo service does not listen\n");
        return 1;
    }
    demo.install(server);
    const QString today = format::isoDay(format::localDay(Clock::system().nowMs()));
    const QString path =
        u"api/mobile/monitoring/%1/product-statistics?currency_id=%2&basis=cost&start_date=%3"
        u"&end_date=%3&dead_days=30"_s.arg(devserver::demoOwnedShopId)
            .arg(devserver::demoSumId)
            .arg(today);
    const std::string text = bench::demoGet(server.baseUrl(), demo.tokenFor(devserver::demoUserId), path).toStdString();
    const stats::ProductStatistics probe = stats::ProductStatistics::fromJson(Json::parse(text));
    const int items = int(probe.outOfStock.items.size() + probe.lowStock.items.size() + probe.deadStock.items.size() +
                          probe.negativeMargin.items.size());
    // The longest list is the one switched to.
    stats::StockFilter longest = stats::StockFilter::deadStock;
    if (probe.outOfStock.items.size() > probe.deadStock.items.size()) longest = stats::StockFilter::outOfStock;
    if (items < 1000) {
        std::fprintf(stderr, "bench_product_statistics: the demo answer lists %d products\n", items);
        return 1;
    }

    QList<double> floor, firstPaint, tile;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        const Json bare = Json::parse(text);
        floor << benchMs(t);
        (void)bare;

        // The page's frame: a scroll area as wide as the program's window.
        auto scroll = std::make_unique<QScrollArea>();
        scroll->setWidgetResizable(true);
        scroll->resize(1280, 860);
        scroll->show();
        benchSettle();
        t.restart();
        auto* content = new stats::StockContent(stats::ProductStatistics::fromJson(Json::parse(text)), u"UZS"_s,
                                                stats::StockFilter::lowStock);
        scroll->setWidget(content);
        benchSettle();
        scroll->viewport()->repaint();
        firstPaint << benchMs(t);

        t.restart();
        content->select(longest);
        benchSettle();
        scroll->viewport()->repaint();
        tile << benchMs(t);
    }
    const double first = bench::median(firstPaint);
    const double json = bench::median(floor);
    const double tileMs = bench::median(tile);
    std::printf("first paint %.1f ms (goal %.1f: 3 x the decode), tile switch %.1f ms (goal 16)\n", first, 3 * json,
                tileMs);
    std::printf("product_statistics: items=%d json_floor_ms=%.1f first_paint_ms=%.1f tile_ms=%.1f\n", items, json,
                first, tileMs);
    return 0;
}
