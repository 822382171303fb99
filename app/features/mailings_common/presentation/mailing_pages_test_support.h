#pragma once
// What the rigs of every mailing channel's page tests share: a recording navigator and a wide
// window whose in-window layer runs on the test clock, with the helpers that show a page, let
// the clock and the service settle, read the toasts and press a button of the top dialog.
#include "router/navigator.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"

#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace mailingpagestest {

// Base is the channel's rig (a shop rig); the derived rig adds the navigator's override with
// navigate(), starts the container and calls openWindow() last.
template <class Base>
struct WindowRig : Base {
    using Base::Base;
    ~WindowRig() {
        window.reset();
        l10n::setLanguage(u"uz");
    }

    void navigate() { this->extraOverrides.push_back(navigatorProvider.overrideWithInstance(nav)); }
    void openWindow() {
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        host = new OverlayHost(window.get(), this->tc->clock());
        window->show();
    }

    template <class Page>
    Page* show(Page* page) {
        window->layout()->addWidget(page);
        page->show();
        settle();
        return page;
    }
    void settle() {
        this->tc->settle();
        this->tc->advance(0);
        this->tc->settle();
    }
    QStringList toasts() const { return overlaytest::toastTexts(*host); }
    // Presses a button of the dialog on top.
    bool press(const QString& key) {
        QAbstractButton* b = overlaytest::button(overlaytest::topDialog(*host), key);
        if (!b) return false;
        b->click();
        settle();
        return true;
    }
    int requests(QByteArrayView method, const QString& route) const { return this->service.count(method, route); }

    testkit::RecordingNavigator nav;
    std::unique_ptr<QWidget> window;
    OverlayHost* host = nullptr;
};

}  // namespace mailingpagestest
