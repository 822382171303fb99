// The road a new owner walks on the demo service: "Sotuvchilar amallari", "Telegram guruhni
// ulash", back to the window and the linked group; the notice switched off and on; the bot
// leaving the group; "Guruhni uzish". The card unlinked, linked and with the bot-removed note
// (light and dark) is saved as pictures (build/screenshots/seller_activity_*.png).
#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/state/container.h"
#include "devserver/demo/seller_activity.h"
#include "devserver/demo/world.h"
#include "features/seller_activity/presentation/seller_activity_page.h"
#include "features/seller_activity/presentation/seller_activity_pages_test_support.h"
#include "features/seller_activity/seller_activity_group_section.h"
#include "features/seller_activity/seller_activity_push_tile.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/switch_toggle.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "theme/app_theme.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace seller_activitytest;
using namespace seller_activity;

namespace {

struct DemoUi : UiRig {
    DemoUi() : UiRig("OWNER", true) {
        rig.signIn(devserver::demoUserId);
        rig.selectShop(devserver::demoOwnedShopId);
    }
    SellerActivityPage* open() {
        page = host.setContent(new SellerActivityPage(container()));
        settle();
        return page;
    }
    QWidget* child(const char* name) const { return page->findChild<QWidget*>(QString::fromLatin1(name)); }
    QStringList statusBox() const { return shownTexts(child("sellerActivityStatusBox")); }
    void click(const char* name) {
        auto* b = qobject_cast<QAbstractButton*>(child(name));
        QVERIFY(b && b->isVisible() && b->isEnabled());
        b->click();
        settle();
    }
    bool flipSwitch(Json body) {
        const QString path = devserver::demoSellerActivitySwitchRoute;
        auto call = [path, body](RequestClient& c) { return c.post(path, body); };
        auto ignore = [](const Json&) { return Unit{}; };
        return rig.run(container().read(apiClientProvider).call(call, ignore))->isSuccess();
    }
    void shot(const QString& name) {
        QVERIFY(!testkit::saveScreenshot(host.window.get(), name + u"_light"_s).isEmpty());
        AppTheme::apply(Brightness::Dark);
        settle();
        QVERIFY(!testkit::saveScreenshot(host.window.get(), name + u"_dark"_s).isEmpty());
        AppTheme::apply(Brightness::Light);
        settle();
    }
    SellerActivityPage* page = nullptr;
};

}  // namespace

class SellerActivityDemoTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() {
        AppTheme::apply(Brightness::Light);
        l10n::setLanguage(u"uz");
    }

    void theRoad() {
        DemoUi ui;
        ui.open();
        QCOMPARE(qobject_cast<QLabel*>(ui.child("sellerActivityTitle"))->text(), u"Sotuvchilar amallari"_s);
        QCOMPARE(ui.statusBox(), QStringList{u"Guruh ulanmagan"_s});
        ui.shot(u"seller_activity_unlinked"_s);

        // Telegram opens with the bot's link; the group is chosen there.
        ui.click("sellerActivityConnect");
        const QString bot = ui.container().read(sellerActivityBotProvider);
        QCOMPARE(ui.opened.size(), 1);
        QVERIFY2(ui.opened.first().startsWith(u"tg://resolve?domain="_s + bot + u"&startgroup="_s),
                 qPrintable(ui.opened.first()));
        QVERIFY(ui.toasts().isEmpty());
        QCOMPARE(ui.statusBox(), QStringList{u"Guruh ulanmagan"_s});

        // Back to the window.
        ui.activate();
        QVERIFY(ui.runUntil([&] { return ui.statusBox().value(0) == u"Ulangan guruh"_s; }));
        QCOMPARE(ui.statusBox().value(1), devserver::demoSellerActivityGroupTitle);
        QCOMPARE(ui.statusBox().size(), 3);  // and when it was linked
        QVERIFY(ui.child("sellerActivityUnlink")->isVisible());
        ui.shot(u"seller_activity_linked"_s);

        // The notice off and on; the page reads the saved value on its next opening.
        QVERIFY(ui.page->pushTile());
        SwitchToggle* toggle = ui.page->pushTile()->row()->toggle();
        QVERIFY(toggle->isChecked());
        toggle->click();
        ui.settle();
        QVERIFY(!toggle->isChecked());
        ui.container().invalidate(sellerActivityPushProvider);
        ui.settle();
        QCOMPARE(ui.container().read(sellerActivityPushProvider).value(), std::optional<bool>(false));
        toggle->click();
        ui.settle();
        QVERIFY(toggle->isChecked());
        QVERIFY(ui.toasts().isEmpty());

        // The bot leaves the group: refreshing says so.
        QVERIFY(ui.flipSwitch(Json{{"bot_left", true}}));
        ui.click("sellerActivityRefresh");
        QVERIFY(ui.child("sellerActivityBotRemoved")->isVisible());
        QVERIFY(ui.child("sellerActivityConnectOther")->isVisible());
        ui.shot(u"seller_activity_bot_removed"_s);

        // Unlinked after the question.
        ui.click("sellerActivityUnlink");
        QVERIFY(ui.dialog());
        overlaytest::button(ui.dialog(), u"confirmButton"_s)->click();
        ui.settle();
        QCOMPARE(ui.statusBox(), (QStringList{u"Guruh uzilgan"_s, devserver::demoSellerActivityGroupTitle}));
        QVERIFY(ui.child("sellerActivityConnect")->isVisible());
        QVERIFY(!ui.child("sellerActivityBotRemoved")->isVisible());
        QVERIFY(ui.toasts().isEmpty());
    }

    // A service without the group's endpoints says it is coming soon; one without the setting
    // shows no switch.
    void withoutTheEndpoints() {
        DemoUi ui;
        QVERIFY(ui.flipSwitch(Json{{"group_missing", true}, {"push_missing", true}}));
        ui.open();
        QVERIFY(ui.child("sellerActivityComingSoon")->isVisible());
        QVERIFY(!ui.page->pushTile());
        ui.shot(u"seller_activity_coming_soon"_s);
    }
};

BEXLORA_TEST(SellerActivityDemoTest)
#include "seller_activity_demo_test.moc"
