#include "features/settings/settings_controller.h"

#include "core/state/container.h"
#include "features/settings/settings_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace settingstest;
using namespace settings;

namespace {
const QString infoRoute = u"api/mobile/users/info"_s;
const QString settingsRoute = u"api/mobile/user-settings"_s;
const QString sessionsRoute = u"api/mobile/sessions"_s;
const QString historyRoute = u"api/mobile/users/balance-history"_s;
const QString rewardsRoute = u"api/mobile/users/referral-rewards"_s;
const QString totalRoute = u"api/mobile/users/balance-summary"_s;
}  // namespace

class SettingsControllerTest : public QObject {
    Q_OBJECT
private slots:
    // The profile, settings and devices ask again for another user, not for another name; the
    // balance history follows the whole session.
    void userLoadersFollowTheUserId() {
        Rig rig;
        rig.signIn(1);
        rig.service.reply("GET", infoRoute, devserver::Reply::json(200, Json{{"data", {{"id", 1}}}}));
        rig.service.reply("GET", settingsRoute, devserver::Reply::json(200, Json{{"data", Json::object()}}));
        rig.service.reply("GET", sessionsRoute, devserver::Reply::json(200, Json{{"data", Json::array()}}));
        rig.service.reply("GET", historyRoute, devserver::Reply::json(200, Json{{"total_balance", 1}}));
        ProviderContainer& c = rig.container();
        Subscriptions subs;
        subs += c.listen(userInfoProvider, [] {});
        subs += c.listen(userSettingsProvider, [] {});
        subs += c.listen(sessionsProvider, [] {});
        subs += c.listen(balanceHistoryProvider, [] {});
        rig.tc->runUntil(
            [&] { return !c.read(sessionsProvider).isLoading() && !c.read(userInfoProvider).isLoading(); });
        rig.tc->settle();
        auto counts = [&] {
            return QList<int>{rig.service.count("GET", infoRoute), rig.service.count("GET", settingsRoute),
                              rig.service.count("GET", sessionsRoute), rig.service.count("GET", historyRoute)};
        };
        QCOMPARE(counts(), (QList<int>{1, 1, 1, 1}));

        rig.run(rig.store().setUserName(u"Vali"_s));
        c.invalidate(sessionProvider);
        rig.tc->settle();
        QCOMPARE(c.read(sessionProvider).name, u"Vali"_s);
        QCOMPARE(counts(), (QList<int>{1, 1, 1, 2}));

        rig.run(rig.store().setID(2));
        c.invalidate(sessionProvider);
        rig.tc->settle();
        QCOMPARE(counts(), (QList<int>{2, 2, 2, 3}));
    }

    void sellerAsksNothing() {
        Rig rig;
        rig.signIn(1, u"seller"_s);
        ProviderContainer& c = rig.container();
        QCOMPARE(rig.tc->waitForSettled(balanceHistoryProvider).value(), BalanceHistory{});
        QCOMPARE(rig.tc->waitForSettled(referralRewardsProvider).value(), ReferralRewards{});
        QCOMPARE(rig.tc->waitForSettled(referralTotalProvider).value(), 0);
        (void)c;
        for (const QString& route : {historyRoute, rewardsRoute, totalRoute})
            QCOMPARE(rig.service.count("GET", route), 0);
    }

    // "Seller" is not a seller: only the exact type keeps the owners' programme away.
    void ownerLoadsTheProgramme() {
        Rig rig;
        rig.signIn(1, u"Seller"_s);
        rig.service.reply("GET", rewardsRoute, devserver::Reply::json(200, Json{{"data", {{"this_month_count", 3}}}}));
        rig.service.reply("GET", totalRoute, devserver::Reply::json(200, Json{{"total_balance", "4000"}}));
        QCOMPARE(rig.tc->waitForSettled(referralRewardsProvider).value().thisMonthCount, 3);
        QCOMPARE(rig.tc->waitForSettled(referralTotalProvider).value(), 4000);
    }

    void totalFallsBackToTheHistory() {
        Rig rig;
        rig.signIn(1);
        rig.service.reply("GET", totalRoute, devserver::Reply::json(500, Json{{"message", "Xato"}}));
        rig.service.reply("GET", historyRoute, devserver::Reply::json(200, Json{{"total_balance", 777}}));
        QCOMPARE(rig.tc->waitForSettled(referralTotalProvider).value(), 777);
    }

    void totalFailsWithTheHistory() {
        Rig rig;
        rig.signIn(1);
        rig.service.reply("GET", totalRoute, devserver::Reply::json(500, Json{{"message", "Xato"}}));
        rig.service.reply("GET", historyRoute, devserver::Reply::json(422, Json{{"message", "Tarix yo'q"}}));
        const AsyncValue<qint64> total = rig.tc->waitForSettled(referralTotalProvider);
        QVERIFY(total.hasError());
        QCOMPARE(total.error().message, u"Tarix yo'q"_s);
    }

    void failedVersionCheckIsNoValue() {
        Rig rig;
        rig.signIn(1);
        rig.service.reply("POST", u"api/mobile/version"_s, devserver::Reply::json(500, Json{{"message", "Xato"}}));
        const auto version = rig.tc->waitForSettled(appVersionProvider);
        QVERIFY(!version.hasError());
        QCOMPARE(version.value(), std::nullopt);
        rig.service.reply("POST", u"api/mobile/version"_s,
                          devserver::Reply::json(200, Json{{"back_version", "1.5.0"}, {"update_needed", true}}));
        rig.container().invalidate(appVersionProvider);
        QCOMPARE(rig.tc->waitForSettled(appVersionProvider).value()->backVersion, std::optional<QString>(u"1.5.0"_s));
    }

    // The build's bot and Telegram's web host, unless a deployment sets its own.
    void botOfTheBuild() {
        testkit::TestContainer tc;
        const TelegramBot bot = tc.container().read(telegramBotProvider);
        QCOMPARE(bot.webHost, u"https://t.me"_s);
        QVERIFY(!bot.username.isEmpty() && !bot.username.startsWith(u'@'));
        QCOMPARE(bot.webLink(), u"https://t.me/"_s + bot.username);
    }

    void failedLoadIsAnError() {
        Rig rig;
        rig.signIn(1);
        rig.service.reply("GET", u"api/mobile/users/invited-users"_s,
                          devserver::Reply::json(403, Json{{"message", "Ruxsat yo'q"}}));
        const auto invited = rig.tc->waitForSettled(invitedUsersProvider);
        QVERIFY(invited.hasError());
        QCOMPARE(invited.error().message, u"Ruxsat yo'q"_s);
    }
};

BEXLORA_TEST(SettingsControllerTest)
#include "settings_controller_test.moc"
