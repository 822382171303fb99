// A cashier's speed: the point-of-sale page over the demo warehouse of 10,000 products, offscreen.
// One run scans a product's 13-digit barcode (13 keys and Enter, as a USB scanner types them)
// of a loaded product and times it until the product's line is shown (and painted) in the cart.
// Beside it, one repaint of the page as the scan left it: the floor under any scan.
// Built, not run by CTest: `bench_pos` (medians of 9; add a number of runs to change).
#include "core/config/env_provider.h"
#include "core/realtime/realtime_provider.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/storage/local_storage_provider.h"
#include "devserver/demo/auth.h"
#include "devserver/demo/service.h"
#include "devserver/fake_server.h"
#include "features/sales/presentation/pos_page.h"
#include "features/sales/presentation/pos_widgets.h"
#include "features/sales/sales_controller.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/overlay_host.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
constexpr int benchProducts = 10000;

double benchMedian(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// Real events until pred holds or ms have passed.
bool benchPumpUntil(const std::function<bool()>& pred, qint64 ms) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A signed-in program over the demo service on the real clock, with the page in a window.
struct PosBench {
    devserver::DemoService demo;
    devserver::FakeServer server{Clock::system()};
    QTemporaryDir dir;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    sales::SalesPage* page = nullptr;

    bool start() {
        demo.seedProducts(benchProducts);
        if (!server.listen()) return false;
        demo.install(server);
        // The service as the development host: no probe of a production host.
        const EnvUrls urls{QString(), QString(), server.baseUrl()};
        container = std::make_unique<ProviderContainer>(
            Clock::system(),
            std::vector<Override>{storeDirectoryProvider.overrideWithValue(dir.path()),
                                  envProvider.overrideWith([urls](Ref) { return std::make_unique<Env>(urls); }),
                                  realtimeUserProvider.overrideWith([](Ref) { return std::optional<qint64>(); })});
        LocalStorage& store = container->read(localStorageProvider);
        QCoro::waitFor(store.init());
        QCoro::waitFor(store.setToken(demo.tokenFor(devserver::DemoAuth::demoUserId)));
        QCoro::waitFor(store.setID(devserver::DemoAuth::demoUserId));
        QCoro::waitFor(store.setUserType(u"OWNER"_s));
        Subscription shops = container->listen(userShopsProvider, [] {});
        benchPumpUntil([this] { return !container->read(userShopsProvider).isLoading(); }, 30'000);
        (void)container->read(selectedShopProvider);
        for (const UserShop& shop : container->read(userShopsProvider).value().data)
            if (shop.id == 1) QCoro::waitFor(container->notifier(selectedShopProvider).select(shop));

        window = std::make_unique<QWidget>();
        window->resize(1600, 900);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        new OverlayHost(window.get());
        page = new sales::SalesPage(*container, {}, window.get());
        layout->addWidget(page);
        window->show();
        window->activateWindow();
        QWidget* w = window.get();
        (void)QTest::qWaitFor([w] { return w->isActiveWindow(); });
        return benchPumpUntil(
            [this] {
                const AsyncValue<std::optional<ShopInfo>> info = container->read(currentShopInfoProvider);
                return page->productModel()->rowCount() > 0 && info.hasValue() && page->searchField()->hasFocus();
            },
            60'000);
    }

    // 13 keys and Enter into the search field, as fast as a scanner, until the line is shown.
    double scanToLine(const QString& code, qint64 productId) {
        page->searchField()->setFocus();
        QCoreApplication::processEvents();
        const auto shown = [this, productId] {
            for (sales::PosCartRow* row : page->cartRows())
                if (row->line().product.id == productId && row->isVisible()) return true;
            return false;
        };
        QElapsedTimer t;
        t.start();
        auto lap = [&t, last = qint64(0)]() mutable {
            const qint64 now = t.nsecsElapsed();
            return double(now - std::exchange(last, now)) / 1e6;
        };
        for (QChar c : code) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        steps.keys = lap();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        steps.enter = lap();
        const bool ok = benchPumpUntil(shown, 10'000);
        steps.pump = lap();
        (void)page->grab();
        steps.grab = lap();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (!ok) std::fprintf(stderr, "pos: the line of %s was never shown\n", qPrintable(code));
        return ms;
    }

    // One repaint of the page as the scan left it: what no scan can go below.
    double repaint() {
        QElapsedTimer t;
        t.start();
        (void)page->grab();
        return double(t.nsecsElapsed()) / 1e6;
    }

    struct Steps {
        double keys = 0, enter = 0, pump = 0, grab = 0;
    } steps;

    void emptyCart() {
        container->notifier(sales::posCartProvider(0)).clear();
        QCoreApplication::processEvents();
    }
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    theme::loadFonts();
    AppTheme::apply(Brightness::Light);
    l10n::setLanguage(u"uz");
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 9;

    PosBench bench;
    if (!bench.start()) {
        std::fprintf(stderr, "pos: the product list never loaded\n");
        return 1;
    }
    const sales::PosProductsState state = bench.container->read(sales::posProductsProvider);
    std::printf("products: %d in the shop, %lld loaded\n", state.total, qlonglong(state.items.size()));
    QList<sales::PosProduct> loaded;
    for (const sales::PosProduct& p : state.items)
        if (p.barcode && p.barcode->size() == 13 && sales::posHasPrice(p) && (!p.tracksStock || p.stock >= 1))
            loaded << p;
    if (loaded.isEmpty()) {
        std::fprintf(stderr, "pos: no loaded product with a 13-digit barcode\n");
        return 1;
    }
    QList<double> inList;
    QList<double> floor;
    QList<double> keys, enter, paint;
    for (int i = 0; i < runs; ++i) {
        const sales::PosProduct& p = loaded[i % loaded.size()];
        bench.emptyCart();
        inList << bench.scanToLine(*p.barcode, p.id);
        floor << bench.repaint();
        const auto& s = bench.steps;
        keys << s.keys;
        enter << s.enter;
        paint << s.grab;
        std::printf(
            "run %d: loaded product %lld scan_to_line_ms=%.1f (keys %.1f, enter %.1f, shown %.1f, paint %.1f) "
            "repaint_ms=%.1f\n",
            i + 1, qlonglong(p.id), inList.last(), s.keys, s.enter, s.pump, s.grab, floor.last());
    }
    bench.emptyCart();
    std::printf("steps (medians): keys %.1f enter %.1f paint %.1f\n", benchMedian(keys), benchMedian(enter),
                benchMedian(paint));
    const double median = benchMedian(inList);
    const double repaint = benchMedian(floor);
    std::printf("pos_scan_to_line: median_ms=%.0f floor_ms=%.0f ratio=%.1f\n", median, repaint,
                repaint > 0 ? median / repaint : 0);
    return 0;
}
