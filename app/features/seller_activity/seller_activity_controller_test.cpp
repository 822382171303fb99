/*
 * Checks without a window what the push setting's provider yields when signed out, after a failure
 * and after a later success.
 */
#include "features/seller_activity/seller_activity_controller.h"

#include "core/state/container.h"
#include "features/seller_activity/seller_activity_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace seller_activitytest;
using namespace seller_activity;

class SellerActivityControllerTest : public QObject {
    Q_OBJECT
private slots:
    void signedOutAsksNothing() {
        Rig rig;
        // The service stands ready to answer false, so an empty optional below can only mean that
        // it was not asked.
        rig.service.reply("GET", settingsRoute, Reply::json(200, dataOf({{"seller_activity_push_enabled", false}})));
        // Signed out: nothing is asked.
        QCOMPARE(rig.tc->waitForSettled(sellerActivityPushProvider).value(), std::optional<bool>());
        QCOMPARE(rig.service.count("GET", settingsRoute), 0);
    }

    void aFailureReadsAsUnknown() {
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", settingsRoute, Reply::json(500, Json{{"message", "Boom"}}));
        const AsyncValue<std::optional<bool>> failed = rig.tc->waitForSettled(sellerActivityPushProvider);
        QVERIFY(!failed.hasError());
        QCOMPARE(failed.value(), std::optional<bool>());

        rig.service.reply("GET", settingsRoute, Reply::json(200, dataOf({{"seller_activity_push_enabled", true}})));
        // The failure was settled as an ordinary empty value, so a new read has to be forced. The
        // service now answers true, and the second read must bring that instead of the earlier
        // result.
        rig.container().invalidate(sellerActivityPushProvider);
        QCOMPARE(rig.tc->waitForSettled(sellerActivityPushProvider).value(), std::optional<bool>(true));
    }
};

BEXLORA_TEST(SellerActivityControllerTest)
#include "seller_activity_controller_test.moc"
