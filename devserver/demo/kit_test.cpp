/*
 * Runs the demo service behind a listening server and checks over HTTP which account may reach
 * which shop's data, then checks the kit's paging by itself. The tenancy tests share one pattern:
 * a rig signs in two accounts, the second asks for something of the first's shop and must get 403,
 * and a request that is entitled to an answer must then succeed. That second half shows that the
 * refusal came from ownership and not from a broken route. Ids are read from the running service
 * where possible, so the requests name records that exist. The paging tests call the kit directly,
 * except for one that goes through the client history route.
 */
#include "devserver/demo/kit.h"

#include "devserver/demo/accounts.h"
#include "devserver/demo/ai_import.h"
#include "devserver/demo/demo_test_support.h"
#include "devserver/demo/service.h"
#include "devserver/demo/shop_chat.h"
#include "devserver/realtime_server.h"
#include "testkit/test_registry.h"

#include <QtCore/QMap>
#include <QtTest/QTest>

#include <functional>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// Fills in nothing but the query, which is enough for the paging functions and spares those tests
// a running server.
devserver::Request withQuery(const QString& query) {
    devserver::Request r;
    r.query = QUrlQuery(query);
    return r;
}

// The whole demo service with its realtime side, and a token for each demo account.
struct TenancyRig {
    // The order matters. Both servers listen before the base address is read for the HTTP client,
    // and the routes are installed before the first sign-in, which is itself a request to them. A
    // port that cannot be opened ends the run through qFatal, since nothing after it could work.
    TenancyRig() {
        if (!server.listen() || !realtime.listen()) qFatal("tenancy test: cannot listen");
        demo.install(server);
        realtime.installRoutes(server);
        demo.attachRealtime(server, &realtime);
        http = std::make_unique<demotest::DemoHttp>(server.baseUrl());
        owner = http->signIn();
        second = http->signIn(devserver::DemoAccounts::secondPhone, devserver::DemoAccounts::secondPassword);
        // The second account's id is asked of the service and kept as text, ready to be put into
        // channel names.
        secondId = QString::number(
            http->send("GET", u"api/mobile/users/info"_s, nullptr, second).body["data"]["id"].get<qint64>());
    }
    // The first client a shop lists, and the newest entry in its history.
    QString clientOf(qint64 shop, const QString& token) {
        // The token has to belong to someone who serves the shop, or there are no rows to read. An
        // empty list gives an empty string, so a caller has to check the result before relying on
        // a path built from it.
        const Json rows =
            http->send("GET", u"api/mobile/shops/%1/shop-clients"_s.arg(shop), nullptr, token).body["data"];
        return rows.empty() ? QString() : QString::number(rows[0]["id"].get<qint64>());
    }
    QString entryOf(const QString& client, const QString& token) {
        const Json rows = http->send("GET", u"api/mobile/clients/history/"_s + client, nullptr, token).body["data"];
        return rows.empty() ? QString() : QString::number(rows[0]["id"].get<qint64>());
    }
    // Members are built in the order declared and destroyed in reverse, so the clock has to stand
    // before the server that is initialized with it. The HTTP client is a pointer because it can
    // only be made in the constructor's body, once the server has an address.
    ManualClock clock;
    devserver::DemoService demo;
    devserver::FakeServer server{clock};
    devserver::RealtimeServer realtime;
    std::unique_ptr<demotest::DemoHttp> http;
    QString owner;
    QString second;
    QString secondId;
};

// One route of a family: {S} the shop, {C} a client of it, {E} an entry of that client, {U} the
// user whose channel it is.
struct TenancyRoute {
    // Only groups routes for the counts logged at the end; it has no part in the request.
    const char* family;
    QByteArray method;
    QString path;
    // May hold placeholders outside quotes, as in {"shop_id": {S}}, which is not valid JSON until
    // they are filled in.
    std::string body;  // JSON; empty: none
};

// A route that names a record by its bare id ({R}), and how to find such a record of the first
// account's shop, as its owner sees it.
struct RecordRoute {
    const char* family;
    QByteArray method;
    QString path;
    std::string body;  // JSON; empty: none
    // Called just before its route is tried, so it sees what earlier routes changed, and it may
    // create the record it returns.
    std::function<QString(TenancyRig&)> record;
};

// The id of the first row of a list answer (its rows under "data", or under "data.data") that
// passes `take`; empty when none.
QString firstId(const Json& answer, const std::function<bool(const Json&)>& take = {}) {
    // Accepts a bare array too. For {"data": {"data": [{"id": 7}]}} the pointer moves from the
    // answer to the outer "data", then to the inner array, and the result is "7". Moving a pointer
    // avoids copying the list at each step.
    const Json* rows = answer.is_object() && answer.contains("data") ? &answer["data"] : &answer;
    if (rows->is_object() && rows->contains("data")) rows = &(*rows)["data"];
    // An answer of another shape, such as an error object, counts as having no rows.
    if (!rows->is_array()) return {};
    // The checks run in this order because reading a missing key of a const Json is undefined, and
    // so that `take` is only given objects that have an id. A text id is returned without its
    // quotes; anything else is returned as dumped, so a null id comes out as "null" and the caller
    // must reject it.
    for (const Json& row : *rows)
        if (row.is_object() && row.contains("id") && (!take || take(row)))
            return QString::fromStdString(row["id"].is_string() ? row["id"].get<std::string>() : row["id"].dump());
    return {};
}

}  // namespace

// Each test builds its own rig, so what one changes in the demo world does not reach the next.
class DemoTenancyTest : public QObject {
    Q_OBJECT
private slots:
    // Signed in as the second demo account, every route that names the first account's shop, one
    // of its clients or entries, or its chat is refused with the service's error; the same route
    // over the second account's own shop answers. The shops' shared chat is seen from either shop
    // under that shop's own id.
    void aForeignShopIsRefusedOnEveryRoute() {
        // The shop is named in each place a request can carry it: path, query, body and channel
        // name. Chat 5 is written out because both shops share it; only the shop id beside it
        // changes, so the same chat must be refused under shop 1 and answered under shop 3.
        const QList<TenancyRoute> routes{
            {"shops", "GET", u"api/mobile/shops/{S}"_s, {}},
            {"shops", "GET", u"api/mobile/shops/{S}/permissions"_s, {}},
            {"shops", "GET", u"api/mobile/shops/{S}/currencies"_s, {}},
            {"shops", "GET", u"api/mobile/shops/{S}/units"_s, {}},
            {"clients and debts", "GET", u"api/mobile/shops/{S}/shop-clients"_s, {}},
            {"clients and debts", "GET", u"api/mobile/shops/{S}/debts"_s, {}},
            {"clients and debts", "GET", u"api/mobile/shops/{S}/clients-directory"_s, {}},
            {"clients and debts", "GET", u"api/mobile/shops/{S}/client-folders"_s, {}},
            {"clients and debts", "GET", u"api/mobile/clients/search?shop_id={S}&search=a"_s, {}},
            {"clients and debts", "GET", u"api/mobile/clients/{S}/{C}"_s, {}},
            {"clients and debts", "GET", u"api/mobile/clients/{C}/summary"_s, {}},
            {"clients and debts", "GET", u"api/mobile/clients/history/{C}"_s, {}},
            {"clients and debts", "GET", u"api/mobile/sms/client/{C}/actions"_s, {}},
            {"clients and debts", "POST", u"api/mobile/clients/check"_s,
             R"({"shop_id": {S}, "phone_number": "901112233"})"},
            {"clients and debts", "POST", u"api/mobile/debts/resend-sms/{S}/{E}"_s, {}},
            {"chats", "GET", u"api/mobile/shops/{S}/chats"_s, {}},
            {"chats", "GET", u"api/mobile/shops/{S}/chats/5"_s, {}},
            {"chats", "GET", u"api/mobile/shops/{S}/chats/5/messages"_s, {}},
            {"chats", "POST", u"api/mobile/shops/{S}/chats/5/messages"_s, R"({"client_id": "t-1", "body": "Salom"})"},
            {"products", "GET", u"api/mobile/shops/{S}/inventory/products"_s, {}},
            {"products", "GET", u"api/mobile/shops/{S}/product-folders"_s, {}},
            {"products", "GET", u"api/mobile/shops/{S}/products"_s, {}},
            {"suppliers", "GET", u"api/mobile/shops/{S}/suppliers"_s, {}},
            {"kassa", "GET", u"api/mobile/shops/{S}/cash-register/timeline?currency_id=1&period=month"_s, {}},
            {"statistics", "GET", u"api/mobile/shops/{S}/balances"_s, {}},
            {"statistics", "GET", u"api/mobile/monitoring/{S}/transactions/history"_s, {}},
            {"employees", "GET", u"api/mobile/shops/{S}/employees"_s, {}},
            {"returns", "GET", u"api/mobile/shops/{S}/returns"_s, {}},
            {"todos", "GET", u"api/mobile/shops/{S}/todos"_s, {}},
            {"channel auth", "POST", u"api/mobile/shop-chats/broadcasting/auth"_s,
             R"({"socket_id": "1.2", "channel_name": "private-shop-chat.5.shop.{S}"})"},
            {"channel auth", "POST", u"api/mobile/shop-chats/broadcasting/auth"_s,
             R"({"socket_id": "1.2", "channel_name": "private-shop-chat-user.{U}"})"},
            {"channel auth", "POST", u"api/mobile/notifications/broadcasting/auth"_s,
             R"({"socket_id": "1.2", "channel_name": "private-user-notifications.{U}"})"},
            {"channel auth", "POST", u"api/mobile/ai-support/broadcasting/auth"_s,
             R"({"socket_id": "1.2", "channel_name": "private-ai-support.user.{U}"})"},
        };
        TenancyRig rig;
        QVERIFY(!rig.owner.isEmpty() && !rig.second.isEmpty());
        struct Side {
            QString shop, client, entry, user;
        };
        // Each client is read with the token of its own shop's account, as the other account would
        // be refused the list.
        const QString ownedClient = rig.clientOf(devserver::demoOwnedShopId, rig.owner);
        const QString partnerClient = rig.clientOf(devserver::demoPartnerShopId, rig.second);
        // The shop ids are written as text here while the clients come from the shop constants, so
        // both must name the same shops. If they drifted apart, a client would be paired with a
        // shop it is not in.
        const Side foreign{u"1"_s, ownedClient, rig.entryOf(ownedClient, rig.owner), u"1"_s};
        const Side own{u"3"_s, partnerClient, rig.entryOf(partnerClient, rig.second), rig.secondId};
        // An empty id would leave a hole in the path, and the answer to such a request would prove
        // nothing about ownership.
        QVERIFY(!foreign.client.isEmpty() && !foreign.entry.isEmpty() && !own.client.isEmpty() && !own.entry.isEmpty());
        // Takes the text by value because QString::replace edits in place. For the foreign side
        // "shops/{S}/chats" becomes "shops/1/chats".
        const auto fill = [](QString text, const Side& side) {
            return text.replace(u"{S}"_s, side.shop)
                .replace(u"{C}"_s, side.client)
                .replace(u"{E}"_s, side.entry)
                .replace(u"{U}"_s, side.user);
        };
        QMap<QString, int> refused;
        for (const TenancyRoute& route : routes) {
            // Both sides are sent with the second account's token, so a difference between the two
            // answers can come only from the ids.
            const auto send = [&](const Side& side) {
                // The placeholders are filled before parsing, as the text may not be JSON until
                // then.
                const Json body = route.body.empty()
                                      ? Json(nullptr)
                                      : Json::parse(fill(QString::fromStdString(route.body), side).toStdString());
                return rig.http->send(route.method, fill(route.path, side), body, rig.second);
            };
            const demotest::DemoAnswer theirs = send(foreign);
            const QByteArray name = route.method + ' ' + fill(route.path, foreign).toUtf8();
            // Exactly 403 is wanted: a 401 would mean the token failed, and a 404 that the request
            // never met the ownership check.
            QVERIFY2(theirs.status == 403, name + " answered " + QByteArray::number(theirs.status));
            QVERIFY2(theirs.body.is_object() && theirs.body.contains("message"), name + ": " + theirs.bytes);
            ++refused[QString::fromLatin1(route.family)];
            // The same route over the account's own shop. Without it, a route that refused
            // everybody would pass.
            const demotest::DemoAnswer mine = send(own);
            QVERIFY2(mine.status == 200 || mine.status == 201, route.method + ' ' + fill(route.path, own).toUtf8() +
                                                                   " answered " + QByteArray::number(mine.status) +
                                                                   ": " + mine.bytes.left(200));
        }
        // Reached only when no route failed, since a failed QVERIFY2 leaves the test at once. The
        // map is sorted by key, so the log keeps the same order from run to run.
        for (auto it = refused.cbegin(); it != refused.cend(); ++it)
            qInfo().noquote() << u"refused: %1 foreign ids of %2"_s.arg(it.value()).arg(it.key());
        // The first account reads its own shop, the chat it shares and its own channels as before.
        for (const QString& path : {u"api/mobile/shops/1/chats/5/messages"_s, u"api/mobile/shops/1/shop-clients"_s})
            QCOMPARE(rig.http->send("GET", path, nullptr, rig.owner).status, 200);
        // The counterpart of the refused channel in the table: the same channel name, with shop 1
        // in it, is granted to the account that owns the shop.
        QCOMPARE(rig.http
                     ->send("POST", u"api/mobile/shop-chats/broadcasting/auth"_s,
                            Json{{"socket_id", "1.2"}, {"channel_name", "private-shop-chat.5.shop.1"}}, rig.owner)
                     .status,
                 200);
        // A chat of another shop under one's own shop's id is no channel of it.
        QCOMPARE(rig.http
                     ->send("POST", u"api/mobile/shop-chats/broadcasting/auth"_s,
                            Json{{"socket_id", "1.2"}, {"channel_name", "private-shop-chat.1.shop.3"}}, rig.second)
                     .status,
                 403);
    }

    // A record named by its id alone (a report, an export, a template, an instalment, a
    // confirmation, a product, a debt's photo) belongs to its shop: the second account is
    // refused it, and the record's owner then reads or changes it as before.
    void aRecordOfAForeignShopIsRefused() {
        // Returns a function that sends the request only when it is given a rig, so the table can
        // be written before any server runs. The captures are copies because the returned function
        // outlives this call's parameters.
        const auto owner = [](QByteArray method, QString path, Json body = nullptr) {
            return [method, path, body](TenancyRig& rig) { return rig.http->send(method, path, body, rig.owner).body; };
        };
        const auto ownedClient = [](TenancyRig& rig) { return rig.clientOf(devserver::demoOwnedShopId, rig.owner); };
        // Looked up afresh for each route that uses it, so the reject route gets a confirmation
        // still pending after the accept route has taken one. A row without "client_shop_id"
        // compares as null and is passed over.
        const auto pending = [owner](TenancyRig& rig) {
            return firstId(owner("GET", u"api/mobile/transaction-confirmations/pending"_s)(rig), [](const Json& c) {
                return c.value("client_shop_id", Json()) == Json(devserver::demoOwnedShopId);
            });
        };
        // Only an agreement whose "next_payment" is an object will do, because the pay route below
        // takes its payment id from there.
        const auto instalment = [owner](TenancyRig& rig) {
            return firstId(owner("POST", u"api/mobile/installments/get-all"_s, Json{{"shop_id", 1}})(rig),
                           [](const Json& a) { return a.value("next_payment", Json()).is_object(); });
        };
        const auto product = [owner](TenancyRig& rig) {
            return firstId(owner("GET", u"api/mobile/shops/1/inventory/products"_s)(rig));
        };
        // For answers that carry a single record instead of a list: {"data": {"id": 7}} is wrapped
        // as [{"id": 7}] so that firstId can read it. A missing "data" becomes a null row, which
        // firstId skips, giving an empty id.
        const auto made = [](const Json& answer) { return firstId(Json::array({answer.value("data", Json())})); };
        // The rows run from top to bottom against one world and some of them change it, so their
        // order is part of the test. The DELETE of a template, for instance, takes the first one
        // listed after the PUT above has created its own.
        const QList<RecordRoute> routes{
            {"client reports",
             "GET",
             u"api/mobile/clients/reports/{R}"_s,
             {},
             [owner, ownedClient, made](TenancyRig& rig) {
                 return made(owner("POST", u"api/mobile/clients/reports/generate"_s,
                                   Json{{"shop_id", 1},
                                        {"client_id", ownedClient(rig).toLongLong()},
                                        {"from_date", "2026-01-01"},
                                        {"to_date", "2026-12-31"},
                                        {"type", "all"},
                                        {"format", "pdf"},
                                        {"currency_id", 1}})(rig));
             }},
            {"shop exports",
             "GET",
             u"api/mobile/shops/exports/{R}"_s,
             {},
             [owner](TenancyRig& rig) {
                 // This answer has its id at the top level under "export_id", so firstId does not
                 // fit; a missing key gives an empty string, which the loop rejects.
                 const Json answer = owner("POST", u"api/mobile/shops/1/exports"_s, Json::object())(rig);
                 return QString::fromStdString(answer.value("export_id", std::string()));
             }},
            {"sms templates", "PUT", u"api/mobile/sms-templates/user/{R}"_s,
             R"({"name": "Eslatma", "content_uz": "Salom"})",
             [owner, made](TenancyRig& rig) {
                 return made(owner("POST", u"api/mobile/sms-templates/user/1"_s,
                                   Json{{"name", "Eslatma"}, {"content_uz", "Salom"}})(rig));
             }},
            {"sms templates",
             "DELETE",
             u"api/mobile/sms-templates/user/{R}"_s,
             {},
             [owner](TenancyRig& rig) { return firstId(owner("GET", u"api/mobile/sms-templates/user/1"_s)(rig)); }},
            {"supplier reports",
             "GET",
             u"api/mobile/suppliers/{R}/reports"_s,
             {},
             [owner](TenancyRig& rig) { return firstId(owner("GET", u"api/mobile/shops/1/suppliers"_s)(rig)); }},
            {"supplier reports",
             "GET",
             u"api/mobile/suppliers/reports/{R}"_s,
             {},
             [owner](TenancyRig& rig) {
                 // Two lookups, because reports are listed per supplier. The first supplier listed
                 // needs at least one report, or the id comes back empty and the test stops there.
                 const QString supplier = firstId(owner("GET", u"api/mobile/shops/1/suppliers"_s)(rig));
                 return firstId(owner("GET", u"api/mobile/suppliers/"_s + supplier + u"/reports"_s)(rig));
             }},
            {"instalments", "GET", u"api/mobile/installments/{R}"_s, {}, instalment},
            {"instalments", "POST", u"api/mobile/installments/installment/{R}/pay"_s, R"({"payment_amount": 1})",
             [owner, instalment](TenancyRig& rig) {
                 // The pay route takes the id of a payment, not of the agreement, so the agreement
                 // is opened first and the id of its next payment is read from inside it.
                 const Json one = owner("GET", u"api/mobile/installments/"_s + instalment(rig))(rig);
                 return QString::fromStdString(one["data"]["installment"]["next_payment"]["id"].dump());
             }},
            {"instalments", "POST", u"api/mobile/installments/{R}/complete"_s, {}, instalment},
            {"confirmations", "POST", u"api/mobile/transaction-confirmations/{R}/accept"_s, {}, pending},
            {"confirmations", "POST", u"api/mobile/transaction-confirmations/{R}/reject"_s,
             R"({"reason": "Kerak emas"})", pending},
            {"products", "GET", u"api/mobile/shops/products/{R}/price-history"_s, {}, product},
            {"products", "PATCH", u"api/mobile/shops/products/{R}"_s, R"({"name": "Yangi nom"})", product},
            {"debt photos",
             "POST",
             u"api/mobile/debts/{R}/attach-image"_s,
             {},
             [ownedClient](TenancyRig& rig) { return rig.entryOf(ownedClient(rig), rig.owner); }},
        };
        TenancyRig rig;
        QMap<QString, int> refused;
        for (const RecordRoute& route : routes) {
            const QString id = route.record(rig);
            // "null" is what dumping a null id gives. Either value would name no record, and the
            // refusal would then not be about a foreign one.
            QVERIFY2(!id.isEmpty() && id != u"null"_s, route.family);
            // Works on a copy, because replace edits in place and the route is const.
            const QString path = QString(route.path).replace(u"{R}"_s, id);
            const Json body = route.body.empty() ? Json(nullptr) : Json::parse(route.body);
            const QByteArray name = route.method + ' ' + path.toUtf8();
            // The foreign request goes first on purpose. If it were carried out in spite of its
            // answer, by deleting the template for example, the owner's request for the same
            // record would be likely to fail below.
            const demotest::DemoAnswer theirs = rig.http->send(route.method, path, body, rig.second);
            QVERIFY2(theirs.status == 403, name + " answered " + QByteArray::number(theirs.status));
            QVERIFY2(theirs.body.is_object() && theirs.body.contains("message"), name + ": " + theirs.bytes);
            ++refused[QString::fromLatin1(route.family)];
            // The same method, path and body with the owner's token, so only the account differs
            // from the refused request.
            const demotest::DemoAnswer mine = rig.http->send(route.method, path, body, rig.owner);
            QVERIFY2(mine.status >= 200 && mine.status <= 299,
                     name + " answered its owner " + QByteArray::number(mine.status) + ": " + mine.bytes.left(200));
        }
        for (auto it = refused.cbegin(); it != refused.cend(); ++it)
            qInfo().noquote() << u"refused: %1 foreign records of %2"_s.arg(it.value()).arg(it.key());
    }

    // Every account has its own import draft; what the second account imports goes into its own
    // shop, never into the first account's.
    void anImportFillsTheImportersOwnShop() {
        TenancyRig rig;
        // Both accounts use this same path; the token alone decides whose draft is meant.
        const QString draft = u"api/mobile/ai-support/drafts/42"_s;
        // Counts the clients that a search for the name finds in a shop, and gives 0 when the
        // answer holds no list.
        const auto named = [&](qint64 shop, const QString& token) {
            const Json rows =
                rig.http->send("GET", u"api/mobile/clients/search?shop_id=%1&search=Aziz"_s.arg(shop), nullptr, token)
                    .body["data"];
            return rows.is_array() ? rows.size() : std::size_t(0);
        };
        // The first shop may already have clients of that name, so its count is remembered and
        // compared later; the second shop must start with none.
        const std::size_t ownedBefore = named(devserver::demoOwnedShopId, rig.owner);
        QCOMPARE(named(devserver::demoPartnerShopId, rig.second), std::size_t(0));
        // Read from the service, not assumed, because the edit has to name the version it was
        // based on. The last check also expects this number from the owner's draft, so both drafts
        // have to start at the same version.
        const int version = rig.http->send("GET", draft, nullptr, rig.second).body["data"]["version"].get<int>();
        // The nested braces build an array of one object: "rows" is [{"index": 0, "fields":
        // {"phone": "+998901234500"}}].
        const Json fix{{"version", version}, {"rows", {{{"index", 0}, {"fields", {{"phone", "+998901234500"}}}}}}};
        QCOMPARE(rig.http->send("PATCH", draft, fix, rig.second).status, 200);
        // The accepted edit has raised the draft's version by one, so the confirmation names the
        // next number: a draft read at version 1 is confirmed at 2.
        const Json confirm{{"version", version + 1}, {"request_id", "t"}, {"max_charge", 2000}};
        QCOMPARE(rig.http->send("POST", draft + u"/confirm"_s, confirm, rig.second).status, 200);
        // The import finishes by the rig's manual clock, so moving it forward by the confirmation
        // time completes the import without a real wait.
        rig.clock.advance(devserver::demoAiImportConfirmMs);
        const Json done = rig.http->send("GET", draft, nullptr, rig.second).body["data"];
        QCOMPARE(QString::fromStdString(done.value("status", "")), u"done"_s);
        // Exactly one match shows that the import reached the second shop and did not add the
        // client twice; the next line shows that the first shop gained none.
        QCOMPARE(named(devserver::demoPartnerShopId, rig.second), std::size_t(1));
        QCOMPARE(named(devserver::demoOwnedShopId, rig.owner), ownedBefore);
        // The first account's own draft is untouched by the second's.
        QCOMPARE(rig.http->send("GET", draft, nullptr, rig.owner).body["data"]["version"].get<int>(), version);
    }
};

class DemoKitTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls the function with the "_data" suffix first and runs the test of the same name
    // once per row. The column names and types have to match the QFETCH lines there.
    void aPageReadsItsQuery_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("fixedPage");
        QTest::newRow("none") << u""_s << 1 << 20 << 1;
        QTest::newRow("both") << u"page=3&per_page=5"_s << 3 << 5 << 3;
        // A size over the limit is cut to the 100 that the test passes as `most`; it does not fall
        // back to 20.
        QTest::newRow("too large a page size") << u"per_page=500"_s << 1 << 100 << 1;
        // Zero and negative numbers count as absent: the size becomes the fallback 20, not the
        // nearest allowed value.
        QTest::newRow("not positive") << u"page=0&per_page=-2"_s << 1 << 20 << 1;
        QTest::newRow("not numbers") << u"page=two&per_page=x"_s << 1 << 20 << 1;
        // 99999999999 does not fit a 32-bit int, whose largest value is 2147483647. The page is
        // held at 1,000,000, so the first place, 999,999 * 20 = 19,999,980, stays far from
        // overflow.
        QTest::newRow("far past the end") << u"page=99999999999"_s << 1'000'000 << 20 << 1'000'000;
    }
    void aPageReadsItsQuery() {
        QFETCH(QString, query);
        QFETCH(int, page);
        QFETCH(int, perPage);
        QFETCH(int, fixedPage);
        const devserver::DemoPage asked = devserver::demoPage(withQuery(query), 20, 100);
        QCOMPARE(asked.page, page);
        QCOMPARE(asked.perPage, perPage);
        // A fixed size takes the page number alone.
        const devserver::DemoPage fixed = devserver::demoFixedPage(withQuery(query), 10);
        // In the "both" row the query asks for per_page=5, and the size must still be 10 while the
        // page is 3.
        QCOMPARE(fixed.page, fixedPage);
        QCOMPARE(fixed.perPage, 10);
    }

    // The item maker returns the place it was asked for, so the output shows directly which places
    // of the list were visited.
    void aPageSlicesTheListAndSaysWhereItIs() {
        const auto at = [](qsizetype i) { return Json(i); };
        // Page 2 of size 3 starts at (2 - 1) * 3 = 3 and covers places 3 to 5.
        QCOMPARE(devserver::DemoPage({2, 3}).items(7, at).dump(), "[3,4,5]");
        // The last page starts at place 6 and is cut short by the end of the seven items.
        QCOMPARE(devserver::DemoPage({3, 3}).items(7, at).dump(), "[6]");
        // Page 4 would start at place 9, past the end; the answer is an empty array, not null, so
        // a reader can still go through it as a list.
        QCOMPARE(devserver::DemoPage({4, 3}).items(7, at).dump(), "[]");
        QVERIFY(devserver::DemoPage({2, 3}).holds(3) && devserver::DemoPage({2, 3}).holds(5));
        // The places just outside both ends: the start belongs to the page, while start plus size,
        // 3 + 3 = 6, is already the next page's.
        QVERIFY(!devserver::DemoPage({2, 3}).holds(2) && !devserver::DemoPage({2, 3}).holds(6));
        // The keys in the order the program's readers expect, whole numbers throughout.
        QCOMPARE(devserver::DemoPage({2, 3}).meta(7).dump(),
                 R"({"current_page":2,"last_page":3,"per_page":3,"total":7})");
        // Seven items by three round up to 3 pages, but an empty list still has a last page of 1,
        // not 0, so the current page never lies beyond it here.
        QCOMPARE(devserver::DemoPage({1, 20}).meta(0).dump(),
                 R"({"current_page":1,"last_page":1,"per_page":20,"total":0})");
    }

    // The client's history is paged through the kit: what it answers, end to end.
    void theHistoryAnswersOnePageWithItsMeta() {
        demotest::LedgerRig rig;
        const qint64 client = rig.plantClient(u"Sahifa Sinov"_s, u"+998901112233"_s);
        // Three entries in pages of two leave a single one for page 2, which is why one row and a
        // last page of 2 are expected below.
        for (int days : {3, 2, 1}) rig.plantEntry(client, true, 1000, days);
        const demotest::DemoAnswer a =
            rig.get(u"api/mobile/clients/history/"_s + QString::number(client) + u"?page=2&per_page=2"_s);
        QCOMPARE(a.status, 200);
        QCOMPARE(a.body["data"].size(), std::size_t(1));
        QCOMPARE(a.body["meta"].dump(), R"({"current_page":2,"last_page":2,"per_page":2,"total":3})");
    }
};

// Both classes use Q_OBJECT inside a .cpp file, so the moc file named after this source has to be
// included here, below their definitions, or their meta-object code would be missing at link time.
BEXLORA_TEST(DemoKitTest)
BEXLORA_TEST(DemoTenancyTest)
#include "kit_test.moc"
