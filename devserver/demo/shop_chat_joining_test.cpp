/*
 * Walks the two further invitations through their HTTP routes on an installed demo service. The
 * first test goes through the refusals in the order accept checks them, previewing again after the
 * books move, and then follows the accepted chat into its opening card, its balance and the
 * client's page of my book. The second shows that an invitation from a partner already in a chat
 * can be declined but not accepted.
 */
#include "devserver/demo/shop_chat_joining.h"

#include "devserver/demo/demo_test_support.h"
#include "devserver/demo/shop_chat.h"
#include "testkit/fake_service.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::DemoAnswer;

namespace {

struct JoiningDemo {
    JoiningDemo() {
        service.installDemo();
        token = service.demoToken(devserver::demoUserId);
    }
    DemoAnswer send(const QByteArray& verb, const QString& path, const Json& body = nullptr) {
        return http.send(verb, path, body, token);
    }
    // Null means the invitation is no longer listed, which is how the tests see that it is gone.
    Json invitation(qint64 id) {
        const DemoAnswer list = send("GET", u"api/mobile/chat-invitations"_s);
        for (const Json& i : list.body["data"])
            if (i["id"] == id) return i;
        return nullptr;
    }
    static QString path(qint64 id, const char* rest) {
        return u"api/mobile/chat-invitations/"_s + QString::number(id) + QLatin1StringView(rest);
    }

    // The service takes the clock and http takes the service's address, so this declaration order
    // has to stay.
    ManualClock clock;
    testkit::FakeService service{clock};
    demotest::DemoHttp http{service.baseUrl()};
    QString token;
};

}  // namespace

class DemoShopChatJoiningTest : public QObject {
    Q_OBJECT
private slots:
    // Sums differ and dollars agree; the first accept finds the books moved, the second needs a
    // basis, the third starts the chat with its opening balance card.
    void theDifferingInvitationMovesOnce() {
        JoiningDemo demo;
        const qint64 id = devserver::demoDifferingInvitationId;
        QVERIFY(demo.invitation(id).is_object());
        // The host's sum figure is mine plus 25000.00, so the first row's gap is -25000.00; the
        // dollar row is moved by 0 and agrees.
        const Json first = demo.send("GET", JoiningDemo::path(id, "/preview")).body["data"];
        QVERIFY(first["agreed"] == false);
        QVERIFY(first["opening_balance"][0]["currency_code"] == "UZS");
        QVERIFY(first["opening_balance"][0]["gap"] != "0.00");
        QVERIFY(first["opening_balance"][1]["currency_code"] == "USD");
        QVERIFY(first["opening_balance"][1]["gap"] == "0.00");
        // The token is current and a basis is given, so the first refusal below is due to the
        // planned change of the books alone.
        const Json basis{{"terms_version", "v1"},
                         {"opening_basis", "theirs"},
                         {"opening_token", first["opening_token"]},
                         {"platform", "desktop"}};
        QVERIFY(demo.send("POST", JoiningDemo::path(id, "/accept"), basis).body["error"] == "opening_changed");

        const Json second = demo.send("GET", JoiningDemo::path(id, "/preview")).body["data"];
        QVERIFY(second["opening_token"] != first["opening_token"]);
        QVERIFY(second["opening_balance"][0]["host_buyer_owes"] != first["opening_balance"][0]["host_buyer_owes"]);
        // The old token stays stale.
        QVERIFY(demo.send("POST", JoiningDemo::path(id, "/accept"), basis).body["error"] == "opening_changed");
        Json fresh = basis;
        fresh["opening_token"] = second["opening_token"];
        // The token is current again, so the missing basis is what gets refused this time.
        fresh.erase("opening_basis");
        QVERIFY(demo.send("POST", JoiningDemo::path(id, "/accept"), fresh).body["error"] == "opening_basis_required");
        fresh["opening_basis"] = "theirs";
        const DemoAnswer accepted = demo.send("POST", JoiningDemo::path(id, "/accept"), fresh);
        QCOMPARE(accepted.status, 200);
        const qint64 chat = accepted.body["data"]["chat_id"].get<qint64>();
        QVERIFY(demo.invitation(id).is_null());
        const Json messages =
            demo.send("GET", u"api/mobile/shops/1/chats/"_s + QString::number(chat) + u"/messages?limit=30"_s)
                .body["data"];
        Json opening;
        for (const Json& m : messages)
            if (m["kind"] == "opening_balance") opening = m;
        QVERIFY(opening.is_object());
        const Json& uzs = opening["preview"]["currencies"][0];
        // Their figures were right: my book takes theirs.
        QVERIFY(uzs["agreed_buyer_owes"] == uzs["host_buyer_owes"]);
        // The host's book stood 50000.00 higher after the move, so mine is adjusted by that much;
        // the dollar row has no gap and carries no adjustment.
        QVERIFY(uzs.contains("adjustment"));
        QVERIFY(!opening["preview"]["currencies"][1].contains("adjustment"));
        // My figures were my book's, and my book now says theirs, as the new chat does.
        const Json summary = demo.send("GET", u"api/mobile/shops/1/chats/"_s + QString::number(chat)).body["data"];
        const Json& client = summary["counterparty"];
        QVERIFY(client["type"] == "client");
        // The client is looked up by the id the new chat names, so the chat and my book are
        // compared for the same client.
        const Json page = demo.send("GET", u"api/mobile/clients/"_s + QString::number(client["id"].get<qint64>()) +
                                               u"/summary?currency_id=1"_s)
                              .body["data"];
        // A figure may arrive as a number or as decimal text; both are brought to a double.
        const auto number = [](const Json& v) {
            return v.is_number() ? v.get<double>() : QString::fromStdString(v.get<std::string>()).toDouble();
        };
        // left_balance is negative while the client owes, so it is negated to compare with what
        // the buyer owes.
        QCOMPARE(-number(page["left_balance"]), number(uzs["host_buyer_owes"]));
        QCOMPARE(number(summary["balances"][0]["balance"]), number(uzs["host_buyer_owes"]));
        // The card keeps my figure from before the correction, so it still shows the 50000
        // difference my book no longer has.
        QCOMPARE(number(uzs["guest_buyer_owes"]), number(uzs["host_buyer_owes"]) - 50000);
    }

    void theOpenChatInvitationNamesItsChat() {
        JoiningDemo demo;
        const qint64 id = devserver::demoOpenChatInvitationId;
        const Json i = demo.invitation(id);
        QVERIFY(i["blocked_shops"][0]["shop_id"] == 1);
        QVERIFY(i["blocked_shops"][0]["chat_id"] == devserver::demoClientChatId);
        const Json preview = demo.send("GET", JoiningDemo::path(id, "/preview")).body["data"];
        const Json body{{"terms_version", "v1"}, {"opening_token", preview["opening_token"]}};
        // Refused although the token is current: accept looks at the existing chat before the
        // token.
        QCOMPARE(demo.send("POST", JoiningDemo::path(id, "/accept"), body).status, 409);
        // A decline has no such check. It removes the invitation, so the second decline no longer
        // finds it and gets 404.
        QCOMPARE(demo.send("POST", JoiningDemo::path(id, "/decline"), Json::object()).status, 200);
        QVERIFY(demo.invitation(id).is_null());
        QCOMPARE(demo.send("POST", JoiningDemo::path(id, "/decline"), Json::object()).status, 404);
    }
};

BEXLORA_TEST(DemoShopChatJoiningTest)
#include "shop_chat_joining_test.moc"
