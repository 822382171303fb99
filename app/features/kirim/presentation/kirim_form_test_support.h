#pragma once
// The rig of the goods-receipt form's screen tests: the demo service's owned shop signed in,
// a recording navigator, and a window whose in-window layer runs on the container's manual
// clock, so that the scanner's key gaps, the phone lookup's delay and the dialogs' searches all
// move with one clock.
#include "core/currency/currency_providers.h"
#include "features/kirim/kirim_controller.h"
#include "features/kirim/kirim_test_support.h"
#include "router/navigator.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace kirimformtest {

// The demo's shop 1 (so'm and dollars, every goods-receipt flag on), its owner signed in.
struct Rig : kirimtest::Rig {
    explicit Rig(bool demo = true) : kirimtest::Rig(demo) {
        extraOverrides.push_back(navigatorProvider.overrideWithInstance(nav));
        start();
        signIn();
        selectShop(1);
        tc->waitForSettled(shopCurrenciesProvider);
        tc->waitForSettled(currentShopInfoProvider);
        tc->settle();
    }
    ~Rig() { tc.reset(); }

    void settle() {
        tc->runUntil([this] { return tc->clock().realWorkInFlight() == 0; }, 1000);
    }

    testkit::RecordingNavigator nav;
};

// A window with the in-window layer on the rig's clock; the content fills it.
struct Window {
    explicit Window(Rig& rig, QSize size = {1400, 860}) : window(std::make_unique<QWidget>()) {
        window->resize(size);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        host = new OverlayHost(window.get(), rig.tc->clock());
        window->show();
        window->activateWindow();
        QWidget* w = window.get();
        if (!QTest::qWaitFor([w] { return w->isActiveWindow(); })) qWarning("test window did not become active");
    }
    ~Window() {
        window.reset();
        QCoreApplication::processEvents();
    }
    template <typename W>
    W* setContent(W* w) {
        w->setParent(window.get());
        window->layout()->addWidget(w);
        w->show();
        return w;
    }
    QStringList toasts() const { return overlaytest::toastTexts(*host); }

    std::unique_ptr<QWidget> window;
    OverlayHost* host = nullptr;
};

// A line of a warehouse product, costed and priced in the currency given.
inline KirimLine productLine(qint64 productId, QString name, QString quantity, QString cost, qint64 currencyId,
                             std::optional<QString> barcode = std::nullopt) {
    KirimProduct p;
    p.id = productId;
    p.name = name;
    p.code = barcode;
    p.price = 1000;
    p.currencyId = currencyId;
    p.lastKirimCurrencyId = currencyId;
    p.lastKirimPrice = cost.toDouble();
    return KirimLine(KirimLineFields{.product = p,
                                     .name = std::move(name),
                                     .quantity = std::move(quantity),
                                     .cost = std::move(cost),
                                     .currencyId = currencyId});
}

// A scanner: each key gapMs after the one before into the focused widget, then Enter.
inline void scan(ManualClock& clock, const QString& code, qint64 gapMs = 10) {
    for (QChar c : code) {
        clock.advance(gapMs);
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    clock.advance(gapMs);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

// A person: keys far enough apart not to be a scan.
inline void typeSlowly(ManualClock& clock, QWidget* to, const QString& text, qint64 gapMs = 150) {
    for (QChar c : text) {
        clock.advance(gapMs);
        QTest::keyClick(to, c.toLatin1());
    }
}

}  // namespace kirimformtest
