/*
 * Runs the leave-shop and delete-account actions against scripted server replies and checks what
 * the user is left with: the request sent, the selected shop, the session and the toasts. A flow
 * test scripts its reply first, then hands the action to the rig, which starts it, presses the
 * confirm button and lets the work settle. The rule for offering to leave is checked directly,
 * without a rig.
 */
#include "features/settings/presentation/profile_section.h"

#include "core/session/session.h"
#include "core/shop/shop_providers.h"
#include "core/state/spawn.h"
#include "features/settings/presentation/settings_pages_test_support.h"
#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace settings;

namespace {

const QString leaveRoute = u"api/mobile/seller/leave-shop"_s;
const QString deleteRoute = u"api/mobile/users/{id}/delete"_s;
const QString shopsRoute = u"api/mobile/shops/user-shops"_s;

// Id 3 is the shop being left and is named "Bir", the name the success toast must contain; other
// ids are "Ikki".
UserShop shop(qint64 id, const char* role = "OWNER") {
    return UserShop{id, QString::fromUtf8(id == 3 ? "Bir" : "Ikki"), {}, {}, {}, QString::fromUtf8(role)};
}

struct ActionRig {
    settingstest::UiRig ui{"SELLER", u"SELLER"_s, 3};
    QWidget* view = ui.host.setContent(new QWidget);

    // Runs the action and confirms its question.
    void confirmed(QCoro::Task<void> action) {
        // The action stops at its question, so it has to be started and settled before the dialog
        // can be looked up.
        spawn(std::move(action), view);
        ui.settle();
        QAbstractButton* yes = ui.dialog() ? overlaytest::button(ui.dialog(), u"confirmButton"_s) : nullptr;
        // With no dialog this records the failure and leaves the helper before the click on a null
        // button.
        QVERIFY(yes);
        QTest::mouseClick(yes, Qt::LeftButton);
        ui.settle();
    }
    std::optional<qint64> selected() { return selectedShopId(ui.container().read(selectedShopProvider)); }
};

}  // namespace

class AccountActionsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // One test switches to Russian; the reset keeps that from reaching the tests after it.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void offeredToASellerWithAnotherShop() {
        // The lower-case role shows that the comparison must not depend on case.
        QVERIFY(mayLeaveBusiness(shop(3, "seller"), {shop(3, "seller"), shop(4)}));
        QVERIFY(!mayLeaveBusiness(shop(3, "seller"), {shop(3, "seller")}));
        QVERIFY(!mayLeaveBusiness(shop(3, "OWNER"), {shop(3), shop(4)}));
        QVERIFY(!mayLeaveBusiness(std::nullopt, {shop(3), shop(4)}));
    }

    // The first other shop in list order is chosen, not the first after the left one.
    void leavingSelectsTheFirstOtherShop_data() {
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<qint64>("selected");
        QTest::newRow("others after") << QList<qint64>{3, 5, 4} << qint64(5);
        QTest::newRow("others around") << QList<qint64>{4, 3, 5} << qint64(4);
        // With nowhere else to go the selection stays on 3, though the leave itself succeeded.
        QTest::newRow("only the left one") << QList<qint64>{3} << qint64(3);
    }
    void leavingSelectsTheFirstOtherShop() {
        QFETCH(QList<qint64>, ids);
        QFETCH(qint64, selected);
        l10n::setLanguage(u"ru");
        ActionRig rig;
        QCOMPARE(rig.selected(), std::optional<qint64>(3));
        QList<UserShop> shops;
        for (qint64 id : ids) shops << shop(id, id == 3 ? "SELLER" : "OWNER");
        rig.ui.rig.service.reply("POST", leaveRoute, devserver::Reply::json(200, Json{{"success", true}}));
        // Counted before the action, so that a higher number afterwards proves a reload and not
        // the first fetch.
        const int listed = rig.ui.rig.service.count("GET", shopsRoute);
        rig.confirmed(leaveBusiness(rig.view, rig.ui.container(), shops.at(ids.indexOf(3)), shops));
        QCOMPARE(rig.ui.rig.bodyOf("POST", leaveRoute), std::string(R"({"shop_id":3})"));
        QCOMPARE(rig.selected(), std::optional<qint64>(selected));
        // The reload may still be under way once the action has settled, so the test waits for it.
        QVERIFY(rig.ui.runUntil([&] { return rig.ui.rig.service.count("GET", shopsRoute) > listed; }));
        QVERIFY(rig.ui.toasts().contains(u"Вы вышли из бизнеса «Bir»"_s));
    }

    void refusedLeaveChangesNothing() {
        ActionRig rig;
        rig.ui.rig.service.reply("POST", leaveRoute, devserver::Reply::json(422, Json{{"message", "Mumkin emas"}}));
        rig.confirmed(leaveBusiness(rig.view, rig.ui.container(), shop(3, "SELLER"), {shop(3, "SELLER"), shop(4)}));
        QCOMPARE(rig.selected(), std::optional<qint64>(3));
        // Compares the whole list: the server's message is shown once and no success toast joins
        // it.
        QCOMPARE(rig.ui.toasts(), QStringList{u"Mumkin emas"_s});
    }

    void deleting_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("toast");
        QTest::newRow("deleted") << 200 << false << u"Akkaunt o'chirish tugallandi"_s;
        QTest::newRow("refused") << 422 << true << u"Ruxsat yo'q"_s;
    }
    void deleting() {
        QFETCH(int, status);
        QFETCH(bool, signedIn);
        QFETCH(QString, toast);
        ActionRig rig;
        // Both rows send the same message. With 200 the toast must be the app's own text, with 422
        // the server's.
        rig.ui.rig.service.reply("DELETE", deleteRoute,
                                 devserver::Reply::json(status, Json{{"message", "Ruxsat yo'q"}}));
        rig.confirmed(deleteAccount(rig.view, rig.ui.container()));
        // The {id} of the route is filled with the id of the signed-in user, 1 here.
        QCOMPARE(rig.ui.rig.pathOf("DELETE", deleteRoute), u"api/mobile/users/1/delete"_s);
        QCOMPARE(rig.ui.container().read(sessionProvider).isLoggedIn, signedIn);
        QVERIFY(rig.ui.toasts().contains(toast));
    }
};

BEXLORA_TEST(AccountActionsTest)
#include "profile_section_test.moc"
