#include "devserver/demo/kit.h"

#include "devserver/demo/accounts.h"
#include "devserver/demo/demo_test_support.h"
#include "devserver/demo/service.h"
#include "devserver/demo/shop_chat.h"
#include "devserver/realtime_server.h"
#include "testkit/test_registry.h"

#include <QtCore/QMap>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

devserver::Request withQuery(const QString& query) {
    devserver::Request r;
    r.query = QUrlQuery(query);
    return r;
}

// The whole demo service with its realtime side, and a token for each demo account.
struct TenancyRig {
    TenancyRig() {
        if (!server.listen() || !realtime.listen()) qFatal("tenancy test: cannot listen");
        demo.install(server);
        realtime.installRoutes(server);
        demo.attachRealtime(server, &realtime);
        http = std::make_unique<demotest::DemoHttp>(server.baseUrl());
        owner = http->signIn();
        second = http->signIn(devserver::DemoAccounts::secondPhone, devserver::DemoAccounts::secondPassword);
        secondId = QString::number(
            http->send("GET", u"api/mobile/users/info"_s, nullptr, second).body["data"]["id"].get<qint64>());
    }
    // The first client a shop lists, and the newest entry in its history.
    QString clientOf(qint64 shop, const QString& token) {
        const Json rows =
            http->send("GET", u"api/mobile/shops/%1/shop-clients"_s.arg(shop), nullptr, token).body["data"];
        return rows.empty() ? QString() : QString::number(rows[0]["id"].get<qint64>());
    }
    QString entryOf(const QString& client, const QString& token) {
        const Json rows = http->send("GET", u"api/mobile/clients/history/"_s + client, nullptr, token).body["data"];
        return rows.empty() ? QString() : QString::number(rows[0]["id"].get<qint64>());
    }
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
    const char* family;
    QByteArray method;
    QString path;
    std::string body;  // JSON; empty: none
};

}  // namespace

class DemoTenancyTest : public QObject {
    Q_OBJECT
private slots:
    // Signed in as the second demo account, every route that names the first account's shop, one
    // of its clients or entries, or its chat is refused with the service's error; the same route
    // over the second account's own shop answers. The shops' shared chat is seen from either shop
    // under that shop's own id.
    void aForeignShopIsRefusedOnEveryRoute() {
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
        const QString ownedClient = rig.clientOf(devserver::demoOwnedShopId, rig.owner);
        const QString partnerClient = rig.clientOf(devserver::demoPartnerShopId, rig.second);
        const Side foreign{u"1"_s, ownedClient, rig.entryOf(ownedClient, rig.owner), u"1"_s};
        const Side own{u"3"_s, partnerClient, rig.entryOf(partnerClient, rig.second), rig.secondId};
        QVERIFY(!foreign.client.isEmpty() && !foreign.entry.isEmpty() && !own.client.isEmpty() && !own.entry.isEmpty());
        const auto fill = [](QString text, const Side& side) {
            return text.replace(u"{S}"_s, side.shop)
                .replace(u"{C}"_s, side.client)
                .replace(u"{E}"_s, side.entry)
                .replace(u"{U}"_s, side.user);
        };
        QMap<QString, int> refused;
        for (const TenancyRoute& route : routes) {
            const auto send = [&](const Side& side) {
                const Json body = route.body.empty()
                                      ? Json(nullptr)
                                      : Json::parse(fill(QString::fromStdString(route.body), side).toStdString());
                return rig.http->send(route.method, fill(route.path, side), body, rig.second);
            };
            const demotest::DemoAnswer theirs = send(foreign);
            const QByteArray name = route.method + ' ' + fill(route.path, foreign).toUtf8();
            QVERIFY2(theirs.status == 403, name + " answered " + QByteArray::number(theirs.status));
            QVERIFY2(theirs.body.is_object() && theirs.body.contains("message"), name + ": " + theirs.bytes);
            ++refused[QString::fromLatin1(route.family)];
            const demotest::DemoAnswer mine = send(own);
            QVERIFY2(mine.status == 200 || mine.status == 201, route.method + ' ' + fill(route.path, own).toUtf8() +
                                                                   " answered " + QByteArray::number(mine.status) +
                                                                   ": " + mine.bytes.left(200));
        }
        for (auto it = refused.cbegin(); it != refused.cend(); ++it)
            qInfo().noquote() << u"refused: %1 foreign ids of %2"_s.arg(it.value()).arg(it.key());
        // The first account reads its own shop, the chat it shares and its own channels as before.
        for (const QString& path : {u"api/mobile/shops/1/chats/5/messages"_s, u"api/mobile/shops/1/shop-clients"_s})
            QCOMPARE(rig.http->send("GET", path, nullptr, rig.owner).status, 200);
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
};

class DemoKitTest : public QObject {
    Q_OBJECT
private slots:
    void aPageReadsItsQuery_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("fixedPage");
        QTest::newRow("none") << u""_s << 1 << 20 << 1;
        QTest::newRow("both") << u"page=3&per_page=5"_s << 3 << 5 << 3;
        QTest::newRow("too large a page size") << u"per_page=500"_s << 1 << 100 << 1;
        QTest::newRow("not positive") << u"page=0&per_page=-2"_s << 1 << 20 << 1;
        QTest::newRow("not numbers") << u"page=two&per_page=x"_s << 1 << 20 << 1;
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
        QCOMPARE(fixed.page, fixedPage);
        QCOMPARE(fixed.perPage, 10);
    }

    void aPageSlicesTheListAndSaysWhereItIs() {
        const auto at = [](qsizetype i) { return Json(i); };
        QCOMPARE(devserver::DemoPage({2, 3}).items(7, at).dump(), "[3,4,5]");
        QCOMPARE(devserver::DemoPage({3, 3}).items(7, at).dump(), "[6]");
        QCOMPARE(devserver::DemoPage({4, 3}).items(7, at).dump(), "[]");
        QVERIFY(devserver::DemoPage({2, 3}).holds(3) && devserver::DemoPage({2, 3}).holds(5));
        QVERIFY(!devserver::DemoPage({2, 3}).holds(2) && !devserver::DemoPage({2, 3}).holds(6));
        // The keys in the order the program's readers expect, whole numbers throughout.
        QCOMPARE(devserver::DemoPage({2, 3}).meta(7).dump(),
                 R"({"current_page":2,"last_page":3,"per_page":3,"total":7})");
        QCOMPARE(devserver::DemoPage({1, 20}).meta(0).dump(),
                 R"({"current_page":1,"last_page":1,"per_page":20,"total":0})");
    }

    // The client's history is paged through the kit: what it answers, end to end.
    void theHistoryAnswersOnePageWithItsMeta() {
        demotest::LedgerRig rig;
        const qint64 client = rig.plantClient(u"Sahifa Sinov"_s, u"+998901112233"_s);
        for (int days : {3, 2, 1}) rig.plantEntry(client, true, 1000, days);
        const demotest::DemoAnswer a =
            rig.get(u"api/mobile/clients/history/"_s + QString::number(client) + u"?page=2&per_page=2"_s);
        QCOMPARE(a.status, 200);
        QCOMPARE(a.body["data"].size(), std::size_t(1));
        QCOMPARE(a.body["meta"].dump(), R"({"current_page":2,"last_page":2,"per_page":2,"total":3})");
    }
};

BEXLORA_TEST(DemoKitTest)
BEXLORA_TEST(DemoTenancyTest)
#include "kit_test.moc"
