#pragma once
// The rig of the warehouse tests: the fake service (scripted, or with the demo warehouse), a run
// of the program signed in over it with a recording navigator, and a window whose in-window
// layer runs on the container's manual clock, so that the search delay and the scanner's key
// gaps move with the same clock as everything else.
#include "core/shop/shop_test_support.h"
#include "features/sklad/sklad_hooks.h"
#include "router/navigator.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/pump.h"
#include "testkit/recording_navigator.h"

#include <QtWidgets/QApplication>

namespace skladtest {

using testkit::Reply;

struct Rig : shoptest::Rig {
    explicit Rig(bool demo = true, SkladHooks hooks = {}, std::vector<Override> extra = {})
        : shoptest::Rig(shoptest::RigOptions{.demo = demo, .realtime = false, .start = false}),
          hooks_(std::move(hooks)) {
        extraOverrides = {navigatorProvider.overrideWithInstance(nav), skladHooksProvider.overrideWithValue(hooks_)};
        for (Override& o : extra) extraOverrides.push_back(std::move(o));
        start();
    }
    // The container goes before the navigator it hands out.
    ~Rig() { tc.reset(); }

    // Call before anything reads the session.
    void signIn(qint64 userId = 1) { shoptest::Rig::signIn(userId); }

    // Lets the requests on the wire arrive and their answers land.
    void settle() {
        tc->runUntil([this] { return tc->clock().realWorkInFlight() == 0; }, 1000);
    }
    void advance(qint64 ms) { tc->advance(ms); }

    SkladHooks hooks_;
    testkit::RecordingNavigator nav;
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
