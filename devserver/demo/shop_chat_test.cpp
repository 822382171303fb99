/*
 * Drives the demo server's shop chat through its HTTP paths and its realtime socket, and checks
 * what comes back. Each test builds its own ChatDemo, so a debt, an accepted invitation or a sent
 * message in one never reaches another. The helpers there turn a client's position into an id and
 * read what the client's or supplier's own page says is owed, which the tests hold against the
 * chat's figures. Time stands on a manual clock, so the partner's answer comes when a test moves
 * it. Many tests read a figure, change something and read again, so the order of their requests is
 * part of the check.
 */
#include "devserver/demo/shop_chat.h"

#include "devserver/demo/demo_test_support.h"
#include "devserver/demo/shop_chat_test_support.h"
#include "devserver/realtime_server.h"
#include "testkit/fake_service.h"
#include "testkit/test_registry.h"

#include <QtCore/QSet>
#include <QtTest/QTest>
#include <QtWebSockets/QWebSocket>

#include <map>
#include <set>

using namespace Qt::StringLiterals;
using demotest::ChatSocket;
using demotest::DemoAnswer;

namespace {

struct ChatDemo {
    ChatDemo() {
        // The demo goes in before the token is asked for, since the token is for the demo's own
        // user.
        service.installDemo();
        (void)service.realtime();
        token = service.demoToken(devserver::demoUserId);
    }
    // Sends with the user's token. A request that should go without one needs a DemoHttp of its
    // own, as theClientsChatShowsEveryState makes for the files.
    DemoAnswer send(const QByteArray& verb, const QString& path, const Json& body = nullptr) {
        return http.send(verb, path, body, token);
    }
    DemoAnswer get(const QString& path) { return send("GET", path); }
    QString chats(const QString& rest = {}) const { return u"api/mobile/shops/1/chats"_s + rest; }

    // The owned shop's n-th client or supplier, by id.
    qint64 nth(const char* list, int n) {
        // The answer is kept in a local because the loop below runs over a part of it.
        const DemoAnswer a = get(QString::fromLatin1(list));
        std::vector<qint64> ids;
        for (const Json& row : a.body["data"]) ids.push_back(row["id"].get<qint64>());
        // Sorted by id to match the slots of ChatLink, which count the same way, whatever order
        // the directory lists its rows in.
        std::sort(ids.begin(), ids.end());
        // A position past the end gives 0 instead of reading outside the list: with three ids, n =
        // 2 gives the last one and n = 3 gives 0.
        return n < int(ids.size()) ? ids[n] : 0;
    }
    qint64 client(int n) { return nth("api/mobile/shops/1/clients-directory", n); }
    // Two failures stay apart in a failed compare: an answer without an object reads as "<no
    // answer>", an object without a state as an empty text.
    QString state(const char* type, qint64 id) {
        const Json e = entry(type, id);
        return QString::fromStdString(e.is_object() ? e.value("state", std::string()) : std::string("<no answer>"));
    }
    Json entry(const char* type, qint64 id) {
        return get(chats(u"/entry?type="_s + QLatin1StringView(type) + u"&id="_s + QString::number(id))).body["data"];
    }

    // What the client's or supplier's own page says the partner owes me in a currency: a client's
    // balance is below 0 while it owes, a supplier's while I owe it.
    double pageOwes(const Json& counterparty, qint64 currency) {
        // Takes the counterparty object of a chat's direction and needs its type and id. Any type
        // other than "client" is looked up as a supplier.
        const QString id = QString::number(counterparty["id"].get<qint64>());
        const QString c = QString::number(currency);
        if (counterparty["type"] == "client")
            return -figure(
                get(u"api/mobile/clients/"_s + id + u"/summary?currency_id="_s + c).body["data"]["left_balance"]);
        return figure(
            get(u"api/mobile/shops/1/supplier-transactions/summary?supplier_id="_s + id + u"&currency_id="_s + c)
                .body["data"]["balance"]);
    }
    // Takes a number or a text such as "25000.00". Null, any other type and a text that is no
    // number all give 0, so a missing figure looks the same as a balance of nothing.
    static double figure(const Json& text) {
        if (text.is_number()) return text.get<double>();
        return text.is_string() ? QString::fromStdString(text.get<std::string>()).toDouble() : 0;
    }
    // A currency's figure in a list of what is owed (0 when it is not there).
    static double owedIn(const Json& list, qint64 currency, const char* key = "partner_owes_me") {
        // Adds up every row of the currency instead of stopping at the first, so a currency listed
        // twice would show as a wrong total. The key differs by list: a direction's rows carry
        // "partner_owes_me", the chat's own rows carry "balance".
        double sum = 0;
        for (const Json& o : list)
            if (o["currency_id"] == currency) sum += figure(o[key]);
        return sum;
    }

    // Members are built in this order and destroyed in reverse. The service takes the clock, and
    // http takes the service's base URL, so neither may move above what it uses.
    ManualClock clock;
    testkit::FakeService service{clock};
    demotest::DemoHttp http{service.baseUrl()};
    QString token;
};

}  // namespace

namespace {

// Every message of a chat, newest first, page after page.
QList<Json> allMessages(ChatDemo& demo, qint64 chatId) {
    // A page that does not answer 200 ends the walk with what was gathered so far, so a failure
    // shows in the caller as too few messages or kinds and not as an error here.
    QList<Json> out;
    QString cursor;
    // The count only stops a cursor that never ends: 100 pages of 100 messages are at most 10000.
    for (int guard = 0; guard < 100; ++guard) {
        QString path = u"/"_s + QString::number(chatId) + u"/messages?limit=100"_s;
        if (!cursor.isEmpty()) path += u"&cursor="_s + cursor;
        const DemoAnswer page = demo.get(demo.chats(path));
        if (page.status != 200) break;
        for (const Json& m : page.body["data"]) out << m;
        // On the last page next_cursor is no text, which is what ends the walk normally.
        if (!page.body["next_cursor"].is_string()) break;
        cursor = QString::fromStdString(page.body["next_cursor"].get<std::string>());
    }
    return out;
}

}  // namespace

// Qt Test finds the private slots by itself and runs them in the order they are declared, so a new
// test only has to be added among them.
class DemoShopChatTest : public QObject {
    Q_OBJECT
private slots:
    // The seeded chats: one per kind of chat, every message kind among them, the served shop
    // without chats.
    void seededChats() {
        ChatDemo demo;
        const DemoAnswer list = demo.get(demo.chats());
        QCOMPARE(list.status, 200);
        QVERIFY(list.body["chats_enabled"] == true);
        QCOMPARE(int(list.body["data"].size()), 5);
        // Sets tell which values occur, not how often. They are compared as a whole below, so a
        // status or kind that is new in the seeds fails the test just as a missing one does.
        std::set<std::string> statuses;
        int twoWay = 0, muted = 0, unread = 0;
        std::set<std::string> kinds;
        for (const Json& chat : list.body["data"]) {
            statuses.insert(chat["status"].get<std::string>());
            if (chat["directions"].size() == 2) ++twoWay;
            if (chat["is_muted"] == true) ++muted;
            unread += chat["unread_count"].get<int>();
            const qint64 id = chat["id"].get<qint64>();
            // Walks all pages of the chat, so a kind that occurs only among the old messages
            // counts too.
            for (const Json& m : allMessages(demo, id)) kinds.insert(m["kind"].get<std::string>());
        }
        QCOMPARE(statuses, (std::set<std::string>{"active", "ended"}));
        QCOMPARE(twoWay, 1);
        QCOMPARE(muted, 1);
        QVERIFY(unread > 0);
        QCOMPARE(kinds, (std::set<std::string>{"text", "photo", "voice", "sale", "debt", "repayment", "supplier_income",
                                               "supplier_expense", "return", "refund", "chat_started", "chat_ended",
                                               "direction_proposed", "direction_declined", "opening_balance"}));
        // A shop without chats still answers, with the flag off, while a chat id that does not
        // exist is a 404.
        QVERIFY(demo.get(u"api/mobile/shops/2/chats"_s).body["chats_enabled"] == false);
        QCOMPARE(demo.get(demo.chats(u"/99"_s)).status, 404);
    }

    // The client's chat is long: pages of older messages, back to its start, over many days.
    void pagesGoBackWithTheCursor() {
        ChatDemo demo;
        const DemoAnswer first = demo.get(demo.chats(u"/1/messages?limit=5"_s));
        QCOMPARE(int(first.body["data"].size()), 5);
        QVERIFY(first.body["first_unread_id"].is_number_integer());
        // Reading the cursor as text throws if there is none, so this also needs the chat to go on
        // past its first five messages.
        const std::string cursor = first.body["next_cursor"].get<std::string>();
        const DemoAnswer second =
            demo.get(demo.chats(u"/1/messages?limit=30&cursor="_s + QString::fromStdString(cursor)));
        QCOMPARE(int(second.body["data"].size()), 30);
        // Pages run newest first, so the back of one is its oldest message. The next page has to
        // start strictly below it: after 120 it may begin with 119 but not with 120 again, or a
        // message would show twice.
        const qint64 oldestFirst = first.body["data"].back()["id"].get<qint64>();
        QVERIFY(second.body["data"].front()["id"].get<qint64>() < oldestFirst);
        const QList<Json> all = allMessages(demo, devserver::demoClientChatId);
        // 300 messages fill three pages of 100, so getting them all means that the cursor was
        // followed more than once.
        QVERIFY(all.size() >= 300);
        QSet<QString> days;
        // The first ten characters of the time are its date, so the set counts different days.
        for (const Json& m : all) days.insert(QString::fromStdString(m["created_at"].get<std::string>()).left(10));
        QVERIFY(days.size() >= 8);
        QCOMPARE(all.last()["kind"].get<std::string>(), "chat_started");
    }

    // A debt I record for the chat's client comes into the chat as my card, and moves its balance.
    void aRecordedDebtShowsInTheChat() {
        ChatDemo demo;
        const QString messages = demo.chats(u"/1/messages?limit=5"_s);
        const qint64 newestBefore = demo.get(messages).body["data"][0]["id"].get<qint64>();
        // Reads two figures that must move together: the chat's net balance and the book balance
        // of its first direction. Both are taken from the first row, so the currency of the debt
        // below has to be the one listed first.
        auto sums = [&demo] {
            const Json chat = demo.get(demo.chats(u"/1"_s)).body["data"];
            return std::pair(chat["balances"][0]["balance"].get<std::string>(),
                             chat["directions"][0]["book_balances"][0]["partner_owes_me"].get<std::string>());
        };
        const auto before = sums();
        // client(0) is the client chat 1 is linked to, as entryStates also checks. The amount goes
        // in as "25000" and comes back on the card as "25000.00"; the description becomes the
        // card's body.
        const DemoAnswer stored = demo.send("POST", u"api/mobile/debts/store/1"_s,
                                            Json{{"client_id", demo.client(0)},
                                                 {"base_amount", "25000"},
                                                 {"currency_id", 1},
                                                 {"description", "Un 2 qop"}});
        QCOMPARE(stored.status, 200);
        const Json newest = demo.get(messages).body["data"][0];
        QVERIFY(newest["id"].get<qint64>() > newestBefore);
        QCOMPARE(newest["kind"].get<std::string>(), "debt");
        QCOMPARE(newest["side"].get<std::string>(), "mine");
        QCOMPARE(newest["amount"].get<std::string>(), "25000.00");
        QCOMPARE(newest["currency"]["code"].get<std::string>(), "UZS");
        QCOMPARE(newest["body"].get<std::string>(), "Un 2 qop");
        // Once only.
        QVERIFY(demo.get(messages).body["data"][0]["id"] == newest["id"]);
        // Both figures rise by the full amount, since a debt of the client is money the partner
        // owes me.
        const auto after = sums();
        QCOMPARE(QString::fromStdString(after.first).toDouble(),
                 QString::fromStdString(before.first).toDouble() + 25000);
        QCOMPARE(QString::fromStdString(after.second).toDouble(),
                 QString::fromStdString(before.second).toDouble() + 25000);
        // Another client's debt stays out.
        demo.send("POST", u"api/mobile/debts/store/1"_s,
                  Json{{"client_id", demo.client(7)}, {"base_amount", "1000"}, {"currency_id", 1}});
        // client(7) is not linked to this chat, so the newest message has to be the same card as
        // before.
        QVERIFY(demo.get(messages).body["data"][0]["id"] == newest["id"]);
    }

    // Every chat's figures are its linked records' books, in the list and in the thread, in every
    // currency, and move with a debt recorded for its client.
    void everyChatShowsItsRecordsBooks() {
        ChatDemo demo;
        // Holds one chat against three sources: its row in the list, its own thread and the pages
        // of its linked records. A failed check in here leaves only the lambda, so the caller has
        // to ask whether the test has failed.
        const auto sameAsPages = [&demo](qint64 chatId) {
            const Json chat = demo.get(demo.chats(u"/"_s + QString::number(chatId))).body["data"];
            // Stays null when the list lacks the chat, and the compare after the loop then fails.
            Json listed;
            const Json list = demo.get(demo.chats()).body["data"];
            for (const Json& c : list)
                if (c["id"] == chatId) listed = c;
            QVERIFY2(listed["balances"] == chat["balances"], qPrintable(QString::number(chatId)));
            // All three currencies are asked for, also those the chat does not list. owedIn gives
            // 0 for these, and the page then has to say 0 too.
            for (qint64 currency : {devserver::demoSumId, devserver::demoDollarId, devserver::demoRubleId}) {
                double net = 0;
                for (const Json& d : chat["directions"]) {
                    const double page = demo.pageOwes(d["counterparty"], currency);
                    const QString at = u"chat %1, %2 %3, currency %4"_s.arg(chatId)
                                           .arg(QString::fromStdString(d["partner_role"].get<std::string>()))
                                           .arg(d["counterparty"]["id"].get<qint64>())
                                           .arg(currency);
                    // qFuzzyCompare is relative and finds nothing but 0 itself close to 0. Adding
                    // 1 to both sides lets an empty balance be compared with a tiny rounding rest.
                    QVERIFY2(qFuzzyCompare(1 + ChatDemo::owedIn(d["balances"], currency), 1 + page), qPrintable(at));
                    QVERIFY2(qFuzzyCompare(1 + ChatDemo::owedIn(d["book_balances"], currency), 1 + page),
                             qPrintable(at));
                    QVERIFY2(ChatDemo::owedIn(d["pending_balances"], currency) == 0, qPrintable(at));
                    net += page;
                }
                QVERIFY2(qFuzzyCompare(1 + ChatDemo::owedIn(chat["balances"], currency, "balance"), 1 + net),
                         qPrintable(QString::number(chatId)));
            }
        };
        // Chats of different kinds take the same check, the ended one included: its figures still
        // have to follow the books.
        for (qint64 chatId : {devserver::demoClientChatId, devserver::demoSupplierChatId, devserver::demoTwoWayChatId,
                              devserver::demoEndedChatId}) {
            sameAsPages(chatId);
            // Without this the loop would go on after a failed check, since the check's own return
            // ended only the lambda.
            if (QTest::currentTestFailed()) return;
            const Json chat = demo.get(demo.chats(u"/"_s + QString::number(chatId))).body["data"];
            for (const Json& d : chat["directions"]) {
                // The debt path takes a client_id, so directions with a supplier get none. A chat
                // with suppliers alone is simply compared twice.
                if (d["partner_role"] != "client") continue;
                const double before = demo.pageOwes(d["counterparty"], devserver::demoSumId);
                const DemoAnswer debt = demo.send("POST", u"api/mobile/debts/store/1"_s,
                                                  Json{{"client_id", d["counterparty"]["id"]},
                                                       {"base_amount", "50000"},
                                                       {"currency_id", devserver::demoSumId}});
                QCOMPARE(debt.status, 200);
                QCOMPARE(demo.pageOwes(d["counterparty"], devserver::demoSumId), before + 50000);
            }
            // The second comparison is the one that catches a figure worked out once and kept: the
            // page has moved by 50000, and list and thread have to move with it.
            sameAsPages(chatId);
            if (QTest::currentTestFailed()) return;
        }
    }

    // An invitation and a second direction open on my book; taking the partner's as right records
    // the gap in mine, so the new chat and the record's page still agree.
    void acceptingOpensOnMyBook() {
        ChatDemo demo;
        // client(3) is the one the waiting invitation is for; entryStates finds it "incoming".
        const Json client{{"type", "client"}, {"id", demo.client(3)}};
        const QString path = u"api/mobile/chat-invitations/"_s + QString::number(devserver::demoChatInvitationId);
        const Json preview = demo.get(path + u"/preview"_s).body["data"];
        // Read before accepting, because the accept below changes this page.
        const double mine = demo.pageOwes(client, devserver::demoSumId);
        // A reference into preview, so preview has to stay alive as long as row is used.
        const Json& row = preview["opening_balance"][0];
        QVERIFY(row["currency_code"] == "UZS");
        // The guest is my side and the host the partner's, and both figures say what the buyer
        // owes. The client is the buyer here, so my figure has the same sign as pageOwes.
        QCOMPARE(ChatDemo::figure(row["guest_buyer_owes"]), mine);
        const double theirs = ChatDemo::figure(row["host_buyer_owes"]);
        // The two books have to differ. If they were equal, the check after the accept would pass
        // whichever basis was taken.
        QVERIFY(theirs != mine);
        const DemoAnswer accepted =
            demo.send("POST", path + u"/accept"_s,
                      Json{{"terms_version", "v1"}, {"opening_basis", "theirs"}, {"opening_token", "invite-1"}});
        QCOMPARE(accepted.status, 200);
        // With the basis "theirs" the gap is recorded in my book: if my page said 100 and the
        // partner's book 150, my page says 150 afterwards.
        QCOMPARE(demo.pageOwes(client, devserver::demoSumId), theirs);
        const QString chat = demo.chats(u"/"_s + QString::number(accepted.body["data"]["chat_id"].get<qint64>()));
        QCOMPARE(ChatDemo::owedIn(demo.get(chat).body["data"]["balances"], devserver::demoSumId, "balance"), theirs);

        // The second direction of the client's chat: I am the buyer of that supplier.
        const QString link = demo.chats(u"/1/links/"_s + QString::number(devserver::demoChatLinkId));
        // The preview is taken while the link is still only proposed, to be held against the book
        // once it is open.
        const Json linkRow = demo.get(link + u"/preview"_s).body["data"]["opening_balance"][0];
        const DemoAnswer linked =
            demo.send("POST", link + u"/accept"_s, Json{{"opening_basis", "mine"}, {"opening_token", "link-1"}});
        QCOMPARE(linked.status, 200);
        // The new direction comes second, after the one the chat began with.
        const Json supplier = linked.body["data"]["directions"][1]["counterparty"];
        QVERIFY(supplier["type"] == "supplier");
        const double owes = demo.pageOwes(supplier, devserver::demoSumId);
        QCOMPARE(ChatDemo::figure(linkRow["guest_buyer_owes"]), -owes);
        QCOMPARE(ChatDemo::owedIn(linked.body["data"]["directions"][1]["balances"], devserver::demoSumId), owes);
    }

    // The chip's states, and an invitation that moves one of them.
    void entryStates() {
        ChatDemo demo;
        // Each position stands for one state in the seeded chats, so changing the seeded links
        // means changing these numbers as well.
        QCOMPARE(demo.state("client", demo.client(0)), u"active"_s);
        QVERIFY(demo.entry("client", demo.client(0))["chat_id"] == devserver::demoClientChatId);
        QCOMPARE(demo.state("client", demo.client(2)), u"ended"_s);
        QCOMPARE(demo.state("client", demo.client(3)), u"incoming"_s);
        QCOMPARE(demo.state("client", demo.client(4)), u"invited"_s);
        QCOMPARE(demo.state("client", demo.client(5)), u"available"_s);
        QCOMPARE(demo.state("client", demo.client(30)), u"ineligible"_s);
        // An id that belongs to nobody still gets an answer with a state and not an error.
        QCOMPARE(demo.state("client", 999999), u"ineligible"_s);

        const Json invite{{"counterparty_type", "client"}, {"counterparty_id", demo.client(5)}};
        const DemoAnswer sent = demo.send("POST", u"api/mobile/shops/1/chat-invitations"_s, invite);
        QCOMPARE(sent.status, 200);
        QVERIFY(sent.body["data"]["state"] == "invited");
        // The first invitation moved the client from "available" to "invited", so the same request
        // is refused the second time.
        const DemoAnswer again = demo.send("POST", u"api/mobile/shops/1/chat-invitations"_s, invite);
        QCOMPARE(again.status, 422);
        QVERIFY(again.body["success"] == false);
    }

    // A message of ours is stored once per client id; the partner answers seconds later and
    // says so on the chat's channel and on the user's.
    void partnerAnswersByRealtime() {
        ChatDemo demo;
        // Both sockets subscribe before anything is sent, as an event that goes out earlier would
        // not reach them.
        ChatSocket thread(demo.service.realtime(), u"private-shop-chat.1.shop.1"_s);
        ChatSocket user(demo.service.realtime(), u"private-shop-chat-user.1"_s);
        QVERIFY(thread.subscribed && user.subscribed);
        const Json body{{"client_id", "c-1"}, {"body", "Salom"}, {"reply_to_id", nullptr}};
        const DemoAnswer sent = demo.send("POST", demo.chats(u"/1/messages"_s), body);
        QCOMPARE(sent.status, 200);
        QVERIFY(sent.body["data"]["side"] == "mine");
        const qint64 id = sent.body["data"]["id"].get<qint64>();
        // The same client_id sent again, as after a lost answer, gives back the stored message
        // with its id instead of a second one.
        QVERIFY(demo.send("POST", demo.chats(u"/1/messages"_s), body).body["data"]["id"] == id);

        // Stops one millisecond short of the delay, where my message still has to be the newest,
        // and then takes the last one. Together the two steps fix the moment of the answer, not
        // only that it comes.
        demo.clock.advance(devserver::demoChatReplyDelayMs - 1);
        QVERIFY(demo.get(demo.chats(u"/1/messages?limit=1"_s)).body["data"][0]["id"] == id);
        demo.clock.advance(1);
        const Json newest = demo.get(demo.chats(u"/1/messages?limit=1"_s)).body["data"][0];
        QVERIFY(newest["side"] == "theirs");
        QVERIFY(newest["id"].get<qint64>() > id);
        QVERIFY(thread.await("shop-chat.changed"));
        QVERIFY(user.await("shop-chat.changed"));
        // Counted after both waits. One event means that the repeated send did not bring a second
        // answer.
        QCOMPARE(thread.countOf("shop-chat.changed"), 1);

        // Reading it clears the chat's unread count of it.
        const int before = demo.get(demo.chats(u"/1"_s)).body["data"]["unread_count"].get<int>();
        QVERIFY(demo.send("POST", demo.chats(u"/1/read"_s), Json{{"message_ids", {newest["id"]}}}).status == 200);
        // The partner's answer was the only message marked as read, so the count falls by exactly
        // one.
        QCOMPARE(demo.get(demo.chats(u"/1"_s)).body["data"]["unread_count"].get<int>(), before - 1);

        // Chat 4 is no longer open, and a message to it is refused with 409.
        const DemoAnswer ended =
            demo.send("POST", demo.chats(u"/4/messages"_s), Json{{"client_id", "c-2"}, {"body", "Salom"}});
        QCOMPARE(ended.status, 409);
    }

    // Goes through the accept with its two refusals first. Both have to leave the invitation open,
    // or the valid request after them could not succeed.
    void invitationAccepted() {
        ChatDemo demo;
        const DemoAnswer list = demo.get(u"api/mobile/chat-invitations"_s);
        QCOMPARE(int(list.body["data"].size()), 3);  // with the two of shop_chat_joining
        QVERIFY(list.body["eligible_shops"][0]["id"] == 1);
        const QString path = u"api/mobile/chat-invitations/"_s + QString::number(devserver::demoChatInvitationId);
        const DemoAnswer preview = demo.get(path + u"/preview?shop_id=1"_s);
        QVERIFY(preview.body["data"]["terms_version"] == "v1");
        // The token ties the accept to the balances shown in this preview, so it is taken from
        // here and sent back.
        const std::string token = preview.body["data"]["opening_token"].get<std::string>();

        const DemoAnswer noBasis = demo.send("POST", path + u"/accept"_s,
                                             Json{{"shop_id", 1}, {"terms_version", "v1"}, {"opening_token", token}});
        QVERIFY(noBasis.body["error"] == "opening_basis_required");
        // A token that does not match is answered with "opening_changed", even though the basis is
        // given this time.
        const DemoAnswer stale =
            demo.send("POST", path + u"/accept"_s,
                      Json{{"terms_version", "v1"}, {"opening_basis", "mine"}, {"opening_token", "x"}});
        QVERIFY(stale.body["error"] == "opening_changed");
        const DemoAnswer accepted =
            demo.send("POST", path + u"/accept"_s,
                      Json{{"terms_version", "v1"}, {"opening_basis", "mine"}, {"opening_token", token}});
        QCOMPARE(accepted.status, 200);
        const qint64 chat = accepted.body["data"]["chat_id"].get<qint64>();
        QVERIFY(demo.get(demo.chats(u"/"_s + QString::number(chat))).body["data"]["status"] == "active");
        // The accepted invitation leaves the list, three becoming two, and its client turns from
        // "incoming" to "active".
        QCOMPARE(int(demo.get(u"api/mobile/chat-invitations"_s).body["data"].size()), 2);
        QCOMPARE(demo.state("client", demo.client(3)), u"active"_s);
    }

    // The client's chat shows what a conversation can hold: cards in every state of agreement
    // with their actions, a sale of two currencies, photos, notes, an edited record; its files
    // come without a token.
    void theClientsChatShowsEveryState() {
        ChatDemo demo;
        const DemoAnswer page = demo.get(demo.chats(u"/1/messages?limit=100"_s));
        // The words in states are this test's own labels: "disputed" is gathered as "rejected",
        // and a card with filled books as "books".
        std::set<std::string> states, currencies;
        std::map<qint64, int> saleInvoices;
        int photos = 0, privatePhotos = 0, notes = 0, edited = 0, actions = 0;
        // Reads a single page, so every state checked below has to occur among the newest 100
        // messages.
        for (const Json& m : page.body["data"]) {
            if (m.contains("books") && m["books"].is_object() && !m["books"].empty()) states.insert("books");
            // The fallback is a null Json and not a text. A key that is present but null then
            // reads as null and compares unequal, where a text fallback would make the library
            // throw.
            if (m.value("agreement", Json()) == "disputed") states.insert("rejected");
            if (m.value("agreement", Json()) == "agreed") states.insert("agreed");
            if (m.value("their_record_state", Json()) == "pending") states.insert("pending");
            if (m.value("their_record_state", Json()) == "none") states.insert("none");
            if (m.value("status", "") == "cancelled") states.insert("cancelled");
            if (m.value("revision_count", 0) > 0) ++edited;
            if (!m["actions"].empty()) ++actions;
            if (m["kind"] == "sale" && m.value("side", "") == "mine" && m.contains("preview") &&
                m["preview"].contains("invoice_id")) {
                // A sale in two currencies comes as two cards with the same invoice id, so its
                // count reaches 2. The set of currencies alone would not show this, as UZS and USD
                // could come from two different sales.
                ++saleInvoices[m["preview"]["invoice_id"].get<qint64>()];
                currencies.insert(m["currency"]["code"].get<std::string>());
            }
            for (const Json& a : m["attachments"]) {
                if (a["type"] == "image") ++photos;
                // A photo seen only by its own shop is counted here and among all photos as well.
                if (a["type"] == "image" && a["visibility"] == "own_shop") ++privatePhotos;
                if (a["type"] == "voice") ++notes;
            }
        }
        QCOMPARE(states, (std::set<std::string>{"agreed", "books", "cancelled", "none", "pending", "rejected"}));
        QCOMPARE(currencies, (std::set<std::string>{"UZS", "USD"}));
        QVERIFY(std::any_of(saleInvoices.begin(), saleInvoices.end(), [](const auto& e) { return e.second == 2; }));
        // Lower bounds leave room for more seeded photos, notes and cards. The private photo is
        // held to exactly one.
        QVERIFY(photos >= 11);
        QCOMPARE(privatePhotos, 1);
        QVERIFY(notes >= 3);
        QVERIFY(edited >= 1);
        QVERIFY(actions >= 4);

        demotest::DemoHttp anonymous{demo.service.baseUrl()};
        const DemoAnswer picture = anonymous.send("GET", u"storage/chat/box_3_thumb.png"_s);
        QCOMPARE(picture.status, 200);
        // The P after the escape is no hex digit, so the text is the byte 89 followed by PNG, the
        // start of every PNG file. A WAV file starts with RIFF in the same way.
        QVERIFY(picture.bytes.startsWith("\x89PNG"));
        const DemoAnswer voice = anonymous.send("GET", u"storage/chat/voice.wav"_s);
        QCOMPARE(voice.status, 200);
        QVERIFY(voice.bytes.startsWith("RIFF"));
        // A name that is not among the chat's files gives 404, so the open path does not serve
        // whatever is asked for.
        QCOMPARE(anonymous.send("GET", u"storage/chat/secret.txt"_s).status, 404);
    }

    // A partner's pending card: confirming it agrees it once; a stale version reports a change.
    void cardAction() {
        ChatDemo demo;
        Json card;
        const DemoAnswer page = demo.get(demo.chats(u"/1/messages?limit=100"_s));
        // There is no break, so the last match stays: with the newest first, that is the oldest
        // repayment on the page.
        for (const Json& m : page.body["data"])
            if (m["kind"] == "repayment") card = m;
        QVERIFY(!card.is_null());
        const QString path = demo.chats(u"/1/messages/"_s + QString::number(card["id"].get<qint64>()));
        // The card is at version 1, so expecting 7 reports a change and does nothing else. The
        // next request shows this, as it can still accept the same card.
        const DemoAnswer stale =
            demo.send("POST", path + u"/actions/accept"_s, Json{{"reason", nullptr}, {"expected_version", 7}});
        QVERIFY(stale.body["data"]["changed"] == true);
        const DemoAnswer done =
            demo.send("POST", path + u"/actions/accept"_s, Json{{"reason", nullptr}, {"expected_version", 1}});
        QVERIFY(done.body["data"]["changed"] == false);
        QVERIFY(done.body["data"]["message"]["agreement"] == "agreed");
        // The card is already agreed, so a second accept is refused, here without any version
        // given.
        QCOMPARE(demo.send("POST", path + u"/actions/accept"_s, Json{{"reason", nullptr}}).status, 422);
        // One change is kept, for the accept that took effect. The stale one and the refused one
        // leave no trace.
        QCOMPARE(int(demo.get(path + u"/changes"_s).body["data"].size()), 1);
    }
};

// The class is declared in a .cpp, so its meta-object code is included below, after the class;
// without it the Q_OBJECT class would not link.
BEXLORA_TEST(DemoShopChatTest)
#include "shop_chat_test.moc"
