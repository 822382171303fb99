// Timing of the directory list against the bare decode of its answer: the demo service's shop of
// 10,000 clients, its whole directory at once. One run times the JSON decode alone, then the
// directory read from the answer's text (as the repository reads it), the list's order, the
// model and the first paint of the list (offscreen).
// Built, not run by CTest: `bench_debtors_list` (medians of 5; add a number of runs to change).
#include "core/state/container.h"
#include "core/time/clock.h"
#include "features/debtors/presentation/debtor_lists.h"
#include "testkit/bench_demo.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int benchClients = 10000;

// No shop, no session: the bench's container holds the selection alone.
class BenchSelection : public DebtorSelection {
protected:
    QList<qint64> build(Ref) override { return {}; }
};

double decodeOnly(const QByteArray& body) {
    QElapsedTimer t;
    t.start();
    const Json json = Json::parse(body.begin(), body.end(), nullptr, false);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (!json.is_object()) std::fprintf(stderr, "debtors_list: the answer is not JSON\n");
    return ms;
}

struct Steps {
    double directory = 0, order = 0, model = 0, paint = 0;
};

double decodeToFirstPaint(const QByteArray& body, ProviderContainer& container, int* rowsShown, Steps* steps) {
    QElapsedTimer t;
    t.start();
    auto lap = [&t, last = qint64(0)]() mutable {
        const qint64 now = t.nsecsElapsed();
        return double(now - std::exchange(last, now)) / 1e6;
    };
    const ClientDirectory directory = ClientDirectory::fromJsonText(std::string_view(body.constData(), body.size()));
    steps->directory = lap();
    // The list's own order and letter headers, as the directory list builds them.
    QList<Debtor> rows = debtorlist::directoryRows(directory.rows, DebtorsQuery{}, DebtorsView{});
    steps->order = lap();
    DebtorListView view(container);
    view.resize(1000, 640);
    view.showRows(std::move(rows), true, directory.currencyCode);
    steps->model = lap();
    (void)view.grab();
    steps->paint = lap();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    *rowsShown = view.takePaintedCount();
    return ms;
}
}  // namespace

int main(int argc, char** argv) {
    bench::useOffscreenUnlessNamed();
    QApplication app(argc, argv);
    bench::prepareLook();
    const int runs = bench::runsFrom(argc, argv);

    bench::DemoBench rig;
    rig.demo.seedClients(benchClients);
    if (!rig.start("debtors_list")) return 1;
    const QByteArray body = rig.get(u"api/mobile/shops/1/clients-directory"_s);
    const ClientDirectory check = ClientDirectory::fromJson(Json::parse(body.begin(), body.end(), nullptr, false));
    std::printf("directory: %lld rows, %lld bytes\n", qlonglong(check.rows.size()), qlonglong(body.size()));
    if (ClientDirectory::fromJsonText(std::string_view(body.constData(), body.size())) != check) {
        std::fprintf(stderr, "debtors_list: the directory read from the text differs from the decoded one\n");
        return 1;
    }
    if (check.rows.size() < benchClients) {
        std::fprintf(stderr, "debtors_list: the demo directory holds %lld rows\n", qlonglong(check.rows.size()));
        return 1;
    }

    ProviderContainer container(
        Clock::system(), {debtorSelectionProvider.overrideWith([] { return std::make_unique<BenchSelection>(); })});
    QList<double> decode;
    QList<double> paint;
    for (int i = 0; i < runs; ++i) {
        decode << decodeOnly(body);
        int painted = 0;
        Steps steps;
        paint << decodeToFirstPaint(body, container, &painted, &steps);
        std::printf(
            "run %d: decode_ms=%.1f first_paint_ms=%.1f (directory %.1f, order %.1f, model %.1f, paint %.1f) "
            "rows_painted=%d\n",
            i + 1, decode.last(), paint.last(), steps.directory, steps.order, steps.model, steps.paint, painted);
        QCoreApplication::processEvents();
    }
    const double d = bench::median(decode);
    const double p = bench::median(paint);
    std::printf("debtors_list: decode_ms=%.0f first_paint_ms=%.0f ratio=%.2f\n", d, p, p / d);
    return 0;
}
