// The worst UI freeze while the client page opens on a client whose name is 10,000,000
// characters, against the same page on a normal name (the floor): from the page asking for the
// client until it is painted, the longest gap of a 1 ms heartbeat on the UI thread. The page runs
// over the test kit's fake service, as the page tests build it (the service answers on the UI
// thread too, from an answer encoded beforehand).
// Built, not run by CTest: `bench_client_profile_long_names` (medians of 3; add a number of runs).
#include "features/client_profile/presentation/client_profile_page.h"
#include "features/client_profile/presentation/profile_page_test_support.h"
#include "testkit/stall.h"

#include <QtWidgets/QApplication>

#include <cstdio>

namespace {

struct Shown {
    bool ok = false;
    double stallMs = 0;
    double totalMs = 0;
};

Shown benchClientPage(const std::string& name) {
    profilepagetest::PageRig rig;
    rig.client(Json{{"name", name}});
    rig.selectShop();
    rig.settle();
    testkit::Heartbeat heart;
    QElapsedTimer total;
    heart.start();
    total.start();
    auto* page = new ClientProfilePage(rig.container(), profilepagetest::clientId);
    rig.window->layout()->addWidget(page);
    page->show();
    Shown shown;
    // "—" until the client has loaded; both names start with "Mirzo".
    shown.ok = testkit::pumpUntil([page] { return page->shownName().startsWith(u"Mirzo"); }, {&rig.tc->clock()});
    (void)rig.window->grab();
    shown.stallMs = heart.stopMs();
    shown.totalMs = double(total.nsecsElapsed()) / 1e6;
    if (!shown.ok) std::fprintf(stderr, "long_names: the client page never showed the name\n");
    rig.settle();
    return shown;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    widgettest::prepareApplication();
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    const std::string longName = testkit::longName();
    QList<double> floor, client;
    bool ok = true;
    for (int i = 0; i < runs; ++i) {
        const Shown normal = benchClientPage("Mirzo Karimov");
        const Shown big = benchClientPage(longName);
        ok = ok && normal.ok && big.ok;
        floor << normal.stallMs;
        client << big.stallMs;
        std::printf("run %d: floor_ms=%.1f (shown in %.0f ms) client_page_ms=%.1f (shown in %.0f ms)\n", i + 1,
                    normal.stallMs, normal.totalMs, big.stallMs, big.totalMs);
    }
    std::printf("long_names_client_page: client_page_ms=%.1f floor_ms=%.1f\n", testkit::median(client),
                testkit::median(floor));
    return ok ? 0 : 1;
}
