#pragma once
// The rig of the warehouse tests: the fake service (scripted, or with the demo warehouse), a run
// of the program signed in over it with a recording navigator, and a window whose in-window
// layer runs on the container's manual clock, so that the search delay and the scanner's key
// gaps move with the same clock as everything else.
#include "core/config/env_provider.h"
#include "core/network/network_test_support.h"
#include "core/realtime/realtime_provider.h"
#include "core/session/session.h"
#include "core/shop/shop_providers.h"
#include "core/storage/local_storage_provider.h"
#include "features/sklad/sklad_hooks.h"
#include "router/navigator.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/fake_service.h"
#include "testkit/pump.h"
#include "testkit/recording_navigator.h"
#include "testkit/test_container.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <memory>

namespace skladtest {

using testkit::Reply;

struct Rig {
    explicit Rig(bool demo = true, SkladHooks hooks = {}, std::vector<Override> extra = {})
        : demo_(demo), hooks_(std::move(hooks)) {
        if (demo) service.installDemo();
        const EnvUrls urls = service.devUrls();
        std::vector<Override> overrides{storeDirectoryProvider.overrideWithValue(dir.path()),
                                        envProvider.overrideWith([urls](Ref) { return std::make_unique<Env>(urls); }),
                                        realtimeUserProvider.overrideWith([](Ref) { return std::optional<qint64>(); }),
                                        navigatorProvider.overrideWithInstance(nav),
                                        skladHooksProvider.overrideWithValue(hooks_)};
        for (Override& o : extra) overrides.push_back(std::move(o));
        tc = std::make_unique<testkit::TestContainer>(std::move(overrides));
        nettest::finish(store().init(), tc->clock());
    }

    // Call before anything reads the session.
    void signIn(qint64 userId = 1) {
        const QString token = demo_ ? service.demoToken(userId) : QStringLiteral("test-token");
        nettest::finish(store().setToken(token), tc->clock());
        nettest::finish(store().setID(userId), tc->clock());
        nettest::finish(store().setUserType(QStringLiteral("OWNER")), tc->clock());
    }

    // Loads the shop list and selects the shop.
    void selectShop(qint64 shopId) {
        tc->waitForSettled(userShopsProvider);
        (void)container().read(selectedShopProvider);
        tc->settle();
        const UserShops shops = container().read(userShopsProvider).value();
        for (const UserShop& shop : shops.data)
            if (shop.id == shopId)
                nettest::finish(container().notifier(selectedShopProvider).select(shop), tc->clock());
        tc->settle();
    }

    template <class T>
    auto run(QCoro::Task<T> task) {
        return nettest::finish(std::move(task), tc->clock());
    }

    // Lets the requests on the wire arrive and their answers land.
    void settle() {
        tc->runUntil([this] { return tc->clock().realWorkInFlight() == 0; }, 1000);
    }
    void advance(qint64 ms) { tc->advance(ms); }

    ProviderContainer& container() { return tc->container(); }
    LocalStorage& store() { return tc->container().read(localStorageProvider); }

    bool demo_;
    SkladHooks hooks_;
    testkit::RecordingNavigator nav;  // outlives the container that hands it out
    ManualClock serviceClock;
    testkit::FakeService service{serviceClock};
    QTemporaryDir dir;
    std::unique_ptr<testkit::TestContainer> tc;
};

// A window with the in-window layer on the rig's clock.
struct Window {
    explicit Window(Rig& rig, QSize size = {1400, 860}) : window(std::make_unique<QWidget>()) {
        window->resize(size);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        page = new QWidget(window.get());
        (new QVBoxLayout(page))->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        host = new OverlayHost(window.get(), rig.tc->clock());
        window->show();
        window->activateWindow();
        QWidget* w = window.get();
        if (!QTest::qWaitFor([w] { return w->isActiveWindow(); })) qWarning("test window did not become active");
    }
    template <typename W>
    W* setContent(W* w) {
        w->setParent(page);
        page->layout()->addWidget(w);
        w->show();
        return w;
    }
    QStringList toasts() const { return overlaytest::toastTexts(*host); }

    std::unique_ptr<QWidget> window;
    OverlayHost* host = nullptr;
    QWidget* page = nullptr;
};

// A scanner burst into the focused widget: each key gapMs after the one before, then Enter.
inline void scan(ManualClock& clock, const QString& code, qint64 gapMs = 10) {
    for (QChar c : code) {
        clock.advance(gapMs);
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    clock.advance(gapMs);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

}  // namespace skladtest
