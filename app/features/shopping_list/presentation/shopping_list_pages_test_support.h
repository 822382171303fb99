#pragma once
// The shopping-list screens' rig: the shopping-list rig with a window for pages and dialogs and
// the recording navigator, signed in with shops 3 and 4 on offer.
#include "core/desktop/url_opener.h"
#include "features/shopping_list/shopping_list_test_support.h"
#include "router/navigator.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"

#include <QtCore/QUrl>
#include <QtWidgets/QLabel>

#include <memory>

namespace shoppinglisttest {

// On the demo service, signed in as the user, in the shop.
struct OnDemo {
    qint64 user;
    qint64 shop;
};

struct UiRig {
    explicit UiRig(std::optional<qint64> shop = 3, QSize size = {1280, 800}) : rig(false), host(size) {
        startWithOverrides();
        if (shop) {
            rig.offerShops();
            rig.selectShop(*shop);
        } else {
            rig.service.reply("GET", QStringLiteral("api/mobile/shops/user-shops"),
                              Reply::json(200, Json{{"data", Json::array()}}));
            rig.signIn();
        }
    }
    explicit UiRig(OnDemo demo, QSize size = {1280, 800}) : rig(true), host(size) {
        startWithOverrides();
        rig.signIn(demo.user);
        rig.selectShop(demo.shop);
    }
    void startWithOverrides() {
        rig.extraOverrides = {navigatorProvider.overrideWithInstance(nav),
                              urlOpenerProvider.overrideWithValue(UrlOpener([opened = opened](const QUrl& url) {
                                  opened->push_back(url);
                                  return true;
                              }))};
        rig.start();
    }
    ProviderContainer& container() { return rig.container(); }
    void settle() { rig.tc->settleAnswers(); }
    bool runUntil(const std::function<bool()>& pred) { return rig.tc->runUntil(pred); }
    QStringList toasts() const { return overlaytest::toastTexts(*host.host); }
    OverlayDialog* dialog() const { return overlaytest::topDialog(*host.host); }
    // Shows the page in the window, as the router would.
    template <class Page>
    Page* show(Page* page) {
        host.setContent(page);
        settle();
        return page;
    }
    QStringList visibleTexts(QWidget* root) const {
        QStringList out;
        for (QLabel* l : root->findChildren<QLabel*>())
            if (l->isVisibleTo(root) && !l->text().isEmpty()) out << l->text();
        return out;
    }

    // What went to the system opener, in order.
    std::shared_ptr<QList<QUrl>> opened = std::make_shared<QList<QUrl>>();
    testkit::RecordingNavigator nav;  // outlives the container that hands it out
    Rig rig;
    widgettest::HostFixture host;
};

}  // namespace shoppinglisttest
