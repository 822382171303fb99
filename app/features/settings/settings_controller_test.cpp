/*
 * Exercises the settings providers through a container, against a scripted service and a store on
 * disk. Most tests build a Rig, script a reply for each route they touch, then let the providers
 * load and compare their values, their errors or the number of requests that reached the service.
 * Replies are scripted before the first listen or read, because that is what starts a load. The
 * text scale tests go through the store instead: they seed it, start a run over it, and compare
 * the scale, the preset and what the store holds afterwards.
 */
#include "features/settings/settings_controller.h"

#include "core/state/container.h"
#include "features/settings/settings_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace settingstest;
using namespace settings;

namespace {
// Shared by the scripted replies and the counts, so that both speak of the same request; a
// mistyped route in a count would give 0 and satisfy a test that expects silence.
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
        // The listeners keep the four providers in use, so after a session change they load again
        // during settle, with no read in between.
        Subscriptions subs;
        subs += c.listen(userInfoProvider, [] {});
        subs += c.listen(userSettingsProvider, [] {});
        subs += c.listen(sessionsProvider, [] {});
        subs += c.listen(balanceHistoryProvider, [] {});
        rig.tc->runUntil(
            [&] { return !c.read(sessionsProvider).isLoading() && !c.read(userInfoProvider).isLoading(); });
        // The wait above covers only two of the four loads; settling lets the settings and the
        // history finish before anything is counted.
        rig.tc->settle();
        auto counts = [&] {
            return QList<int>{rig.service.count("GET", infoRoute), rig.service.count("GET", settingsRoute),
                              rig.service.count("GET", sessionsRoute), rig.service.count("GET", historyRoute)};
        };
        QCOMPARE(counts(), (QList<int>{1, 1, 1, 1}));

        // The name is written straight to the store, which the session provider does not notice by
        // itself; invalidating it makes it read the store again.
        rig.run(rig.store().setUserName(u"Vali"_s));
        c.invalidate(sessionProvider);
        rig.tc->settle();
        QCOMPARE(c.read(sessionProvider).name, u"Vali"_s);
        // In the order of counts: the new name costs one more history request and none for the
        // other three.
        QCOMPARE(counts(), (QList<int>{1, 1, 1, 2}));

        rig.run(rig.store().setID(2));
        c.invalidate(sessionProvider);
        rig.tc->settle();
        // The id is part of the session too, so the history goes from 2 to 3 while the others make
        // their second request.
        QCOMPARE(counts(), (QList<int>{2, 2, 2, 3}));
    }

    // No reply is scripted here: for the account type "seller" the three providers must settle on
    // their empty values by themselves.
    void sellerAsksNothing() {
        Rig rig;
        rig.signIn(1, u"seller"_s);
        ProviderContainer& c = rig.container();
        QCOMPARE(rig.tc->waitForSettled(balanceHistoryProvider).value(), BalanceHistory{});
        QCOMPARE(rig.tc->waitForSettled(referralRewardsProvider).value(), ReferralRewards{});
        QCOMPARE(rig.tc->waitForSettled(referralTotalProvider).value(), 0);
        (void)c;
        // Empty values alone could also come from a reply without data; the zero counts show that
        // no request was made.
        for (const QString& route : {historyRoute, rewardsRoute, totalRoute})
            QCOMPARE(rig.service.count("GET", route), 0);
    }

    // "Seller" is not a seller: only the exact type keeps the owners' programme away.
    void ownerLoadsTheProgramme() {
        Rig rig;
        rig.signIn(1, u"Seller"_s);
        rig.service.reply("GET", rewardsRoute, devserver::Reply::json(200, Json{{"data", {{"this_month_count", 3}}}}));
        // The total arrives as a text here and as a number in the tests below; both forms must
        // give an integer.
        rig.service.reply("GET", totalRoute, devserver::Reply::json(200, Json{{"total_balance", "4000"}}));
        QCOMPARE(rig.tc->waitForSettled(referralRewardsProvider).value().thisMonthCount, 3);
        QCOMPARE(rig.tc->waitForSettled(referralTotalProvider).value(), 4000);
    }

    // A failed summary request does not surface: the total is then taken from total_balance of the
    // history reply, here 777.
    void totalFallsBackToTheHistory() {
        Rig rig;
        rig.signIn(1);
        rig.service.reply("GET", totalRoute, devserver::Reply::json(500, Json{{"message", "Xato"}}));
        rig.service.reply("GET", historyRoute, devserver::Reply::json(200, Json{{"total_balance", 777}}));
        QCOMPARE(rig.tc->waitForSettled(referralTotalProvider).value(), 777);
    }

    // With both requests failing, the error that surfaces is that of the history, the last one
    // tried, and not the "Xato" of the summary.
    void totalFailsWithTheHistory() {
        Rig rig;
        rig.signIn(1);
        rig.service.reply("GET", totalRoute, devserver::Reply::json(500, Json{{"message", "Xato"}}));
        rig.service.reply("GET", historyRoute, devserver::Reply::json(422, Json{{"message", "Tarix yo'q"}}));
        const AsyncValue<qint64> total = rig.tc->waitForSettled(referralTotalProvider);
        QVERIFY(total.hasError());
        QCOMPARE(total.error().message, u"Tarix yo'q"_s);
    }

    // A failed check settles as a value that holds nullopt, not as an error, so a reader has to
    // test the optional rather than hasError.
    void failedVersionCheckIsNoValue() {
        Rig rig;
        rig.signIn(1);
        rig.service.reply("POST", u"api/mobile/version"_s, devserver::Reply::json(500, Json{{"message", "Xato"}}));
        const auto version = rig.tc->waitForSettled(appVersionProvider);
        QVERIFY(!version.hasError());
        QCOMPARE(version.value(), std::nullopt);
        // The second script for the route takes the place of the 500, and the invalidation makes
        // the provider ask again.
        rig.service.reply("POST", u"api/mobile/version"_s,
                          devserver::Reply::json(200, Json{{"back_version", "1.5.0"}, {"update_needed", true}}));
        rig.container().invalidate(appVersionProvider);
        QCOMPARE(rig.tc->waitForSettled(appVersionProvider).value()->backVersion, std::optional<QString>(u"1.5.0"_s));
    }

    // The build's bot and Telegram's web host, unless a deployment sets its own.
    void botOfTheBuild() {
        // A bare container, because Rig overrides telegramBotProvider with the tests' bot and the
        // default would never be seen.
        testkit::TestContainer tc;
        const TelegramBot bot = tc.container().read(telegramBotProvider);
        QCOMPARE(bot.webHost, u"https://t.me"_s);
        // The name itself is left open and only its form is checked: webLink puts it right after
        // the slash, where a leading "@" would spoil the link.
        QVERIFY(!bot.username.isEmpty() && !bot.username.startsWith(u'@'));
        QCOMPARE(bot.webLink(), u"https://t.me/"_s + bot.username);
    }

    // Unlike the version check, a refused list is an error and carries the server's message.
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

// The stored text size as a restart reads it, and what choosing one writes.
class TextScaleTest : public QObject {
    Q_OBJECT

    static const inline QString key = u"settings.font_scale"_s;

    // A run of the program over a store that holds stored under the key (nothing when null).
    static void restartWith(Rig& rig, const Json& stored) {
        // A null writes nothing, so the key stays absent as on a first run.
        if (!stored.is_null()) QVERIFY(rig.run(rig.store().write<Json>(key, stored)).value_or(false));
        // The Rig has started once already; this second start reads the store afresh, so the tests
        // take rig.container() after it.
        rig.start();
    }

private slots:
    // The stored value is given as JSON text, so its kind (number, text, boolean, nothing) belongs
    // to the row. The scale is accepted from 0.7 to 1.6, both ends included; anything else falls
    // back to 1.0 and is not moved to the nearest end, so 2.0 gives 1.0 and not 1.6.
    void theStoredScaleIsReadOnce_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("preset");
        QTest::newRow("nothing stored") << QByteArray("null") << 1.0 << int(FontScalePreset::regular);
        QTest::newRow("a text") << QByteArray(R"("1.2")") << 1.2 << int(FontScalePreset::large);
        QTest::newRow("too large") << QByteArray("2.0") << 1.0 << int(FontScalePreset::regular);
        QTest::newRow("too small") << QByteArray("0.5") << 1.0 << int(FontScalePreset::regular);
        QTest::newRow("the least") << QByteArray("0.7") << 0.7 << int(FontScalePreset::small);
        QTest::newRow("the most") << QByteArray("1.6") << 1.6 << int(FontScalePreset::extraLarge);
        QTest::newRow("an integer") << QByteArray("1") << 1.0 << int(FontScalePreset::regular);
        QTest::newRow("no number") << QByteArray(R"("big")") << 1.0 << int(FontScalePreset::regular);
        QTest::newRow("a text too large") << QByteArray(R"("1.7")") << 1.0 << int(FontScalePreset::regular);
        QTest::newRow("of another kind") << QByteArray("true") << 1.0 << int(FontScalePreset::regular);
    }
    void theStoredScaleIsReadOnce() {
        QFETCH(QByteArray, stored);
        QFETCH(double, scale);
        QFETCH(int, preset);
        Rig rig;
        const Json value = Json::parse(stored.toStdString());
        restartWith(rig, value);
        ProviderContainer& c = rig.container();
        QCOMPARE(c.read(textScaleProvider), scale);
        QCOMPARE(c.read(textScalerProvider).factor, scale);
        QCOMPARE(int(fromScale(c.read(textScaleProvider))), preset);
        // Read, never rewritten.
        if (value.is_null())
            QVERIFY(!rig.store().contains(key));
        else
            QVERIFY(rig.store().read<Json>(key).value_or(Json()) == value);
    }

    // The rows fit presets at 0.85, 1.0, 1.15 and 1.3. 0.925 is 0.075 from both small and regular
    // and goes to small, the earlier; 0.926 is 0.074 from regular and 0.076 from small, so regular
    // wins. Doubles cannot hold these midpoints exactly, and that rounding must not decide a tie.
    void theNearestPresetWinsAndATieGoesToTheEarlier_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("preset");
        QTest::newRow("half-way small/regular") << 0.925 << int(FontScalePreset::small);
        QTest::newRow("half-way regular/large") << 1.075 << int(FontScalePreset::regular);
        QTest::newRow("half-way large/extra") << 1.225 << int(FontScalePreset::large);
        QTest::newRow("just above half-way") << 0.926 << int(FontScalePreset::regular);
        QTest::newRow("below all") << 0.1 << int(FontScalePreset::small);
        QTest::newRow("above all") << 1.6 << int(FontScalePreset::extraLarge);
        QTest::newRow("exact") << 1.15 << int(FontScalePreset::large);
    }
    void theNearestPresetWinsAndATieGoesToTheEarlier() {
        QFETCH(double, scale);
        QFETCH(int, preset);
        QCOMPARE(int(fromScale(scale)), preset);
    }

    void settingWritesOnlyAChange() {
        Rig rig;
        restartWith(rig, Json(1.15));
        ProviderContainer& c = rig.container();
        QCOMPARE(c.read(textScaleProvider), 1.15);
        // The provider goes on holding 1.15 after the key is removed, so a needless write by
        // set(1.15) would show as the key coming back.
        QVERIFY(rig.run(rig.store().remove(key)).value_or(false));
        int changes = 0;
        Subscription sub = c.listen(textScaleProvider, [&](const double&) { ++changes; });
        rig.run(c.notifier(textScaleProvider).set(1.15));
        QVERIFY(!rig.store().contains(key));
        QCOMPARE(changes, 0);

        rig.run(c.notifier(textScaleProvider).set(1.3));
        QCOMPARE(c.read(textScaleProvider), 1.3);
        QCOMPARE(changes, 1);
        QCOMPARE(rig.store().read<double>(key).value_or(0), 1.3);
        // A new run has only the store to go by, so reading 1.3 from its container shows that the
        // choice lasted.
        rig.start();
        QCOMPARE(rig.container().read(textScaleProvider), 1.3);
    }

    void aFailedWriteKeepsTheNewSize() {
        Rig rig;
        ProviderContainer& c = rig.container();
        // Read while the folder still exists, so that only the write meets the blocked path.
        QCOMPARE(c.read(textScaleProvider), 1.0);
        // The store's folder becomes a plain file: the next write cannot reach the disk.
        QVERIFY(QDir(rig.dir.path()).removeRecursively());
        QFile blocker(rig.dir.path());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // This has to come before the call that logs. QtTest also fails the test if the message
        // never arrives, so the line proves that the write was tried and failed.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"write failed"_s));
        rig.run(c.notifier(textScaleProvider).set(0.85));
        QCOMPARE(c.read(textScaleProvider), 0.85);
        QFile::remove(rig.dir.path());
    }
};

// Classes with Q_OBJECT defined in a source file need its .moc included after their definitions,
// hence the include at the end.
BEXLORA_TEST(SettingsControllerTest)
BEXLORA_TEST(TextScaleTest)
#include "settings_controller_test.moc"
