/*
 * Drives the page through a scripted service and checks which of its parts exist for which role.
 * PageUi scripts the two GET answers behind the group card and the push switch, open() builds the
 * page and lets those answers settle, and the tests then look at the result. Accessors that return
 * null tell a part that was never built from one that is only hidden. A test that needs another
 * answer scripts it before the step that sends the request.
 */
#include "features/seller_activity/presentation/seller_activity_page.h"

#include "core/state/container.h"
#include "features/seller_activity/presentation/seller_activity_pages_test_support.h"
#include "features/seller_activity/seller_activity_group_section.h"
#include "features/seller_activity/seller_activity_push_tile.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/switch_toggle.h"
#include "testkit/test_registry.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace seller_activitytest;
using namespace seller_activity;

namespace {
struct PageUi : UiRig {
    explicit PageUi(const char* role = "OWNER") : UiRig(role) {
        // An empty object is a successful answer with no group in it, so the card is shown and not
        // the error.
        rig.service.reply("GET", groupRoute, Reply::json(200, dataOf(Json::object())));
        rig.service.reply("GET", settingsRoute, Reply::json(200, dataOf({{"seller_activity_push_enabled", true}})));
    }
    SellerActivityPage* open() {
        page = host.setContent(new SellerActivityPage(container()));
        settle();
        return page;
    }
    SellerActivityPage* page = nullptr;
};
}  // namespace

class SellerActivityPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void theOwnerSeesTheGroupAndTheSwitch() {
        PageUi ui;
        ui.open();
        QCOMPARE(ui.page->findChild<QLabel*>(u"sellerActivityTitle"_s)->text(), u"Sotuvchilar amallari"_s);
        QVERIFY(ui.page->section());
        QCOMPARE(ui.page->section()->shopId(), 3);
        QVERIFY(ui.page->pushTile());
        QVERIFY(ui.page->pushTile()->row()->toggle()->isChecked());
        // The host window is 1280 wide by default, so a bound of 720 shows that the column does
        // not stretch with it.
        QVERIFY(ui.page->findChild<QWidget*>(u"sellerActivityOwnerView"_s)->width() <= 720);
        QVERIFY(!ui.page->findChild<QLabel*>(u"sellerActivityOwnerOnly"_s)->isVisible());
    }

    void anUnreadableSettingHidesTheSwitch_data() {
        QTest::addColumn<Reply>("reply");
        QTest::newRow("text") << Reply::json(200, dataOf({{"seller_activity_push_enabled", "yes"}}));
        QTest::newRow("failure") << Reply::json(500, Json{{"message", "Boom"}});
    }
    void anUnreadableSettingHidesTheSwitch() {
        QFETCH(Reply, reply);
        PageUi ui;
        ui.rig.service.reply("GET", settingsRoute, reply);
        ui.open();
        // The 500 row may need more than the settling in open(), as a failed GET is tried again
        // first. Both rows end as a value holding no setting, which is why hasValue() is awaited
        // and not an error.
        QVERIFY(ui.runUntil([&] {
            const AsyncValue<std::optional<bool>> push = ui.container().read(sellerActivityPushProvider);
            return push.hasValue() && !push.isLoading();
        }));
        QVERIFY(ui.page->section());
        QVERIFY(!ui.page->pushTile());
        QVERIFY(ui.toasts().isEmpty());
        QVERIFY(ui.page->section()->findChild<QWidget*>(u"sellerActivityGroupCard"_s)->isVisible());
    }

    void aSellerIsToldItIsTheOwners() {
        PageUi ui("SELLER");
        ui.open();
        QVERIFY(ui.page->findChild<QLabel*>(u"sellerActivityOwnerOnly"_s)->isVisible());
        QCOMPARE(ui.page->findChild<QLabel*>(u"sellerActivityOwnerOnly"_s)->text(),
                 u"Bu bo'lim faqat do'kon egasi uchun."_s);
        QVERIFY(!ui.page->section());
        // Building the section starts a load at once, so a count of zero shows that none was
        // built.
        QCOMPARE(ui.rig.service.count("GET", groupRoute), 0);
        QCOMPARE(ui.rig.service.count("POST", linkCodeRoute), 0);
    }

    void anotherShopBuildsAnotherSection() {
        PageUi ui;
        ui.open();
        // The QPointer turns null when the section is destroyed, which proves a replacement: a
        // section's shop id is const and cannot move from 3 to 4.
        QPointer<SellerActivityGroupSection> first = ui.page->section();
        QVERIFY(first);
        ui.rig.service.reply("GET", QStringLiteral("api/mobile/shops/{shop}"),
                             Reply::json(200, Json{{"data", {{"id", 4}, {"user_type", "OWNER"}}}}));
        ui.rig.selectShop(4);
        ui.settle();
        QVERIFY(!first);
        QVERIFY(ui.page->section());
        QCOMPARE(ui.page->section()->shopId(), 4);
        QCOMPARE(ui.rig.service.lastRequest("GET", groupRoute)->path,
                 u"api/mobile/shops/4/seller-activity/telegram-group"_s);
    }

    void activationReloadsWithoutASpinner() {
        PageUi ui;
        ui.open();
        const int reads = ui.rig.service.count("GET", groupRoute);
        // The answer is held for 300 on the service's clock, so the spinner check below falls
        // while the reload is still waiting.
        ui.rig.service.reply("GET", groupRoute, Reply::json(200, dataOf({{"linked", true}})).after(300));
        ui.activate();
        ui.rig.tc->settle();
        QVERIFY(ui.runUntil([&] { return ui.rig.service.count("GET", groupRoute) == reads + 1; }));
        QVERIFY(!ui.page->section()->findChild<QWidget*>(u"sellerActivityGroupSpinner"_s)->isVisible());
        ui.rig.serviceClock.advance(300);
        ui.settle();
        QVERIFY(ui.page->section()->status()->linked);
    }
};

BEXLORA_TEST(SellerActivityPageTest)
#include "seller_activity_page_test.moc"
