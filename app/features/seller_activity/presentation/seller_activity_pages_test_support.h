/*
 * Runs a seller-activity screen in a host window against scripted answers. A test puts its widget
 * into host, calls settle(), and reads back opened, toasts() and dialog().
 */
#pragma once
// The seller-activity screens' rig: the seller-activity rig with a window, and an opener that
// records what would have been opened.
#include "core/desktop/app_activation.h"
#include "core/desktop/url_opener.h"
#include "features/seller_activity/seller_activity_test_support.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"

#include <QtCore/QUrl>
#include <QtWidgets/QLabel>

#include <functional>

namespace seller_activitytest {

struct UiRig {
    explicit UiRig(const char* role = "OWNER", bool demo = false, QSize size = {1280, 800})
        : rig(demo, false), host(size) {
        // Set before rig.start(). The URL is recorded before accepts decides, so a refused link is
        // listed too. The lambda keeps this, so the rig must stay where it was built.
        rig.extraOverrides = {urlOpenerProvider.overrideWithValue(UrlOpener([this](const QUrl& url) {
            opened << url.toString();
            return accepts(url);
        }))};
        rig.start();
        if (!demo) rig.selectShop3(role);
    }
    ProviderContainer& container() { return rig.container(); }
    void settle() { rig.tc->settleAnswers(); }
    bool runUntil(const std::function<bool()>& pred) { return rig.tc->runUntil(pred); }
    QStringList toasts() const { return overlaytest::toastTexts(*host.host); }
    OverlayDialog* dialog() const { return overlaytest::topDialog(*host.host); }
    void activate() { container().read(appActivationProvider).notifyActivated(); }

    QStringList opened;
    std::function<bool(const QUrl&)> accepts = [](const QUrl&) { return true; };
    Rig rig;
    // Declared after rig and so destroyed before it: the window goes while the container still
    // exists.
    widgettest::HostFixture host;
};

// The texts of the visible labels under root.
inline QStringList shownTexts(QWidget* root) {
    QStringList out;
    // isVisibleTo(root) leaves aside whether root itself is on screen.
    for (QLabel* l : root->findChildren<QLabel*>())
        if (l->isVisibleTo(root) && !l->text().isEmpty()) out << l->text();
    return out;
}

}  // namespace seller_activitytest
