// The notifications page on the fake service, worked with the keyboard.
#include "features/notifications/presentation/notifications_page.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "features/notifications/notifications_routes.h"
#include "features/notifications/notifications_test_support.h"
#include "features/notifications/presentation/feed_list_models.h"
#include "router/navigator.h"
#include "router/route.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"
#include "testkit/test_registry.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace notificationstest;
using namespace notifications;

namespace {

// Shops differ in id and name alone, since the tests tell them apart by id.
Json shopJson(qint64 id, const char* name) {
    return Json{{"id", id}, {"name", name}, {"user_type", "OWNER"}, {"currency", {{"id", 1}, {"code", "UZS"}}}};
}

// Members are built in this order and destroyed in reverse: nav has to exist before rig overrides
// the navigator provider with it, and host goes before the rig whose container the page refers to.
struct PageUi {
    testkit::RecordingNavigator nav;
    Rig rig{false, false, {navigatorProvider.overrideWithInstance(nav)}};
    widgettest::HostFixture host;
    NotificationsPage* page = nullptr;

    // The replies are registered before signing in, so that requests set off by the sign-in or the
    // shop choice already find them. A test may replace a reply afterwards, as long as it does so
    // before open().
    explicit PageUi(Json items, std::optional<int> retention = std::nullopt, bool select = true) {
        rig.service.reply("GET", u"api/mobile/shops/{shop}"_s, Reply::json(200, Json{{"data", shopJson(1, "Markaz")}}));
        // The user has shops 1 and 5. Shop 5 can therefore be switched to, while a notification of
        // shop 8 can't be followed.
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s,
                          Reply::json(200, Json{{"data", {shopJson(1, "Markaz"), shopJson(5, "Bozor")}}}));
        rig.service.reply("GET", seenRoute, Reply::json(200, Json::object()));
        rig.replyFeed(feed(std::move(items), retention));
        rig.replyCount(3, 2);
        rig.signIn(7);
        if (select) rig.selectShop(1);
    }
    // Returns after the first load has settled, so a test can look at rows and labels at once.
    NotificationsPage* open(int tab = 0) {
        page = host.setContent(new NotificationsPage(rig.container(), tab));
        settle();
        return page;
    }
    // Waits until no real work is in flight, then lets the container settle so that the results
    // reach the widgets. A reply held back on the service clock would hold this wait, which is why
    // one test below clicks without it.
    void settle() {
        rig.tc->runUntil([this] { return rig.tc->clock().realWorkInFlight() == 0; }, 0);
        rig.tc->settle();
    }
    // Opens the row with the keyboard.
    void openRow(int row) {
        QListView* list = page->list();
        list->setFocus();
        // Return acts on the current row, so the row is made current first.
        list->setCurrentIndex(list->model()->index(row, 0));
        QTest::keyClick(list, Qt::Key_Return);
        settle();
    }
    // findChild also finds hidden buttons, so visibility is checked too; isVisibleTo(page) looks
    // at the widgets up to the page and does not need the window on screen. Null means absent or
    // hidden.
    QPushButton* button(const QString& name) const {
        auto* b = page->findChild<QPushButton*>(name);
        return b && b->isVisibleTo(page) ? b : nullptr;
    }
    // Lists object names in child order, so comparing with an expected list checks the order of
    // the buttons as well as their presence. No action row gives an empty list.
    QStringList actions() const {
        QStringList out;
        if (QWidget* row = page->findChild<QWidget*>(u"notificationActions"_s))
            for (QPushButton* b : row->findChildren<QPushButton*>()) out << b->objectName();
        return out;
    }
    // QVERIFY2 leaves this helper but not the test that called it; the failure is recorded and the
    // caller goes on with its next line.
    void press(const QString& name) {
        QPushButton* b = button(name);
        QVERIFY2(b, qPrintable(name));
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Space);
        settle();
    }
    // A missing label gives a null string, which QString compares as equal to an empty one.
    QString text(const QString& name) const {
        auto* l = page->findChild<QLabel*>(name);
        return l ? l->text() : QString();
    }
    // Needs a selected shop, as the value is followed without a check.
    qint64 selectedShop() { return rig.container().read(selectedShopProvider)->id; }
};

// Overwrites the shop and client of the standard item, the two ids that decide where its action
// leads.
Json debt(qint64 id, qint64 shop, qint64 client) {
    Json n = item(id);
    n["shop_id"] = shop;
    n["client_id"] = client;
    return n;
}

}  // namespace

// Each test builds its own PageUi, so service replies, shop choice and recorded moves don't carry
// over. The language is global and is put back by cleanup.
class NotificationsPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Runs after every test function and data row, also after a failed one, so the Russian set by
    // retentionTips doesn't reach the Uzbek texts expected elsewhere.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // A reminder of another of the user's shops switches to it, then opens the client.
    void aReminderOpensItsClientInItsShop() {
        // Notification 4 belongs to shop 5 and client 17, while the rig has selected shop 1.
        PageUi ui(Json::array({debt(4, 5, 17)}));
        ui.open();
        // Watches the model from here on and reports broken model rules as test failures, so the
        // change of the row on opening is checked as well.
        QAbstractItemModelTester tester(ui.page->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(ui.page->model()->rowCount(), 1);
        ui.openRow(0);
        QCOMPARE(ui.text(u"notificationTitle"_s), u"Qarzdor: Ali"_s);
        QVERIFY(ui.text(u"notificationDate"_s).startsWith(u"Qo'shilgan sana: "_s));
        // Opening the row also reports it as seen. The path checked next carries user 7 and then
        // notification 4.
        QVERIFY(ui.rig.tc->runUntil([&] { return ui.rig.service.count("GET", seenRoute) == 1; }));
        QCOMPARE(ui.rig.service.lastRequest("GET", seenRoute)->path, u"api/mobile/notifications/7/4/change-show"_s);
        QCOMPARE(ui.actions(), QStringList{u"openClientAction"_s});
        QCOMPARE(ui.button(u"openClientAction"_s)->text(), u"Mijoz sahifasi"_s);
        ui.press(u"openClientAction"_s);
        QVERIFY(ui.rig.tc->runUntil([&] { return !ui.nav.calls.empty(); }));
        // The location /clients/17 names no shop, so the selected shop must have become 5 for it
        // to mean the right client.
        QCOMPARE(ui.selectedShop(), 5);
        QCOMPARE(ui.nav.moves(), QStringList{u"/clients/17"_s});
    }

    void aShopTheUserLacksNavigatesNowhere() {
        // Shop 8 is not among the user's shops 1 and 5.
        PageUi ui(Json::array({debt(4, 8, 17)}));
        ui.open();
        ui.openRow(0);
        ui.press(u"openClientAction"_s);
        QCOMPARE(overlaytest::toastTexts(*ui.host.host), QStringList{u"Bu biznesga kirish imkoni yo'q"_s});
        QVERIFY(ui.nav.calls.empty());
        // The refused action leaves the earlier shop selected.
        QCOMPARE(ui.selectedShop(), 1);
    }

    // Before the shop list has come (still loading, or failed), a notification of one of the
    // user's shops waits for it or says why; neither says "no access".
    void aShopListNotReadyIsWaitedForOrExplained_data() {
        // Both rows use a shop the user does have, so a "no access" text would be wrong in either.
        QTest::addColumn<bool>("fails");
        QTest::newRow("loading") << false;
        QTest::newRow("failed") << true;
    }
    void aShopListNotReadyIsWaitedForOrExplained() {
        QFETCH(bool, fails);
        // The last argument leaves out the rig's shop choice, so the test starts with no shop
        // selected by it.
        PageUi ui(Json::array({debt(4, 5, 17)}), std::nullopt, false);
        const Json shops{{"data", {shopJson(1, "Markaz"), shopJson(5, "Bozor")}}};
        // Takes the place of the list reply set by the constructor. In the loading row the answer
        // is held for 1000 on the service clock and comes when the test moves that clock.
        ui.rig.service.reply(
            "GET", u"api/mobile/shops/user-shops"_s,
            fails ? Reply::json(500, Json{{"message", "Baza ishlamayapti"}}) : Reply::json(200, shops).after(1000));
        ui.open();
        // Makes sure the failure has already arrived, so the press meets a failed list and not one
        // still loading.
        if (fails) QVERIFY(ui.rig.tc->runUntil([&] { return ui.rig.container().read(userShopsProvider).errorIf(); }));
        ui.openRow(0);
        // Pressed without waiting for the work in flight: the held list would hold the wait.
        QPushButton* open = ui.button(u"openClientAction"_s);
        QVERIFY(open);
        open->click();
        ui.rig.tc->settle();
        if (fails) {
            // The list is read again (a failed read is tried a few times) before it says why.
            QVERIFY(ui.rig.tc->runUntil([&] { return !overlaytest::toastTexts(*ui.host.host).isEmpty(); }));
            QCOMPARE(overlaytest::toastTexts(*ui.host.host), QStringList{u"Baza ishlamayapti"_s});
            QVERIFY(ui.nav.calls.empty());
            return;
        }
        // The clock hasn't moved yet: the press has neither navigated nor complained, it is
        // waiting.
        QVERIFY(overlaytest::toastTexts(*ui.host.host).isEmpty());
        QVERIFY(ui.nav.calls.empty());
        // Moves the clock by exactly the delay, which releases the list. The first press then goes
        // through without a second one.
        ui.rig.serviceClock.advance(1000);
        QVERIFY(ui.rig.tc->runUntil([&] { return !ui.nav.calls.empty(); }));
        QCOMPARE(ui.selectedShop(), 5);
        QCOMPARE(ui.nav.moves(), QStringList{u"/clients/17"_s});
        QVERIFY(overlaytest::toastTexts(*ui.host.host).isEmpty());
    }

    // Which buttons a notification gets, and where the first one leads (in the selected shop).
    void actions_data() {
        // One notification per row. An empty "first" goes with an empty button list, where the
        // test stops before navigating.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("caption");
        const QStringList none;
        // With a client but no shop there is no place to open, yet the caption is still that of a
        // debt.
        QTest::newRow("debt without shop") << QByteArray(R"({"id":1,"type":"due_debt","client_id":3,"title":"Ali"})")
                                           << none << QString() << u"Qarzdor: Ali"_s;
        // A null type is handled as a debt reminder: same caption prefix and same client button.
        QTest::newRow("no type") << QByteArray(R"({"id":1,"type":null,"shop_id":1,"client_id":3,"title":"Ali"})")
                                 << QStringList{u"openClientAction"_s} << u"/clients/3"_s << u"Qarzdor: Ali"_s;
        QTest::newRow("kassa")
            << QByteArray(
                   R"({"id":1,"type":"seller_activity","shop_id":1,"seller_activity_target":"kassa","title":"T"})")
            << QStringList{u"openPageAction"_s} << u"/kassa"_s << u"T"_s;
        // The target asks for a client but no client id came, so the button leads to the general
        // activity page instead.
        QTest::newRow("client without id")
            << QByteArray(R"({"id":1,"type":"seller_activity","shop_id":1,"seller_activity_target":"client"})")
            << QStringList{u"openPageAction"_s} << u"/seller-activity"_s << QString();
        QTest::newRow("supplier")
            << QByteArray(
                   R"({"id":1,"type":"seller_activity","shop_id":1,"supplier_id":4,"seller_activity_target":"supplier"})")
            << QStringList{u"openPageAction"_s} << u"/suppliers/4"_s << QString();
        QTest::newRow("products")
            << QByteArray(R"({"id":1,"type":"seller_activity","shop_id":1,"seller_activity_target":"products"})")
            << QStringList{u"openPageAction"_s} << u"/sklad"_s << QString();
        // The type alone is not enough here: without a target there is no button.
        QTest::newRow("null target") << QByteArray(R"({"id":1,"type":"seller_activity","shop_id":1})") << none
                                     << QString() << QString();
        // An id of 0 counts as no id, so the first button leads to the list of confirmations. The
        // shop comes from client_shop_id, and the supplier adds a second button.
        QTest::newRow("pending without id")
            << QByteArray(
                   R"({"id":1,"type":"transaction_confirmation_pending","transaction_confirmation_id":0,"supplier_id":9,"client_shop_id":1})")
            << QStringList{u"openConfirmationAction"_s, u"openSupplierAction"_s} << u"/confirmations"_s << QString();
        // Nothing is left to confirm, so of the two buttons above the supplier one remains.
        QTest::newRow("auto accepted")
            << QByteArray(
                   R"({"id":1,"type":"transaction_confirmation_auto_accepted","supplier_id":9,"client_shop_id":1})")
            << QStringList{u"openSupplierAction"_s} << u"/suppliers/9"_s << QString();
        QTest::newRow("order") << QByteArray(R"({"id":1,"type":"user_order_created","shop_id":1,"user_order_id":2})")
                               << QStringList{u"openOrdersAction"_s} << u"/orders"_s << u"Mijozdan yangi buyurtma"_s;
        // The caption depends on the type alone, the button also on the order id.
        QTest::newRow("order without id") << QByteArray(R"({"id":1,"type":"user_order_created","shop_id":1})") << none
                                          << QString() << u"Mijozdan yangi buyurtma"_s;
        // Shop 1 and client 3 are both given, but this type gets no button from them.
        QTest::newRow("general") << QByteArray(R"({"id":1,"type":"news","shop_id":1,"client_id":3,"title":"Salom"})")
                                 << none << QString() << u"Salom"_s;
    }
    void actions() {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, buttons);
        QFETCH(QString, first);
        QFETCH(QString, caption);
        PageUi ui(Json::array({Json::parse(json.toStdString())}));
        ui.open();
        ui.openRow(0);
        QCOMPARE(ui.text(u"notificationTitle"_s), caption);
        QCOMPARE(ui.actions(), buttons);
        if (buttons.isEmpty()) return;
        ui.press(buttons.front());
        QVERIFY(ui.rig.tc->runUntil([&] { return !ui.nav.calls.empty(); }));
        QCOMPARE(ui.nav.moves(), QStringList{first});
        // Applies to the "pending without id" row, the one with two buttons. The first press is
        // already recorded, so the last location is compared and not the whole list.
        if (buttons.size() > 1) {
            ui.press(buttons.back());
            QCOMPARE(ui.nav.lastLocation(), u"/suppliers/9"_s);
        }
    }

    void aPendingConfirmationWithAnIdOpensTheDialog() {
        // Differs from the "pending without id" row in its id of 3, which is enough to open a
        // dialog in place of the confirmations page.
        PageUi ui(Json::parse(
            R"([{"id":1,"type":"transaction_confirmation_pending","transaction_confirmation_id":3,"supplier_id":9,"client_shop_id":1}])"));
        ui.open();
        ui.openRow(0);
        ui.press(u"openConfirmationAction"_s);
        QVERIFY(ui.rig.tc->runUntil([&] { return overlaytest::topDialog(*ui.host.host) != nullptr; }));
        QVERIFY(ui.nav.calls.empty());
    }

    void theUnreadFilter() {
        // Both items are made with true and both vanish under the unread filter, so the expected
        // counts go 2, empty text, 2.
        PageUi ui(Json::array({item(1, true), item(2, true)}));
        ui.open();
        QCOMPARE(ui.page->model()->rowCount(), 2);
        ui.press(u"unreadChip"_s);
        QVERIFY(ui.page->findChild<QLabel*>(u"notificationsEmpty"_s)->isVisibleTo(ui.page));
        QCOMPARE(ui.text(u"notificationsEmpty"_s), u"Bildirishnomalar yo'q"_s);
        ui.press(u"allChip"_s);
        QCOMPARE(ui.page->model()->rowCount(), 2);
    }

    void aFailedFeedShowsItsMessage() {
        PageUi ui(Json::array());
        // The status is 200 and the body has a number as its data, so the failure comes from
        // reading the answer. There is no service message to show, hence the general text.
        ui.rig.service.reply("GET", feedRoute, Reply::json(200, Json{{"data", 5}}));
        ui.open();
        QVERIFY(ui.rig.tc->runUntil([&] { return ui.rig.container().read(notificationsProvider).hasError(); }));
        ui.settle();
        bool shown = false;
        // Looks through the visible labels by text, as the wording matters here and not which
        // label carries it.
        for (QLabel* l : ui.page->findChildren<QLabel*>())
            if (l->isVisibleTo(ui.page) && l->text() == u"Kechirasiz, noma'lum xatolik yuz berdi") shown = true;
        QVERIFY(shown);
    }

    void retentionTips() {
        // Without a number from the service the tip says 10 days and ends in a full stop; with 30
        // it uses that number and a text without the stop.
        l10n::setLanguage(u"ru");
        {
            // The block destroys the first page and its rig before the second pair is built.
            PageUi ui(Json::array());
            ui.open();
            QCOMPARE(ui.page->findChild<QToolButton*>(u"retentionInfo"_s)->toolTip(),
                     u"Входящие уведомления удаляются через 10 дней."_s);
        }
        PageUi ui(Json::array(), 30);
        ui.open();
        QCOMPARE(ui.page->findChild<QToolButton*>(u"retentionInfo"_s)->toolTip(),
                 u"Входящие уведомления удаляются через 30 дней"_s);
    }

    // "/notifications/news" opens on the news tab; opening an entry marks it read.
    void theNewsTab() {
        PageUi ui(Json::array({item(1)}));
        const QList<RouteDef> routes = notificationsExtraRoutes();
        // Guards the cast below: the front route has to be the news one, whose builder returns a
        // NotificationsPage.
        QCOMPARE(routes.front().pattern, u"/notifications/news"_s);
        ui.page =
            ui.host.setContent(static_cast<NotificationsPage*>(routes.front().build(ui.rig.container(), RouteMatch{})));
        ui.settle();
        QCOMPARE(ui.page->tabs()->currentIndex(), 1);
        QCOMPARE(ui.page->tabCount(1), 12);
        // The badge is a widget set on the right side of the tab; reading its text as a property
        // avoids depending on its class.
        QCOMPARE(ui.page->tabs()->tabButton(1, QTabBar::RightSide)->property("text").toString(), u"12"_s);
        QListView* news = ui.page->newsList();
        news->setFocus();
        // Opens the fourth entry. It was unread, so the count and the badge both go from 12 to 11.
        news->setCurrentIndex(news->model()->index(3, 0));
        QTest::keyClick(news, Qt::Key_Return);
        ui.settle();
        QCOMPARE(ui.text(u"newsTitle"_s), u"Ovozli xabarlar va sotuvchi huquqlari qo'shildi 🚀"_s);
        QCOMPARE(ui.page->tabCount(1), 11);
        QCOMPARE(ui.page->tabs()->tabButton(1, QTabBar::RightSide)->property("text").toString(), u"11"_s);
        QCOMPARE(ui.page->findChildren<QLabel*>(u"newsBullet"_s).size(), 5);
    }
};

BEXLORA_TEST(NotificationsPageTest)
#include "notifications_page_test.moc"
