// The worst UI freeze while the debtors page opens on a list of twenty debtors, one of them named
// with 10,000,000 characters, against the same list of normal names (the floor): from the page
// asking for the list until its rows are painted, the longest gap of a 1 ms heartbeat on the UI
// thread. The page runs over the test kit's fake service, as the page tests build it (the service
// answers on the UI thread too, from an answer encoded beforehand).
// Built, not run by CTest: `bench_debtors_long_names` (medians of 3; add a number of runs).
#include "features/debtors/presentation/debtor_lists.h"
#include "features/debtors/presentation/debtors_page.h"
#include "features/debtors/presentation/debtors_page_test_support.h"
#include "testkit/stall.h"

#include <QtWidgets/QApplication>

#include <cstdio>

namespace {

struct Shown {
    bool ok = false;
    double stallMs = 0;
    double totalMs = 0;
};

Shown benchDebtors(const std::string& name) {
    debtorspagetest::PageRig r;
    Json rows = debtorspagetest::manyRows(19, 2);
    rows.insert(rows.begin(), debtorspagetest::debtorJson(1, name.c_str()));
    r.debtors(debtorspagetest::pageJson(rows));
    r.rig.shoptest::Rig::selectShop(3);
    r.settle();
    testkit::Heartbeat heart;
    QElapsedTimer total;
    heart.start();
    total.start();
    auto* page = r.host.setContent(new DebtorsPage(r.container(), nullptr));
    Shown shown;
    shown.ok = testkit::pumpUntil(
        [page] { return page->recentList() && page->recentList()->bodyState() == QLatin1String("rows"); },
        {&r.rig.tc->clock(), &r.host.clock});
    (void)r.host.window->grab();
    shown.stallMs = heart.stopMs();
    shown.totalMs = double(total.nsecsElapsed()) / 1e6;
    if (!shown.ok) std::fprintf(stderr, "long_names: the debtors list never showed its rows\n");
    r.settle();
    return shown;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    widgettest::prepareApplication();
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    const std::string longName = testkit::longName();
    QList<double> floor, debtors;
    bool ok = true;
    for (int i = 0; i < runs; ++i) {
        const Shown normal = benchDebtors("Mirzo Karimov");
        const Shown big = benchDebtors(longName);
        ok = ok && normal.ok && big.ok;
        floor << normal.stallMs;
        debtors << big.stallMs;
        std::printf("run %d: floor_ms=%.1f (shown in %.0f ms) debtors_ms=%.1f (shown in %.0f ms)\n", i + 1,
                    normal.stallMs, normal.totalMs, big.stallMs, big.totalMs);
    }
    std::printf("long_names_debtors: debtors_ms=%.1f floor_ms=%.1f\n", testkit::median(debtors),
                testkit::median(floor));
    return ok ? 0 : 1;
}
