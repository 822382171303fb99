/*
 * Checks what the providers of the Telegram mailings give a screen, against a service whose
 * replies are scripted. Each test signs in through selectOwnedShop, scripts the routes it needs
 * and then lets the providers settle, so the replies are in place before a provider is read. Some
 * failures are meant to reach the screen and others to read as empty, and both kinds are held
 * here, next to the order of templates and the reach of a refresh.
 */
#include "features/telegram_mailings/telegram_mailings_controller.h"

#include "features/telegram_mailings/telegram_mailings_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace telegrammailingstest;
using namespace mailings;

class TelegramMailingsControllerTest : public QObject {
    Q_OBJECT
private slots:
    // Statistics and templates never show an error: a failure reads as empty.
    void failuresThatReadEmpty() {
        Rig rig;
        rig.selectOwnedShop();
        rig.service.reply("GET", statisticsRoute, Reply::json(500, Json{{"message", "Server"}}));
        rig.service.reply("GET", templatesRoute, Reply::json(500, Json{{"message", "Server"}}));
        const auto stats = rig.tc->waitForSettled(telegramStatisticsProvider);
        QVERIFY(!stats.hasError());
        // An empty object rather than null, so a screen can look up a counter without a special
        // case.
        QCOMPARE(stats.value().dump(), "{}");
        const auto templates = rig.tc->waitForSettled(telegramTemplatesProvider(3));
        QVERIFY(!templates.hasError());
        QVERIFY(templates.value().isEmpty());
    }

    // Pages of mailings and connected clients do pass a failure on, with the service's own message
    // as the error text.
    void failuresThatFail() {
        Rig rig;
        rig.selectOwnedShop();
        rig.service.reply("GET", mailingsRoute, Reply::json(422, Json{{"message", "Yo'q"}}));
        rig.service.reply("GET", eligibleRoute, Reply::json(422, Json{{"message", "Yo'q"}}));
        QCOMPARE(rig.tc->waitForSettled(telegramMailingsPageProvider({1, 3})).error().message, u"Yo'q"_s);
        QCOMPARE(rig.tc->waitForSettled(telegramEligibleClientsProvider({QString(), 3})).error().message, u"Yo'q"_s);
    }

    void templatesInOrderAndStatisticsOfTheShop() {
        Rig rig;
        rig.selectOwnedShop();
        // The service lists the types in another order than the one expected below, so the
        // comparison passes only when the provider sorts them.
        Json list = Json::array();
        int id = 1;
        for (const char* type : {"debt_created", "custom", "current_balance", "pay_debt_now"})
            list.push_back(Json{{"id", id++}, {"type", type}});
        rig.service.reply("GET", templatesRoute, Reply::json(200, Json{{"data", list}}));
        QStringList types;
        for (const TelegramTemplateModel& t : rig.tc->waitForSettled(telegramTemplatesProvider(3)).value())
            types << t.type;
        QCOMPARE(types, (QStringList{u"current_balance"_s, u"debt_created"_s, u"pay_debt_now"_s, u"custom"_s}));

        // The "data" wrapper is taken off: {"data":{"total":5}} reads as {"total":5}.
        rig.service.reply("GET", statisticsRoute, Reply::json(200, Json{{"data", {{"total", 5}}}}));
        QCOMPARE(rig.tc->waitForSettled(telegramStatisticsProvider).value().dump(), R"({"total":5})");
        // The provider takes no key, so the 3 in the path comes from the selected shop.
        QCOMPARE(rig.pathOf("GET", statisticsRoute), u"api/mobile/shops/3/telegram-mailings/statistics"_s);
    }

    // The refresh reloads the statistics and every page of every shop.
    void refreshReloads() {
        Rig rig;
        rig.selectOwnedShop();
        rig.service.reply("GET", statisticsRoute, Reply::json(200, Json{{"data", {{"total", 1}}}}));
        rig.service.reply("GET", mailingsRoute, Reply::json(200, Json{{"data", Json::array()}}));
        // The three subscriptions stay alive to the end of the test. Nothing reads the providers
        // after the refresh, so the new requests come from providers that are being listened to.
        auto stats = rig.container().listen(telegramStatisticsProvider, [] {});
        auto p1 = rig.container().listen(telegramMailingsPageProvider({1, 3}), [] {});
        auto p2 = rig.container().listen(telegramMailingsPageProvider({2, 4}), [] {});
        rig.tc->settle();
        // Counted before the refresh and compared as a difference, so the number of first loads
        // does not matter.
        const int statsBefore = rig.countOf("GET", statisticsRoute);
        const int pagesBefore = rig.countOf("GET", mailingsRoute);
        refreshTelegramMailings(rig.container());
        rig.tc->settle();
        QCOMPARE(rig.countOf("GET", statisticsRoute), statsBefore + 1);
        // Two more: page 1 of shop 3 and page 2 of shop 4, which both match the one route pattern.
        QCOMPARE(rig.countOf("GET", mailingsRoute), pagesBefore + 2);
    }
};

BEXLORA_TEST(TelegramMailingsControllerTest)
#include "telegram_mailings_controller_test.moc"
