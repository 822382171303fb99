#pragma once
// The rig of the clients tests: the debtors rig (shops 3 and 7, every list empty) with a
// shortcut to the clients page's query.
#include "devserver/demo/auth.h"
#include "features/clients/clients_controller.h"
#include "features/debtors/debtors_test_support.h"
#include "router/navigator.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"

namespace clientstest {

using debtorstest::Reply;

inline Json clientRow(qint64 id, const char* name) { return Json{{"id", id}, {"name", name}, {"balance", -500}}; }

struct Rig : debtorstest::Rig {
    ClientsQueryController& query() { return container().notifier(clientsQueryProvider); }
    void signInAgain() { signIn(); }
};

// Signed in as the demo user over the whole demo service, its owned shop (1) selected.
struct DemoRig : shoptest::Rig {
    DemoRig() : shoptest::Rig(true) { signInAgain(); }
    void signInAgain() { signIn(devserver::DemoAuth::demoUserId); }
    void selectShop() {
        tc->waitForSettled(userShopsProvider);
        (void)container().read(selectedShopProvider);
        tc->settle();
    }
};

// A rig of either kind with a window for pages and dialogs and the recording navigator.
template <class R>
struct UiRig {
    explicit UiRig(std::vector<Override> more = {}, QSize size = {1280, 800}) : host(size) {
        rig.extraOverrides = {navigatorProvider.overrideWithInstance(nav)};
        rig.extraOverrides.insert(rig.extraOverrides.end(), more.begin(), more.end());
        rig.start();
        // The restarted container may not reach the first one's sealing key (a credential store
        // that does not answer in time): the session is stored again under its own.
        rig.signInAgain();
        rig.selectShop();
    }
    ProviderContainer& container() { return rig.container(); }
    testkit::TestContainer& tc() { return *rig.tc; }
    // Lets every request on the wire arrive, then runs the events they cause.
    void settle() { rig.tc->settleAnswers(); }
    bool runUntil(const std::function<bool()>& pred) { return rig.tc->runUntil(pred); }
    QStringList toasts() const { return overlaytest::toastTexts(*host.host); }
    OverlayDialog* dialog() const { return overlaytest::topDialog(*host.host); }

    testkit::RecordingNavigator nav;  // outlives the container that hands it out
    R rig;
    widgettest::HostFixture host;
};

}  // namespace clientstest
