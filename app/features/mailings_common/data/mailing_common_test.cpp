/*
 * Checks how mailing data is read from JSON and how a sent mailing is found again in a list. Most
 * cases go the same way: a text is parsed by mailingJson, handed to a reader of the mailings
 * namespace, and the result compared field by field. In the table-driven slots, a slot ending in
 * _data fills rows which the slot of the same name fetches by column name and type, so a column
 * changed in one must be changed in the other. The slots share no state, so they don't depend on
 * their order.
 */
#include "features/mailings_common/data/mailing_common.h"

#include "testkit/test_registry.h"

#include <QtCore/QTimeZone>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace mailings;

namespace {
// The text is read up to its terminating zero, which both the literals and QByteArray::constData()
// provide.
Json mailingJson(const char* text) { return Json::parse(text); }
}  // namespace

class MailingCommonTest : public QObject {
    Q_OBJECT
private slots:
    void readers_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("asInt");  // "-": nothing
        QTest::addColumn<double>("number");
        QTest::addColumn<bool>("flag");
        // The fraction is cut towards zero, so 7.9 gives 7 and -7.9 gives -7, not -8, while
        // lenientNumber keeps it.
        QTest::newRow("7.9") << "7.9"_ba << u"7"_s << 7.9 << false;
        QTest::newRow("-7.9") << "-7.9"_ba << u"-7"_s << -7.9 << false;
        QTest::newRow("text 7") << R"("7")"_ba << u"7"_s << 7.0 << false;
        // Text counts as an integer only when written as a whole number: "7" gives 7, "7.0" gives
        // nothing, though as a number it still reads 7.0.
        QTest::newRow("text 7.0") << R"("7.0")"_ba << u"-"_s << 7.0 << false;
        // A boolean is a flag but no number: asInt finds nothing and lenientNumber falls back to
        // 0.0.
        QTest::newRow("true") << "true"_ba << u"-"_s << 0.0 << true;
        QTest::newRow("abc") << R"("abc")"_ba << u"-"_s << 0.0 << false;
        QTest::newRow("null") << "null"_ba << u"-"_s << 0.0 << false;
        // A number is a true flag when it equals one, in any of the spellings 1, 1.0 and "1"; the
        // rows with 2 and 7.9 stay false.
        QTest::newRow("1") << "1"_ba << u"1"_s << 1.0 << true;
        QTest::newRow("1.0") << "1.0"_ba << u"1"_s << 1.0 << true;
        QTest::newRow("text 1") << R"("1")"_ba << u"1"_s << 1.0 << true;
        QTest::newRow("text true") << R"("true")"_ba << u"-"_s << 0.0 << true;
        // The word is matched with its case, so "TRUE" is false where "true" is true.
        QTest::newRow("text TRUE") << R"("TRUE")"_ba << u"-"_s << 0.0 << false;
        QTest::newRow("2") << "2"_ba << u"2"_s << 2.0 << false;
        QTest::newRow("object") << R"({"a":1})"_ba << u"-"_s << 0.0 << false;
    }
    void readers() {
        QFETCH(QByteArray, value);
        QFETCH(QString, asInt);
        QFETCH(double, number);
        QFETCH(bool, flag);
        const Json v = mailingJson(value.constData());
        const std::optional<qint64> n = mailings::asInt(v);
        // The optional is turned into text so that a missing value, "-", can't be mistaken for a 0
        // that was read.
        QCOMPARE(n ? QString::number(*n) : u"-"_s, asInt);
        QCOMPARE(lenientNumber(v), number);
        QCOMPARE(lenientFlag(v), flag);
        // asMap hands an object through unchanged and turns the other kinds into an empty object,
        // so callers can look up keys without checking the kind first.
        QVERIFY(asMap(v) == (v.is_object() ? v : Json::object()));
    }

    // Empty text, unreadable text and null give no date rather than an invalid one; the later
    // lines may dereference because their input reads.
    void dates() {
        QVERIFY(!asDate(Json("")));
        QVERIFY(!asDate(Json("no date")));
        QVERIFY(!asDate(Json()));
        QCOMPARE(*asDate(Json("2025-03-01T06:30:00Z")), QDateTime(QDate(2025, 3, 1), QTime(6, 30), Qt::UTC));
        // With no zone in the text the time is local, and a blank may stand where the T would. The
        // parts are compared one by one because the instant depends on the zone of the machine
        // running the test.
        const QDateTime local = *asDate(Json("2025-03-01 06:30:00.250"));
        QCOMPARE(local.timeSpec(), Qt::LocalTime);
        QCOMPARE(local.time(), QTime(6, 30, 0, 250));
        QCOMPARE(asDate(Json("2025-03-01"))->date(), QDate(2025, 3, 1));
    }

    void quota_data() {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<qint64>("remainingSms");
        QTest::addColumn<qint64>("remainingCalls");  // -1: no limit
        QTest::addColumn<double>("wallet");
        QTest::addColumn<double>("rate");
        // The old used count is taken when no new one is given: 500 - 20 = 480. Without
        // voice_call_count there is no call limit, hence -1.
        QTest::newRow("new count alone") << R"({"new_sms_count":500,"used_sms":20})"_ba << qint64(480) << qint64(-1)
                                         << 0.0 << 0.0;
        // Remaining SMS may go below zero: 100 - 120 = -20, so an overspend stays visible.
        QTest::newRow("overspent") << R"({"sms_count":100,"used_sms":120})"_ba << qint64(-20) << qint64(-1) << 0.0
                                   << 0.0;
        // new_used_sms wins over used_sms even when it comes as text: 100 - 30 = 70, not -20.
        QTest::newRow("new used alone") << R"({"sms_count":100,"used_sms":120,"new_used_sms":"30"})"_ba << qint64(70)
                                        << qint64(-1) << 0.0 << 0.0;
        // Calls stop at zero, unlike SMS: 10 - 12 gives 0, not -2.
        QTest::newRow("calls past the limit")
            << R"({"voice_call_count":10,"used_voice_calls":12,"owner":{"wallet_balance":"1500.5"},"tariff":{"voice_rate":120}})"_ba
            << qint64(0) << qint64(0) << 1500.5 << 120.0;
        // An owner or tariff that is no object reads as empty, so wallet and rate are 0.0 while
        // the calls still count: 10 - 4 = 6.
        QTest::newRow("calls left") << R"({"voice_call_count":"10","used_voice_calls":4,"owner":[],"tariff":5})"_ba
                                    << qint64(0) << qint64(6) << 0.0 << 0.0;
        // Neither "many" nor "12.5" is a whole number, so both counts end up as 0.
        QTest::newRow("unreadable") << R"({"sms_count":"many","new_sms_count":"12.5"})"_ba << qint64(0) << qint64(-1)
                                    << 0.0 << 0.0;
    }
    void quota() {
        QFETCH(QByteArray, status);
        QFETCH(qint64, remainingSms);
        QFETCH(qint64, remainingCalls);
        QFETCH(double, wallet);
        QFETCH(double, rate);
        const MailingQuota q = MailingQuota::fromJson(mailingJson(status.constData()));
        QCOMPARE(q.remainingSms(), remainingSms);
        // -1 can stand for "no limit" because a limited count stops at 0.
        QCOMPARE(q.remainingVoiceCalls().value_or(-1), remainingCalls);
        QCOMPARE(q.walletBalance, wallet);
        QCOMPARE(q.voiceRate, rate);
    }

    void clients_data() {
        QTest::addColumn<QByteArray>("client");
        QTest::addColumn<bool>("debtor");
        QTest::addColumn<bool>("debtorWithFallback");
        QTest::addColumn<bool>("creditor");
        QTest::addColumn<bool>("creditorWithFallback");
        // Inside in_balances a debt is a negative amount; the plain balance has the opposite sign,
        // as the next row shows.
        QTest::newRow("owes in one currency")
            << R"({"in_balances":{"UZS":-5000}})"_ba << true << true << false << false;
        // An empty map names no debt, so only the variant with fallback looks at balance, where
        // 5000 above zero means owing.
        QTest::newRow("empty map, balance owed")
            << R"({"in_balances":{},"balance":5000})"_ba << false << true << false << false;
        // One currency in the map, even at zero, is enough to keep the fallback from being used,
        // so the balance of 5000 makes no debtor here.
        QTest::newRow("a zero currency: no debtor at all")
            << R"({"in_balances":{"UZS":0},"balance":5000})"_ba << false << false << false << false;
        // A balance below zero is credit, and it is seen by the fallback alone because there is no
        // out_balances.
        QTest::newRow("balance below zero, no out map") << R"({"balance":"-20"})"_ba << false << false << false << true;
        // An in_balances that is an array counts as no map, and the amount "12.5" is read from
        // text.
        QTest::newRow("credit in a currency, map not an object")
            << R"({"out_balances":{"USD":"12.5"},"in_balances":[1]})"_ba << false << false << true << true;
        QTest::newRow("neither") << R"({"balance":0})"_ba << false << false << false << false;
    }
    void clients() {
        QFETCH(QByteArray, client);
        QFETCH(bool, debtor);
        QFETCH(bool, debtorWithFallback);
        QFETCH(bool, creditor);
        QFETCH(bool, creditorWithFallback);
        const MailingClient c = MailingClient::fromJson(mailingJson(client.constData()));
        QCOMPARE(c.isDebtor(), debtor);
        QCOMPARE(c.isDebtorWithFallback(), debtorWithFallback);
        QCOMPARE(c.isCreditor(), creditor);
        QCOMPARE(c.isCreditorWithFallback(), creditorWithFallback);
    }

    void clientFields() {
        // The id comes as text and the phone as a number. 998901234567 doesn't fit into 32 bits
        // and must still come back digit for digit.
        const MailingClient c = MailingClient::fromJson(mailingJson(
            R"({"id":"12","name":"Ali","phone_number":998901234567,"balance":"x","in_balances":{"UZS":-1,"USD":"2"}})"));
        QCOMPARE(c.id, 12);
        QCOMPARE(c.name, u"Ali"_s);
        QCOMPARE(c.phoneNumber, u"998901234567"_s);
        // A balance that can't be read becomes 0.0 and doesn't fail the whole client.
        QCOMPARE(c.balance, 0.0);
        QCOMPARE(c.inBalances, (MailingBalances{{u"UZS"_s, -1.0}, {u"USD"_s, 2.0}}));
        // An empty object still gives a client, with id 0 and with no phone number at all rather
        // than an empty one.
        const MailingClient empty = MailingClient::fromJson(Json::object());
        QCOMPARE(empty.id, 0);
        QVERIFY(!empty.phoneNumber);
    }

    void gateway_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<bool>("mobsms");
        // When data is an object the fields are taken from inside it; the rows below have them at
        // the top level.
        QTest::newRow("own phone in data")
            << R"({"data":{"reminder_provider":"mobsms","sender_number":"+998901112233"}})"_ba << u"mobsms"_s << true;
        // The provider's name alone is not enough: isMobsms() also needs a sender number that
        // isn't empty.
        QTest::newRow("empty sender") << R"({"reminder_provider":"mobsms","sender_number":""})"_ba << u"mobsms"_s
                                      << false;
        // With no provider given, a default name is filled in.
        QTest::newRow("nothing: the operator") << "{}"_ba << u"eskiz"_s << false;
        // An array in data is passed over for the top level. The provider keeps its case and is
        // compared exactly, so MOBSMS doesn't count although a sender number is there.
        QTest::newRow("data no object") << R"({"data":[],"reminder_provider":"MOBSMS","sender_number":"1"})"_ba
                                        << u"MOBSMS"_s << false;
    }
    void gateway() {
        QFETCH(QByteArray, body);
        QFETCH(QString, provider);
        QFETCH(bool, mobsms);
        const ShopGatewayInfo g = ShopGatewayInfo::fromJson(mailingJson(body.constData()));
        QCOMPARE(g.reminderProvider, provider);
        QCOMPARE(g.isMobsms(), mobsms);
    }

    void pages() {
        // Entries that aren't objects are dropped: of the four, 2 and "x" go, so items[1] is the
        // one with id 3.
        const Json body = mailingJson(R"({"items":[{"id":1},2,"x",{"id":3}],"pagination":{"last_page":"4"}})");
        const auto page = MailingPage<MailingFolder>::parse(body, "items", &MailingFolder::fromJson);
        QCOMPARE(page.items.size(), 2);
        QCOMPARE(page.items[1].id, 3);
        QCOMPARE(page.lastPage, 4);
        // A missing list gives an empty page, and pagination that is no object leaves the last
        // page at 1.
        const auto bare =
            MailingPage<MailingFolder>::parse(mailingJson(R"({"pagination":[]})"), "items", &MailingFolder::fromJson);
        QVERIFY(bare.items.isEmpty());
        QCOMPARE(bare.lastPage, 1);
        // A list key that is present but holds an object throws, so a malformed answer isn't taken
        // for an empty page.
        QVERIFY_THROWS_EXCEPTION(std::exception, MailingPage<MailingFolder>::parse(mailingJson(R"({"items":{}})"),
                                                                                   "items", &MailingFolder::fromJson));
    }

    void answers() {
        QCOMPARE(mailingClientsFromJson(mailingJson(R"({"clients":[{"id":4}]})")).value(0).id, 4);
        // A null data counts as absent, and the list is then looked for under clients.
        QCOMPARE(mailingClientsFromJson(mailingJson(R"({"data":null,"clients":[{"id":4}]})")).size(), 1);
        QVERIFY(mailingClientsFromJson(mailingJson(R"([{"id":4}])")).isEmpty());
        // The two readers differ on a data that is an object: clients throw, while folders, below,
        // give an empty list.
        QVERIFY_THROWS_EXCEPTION(std::exception, mailingClientsFromJson(mailingJson(R"({"data":{"id":4}})")));
        QCOMPARE(
            mailingFoldersFromJson(mailingJson(R"({"data":[{"id":2,"clients_count":"3"},7]})")).value(0).clientsCount,
            3);
        QVERIFY(mailingFoldersFromJson(mailingJson(R"({"data":{"id":2}})")).isEmpty());
        // An answer that is no object counts as yes, whatever it holds, even [false]. In an object
        // the key must be true itself: 1 or a missing key means no.
        QVERIFY(mailingFlagAnswer(mailingJson(R"("ok")"), "service_available"));
        QVERIFY(mailingFlagAnswer(mailingJson(R"([false])"), "service_available"));
        QVERIFY(!mailingFlagAnswer(mailingJson(R"({"service_available":1})"), "service_available"));
        QVERIFY(!mailingFlagAnswer(mailingJson(R"({})"), "service_available"));
        QVERIFY(mailingFlagAnswer(mailingJson(R"({"service_available":true})"), "service_available"));
    }

    void failureTexts() {
        ApiFailure f{ApiFailureKind::validation, u"Xato"_s, 422, {}};
        QCOMPARE(failureText(f), u"Xato"_s);
        // The messages under client replace the general one, joined by a comma and a blank.
        f.raw = std::make_shared<const Json>(mailingJson(R"({"errors":{"client":["Bloklangan","Raqami yoq"]}})"));
        QCOMPARE(failureText(f), u"Bloklangan, Raqami yoq"_s);
        // With no message in the list, or with errors that is no object as below, the failure's
        // own message is used again.
        f.raw = std::make_shared<const Json>(mailingJson(R"({"errors":{"client":[]}})"));
        QCOMPARE(failureText(f), u"Xato"_s);
        f.raw = std::make_shared<const Json>(mailingJson(R"({"errors":["a"]})"));
        QCOMPARE(failureText(f), u"Xato"_s);
    }

    // Which listed mailings may be the one sent: made since the send (with the clock's slack), not
    // listed before it, of its template where the list says which; newest first as listed.
    void lookupCandidates() {
        const QDateTime sent(QDate(2026, 12, 25), QTime(10, 0), QTimeZone::utc());
        // Template 7 was sent to clients 2 and 4, and mailing 5 was already listed before the
        // send.
        const MailingLookup lookup{7, {2, 4}, sent, {5}};
        struct Listed {
            qint64 id = 0;
            std::optional<qint64> templateId;
            std::optional<QDateTime> createdAt;
        };
        // A positive age puts the creation before the send and a negative one after it: -2000 is
        // two seconds later.
        const auto listed = [&sent](qint64 id, std::optional<qint64> templateId, qint64 ageMs) {
            Listed m;
            m.id = id;
            m.templateId = templateId;
            m.createdAt = sent.addMSecs(-ageMs);
            return m;
        };
        // Id and template would pass, so it is the missing date alone that rules this one out.
        Listed undated = listed(9, 7, 0);
        undated.createdAt.reset();
        // 8 was made after the send, and 6 names no template and lies exactly on the slack's edge,
        // so both stay. 5 was listed before, 4 has template 3, 3 is one millisecond too old and
        // the last has no date.
        const QList<Listed> list{
            listed(8, 7, -2000), listed(6, std::nullopt, MailingLookup::clockSlackMs), listed(5, 7, 0),
            listed(4, 3, 0),     listed(3, 7, MailingLookup::clockSlackMs + 1),        undated};
        QCOMPARE(lookup.candidates(list), (QList<qint64>{8, 6}));
    }

    void lookupRecipients_data() {
        QTest::addColumn<QList<std::optional<qint64>>>("jobClients");
        QTest::addColumn<bool>("same");
        QTest::newRow("the same, in another order") << QList<std::optional<qint64>>{4, 2} << true;
        QTest::newRow("one more") << QList<std::optional<qint64>>{4, 2, 3} << false;
        QTest::newRow("one other") << QList<std::optional<qint64>>{4, 3} << false;
        // Where the clients aren't named, their number decides: two match the two recipients, one
        // doesn't.
        QTest::newRow("unnamed, as many") << QList<std::optional<qint64>>{std::nullopt, std::nullopt} << true;
        QTest::newRow("unnamed, fewer") << QList<std::optional<qint64>>{std::nullopt} << false;
    }
    void lookupRecipients() {
        QFETCH(QList<std::optional<qint64>>, jobClients);
        QFETCH(bool, same);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((MailingLookup{7, {2, 4}, QDateTime(), {}}.sameRecipients(jobClients)), same);
    }

    // What the store keeps reads back as it was; what does not read is no lookup.
    void lookupKept() {
        // The 250 milliseconds are there so that a store that rounds to whole seconds fails the
        // comparison.
        const MailingLookup lookup{
            7, {2, 4}, QDateTime(QDate(2026, 12, 25), QTime(10, 0, 1, 250), QTimeZone::utc()), {5, 6}};
        QCOMPARE(MailingLookup::fromSent(lookup.toSent()), std::optional(lookup));
        // In turn: empty text, no object, no template, no recipients and no send time. On a
        // failure the message shows which input it was.
        for (const char* sent : {"", "[]", R"({"client_ids":[2],"sent_at":"2026-12-25T10:00:00Z"})",
                                 R"({"template_id":7,"client_ids":[],"sent_at":"2026-12-25T10:00:00Z"})",
                                 R"({"template_id":7,"client_ids":[2]})"})
            QVERIFY2(!MailingLookup::fromSent(QByteArray(sent)), sent);
    }
};

// The class has Q_OBJECT and is defined in a .cpp, so its moc file has to be included after it, as
// the last line does.
BEXLORA_TEST(MailingCommonTest)
#include "mailing_common_test.moc"
