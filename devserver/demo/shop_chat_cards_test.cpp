/*
 * Checks how the agreement of a second-direction proposal changes, first on hand-made messages
 * passed straight to settleDemoDirectionCards, then over HTTP against an installed demo service.
 * The HTTP tests read the proposal from the messages list, answer its link and read the list
 * again, so they compare what the service reports before and after. Both build a DemoCardsChat of
 * their own, so a link declined in one is still open in the other.
 */
#include "devserver/demo/shop_chat_cards.h"

#include "devserver/demo/demo_test_support.h"
#include "devserver/demo/shop_chat.h"
#include "testkit/fake_service.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::DemoAnswer;

namespace {

Json demoCardsDirection(const char* kind, const char* role, std::optional<qint64> link = std::nullopt) {
    Json m{{"kind", kind}, {"direction", {{"partner_role", role}}}};
    if (link) m["preview"] = Json{{"link_id", *link}};
    return m;
}

// An absent or non-string agreement becomes an empty QString, so a comparison fails instead of
// throwing.
QString demoCardsAgreement(const Json& message) {
    const auto it = message.find("agreement");
    return it != message.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

struct DemoCardsChat {
    DemoCardsChat() {
        service.installDemo();
        token = service.demoToken(devserver::demoUserId);
    }
    QString path(const QString& rest) const {
        return u"api/mobile/shops/1/chats/"_s + QString::number(devserver::demoClientChatId) + rest;
    }
    DemoAnswer send(const QByteArray& verb, const QString& rest, const Json& body = nullptr) {
        return http.send(verb, path(rest), body, token);
    }
    // The proposal of the client's chat as the messages list serves it.
    Json proposal() {
        const DemoAnswer a = send("GET", u"/messages?limit=100"_s);
        for (const Json& m : a.body["data"])
            if (m.value("kind", "") == "direction_proposed") return m;
        return {};
    }
    int declines() {
        int n = 0;
        const DemoAnswer a = send("GET", u"/messages?limit=100"_s);
        for (const Json& m : a.body["data"]) n += m.value("kind", "") == "direction_declined";
        return n;
    }

    // Members are built in this order: the service takes the clock and http takes the service's
    // address, so http must stay below service.
    ManualClock clock;
    testkit::FakeService service{clock};
    demotest::DemoHttp http{service.baseUrl()};
    QString token;
};

}  // namespace

class DemoShopChatCardsTest : public QObject {
    Q_OBJECT
private slots:
    // A proposal waits while its link does, is refused by a later refusal of its own role, and
    // is joined otherwise.
    void agreementFollowsTheLink() {
        // The supplier refusal at index 2 comes after proposal 0 and before proposal 3, so it
        // settles the first and not the last. Proposal 1 is of the other role and counts as
        // joined; message 4 has neither role nor link and reads agreed too.
        QList<Json> messages{
            demoCardsDirection("direction_proposed", "supplier", 1),
            demoCardsDirection("direction_proposed", "client", 2), demoCardsDirection("direction_declined", "supplier"),
            demoCardsDirection("direction_proposed", "supplier", 3), Json{{"kind", "direction_proposed"}}};
        devserver::settleDemoDirectionCards(messages, 3);
        QCOMPARE(demoCardsAgreement(messages[0]), u"disputed"_s);
        QCOMPARE(demoCardsAgreement(messages[1]), u"agreed"_s);
        QVERIFY(!messages[2].contains("agreement"));
        QCOMPARE(demoCardsAgreement(messages[3]), u"one_sided"_s);
        QCOMPARE(demoCardsAgreement(messages[4]), u"agreed"_s);
        // With no waiting link proposal 3 turns from one_sided to agreed: settling again
        // overwrites the earlier result, and a refusal that came before the proposal does not
        // count.
        devserver::settleDemoDirectionCards(messages, std::nullopt);
        QCOMPARE(demoCardsAgreement(messages[3]), u"agreed"_s);
    }

    // The partner's proposal waits for us; a decline refuses it and adds the refusal.
    void declineRefusesTheProposal() {
        DemoCardsChat chat;
        const Json waiting = chat.proposal();
        QCOMPARE(demoCardsAgreement(waiting), u"one_sided"_s);
        QVERIFY(waiting["side"] == "theirs");
        QVERIFY(waiting["preview"]["link_id"] == devserver::demoChatLinkId);
        // Compared as a difference, so refusals the chat may hold already do not matter.
        const int before = chat.declines();
        const DemoAnswer declined =
            chat.send("POST", u"/links/"_s + QString::number(devserver::demoChatLinkId) + u"/decline"_s);
        QCOMPARE(declined.status, 200);
        QCOMPARE(demoCardsAgreement(chat.proposal()), u"disputed"_s);
        QCOMPARE(chat.declines(), before + 1);
    }

    // Accepting with the preview's token and a basis joins the proposal.
    void acceptJoinsTheProposal() {
        DemoCardsChat chat;
        const QString link = u"/links/"_s + QString::number(devserver::demoChatLinkId);
        const DemoAnswer preview = chat.send("GET", link + u"/preview"_s);
        QCOMPARE(preview.status, 200);
        const Json body{{"opening_basis", "mine"}, {"opening_token", preview.body["data"]["opening_token"]}};
        QCOMPARE(chat.send("POST", link + u"/accept"_s, body).status, 200);
        QCOMPARE(demoCardsAgreement(chat.proposal()), u"agreed"_s);
        // An empty rest asks for the chat itself, which lists two directions once the proposal is
        // joined.
        QCOMPARE(int(chat.send("GET", QString()).body["data"]["directions"].size()), 2);
    }
};

BEXLORA_TEST(DemoShopChatCardsTest)
#include "shop_chat_cards_test.moc"
