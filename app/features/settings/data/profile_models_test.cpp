#include "features/settings/data/profile_models.h"

#include "core/network/parse_error.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include <functional>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace settings;

namespace {

QString yesNo(bool b) { return b ? u"true"_s : u"false"_s; }
Json parse(const QByteArray& text) { return Json::parse(text.toStdString()); }

// One field of one record, as text, for the readers' table.
using Reader = std::function<QString(const Json&)>;

QString rewardsSummary(const ReferralRewards& r) {
    QStringList parts{QString::number(r.thisMonthCount)};
    for (const ReferralReward& p : r.pending)
        parts << u"p%1:%2:%3"_s.arg(p.id)
                     .arg(p.friendName.value_or(u"-"_s))
                     .arg(p.options ? p.options->balanceAmount : -1);
    for (const ReferralReward& h : r.history) parts << u"h%1:%2"_s.arg(h.id).arg(h.grantedAmount.value_or(-1));
    return parts.join(u',');
}

const QHash<QString, Reader>& readerTable() {
    static const QHash<QString, Reader> r{
        {u"reminder"_s, [](const Json& j) { return UserSettings::fromJson(j).dailyReminderTime; }},
        {u"greeting"_s, [](const Json& j) { return UserSettings::fromJson(j).morningGreetingTime; }},
        {u"notifications"_s, [](const Json& j) { return yesNo(UserSettings::fromJson(j).notificationEnabled); }},
        {u"kassa"_s, [](const Json& j) { return yesNo(UserSettings::fromJson(j).showKassaTab); }},
        {u"sellerPush"_s,
         [](const Json& j) {
             const auto v = UserSettings::fromJson(j).sellerActivityPushEnabled;
             return v ? yesNo(*v) : u"absent"_s;
         }},
        {u"sessionId"_s,
         [](const Json& j) {
             const auto id = DeviceSession::fromJson(j).id;
             return id ? QString::number(*id) : u"absent"_s;
         }},
        {u"current"_s, [](const Json& j) { return yesNo(DeviceSession::fromJson(j).isCurrent); }},
        {u"backVersion"_s, [](const Json& j) { return AppVersionInfo::fromJson(j).backVersion.value_or(u"absent"_s); }},
        {u"updateNeeded"_s, [](const Json& j) { return yesNo(AppVersionInfo::fromJson(j).updateNeeded); }},
        {u"registered"_s, [](const Json& j) { return yesNo(InvitedUser::fromJson(j).isRegistered); }},
        {u"amount"_s, [](const Json& j) { return QString::number(BalanceEntry::fromJson(j).value(), 'f', 0); }},
        {u"bonus"_s, [](const Json& j) { return yesNo(BalanceEntry::fromJson(j).isBonus()); }},
        {u"rewards"_s, [](const Json& j) { return rewardsSummary(ReferralRewards::fromJson(j)); }},
        {u"verified"_s,
         [](const Json& j) {
             const auto v = UserInfo::fromJson(j).isVerifiedPhone;
             return v ? yesNo(*v) : u"absent"_s;
         }},
        {u"photo"_s, [](const Json& j) { return UserInfo::fromJson(j).image.value_or(u"absent"_s); }},
        {u"owner"_s, [](const Json& j) { return yesNo(UserInfo::fromJson(j).isOwner()); }},
        {u"userId"_s, [](const Json& j) { return QString::number(UserInfo::fromJson(j).id); }},
        {u"total"_s, [](const Json& j) { return QString::number(referralTotalFromJson(j)); }},
        {u"historyTotal"_s,
         [](const Json& j) {
             const BalanceHistory h = BalanceHistory::fromJson(j);
             return u"%1/%2"_s.arg(h.total).arg(h.entries.size());
         }},
    };
    return r;
}

const QByteArray rewardsBody =
    "{\"this_month_count\":2,\"enabled\":true,\"pending\":[{\"id\":\"71\",\"friend_name\":\"Dilnoza\","
    "\"options\":{\"balance\":{\"amount\":\"50000\"}}},5],"
    "\"history\":[{\"id\":70,\"granted_amount\":30000.9,\"options\":\"x\"}]}";

}  // namespace

class ProfileModelsTest : public QObject {
    Q_OBJECT
private slots:
    void readers_data() {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        auto row = [](const char* name, const char* reader, const QByteArray& json, const QString& expected) {
            QTest::newRow(name) << QString::fromLatin1(reader) << json << expected;
        };
        row("time with seconds", "reminder", R"({"data":{"daily_reminder_time":"9:30:00"}})", u"09:30"_s);
        row("time of one part", "reminder", R"({"data":{"daily_reminder_time":"9"}})", u"20:00"_s);
        row("time not numbers", "reminder", R"({"data":{"daily_reminder_time":"ab:cd"}})", u"20:00"_s);
        row("time out of range stays", "reminder", R"({"data":{"daily_reminder_time":"25:99"}})", u"25:99"_s);
        row("greeting padded", "greeting", R"({"data":{"morning_greeting_time":"8:5"}})", u"08:05"_s);
        row("settings without data", "greeting", R"({"success":true})", u"08:00"_s);
        row("settings not an object", "reminder", R"([1,2])", u"20:00"_s);
        row("notifications of 1", "notifications", R"({"data":{"notification_enabled":1}})", u"false"_s);
        row("notifications true", "notifications", R"({"data":{"notification_enabled":true}})", u"true"_s);
        row("kassa text 0", "kassa", R"({"data":{"show_kassa_tab":"0"}})", u"false"_s);
        row("kassa text 1", "kassa", R"({"data":{"show_kassa_tab":"1"}})", u"true"_s);
        row("kassa absent", "kassa", R"({"data":{}})", u"true"_s);
        row("seller push of 1", "sellerPush", R"({"data":{"seller_activity_push_enabled":1}})", u"absent"_s);
        row("seller push false", "sellerPush", R"({"data":{"seller_activity_push_enabled":false}})", u"false"_s);
        row("session id text", "sessionId", R"({"id":"17"})", u"17"_s);
        row("session id fraction text", "sessionId", R"({"id":"12.5"})", u"absent"_s);
        row("session id fraction", "sessionId", R"({"id":12.7})", u"12"_s);
        row("current as text", "current", R"({"is_current":"true"})", u"false"_s);
        row("current", "current", R"({"is_current":true})", u"true"_s);
        row("back version number", "backVersion", R"({"back_version":2.1,"update_needed":true})", u"2.1"_s);
        row("update needed", "updateNeeded", R"({"back_version":2.1,"update_needed":true})", u"true"_s);
        row("update needed of 1", "updateNeeded", R"({"update_needed":1})", u"false"_s);
        row("registered absent", "registered", R"({"name":"A"})", u"true"_s);
        row("registered 0", "registered", R"({"is_registered":0})", u"false"_s);
        row("registered false", "registered", R"({"is_registered":false})", u"false"_s);
        row("registered text 0", "registered", R"({"is_registered":"0"})", u"true"_s);
        row("amount with a space", "amount", R"({"amount":"12 500"})", u"12500"_s);
        row("amount not a number", "amount", R"({"amount":"abc"})", u"0"_s);
        row("amount a number", "amount", R"({"amount":25000})", u"25000"_s);
        row("bonus in lower case", "bonus", R"({"description":"Referal bonus: Ali"})", u"true"_s);
        row("Bonus capitalised", "bonus", R"({"description":"Bonus"})", u"false"_s);
        row("no description", "bonus", R"({})", u"false"_s);
        row("rewards in data", "rewards", "{\"data\":" + rewardsBody + "}", u"2,p71:Dilnoza:50000,h70:30000"_s);
        row("rewards at the top", "rewards", rewardsBody, u"2,p71:Dilnoza:50000,h70:30000"_s);
        row("rewards not an object", "rewards", R"("x")", u"0"_s);
        row("verified absent", "verified", R"({"data":{"id":1}})", u"absent"_s);
        row("verified text true", "verified", R"({"data":{"is_verified_phone":"true"}})", u"true"_s);
        row("empty photo", "photo", R"({"data":{"image":""}})", u"absent"_s);
        row("owner in lower case", "owner", R"({"user_type":"owner","data":{}})", u"true"_s);
        row("user type inside data", "owner", R"({"data":{"user_type":"OWNER"}})", u"false"_s);
        row("info data not an object", "userId", R"({"data":[{"id":5}]})", u"0"_s);
        row("total text", "total", R"({"total_balance":"1500.9"})", u"1500"_s);
        row("total number", "total", R"({"total_balance":2500.7})", u"2500"_s);
        row("total unreadable", "total", R"({"total_balance":"x"})", u"0"_s);
        row("total body a list", "total", R"([1])", u"0"_s);
        row("entries under invited_count", "historyTotal",
            R"({"total_balance":"125000","invited_count":[{"amount":"1"},7,{"amount":2}]})", u"125000/2"_s);
    }
    void readers() {
        QFETCH(QString, reader);
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QVERIFY2(readerTable().contains(reader), qPrintable(reader));
        QCOMPARE(readerTable().value(reader)(parse(json)), expected);
    }

    // A text field holding a number, a map or a list fails the whole read; null is absent.
    void wrongTextTypesFail_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("record");
        QTest::newRow("info name a number") << R"({"data":{"name":5}})"_ba << u"info"_s;
        QTest::newRow("info user type a list") << R"({"user_type":["OWNER"],"data":{}})"_ba << u"info"_s;
        QTest::newRow("inviter name a map") << R"({"data":{"inviter":{"name":{}}}})"_ba << u"info"_s;
        QTest::newRow("device type a number") << R"({"device_type":3})"_ba << u"session"_s;
        QTest::newRow("version message a flag") << R"({"message":true})"_ba << u"version"_s;
        QTest::newRow("version body a list") << R"([])"_ba << u"version"_s;
        QTest::newRow("invited name a number") << R"({"invited_users":[{"name":1}]})"_ba << u"invited"_s;
        QTest::newRow("entry description a number") << R"({"invited_count":[{"description":1}]})"_ba << u"history"_s;
        QTest::newRow("reward friend a number") << R"({"pending":[{"friend_name":2}]})"_ba << u"rewards"_s;
        QTest::newRow("link a number") << R"({"deeplink":1})"_ba << u"token"_s;
    }
    void wrongTextTypesFail() {
        QFETCH(QByteArray, json);
        QFETCH(QString, record);
        const Json j = parse(json);
        auto read = [&] {
            if (record == u"info") (void)UserInfo::fromJson(j);
            if (record == u"session") (void)DeviceSession::fromJson(j);
            if (record == u"version") (void)AppVersionInfo::fromJson(j);
            if (record == u"invited") (void)InvitedUsers::fromJson(j);
            if (record == u"history") (void)BalanceHistory::fromJson(j);
            if (record == u"rewards") (void)ReferralRewards::fromJson(j);
            if (record == u"token") (void)TelegramLinkToken::fromJson(j, u"bot"_s);
        };
        QVERIFY_THROWS_EXCEPTION(ParseError, read());
    }

    void nullTextsAreAbsent() {
        const UserInfo u = UserInfo::fromJson(parse(
            R"({"user_type":null,"data":{"id":"4","name":null,"inviter":{"name":null,"businessName":"Dokon"}}})"));
        QCOMPARE(u.id, 4);
        QVERIFY(!u.userType && !u.name);
        QVERIFY(u.inviter);
        QCOMPARE(u.inviter->businessName, std::optional<QString>(u"Dokon"_s));
        QVERIFY(!u.isOwner());
        const TelegramLinkToken t = TelegramLinkToken::fromJson(parse(R"({"deeplink":null})"), u"own_bot"_s);
        QCOMPARE(t.botUsername, u"own_bot"_s);
        QVERIFY(!t.deeplink && !t.webDeeplink);
    }
};

BEXLORA_TEST(ProfileModelsTest)
#include "profile_models_test.moc"
