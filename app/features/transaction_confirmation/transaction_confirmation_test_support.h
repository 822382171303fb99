/*
 * Sets up a started, signed-in test container with canned answers for the shop and confirmation
 * routes, then drives the screen as a user would. A test adds its own replies, built from the item
 * and page builders, and clicks through the helpers, which let pending work finish before they
 * return. The constructor's order matters: overrides are in place before start(), and replies are
 * registered before the shop is selected. Time is held by the fake service's clock, so a delayed
 * answer arrives only when the test advances it.
 */
#pragma once
// The rig of the confirmations' screen tests: the fake service signed in as user 1 with shop 3
// selected, a window with its in-window layer, the user's rights and what the system opener
// was handed.
#include "core/desktop/url_opener.h"
#include "core/permissions/capabilities.h"
#include "core/shop/shop_test_support.h"
#include "features/transaction_confirmation/transaction_confirmation_controller.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/pump.h"

#include <QtCore/QStringList>

#include <memory>

#include "shared/models/json_io.h"

namespace confirmationtest {

using testkit::Reply;

inline const QString pendingRoute = QStringLiteral("api/mobile/transaction-confirmations/pending");
inline const QString countRoute = QStringLiteral("api/mobile/transaction-confirmations/pending/count");
inline const QString detailsRoute = QStringLiteral("api/mobile/shop/{shop}/transaction-confirmations/{id}");
inline const QString acceptRoute = QStringLiteral("api/mobile/transaction-confirmations/{id}/accept");
inline const QString rejectRoute = QStringLiteral("api/mobile/transaction-confirmations/{id}/reject");
inline const QString rejectAllRoute = QStringLiteral("api/mobile/transaction-confirmations/reject-all");

// The owner flag stays false, so the accept permission is the one right that differs between rigs.
inline Capabilities confirmationRights(bool mayDecide) {
    Capabilities c;
    c.isOwner = false;
    c.permissions.acceptTransactionConfirmations = mayDecide;
    return c;
}

// The shop id is a parameter so that a test can mix items of the selected shop with items of
// another one.
inline Json pendingItem(int id, int shopId, const char* type = "debt", double amount = 1000) {
    return Json{{"id", id},
                {"type", type},
                {"amount", amount},
                {"currency_code", "UZS"},
                {"shop_name", "Ulgurji Baza"},
                {"client_shop_id", shopId},
                {"status", "pending"},
                {"created_at", "2025-03-04T10:00:00"}};
}

inline Json pageOf(const Json& items) { return Json{{"data", items}}; }

struct Rig : shoptest::Rig {
    // The base is told not to start itself, which leaves room to fill extraOverrides first.
    explicit Rig(bool mayDecide = true, QSize window = {1280, 800})
        : shoptest::Rig(shoptest::RigOptions{.realtime = false, .start = false}), screen(window) {
        // The opener captures its own shared pointer rather than the rig, so the list stays alive
        // as long as either holds it.
        auto openedList = opened;
        LedgerReloads reloads;
        addTransactionConfirmationLedgerReloads(reloads);
        extraOverrides = {ledgerReloadsProvider.overrideWithValue(reloads),
                          currentCapabilitiesProvider.overrideWithValue(confirmationRights(mayDecide)),
                          urlOpenerProvider.overrideWithValue(UrlOpener([openedList](const QUrl& url) {
                              openedList->push_back(url.toString());
                              return true;
                          }))};
        start();
        signIn();
        // Before the user's shops: the route added last wins.
        service.reply("GET", QStringLiteral("api/mobile/shops/{shop}"), Reply::json(200, Json{{"data", {{"id", 3}}}}));
        service.reply("GET", QStringLiteral("api/mobile/shops/user-shops"),
                      Reply::json(200, Json{{"data", Json::array({Json{{"id", 3}, {"name", "Bir"}},
                                                                  Json{{"id", 4}, {"name", "Ikki"}}})}}));
        // Defaults for an empty inbox: a count of 0 and a page without rows. A test that needs
        // others registers them afterwards, since the later route wins.
        service.reply("GET", countRoute, Reply::json(200, Json{{"count", 0}}));
        service.reply("GET", pendingRoute, Reply::json(200, pageOf(Json::array())));
        selectShop(3);
    }
    ~Rig() {
        // The window goes first, and the events this posts are handled while the container and the
        // service in the base still exist.
        screen.window.reset();
        QCoreApplication::processEvents();
    }

    void settle() {
        // Replies held back by the service count as work in flight but cannot finish until its
        // clock moves. With three jobs running and two replies held, this waits for the count to
        // drop to two; waiting for zero would not end.
        testkit::waitFor([this] { return tc->clock().realWorkInFlight() <= service.pendingReplies(); });
        tc->settle();
    }
    // The service's delayed answers go out.
    void release(qint64 ms) {
        serviceClock.advance(ms);
        settle();
    }
    OverlayDialog* top() const { return screen.host->topDialog(); }
    QStringList toasts() const { return overlaytest::toastTexts(*screen.host); }
    void click(QWidget* root, const QString& name) {
        QAbstractButton* b = overlaytest::button(root, name);
        // A failed check returns from this helper only: the failure is recorded and the calling
        // test runs on.
        QVERIFY2(b, qPrintable(name));
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }
    // Confirms the question on top.
    void confirmTop() {
        OverlayDialog* d = top();
        QVERIFY(d);
        // The search starts at the top dialog's content, so a button of the same name in a dialog
        // below is not hit.
        click(d->content(), QStringLiteral("confirmButton"));
    }

    widgettest::HostFixture screen;
    std::shared_ptr<QStringList> opened = std::make_shared<QStringList>();
};

}  // namespace confirmationtest
