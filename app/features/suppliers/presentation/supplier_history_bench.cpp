// Timing of a supplier's history against the bare decode of its answer: the demo service's
// long-history supplier with 5,000 generated records (what `./run.sh --supplier-records 5000`
// seeds). One run times the JSON decode alone, then the history read from the answer, the
// tab's rows (the model) and the first paint of its list with the row delegate (offscreen).
// Built, not run by CTest: `bench_supplier_history` (medians of 5; add a number of runs to change).
#include "core/time/clock.h"
#include "devserver/demo/suppliers.h"
#include "devserver/demo/world.h"
#include "features/suppliers/data/supplier_models.h"
#include "features/suppliers/presentation/supplier_history_list_model.h"
#include "features/suppliers/presentation/supplier_history_row_delegate.h"
#include "testkit/bench_demo.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int benchRecords = 5000;

QString supplierHistoryPath() {
    return u"api/mobile/shops/%1/supplier-transactions/history?supplier_id=%2&currency_id=%3"_s
        .arg(devserver::demoOwnedShopId)
        .arg(devserver::demoSupplierBulk)
        .arg(devserver::demoSumId);
}

double decodeOnly(const QByteArray& body) {
    QElapsedTimer t;
    t.start();
    const Json json = Json::parse(body.begin(), body.end(), nullptr, false);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (!json.is_object()) std::fprintf(stderr, "supplier_history: the answer is not JSON\n");
    return ms;
}

struct Steps {
    double decode = 0, read = 0, model = 0, paint = 0;
};

double decodeToFirstPaint(const QByteArray& body, int* rows, Steps* steps) {
    QElapsedTimer t;
    t.start();
    auto lap = [&t, last = qint64(0)]() mutable {
        const qint64 now = t.nsecsElapsed();
        return double(now - std::exchange(last, now)) / 1e6;
    };
    const Json json = Json::parse(body.begin(), body.end(), nullptr, false);
    steps->decode = lap();
    const SupplierHistory history = SupplierHistory::fromJson(json);
    steps->read = lap();
    // The tab's list as the tab builds it.
    QListView view;
    view.setUniformItemSizes(true);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(1000, 640);
    SupplierHistoryListModel model;
    view.setItemDelegate(new SupplierHistoryRowDelegate(&view));
    model.setHistory(history);
    view.setModel(&model);
    steps->model = lap();
    (void)view.grab();
    steps->paint = lap();
    *rows = model.rowCount();
    return double(t.nsecsElapsed()) / 1e6;
}
}  // namespace

int main(int argc, char** argv) {
    bench::useOffscreenUnlessNamed();
    QApplication app(argc, argv);
    bench::prepareLook();
    const int runs = bench::runsFrom(argc, argv);

    bench::DemoBench rig;
    rig.demo.seedSupplierRecords(benchRecords);
    if (!rig.start("supplier_history")) return 1;
    const QByteArray body = rig.get(supplierHistoryPath());
    const SupplierHistory check = SupplierHistory::fromJson(Json::parse(body.begin(), body.end(), nullptr, false));
    // About one record in eight is in dollars: the so'm history holds the rest.
    std::printf("history: %lld of %d records in so'm, %lld bytes\n", qlonglong(check.transactions.size()), benchRecords,
                qlonglong(body.size()));
    if (check.transactions.size() < benchRecords / 2) {
        std::fprintf(stderr, "supplier_history: the demo history holds %lld records\n",
                     qlonglong(check.transactions.size()));
        return 1;
    }

    QList<double> decode;
    QList<double> shown;
    int rows = 0;
    for (int i = 0; i < runs; ++i) {
        decode << decodeOnly(body);
        Steps steps;
        shown << decodeToFirstPaint(body, &rows, &steps);
        std::printf("run %d: decode_ms=%.1f shown_ms=%.1f (decode %.1f, read %.1f, model %.1f, paint %.1f) rows=%d\n",
                    i + 1, decode.last(), shown.last(), steps.decode, steps.read, steps.model, steps.paint, rows);
        QCoreApplication::processEvents();
    }
    const double d = bench::median(decode);
    const double s = bench::median(shown);
    std::printf("supplier_history: rows=%d decode_ms=%.0f shown_ms=%.0f ratio=%.2f\n", rows, d, s, s / d);
    return 0;
}
