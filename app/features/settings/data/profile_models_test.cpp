/*
 * Checks the settings readers against small JSON bodies, in two Qt Test classes. The first is
 * mostly table-driven: a row names a reader, gives a body and the expected text, and readers()
 * looks that name up in readerTable() and compares. Bodies that must be refused go through a
 * second table, which expects ParseError. The second class covers the wallet, the SMS tariffs,
 * payment answers and the wire readers. Qt Test calls a slot ending in _data first, then runs the
 * slot of the same name once per row.
 */
#include "features/settings/data/profile_models.h"

#include "core/network/parse_error.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include <functional>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace settings;

namespace {

// Flags are compared as text so that they can share one expected column with numbers and times.
QString yesNo(bool b) { return b ? u"true"_s : u"false"_s; }
Json parse(const QByteArray& text) { return Json::parse(text.toStdString()); }

// One field of one record, as text, for the readers' table.
using Reader = std::function<QString(const Json&)>;

// Flattens the record into one line: the month's count, then p entries with id, name and amount,
// then h entries with id and granted amount. "-" and -1 stand for absent values, so these differ
// from an empty name or an amount of 0.
QString rewardsSummary(const ReferralRewards& r) {
    QStringList parts{QString::number(r.thisMonthCount)};
    for (const ReferralReward& p : r.pending)
        parts << u"p%1:%2:%3"_s.arg(p.id)
                     .arg(p.friendName.value_or(u"-"_s))
                     .arg(p.options ? p.options->balanceAmount : -1);
    for (const ReferralReward& h : r.history) parts << u"h%1:%2"_s.arg(h.id).arg(h.grantedAmount.value_or(-1));
    return parts.join(u',');
}

// Built once, on the first call, and returned by reference. A reader runs the full fromJson and
// picks out one field, so a row also fails if another field of its body throws. A new reader needs
// an entry here before a row can name it.
const QHash<QString, Reader>& readerTable() {
    static const QHash<QString, Reader> r{
        {u"reminder"_s, [](const Json& j) { return UserSettings::fromJson(j).dailyReminderTime; }},
        {u"greeting"_s, [](const Json& j) { return UserSettings::fromJson(j).morningGreetingTime; }},
        {u"notifications"_s, [](const Json& j) { return yesNo(UserSettings::fromJson(j).notificationEnabled); }},
        {u"kassa"_s, [](const Json& j) { return yesNo(UserSettings::fromJson(j).showKassaTab); }},
        {u"sellerPush"_s,
         [](const Json& j) {
             // An optional flag has three outcomes; "absent" keeps a missing setting apart from a
             // stated false.
             const auto v = UserSettings::fromJson(j).sellerActivityPushEnabled;
             return v ? yesNo(*v) : u"absent"_s;
         }},
        {u"sessionId"_s,
         [](const Json& j) {
             // Without "absent" a refused id would look the same as id 0.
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
             // Shows the total and the number of entries together, as in "125000/2", so one row
             // checks the balance and the skipping of stray elements.
             const BalanceHistory h = BalanceHistory::fromJson(j);
             return u"%1/%2"_s.arg(h.total).arg(h.entries.size());
         }},
    };
    return r;
}

// Mixes the forms the reader has to accept: ids as text and as number, an amount as text, and a
// fraction that is cut to 30000. The bare 5 must be skipped, and the options "x" must be ignored
// without failing the read.
const QByteArray rewardsBody =
    "{\"this_month_count\":2,\"enabled\":true,\"pending\":[{\"id\":\"71\",\"friend_name\":\"Dilnoza\","
    "\"options\":{\"balance\":{\"amount\":\"50000\"}}},5],"
    "\"history\":[{\"id\":70,\"granted_amount\":30000.9,\"options\":\"x\"}]}";

}  // namespace

class ProfileModelsTest : public QObject {
    Q_OBJECT
private slots:
    // The column types must match those fetched in readers(), and a row's values must follow the
    // order in which the columns are added.
    void readers_data() {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        auto row = [](const char* name, const char* reader, const QByteArray& json, const QString& expected) {
            QTest::newRow(name) << QString::fromLatin1(reader) << json << expected;
        };
        // The hour is padded and the seconds are dropped. The rows after it expect 20:00 for an
        // unreadable reminder and 08:00 for a missing greeting, which shows that each time falls
        // back to its own default.
        row("time with seconds", "reminder", R"({"data":{"daily_reminder_time":"9:30:00"}})", u"09:30"_s);
        row("time of one part", "reminder", R"({"data":{"daily_reminder_time":"9"}})", u"20:00"_s);
        row("time not numbers", "reminder", R"({"data":{"daily_reminder_time":"ab:cd"}})", u"20:00"_s);
        // Pins that hours and minutes are not range-checked; adding a check would change this
        // result.
        row("time out of range stays", "reminder", R"({"data":{"daily_reminder_time":"25:99"}})", u"25:99"_s);
        row("greeting padded", "greeting", R"({"data":{"morning_greeting_time":"8:5"}})", u"08:05"_s);
        row("settings without data", "greeting", R"({"success":true})", u"08:00"_s);
        row("settings not an object", "reminder", R"([1,2])", u"20:00"_s);
        // strictBool takes the JSON true alone, so 1 leaves notifications off.
        row("notifications of 1", "notifications", R"({"data":{"notification_enabled":1}})", u"false"_s);
        row("notifications true", "notifications", R"({"data":{"notification_enabled":true}})", u"true"_s);
        // The three tab rows belong together: a text other than "true" or "1" hides the tab, while
        // a missing key shows it.
        row("kassa text 0", "kassa", R"({"data":{"show_kassa_tab":"0"}})", u"false"_s);
        row("kassa text 1", "kassa", R"({"data":{"show_kassa_tab":"1"}})", u"true"_s);
        row("kassa absent", "kassa", R"({"data":{}})", u"true"_s);
        // A number is no answer for this setting, so it stays absent instead of becoming true.
        row("seller push of 1", "sellerPush", R"({"data":{"seller_activity_push_enabled":1}})", u"absent"_s);
        row("seller push false", "sellerPush", R"({"data":{"seller_activity_push_enabled":false}})", u"false"_s);
        row("session id text", "sessionId", R"({"id":"17"})", u"17"_s);
        // This row and the next pin a difference: a fraction sent as text is refused, while a
        // fraction sent as a number is cut, 12.7 giving 12.
        row("session id fraction text", "sessionId", R"({"id":"12.5"})", u"absent"_s);
        row("session id fraction", "sessionId", R"({"id":12.7})", u"12"_s);
        row("current as text", "current", R"({"is_current":"true"})", u"false"_s);
        row("current", "current", R"({"is_current":true})", u"true"_s);
        // A version sent as a number must come out as it was written, without extra digits.
        row("back version number", "backVersion", R"({"back_version":2.1,"update_needed":true})", u"2.1"_s);
        row("update needed", "updateNeeded", R"({"back_version":2.1,"update_needed":true})", u"true"_s);
        row("update needed of 1", "updateNeeded", R"({"update_needed":1})", u"false"_s);
        row("registered absent", "registered", R"({"name":"A"})", u"true"_s);
        row("registered 0", "registered", R"({"is_registered":0})", u"false"_s);
        row("registered false", "registered", R"({"is_registered":false})", u"false"_s);
        // The text "0" does not count as a refusal, unlike the number 0 two rows above, so the
        // starting true stays.
        row("registered text 0", "registered", R"({"is_registered":"0"})", u"true"_s);
        row("amount with a space", "amount", R"({"amount":"12 500"})", u"12500"_s);
        row("amount not a number", "amount", R"({"amount":"abc"})", u"0"_s);
        row("amount a number", "amount", R"({"amount":25000})", u"25000"_s);
        row("bonus in lower case", "bonus", R"({"description":"Referal bonus: Ali"})", u"true"_s);
        // The search for "bonus" is case-sensitive, so the capitalised word does not match.
        row("Bonus capitalised", "bonus", R"({"description":"Bonus"})", u"false"_s);
        row("no description", "bonus", R"({})", u"false"_s);
        // The same record is read once wrapped in "data" and once bare, and both must give the
        // same line.
        row("rewards in data", "rewards", "{\"data\":" + rewardsBody + "}", u"2,p71:Dilnoza:50000,h70:30000"_s);
        row("rewards at the top", "rewards", rewardsBody, u"2,p71:Dilnoza:50000,h70:30000"_s);
        // A text body gives a zero count and two empty lists, so the summary is the count alone.
        row("rewards not an object", "rewards", R"("x")", u"0"_s);
        row("verified absent", "verified", R"({"data":{"id":1}})", u"absent"_s);
        row("verified text true", "verified", R"({"data":{"is_verified_phone":"true"}})", u"true"_s);
        row("empty photo", "photo", R"({"data":{"image":""}})", u"absent"_s);
        row("owner in lower case", "owner", R"({"user_type":"owner","data":{}})", u"true"_s);
        // The user type is read from the top level, so one placed inside "data" must have no
        // effect.
        row("user type inside data", "owner", R"({"data":{"user_type":"OWNER"}})", u"false"_s);
        // A list under "data" is not searched: its element holds id 5, yet the result is 0.
        row("info data not an object", "userId", R"({"data":[{"id":5}]})", u"0"_s);
        // This total accepts a fraction sent as text, which the session id above refuses.
        row("total text", "total", R"({"total_balance":"1500.9"})", u"1500"_s);
        row("total number", "total", R"({"total_balance":2500.7})", u"2500"_s);
        row("total unreadable", "total", R"({"total_balance":"x"})", u"0"_s);
        row("total body a list", "total", R"([1])", u"0"_s);
        // The bare 7 is skipped, leaving two entries, and the total sent as text is still read.
        row("entries under invited_count", "historyTotal",
            R"({"total_balance":"125000","invited_count":[{"amount":"1"},7,{"amount":2}]})", u"125000/2"_s);
    }
    void readers() {
        QFETCH(QString, reader);
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        // A misspelled reader name would otherwise fetch an empty function, and calling that
        // throws std::bad_function_call instead of naming the bad row.
        QVERIFY2(readerTable().contains(reader), qPrintable(reader));
        QCOMPARE(readerTable().value(reader)(parse(json)), expected);
    }

    // A text field holding a number, a map or a list fails the whole read; null is absent.
    void wrongTextTypesFail_data() {
        // Most rows put a wrong type in a text field, some of them deep inside a list or a nested
        // object, to show that the error leaves the outer read too. The device type row uses a
        // field that the record does not keep, and the row with a list as body fails on the body
        // itself.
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
        // Parsed outside the lambda, so the check below covers the reading alone.
        const Json j = parse(json);
        // Exactly one branch should match. A record name missing from these branches would throw
        // nothing, and the check below would then fail.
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

    // Null is the accepted way to leave a text out, in contrast to the rows above, where another
    // type fails.
    void nullTextsAreAbsent() {
        const UserInfo u = UserInfo::fromJson(parse(
            R"({"user_type":null,"data":{"id":"4","name":null,"inviter":{"name":null,"businessName":"Dokon"}}})"));
        QCOMPARE(u.id, 4);
        QVERIFY(!u.userType && !u.name);
        // The inviter exists although its name is null, because the object itself was sent.
        QVERIFY(u.inviter);
        QCOMPARE(u.inviter->businessName, std::optional<QString>(u"Dokon"_s));
        QVERIFY(!u.isOwner());
        // "deeplink" is null and "web_deeplink" is missing; both must come out absent, and the
        // unnamed bot is replaced by the given default.
        const TelegramLinkToken t = TelegramLinkToken::fromJson(parse(R"({"deeplink":null})"), u"own_bot"_s);
        QCOMPARE(t.botUsername, u"own_bot"_s);
        QVERIFY(!t.deeplink && !t.webDeeplink);
    }
};

// The wallet's and SMS packages' readers.
class WalletModelsTest : public QObject {
    Q_OBJECT
private slots:
    // The larger package is sent first, so finding 100 at the front proves the sorting. Id 3 and
    // price 45000 at the second place show that whole records moved and that integers sent as text
    // were read.
    void tariffs() {
        const QList<SmsTariff> t = smsTariffsFromJson(parse(
            R"({"sms_tariffs":[{"id":"3","sms_count":500,"price":"45000"},{"id":2,"sms_count":100,"price":10000}]})"));
        QCOMPARE(t.size(), 2);
        QCOMPARE(t[0].smsCount, 100);
        QCOMPARE(t[1].id, 3);
        QCOMPARE(t[1].price, 45000);
        QVERIFY(smsTariffsFromJson(parse("{}")).isEmpty());
        // A single object instead of a list is refused, and so is the stray 5 in the next line,
        // which readers built on objectsOf would skip.
        QVERIFY_THROWS_EXCEPTION(ParseError, smsTariffsFromJson(parse(R"({"sms_tariffs":{"id":1}})")));
        QVERIFY_THROWS_EXCEPTION(ParseError, smsTariffsFromJson(parse(R"({"sms_tariffs":[{"id":1},5]})")));
        const SmsCountPrice none = SmsCountPrice::fromJson(parse("{}"));
        QVERIFY(!none.tariffId);
        QCOMPARE(none.totalPrice, 0);
        // The inner parentheses keep the comma between the braces from splitting the macro's
        // arguments.
        QCOMPARE(SmsCountPrice::fromJson(parse(R"({"tariff":{"id":"4"},"total_price":"9000"})")),
                 (SmsCountPrice{4, 9000}));
    }

    // Covers both spellings of the balance key: the first wins when it holds a value, and a null
    // in it falls through to the second. The last rows give 0 because a spaced text and a boolean
    // are not read as numbers.
    void historyBalance_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<double>("balance");
        QTest::newRow("camel text alone") << R"({"totalWalletBalance":"1500.5"})"_ba << 1500.5;
        QTest::newRow("snake first") << R"({"total_wallet_balance":20,"totalWalletBalance":30})"_ba << 20.0;
        QTest::newRow("snake null falls back") << R"({"total_wallet_balance":null,"totalWalletBalance":30})"_ba << 30.0;
        QTest::newRow("neither") << "{}"_ba << 0.0;
        QTest::newRow("spaces are not removed") << R"({"total_wallet_balance":"1 500"})"_ba << 0.0;
        QTest::newRow("a boolean") << R"({"total_wallet_balance":true})"_ba << 0.0;
    }
    void historyBalance() {
        QFETCH(QByteArray, body);
        QFETCH(double, balance);
        QCOMPARE(WalletHistory::fromJson(parse(body)).totalWalletBalance, balance);
    }

    // Mixes a page number sent as text with others sent as numbers. The amount 2 is turned into
    // text by the reader and parsed back by value().
    void historyPages() {
        const WalletHistory h = WalletHistory::fromJson(
            parse(R"({"history":{"data":[{"amount":1},{"amount":2}],"current_page":"2","last_page":5,"total":41}})"));
        QCOMPARE(h.entries.size(), 2);
        QCOMPARE(h.entries[1].value(), 2.0);
        QCOMPARE(h.currentPage, 2);
        QCOMPARE(h.lastPage, 5);
        QCOMPARE(h.total, 41);
        // An empty object is a valid answer equal to the default record, page 1 of 1, whereas the
        // empty list in the next line is refused.
        QCOMPARE(WalletHistory::fromJson(parse("{}")), WalletHistory{});
        QVERIFY_THROWS_EXCEPTION(ParseError, WalletHistory::fromJson(parse("[]")));
        // One mistyped field in one entry fails the whole history.
        QVERIFY_THROWS_EXCEPTION(ParseError, WalletHistory::fromJson(parse(R"({"history":{"data":[{"type":5}]}})")));
    }

    // The "spent" row expects a positive value together with a negative flag: the sign comes from
    // the type there, and from the amount itself in the row after it. The last row pins that the
    // type is compared with regard to case.
    void entries_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("negative");
        QTest::newRow("spent") << R"({"type":"spent","amount":"5000"})"_ba << 5000.0 << true;
        QTest::newRow("income below zero") << R"({"type":"income","amount":"-200"})"_ba << -200.0 << true;
        QTest::newRow("spaced text") << R"({"type":"income","amount":"1 000"})"_ba << 1000.0 << false;
        QTest::newRow("a number") << R"({"amount":1500})"_ba << 1500.0 << false;
        QTest::newRow("no amount") << R"({"type":"income"})"_ba << 0.0 << false;
        QTest::newRow("unreadable") << R"({"amount":"abc"})"_ba << 0.0 << false;
        QTest::newRow("Spent is another type") << R"({"type":"Spent","amount":"10"})"_ba << 10.0 << false;
    }
    void entries() {
        QFETCH(QByteArray, entry);
        QFETCH(double, value);
        QFETCH(bool, negative);
        const WalletEntry e = WalletEntry::fromJson(parse(entry));
        QCOMPARE(e.value(), value);
        QCOMPARE(e.isNegative(), negative);
    }

    // An empty expected text stands for no context. The second row shows that the split is at the
    // first separator, and the third that a hyphen without spaces is none.
    void context_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("context");
        QTest::newRow("detail") << u"SMS - 100 ta paket "_s << u"100 ta paket"_s;
        QTest::newRow("first separator") << u"A - b - c"_s << u"b - c"_s;
        QTest::newRow("no separator") << u"Hisob-faktura"_s << QString();
        QTest::newRow("blank rest") << u"Nom -   "_s << QString();
    }
    void context() {
        QFETCH(QString, description);
        QFETCH(QString, context);
        // Set directly rather than read from JSON, since context() depends on the description
        // alone.
        WalletEntry e;
        e.description = description;
        QCOMPARE(e.context().value_or(QString()), context);
        // Needed beside the comparison above, where value_or makes an absent context and a present
        // empty one look alike.
        QCOMPARE(e.context().has_value(), !context.isEmpty());
    }

    // The list holds two objects and a bare 3, so two totals are expected. The one with a null
    // type is kept, because its amount still counts.
    void summary() {
        const WalletSummary s = WalletSummary::fromJson(parse(
            R"({"total_spent":"12000","period":"this_year","by_feature":[{"feature_type":"sms_purchase","total":"7000"},{"feature_type":null,"total":5000},3]})"));
        QCOMPARE(s.totalSpent, 12000.0);
        QCOMPARE(s.byFeature.size(), 2);
        QCOMPARE(s.byFeature[0], (FeatureTotal{u"sms_purchase"_s, 7000}));
        QVERIFY(!s.byFeature[1].featureType);
        // The period is not stored in the record, yet a number in its place still fails the read.
        QVERIFY_THROWS_EXCEPTION(ParseError, WalletSummary::fromJson(parse(R"({"period":1})")));
    }

    void orderAnswers() {
        // The body is the JSON text "ok", not an object, and gives neither link nor message
        // instead of an error.
        QCOMPARE(PaymentLink::fromJson(parse("\"ok\"")), PaymentLink{});
        QCOMPARE(PaymentLink::fromJson(parse("{\"link\":\"https://p/1\",\"message\":null}")),
                 (PaymentLink{u"https://p/1"_s, std::nullopt}));
        QVERIFY_THROWS_EXCEPTION(ParseError, PaymentLink::fromJson(parse(R"({"link":5})")));
    }

    // The value column holds raw JSON, so a text row carries its own quotes. "-" stands for no
    // integer. The text "true" is neither a set flag nor a number, while the boolean true is both
    // a flag and 1.
    void wireReaders_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<QString>("looseInt");
        QTest::newRow("true") << "true"_ba << true << u"1"_s;
        QTest::newRow("false") << "false"_ba << false << u"0"_s;
        QTest::newRow("one") << "1"_ba << true << u"1"_s;
        QTest::newRow("text one") << "\"1\""_ba << true << u"1"_s;
        QTest::newRow("text true") << "\"true\""_ba << false << u"-"_s;
        QTest::newRow("two") << "2"_ba << false << u"2"_s;
        QTest::newRow("fraction text") << "\"7.9\""_ba << false << u"7"_s;
        QTest::newRow("fraction") << "12.7"_ba << false << u"12"_s;
        QTest::newRow("null") << "null"_ba << false << u"-"_s;
    }
    void wireReaders() {
        QFETCH(QByteArray, value);
        QFETCH(bool, flag);
        QFETCH(QString, looseInt);
        // Kept in a named variable because both readers take its address.
        const Json v = parse(value);
        QCOMPARE(wire::flag(&v), flag);
        const std::optional<qint64> i = wire::looseInt(&v);
        QCOMPARE(i ? QString::number(*i) : u"-"_s, looseInt);
    }
};

// The generated moc file is included after both classes, since it holds the Q_OBJECT code for
// types declared in this source file and needs their definitions.
BEXLORA_TEST(ProfileModelsTest)
BEXLORA_TEST(WalletModelsTest)
#include "profile_models_test.moc"
