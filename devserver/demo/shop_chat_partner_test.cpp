/*
 * Plays both owners of one chat against the same demo server and checks that their two books, the
 * chat cards and the transaction confirmations tell one story. TwoShops sends requests as either
 * shop and brings the figures of both sides to one sign, so a test can compare them directly. A
 * typical test confirms the seeded waiting debt first, lets one shop record something, answers it
 * as the other and reads the figures after each step. The restart tests use PartnerRig instead,
 * because they need the world itself to save it and read it into a second server.
 */
#include "devserver/demo/accounts.h"
#include "devserver/demo/client_profile.h"
#include "devserver/demo/shop_chat.h"
#include "devserver/demo/shop_chat_joining.h"
#include "devserver/demo/suppliers.h"

#include "devserver/demo/demo_test_support.h"
#include "devserver/demo/shop_chat_test_support.h"
#include "testkit/fake_service.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using demotest::DemoAnswer;

namespace {

// Some paths below spell the two shop ids out as 1 and 3, so a change of these constants has to
// reach those strings too.
constexpr qint64 ownedShop = devserver::demoOwnedShopId;
constexpr qint64 partnerShop = devserver::demoPartnerShopId;
constexpr qint64 chatId = devserver::demoPartnerChatId;

// Takes a number or decimal text; null and other kinds count as 0.
double figure(const Json& text) {
    if (text.is_number()) return text.get<double>();
    return text.is_string() ? QString::fromStdString(text.get<std::string>()).toDouble() : 0;
}

// Adds up the so'm entries and skips other currencies, so an empty list gives 0. Book balances
// carry the figure under the default key, the chat's own and pending balances under "balance".
double owedIn(const Json& list, const char* key = "partner_owes_me") {
    double sum = 0;
    for (const Json& o : list)
        if (o["currency_id"] == devserver::demoSumId) sum += figure(o[key]);
    return sum;
}

// Both shops of the chat over HTTP, each signed in as its own owner.
struct TwoShops {
    // Without the partner's token, its owner signs in with the password.
    TwoShops(devserver::FakeServer& server, QString ownerToken, QString partnerToken = {})
        : http(server.baseUrl()), owner(std::move(ownerToken)), partner(std::move(partnerToken)) {
        // http is declared before the tokens and so is ready here, which the sign-in needs.
        if (partner.isEmpty())
            partner = http.signIn(devserver::DemoAccounts::secondPhone, devserver::DemoAccounts::secondPassword);
    }

    // The shop picks the token: a shop id other than ownedShop is sent as the partner.
    DemoAnswer send(qint64 shop, const QByteArray& verb, const QString& path, const Json& body = nullptr) {
        return http.send(verb, path, body, shop == ownedShop ? owner : partner);
    }
    QString chat(qint64 shop, const QString& rest = {}) const {
        return u"api/mobile/shops/%1/chats/%2"_s.arg(shop).arg(chatId) + rest;
    }
    Json header(qint64 shop) { return send(shop, "GET", chat(shop)).body["data"]; }
    // With limit=1 the page holds the latest message alone, so its first element is the newest
    // card as this shop sees it.
    Json newest(qint64 shop) { return send(shop, "GET", chat(shop, u"/messages?limit=1"_s)).body["data"][0]; }
    QList<Json> messages(qint64 shop) {
        QList<Json> out;
        const Json page = send(shop, "GET", chat(shop, u"/messages?limit=100"_s)).body["data"];
        for (const Json& m : page) out << m;
        return out;
    }
    // The id is from the asking shop's own book: a supplier id for the owned shop, a client id for
    // the partner. The two must not be swapped between shops.
    qint64 counterparty(qint64 shop) { return header(shop)["directions"][0]["counterparty"]["id"].get<qint64>(); }

    // What each side's own record page says the other owes it, in so'm.
    double supplierPage() {
        const QString path = u"api/mobile/shops/1/supplier-transactions/summary?supplier_id=%1&currency_id=1"_s;
        // The supplier page gives its balance with the sign wanted here: negative while the owned
        // shop owes the partner.
        return figure(send(ownedShop, "GET", path.arg(counterparty(ownedShop))).body["data"]["balance"]);
    }
    double clientPage() {
        const QString path = u"api/mobile/clients/%1/summary?currency_id=1"_s.arg(counterparty(partnerShop));
        // left_balance is negative while the client owes, so it is negated: -500 there means the
        // client owes 500.
        return -figure(send(partnerShop, "GET", path).body["data"]["left_balance"]);
    }

    // A record of the sender's own book about the other: the owned shop records goods from its
    // supplier, the partner a debt of its client.
    DemoAnswer record(qint64 sender, double amount, const char* note) {
        // The two routes name their fields differently and answer a success with different codes:
        // 201 for the supplier income, 200 for the debt.
        if (sender == ownedShop)
            return send(ownedShop, "POST", u"api/mobile/shops/1/supplier-transactions/income"_s,
                        Json{{"supplier_id", counterparty(ownedShop)},
                             {"amount", amount},
                             {"currency_id", devserver::demoSumId},
                             {"description", note}});
        // base_amount goes out as text, 70000 as "70000"; the supplier route above takes a plain
        // number.
        return send(partnerShop, "POST", u"api/mobile/debts/store/3"_s,
                    Json{{"client_id", counterparty(partnerShop)},
                         {"base_amount", QString::number(amount).toStdString()},
                         {"currency_id", devserver::demoSumId},
                         {"description", note}});
    }
    // The sender cancels a record of its own book.
    DemoAnswer takeBack(qint64 sender, const DemoAnswer& recorded) {
        // The id is that of the record in the sender's book, from the reply to record(), and not
        // the id of the chat message.
        const QString id = QString::number(recorded.body["data"]["id"].get<qint64>());
        if (sender == ownedShop)
            return send(ownedShop, "POST", u"api/mobile/shops/1/supplier-transactions/"_s + id + u"/cancel"_s);
        return send(partnerShop, "POST", u"api/mobile/debts/cancel/3/"_s + id);
    }
    // The version comes from the card passed in, so a card read earlier answers with its earlier
    // version. An empty reason is left out of the body, which lets a test send a dispute without
    // one.
    DemoAnswer answer(qint64 shop, const Json& card, const char* key, const char* reason = "") {
        Json body{{"expected_version", card["version"]}};
        if (*reason) body["reason"] = reason;
        return send(shop, "POST",
                    chat(shop, u"/messages/%1/actions/"_s.arg(card["id"].get<qint64>()) + QLatin1StringView(key)),
                    body);
    }

    // Every figure of both sides, as the owned shop's partner owes it (so the partner's are negated).
    struct Figures {
        // figures() fills these by position, so the order here and the order of its list must stay
        // the same.
        double ownedAgreed, ownedBook, ownedPending, partnerAgreed, partnerBook, partnerPending, supplierPage,
            clientPage;
    };
    // One debt reads with opposite signs in the two shops. If the owned shop owes 500, its own
    // figures say -500 and the partner's say 500; negating the partner's makes both -500, so equal
    // values mean the books agree.
    Figures figures() {
        const Json mine = header(ownedShop), theirs = header(partnerShop);
        return {owedIn(mine["balances"], "balance"),
                owedIn(mine["directions"][0]["book_balances"]),
                owedIn(mine["pending_balances"], "balance"),
                -owedIn(theirs["balances"], "balance"),
                -owedIn(theirs["directions"][0]["book_balances"]),
                -owedIn(theirs["pending_balances"], "balance"),
                supplierPage(),
                -clientPage()};
    }

    demotest::DemoHttp http;
    QString owner, partner;
};

// The chat's routes and the books they read, over a world of the test's own that a restart can
// read back.
struct PartnerRig {
    // The world is made first and shared with the kit, so the routes installed below and a later
    // save() work on the same data.
    PartnerRig() : world(std::make_shared<devserver::DemoWorld>()) {
        if (!server.listen()) qFatal("partner chat test: cannot listen");
        devserver::DemoKit kit(server, world);
        devserver::installDemoClientProfile(kit);
        devserver::installDemoSuppliers(kit, suppliers);
        devserver::installDemoShopChat(kit, suppliers);
        // Tokens are issued straight from the world, so the rig needs no sign-in request.
        token = world->issueToken(devserver::demoUserId);
        partnerToken =
            world->issueToken(world->userByPhone(QString::fromLatin1(devserver::DemoAccounts::secondPhone))->id);
    }
    // The constructor has installed the demo parts by then, so the saved state goes over a seeded
    // world and not into an empty one.
    void restoreFrom(const PartnerRig& other) {
        QString error;
        if (!world->restore(other.world->save(), &error))
            qFatal("partner chat test: cannot restore: %s", qPrintable(error));
    }
    // server is built from clock, so clock has to be declared above it.
    ManualClock clock;
    std::shared_ptr<devserver::DemoWorld> world;
    std::shared_ptr<devserver::DemoSupplierBook> suppliers = devserver::makeDemoSupplierBook();
    devserver::FakeServer server{clock};
    QString token, partnerToken;
};

}  // namespace

class DemoShopChatPartnerTest : public QObject {
    Q_OBJECT
private slots:
    // The second account signs in to its own shop, which chats with the owned shop: a supplier
    // there, a client here, both books opening on the same debt, and a debt of the partner's
    // waiting for the owned shop.
    void theSecondAccountKeepsItsOwnShop() {
        ManualClock clock;
        testkit::FakeService service{clock};
        service.installDemo();
        TwoShops shops(service, service.demoToken(devserver::demoUserId));
        QVERIFY(!shops.partner.isEmpty());
        const qint64 partnerUser =
            shops.send(partnerShop, "GET", u"api/mobile/users/info"_s).body["data"]["id"].get<qint64>();
        // Both sockets subscribe before anything is sent, so the events awaited further down
        // cannot be missed. One channel belongs to the chat as the partner's shop sees it, the
        // other to the partner's user.
        demotest::ChatSocket thread(service.realtime(), u"private-shop-chat.%1.shop.3"_s.arg(chatId));
        demotest::ChatSocket user(service.realtime(), u"private-shop-chat-user.%1"_s.arg(partnerUser));
        QVERIFY(thread.subscribed && user.subscribed);
        const Json listed = shops.send(partnerShop, "GET", u"api/mobile/shops/user-shops"_s).body["data"];
        QCOMPARE(int(listed.size()), 1);
        QCOMPARE(listed[0]["id"].get<qint64>(), partnerShop);
        // The owned shop is the partner's client by its name and number.
        const Json clients = shops.send(partnerShop, "GET", u"api/mobile/shops/3/shop-clients"_s).body["data"];
        QCOMPARE(int(clients.size()), 1);
        QCOMPARE(clients[0]["name"].get<std::string>(), "Demo Do'kon");
        QCOMPARE(clients[0]["phone_number"].get<std::string>(), "+998901234567");
        const Json ownersShops = shops.send(ownedShop, "GET", u"api/mobile/shops/user-shops"_s).body["data"];
        // The partner's shop belongs to the second account alone and must not show up in the first
        // owner's list.
        for (const Json& s : ownersShops) QVERIFY(s["id"] != partnerShop);
        QCOMPARE(shops.header(ownedShop)["directions"][0]["partner_role"].get<std::string>(), "supplier");
        QCOMPARE(shops.header(partnerShop)["directions"][0]["partner_role"].get<std::string>(), "client");
        const auto f = shops.figures();
        // Both are negative because the owned shop is the one in debt, and Figures counts what the
        // partner owes.
        const double opening = -double(devserver::demoPartnerOpeningSum);
        const double waiting = -double(devserver::demoPartnerWaitingSum);
        // The waiting debt is missing from both agreed figures and from the owned shop's book,
        // since that shop has not confirmed it.
        for (double v : {f.ownedAgreed, f.ownedBook, f.partnerAgreed, f.supplierPage}) QCOMPARE(v, opening);
        // The partner recorded the debt itself, so its own book and its client page hold it
        // already.
        QCOMPARE(f.partnerBook, opening + waiting);
        QCOMPARE(f.clientPage, opening + waiting);
        QCOMPARE(f.ownedPending, waiting);
        QCOMPARE(f.partnerPending, waiting);
        // What the partner recorded as a debt appears to the owned shop as goods from its
        // supplier, with accepting as the first action.
        const Json card = shops.newest(ownedShop);
        QCOMPARE(card["kind"].get<std::string>(), "supplier_income");
        QCOMPARE(card["their_record_state"].get<std::string>(), "pending");
        QCOMPARE(card["actions"][0]["key"].get<std::string>(), "accept");
        // Asking for a chat by the client's id leads to the existing one instead of offering a new
        // one.
        const Json entry =
            shops
                .send(partnerShop, "GET",
                      u"api/mobile/shops/3/chats/entry?type=client&id=%1"_s.arg(shops.counterparty(partnerShop)))
                .body["data"];
        QCOMPARE(entry["state"].get<std::string>(), "active");
        QCOMPARE(entry["chat_id"].get<qint64>(), chatId);
        // A text goes to the other side as the partner's, and is not answered by a made-up one.
        const DemoAnswer sent = shops.send(ownedShop, "POST", shops.chat(ownedShop, u"/messages"_s),
                                           Json{{"body", "Salom!"}, {"client_id", "c-1"}});
        QCOMPARE(sent.status, 200);
        // Twice the reply delay passes, so a made-up answer would have arrived by now; the newest
        // message checked below is still the one sent.
        clock.advance(devserver::demoChatReplyDelayMs * 2);
        const Json there = shops.newest(partnerShop);
        QVERIFY(there["id"] == sent.body["data"]["id"]);
        QCOMPARE(there["side"].get<std::string>(), "theirs");
        QCOMPARE(there["body"].get<std::string>(), "Salom!");
        QVERIFY(shops.newest(ownedShop)["id"] == sent.body["data"]["id"]);
        // The partner's program hears of it at once.
        QVERIFY(thread.await("shop-chat.changed"));
        QVERIFY(user.await("shop-chat.changed"));
        // Listing messages does not mark them read: the partner fetched its newest one above and
        // still has one unread.
        QCOMPARE(shops.header(partnerShop)["unread_count"].get<int>(), 1);

        // Read there, the sender's copy says so; deleted here, it is gone there too.
        QVERIFY(shops.newest(ownedShop)["read_at"].is_null());
        QCOMPARE(
            shops.send(partnerShop, "POST", shops.chat(partnerShop, u"/read"_s), Json{{"message_ids", {there["id"]}}})
                .status,
            200);
        QCOMPARE(shops.header(partnerShop)["unread_count"].get<int>(), 0);
        QVERIFY(shops.newest(ownedShop)["read_at"].is_string());
        // The message has the same id on both sides, so the id the partner read is good for the
        // owned shop's delete.
        const QString one = u"/messages/%1"_s.arg(there["id"].get<qint64>());
        QCOMPARE(shops.send(ownedShop, "DELETE", shops.chat(ownedShop, one)).status, 200);
        QCOMPARE(shops.newest(partnerShop)["status"].get<std::string>(), "deleted");
    }

    // A record one side makes waits for the other: confirmed, it is in both books and every
    // figure of both sides agrees; refused, it is in neither.
    void aRecordMovesBothBooksOnceConfirmed_data() {
        // The test runs once per row, with the roles of sender and receiver exchanged.
        QTest::addColumn<qint64>("sender");
        QTest::addColumn<QString>("senderKind");
        QTest::addColumn<QString>("receiverKind");
        // One record has a kind for either side, named after the book it touches: goods from a
        // supplier for the owned shop, a debt of a client for the partner.
        QTest::newRow("the owned shop records goods") << ownedShop << u"supplier_income"_s << u"debt"_s;
        QTest::newRow("the partner records a debt") << partnerShop << u"debt"_s << u"supplier_income"_s;
    }
    void aRecordMovesBothBooksOnceConfirmed() {
        QFETCH(qint64, sender);
        QFETCH(QString, senderKind);
        QFETCH(QString, receiverKind);
        const qint64 receiver = sender == ownedShop ? partnerShop : ownedShop;
        ManualClock clock;
        testkit::FakeService service{clock};
        service.installDemo();
        TwoShops shops(service, service.demoToken(devserver::demoUserId));
        // The seeded waiting debt confirmed first: both books agree from there on.
        QCOMPARE(shops.answer(ownedShop, shops.newest(ownedShop), "accept").status, 200);
        // With both seeded sums confirmed the six book and agreed figures start level, so later
        // checks are plain offsets from here.
        const double start = -double(devserver::demoPartnerOpeningSum + devserver::demoPartnerWaitingSum);

        // The receiver's program hears of the record at once, before either side reads its chat.
        demotest::ChatSocket thread(service.realtime(), u"private-shop-chat.%1.shop.%2"_s.arg(chatId).arg(receiver));
        QVERIFY(thread.subscribed);
        // The expected code depends on the route that record() used, and so on the sender.
        QCOMPARE(shops.record(sender, 70000, "Un 5 qop").status, sender == ownedShop ? 201 : 200);
        QVERIFY(thread.await("shop-chat.changed"));
        const Json waiting = shops.newest(receiver);
        QCOMPARE(QString::fromStdString(waiting["kind"].get<std::string>()), receiverKind);
        QCOMPARE(waiting["side"].get<std::string>(), "theirs");
        QCOMPARE(waiting["their_record_state"].get<std::string>(), "pending");
        QCOMPARE(waiting["amount"].get<std::string>(), "70000.00");
        QCOMPARE(waiting["body"].get<std::string>(), "Un 5 qop");
        const Json mine = shops.newest(sender);
        QCOMPARE(QString::fromStdString(mine["kind"].get<std::string>()), senderKind);
        QCOMPARE(mine["side"].get<std::string>(), "mine");
        // The sender has nothing to answer on its own card.
        QVERIFY(mine["actions"].empty());
        // Both shops see one message from two sides, not two messages.
        QVERIFY(mine["id"] == waiting["id"]);
        // Waiting: in the sender's book only, and outside both agreed figures.
        auto f = shops.figures();
        QCOMPARE(f.ownedAgreed, start);
        QCOMPARE(f.partnerAgreed, start);
        QCOMPARE(f.ownedPending, -70000.0);
        QCOMPARE(f.partnerPending, -70000.0);
        // The sender's page already shows the 70000 while the receiver's page still stands at
        // start.
        QCOMPARE(sender == ownedShop ? f.supplierPage : f.clientPage, start - 70000);
        QCOMPARE(sender == ownedShop ? f.clientPage : f.supplierPage, start);
        // The sender cannot answer its own record.
        QCOMPARE(shops.answer(sender, mine, "accept").status, 422);

        QCOMPARE(shops.answer(receiver, waiting, "accept").status, 200);
        f = shops.figures();
        // Confirming brings the record into the receiver's book and the agreed figures, so these
        // six meet at start - 70000.
        for (double v : {f.ownedAgreed, f.ownedBook, f.partnerAgreed, f.partnerBook, f.supplierPage, f.clientPage})
            QCOMPARE(v, start - 70000);
        QCOMPARE(f.ownedPending, 0.0);
        QCOMPARE(f.partnerPending, 0.0);
        for (qint64 side : {ownedShop, partnerShop}) {
            const Json card = shops.newest(side);
            QVERIFY(card["id"] == waiting["id"]);
            QCOMPARE(card["agreement"].get<std::string>(), "agreed");
            QVERIFY(card["actions"].empty());
        }
        // The receiver's own new record is the confirmed one, not a second record of the chat.
        QVERIFY(shops.newest(receiver)["id"] == waiting["id"]);

        // Refused: with a reason only, and no figure moves.
        QCOMPARE(shops.record(sender, 30000, "Xato").status, sender == ownedShop ? 201 : 200);
        // The next record gets a message of its own, even though the one before it is settled.
        const Json wrong = shops.newest(receiver);
        QVERIFY(wrong["id"] != waiting["id"]);
        // A dispute needs a reason. The failed try leaves the card as it was, so the same card
        // with the same version is answered on the next line.
        QCOMPARE(shops.answer(receiver, wrong, "dispute").status, 422);
        QCOMPARE(shops.answer(receiver, wrong, "dispute", "Bizda yo'q").status, 200);
        f = shops.figures();
        // The level is still that of the first record: the refused 30000 is in neither book, the
        // sender's own included.
        for (double v : {f.ownedAgreed, f.ownedBook, f.partnerAgreed, f.partnerBook, f.supplierPage, f.clientPage})
            QCOMPARE(v, start - 70000);
        const Json refused = shops.newest(sender);
        QCOMPARE(refused["agreement"].get<std::string>(), "disputed");
        QCOMPARE(refused["dispute_reason"].get<std::string>(), "Bizda yo'q");
        // The side is told from the reader's view, so the sender reads the refusal as "theirs".
        QCOMPARE(refused["rejected_by"]["side"].get<std::string>(), "theirs");
        // An answer given already is not offered again.
        QCOMPARE(shops.answer(receiver, shops.newest(receiver), "accept").status, 422);

        // Taken back by its sender before an answer: no longer waiting, on either side.
        const DemoAnswer again = shops.record(sender, 10000, "Qaytarildi");
        // This card is kept from before the cancelling, to try an answer on it afterwards.
        const Json back = shops.newest(receiver);
        QCOMPARE(shops.figures().ownedPending, -10000.0);
        QCOMPARE(shops.takeBack(sender, again).status, 200);
        f = shops.figures();
        QCOMPARE(f.ownedPending, 0.0);
        QCOMPARE(f.partnerPending, 0.0);
        for (double v : {f.ownedAgreed, f.ownedBook, f.partnerAgreed, f.partnerBook, f.supplierPage, f.clientPage})
            QCOMPARE(v, start - 70000);
        const Json gone = shops.newest(receiver);
        // Taking a record back changes the status of its card and adds no newer message.
        QVERIFY(gone["id"] == back["id"]);
        QCOMPARE(gone["status"].get<std::string>(), "cancelled");
        // The receiver may still have the old card on its screen; answering from it must not bring
        // the record back.
        QCOMPARE(shops.answer(receiver, back, "accept").status, 422);
    }

    // A record waiting in the chat is the receiver's transaction confirmation too, one record
    // seen from two places: accepted among the confirmations, its card is agreed on both sides
    // and both books move; refused in the chat, the confirmation is rejected with the reason.
    void aWaitingRecordIsTheReceiversConfirmation_data() {
        QTest::addColumn<qint64>("sender");
        QTest::newRow("the owned shop's goods received") << ownedShop;
        QTest::newRow("the partner's debt") << partnerShop;
    }
    void aWaitingRecordIsTheReceiversConfirmation() {
        QFETCH(qint64, sender);
        const qint64 receiver = sender == ownedShop ? partnerShop : ownedShop;
        ManualClock clock;
        testkit::FakeService service{clock};
        service.installDemo();
        TwoShops shops(service, service.demoToken(devserver::demoUserId));
        // Without a status the route lists what still waits; with one it lists the answered ones
        // of that status.
        const auto confirmations = [&](const QString& status = {}) {
            QList<Json> out;
            const QString query = status.isEmpty() ? QString() : u"?status="_s + status;
            const DemoAnswer page =
                shops.send(receiver, "GET", u"api/mobile/transaction-confirmations/pending"_s + query);
            // The list may hold confirmations from other shops, so both ends are matched.
            // client_shop_id is the receiving shop here, whichever of the two that is.
            for (const Json& c : page.body["data"])
                if (c["client_shop_id"] == receiver && c["sender_shop_id"] == sender) out << c;
            return out;
        };
        // The count is not narrowed to this pair of shops, so the tests below compare it with an
        // earlier value and not with a fixed number.
        const auto count = [&] {
            return shops.send(receiver, "GET", u"api/mobile/transaction-confirmations/pending/count"_s)
                .body["count"]
                .get<int>();
        };
        // The seeded waiting debt is the owned shop's, from its supplier record of the partner.
        if (receiver == ownedShop) {
            const QList<Json> seeded = confirmations();
            QCOMPARE(seeded.size(), 1);
            QCOMPARE(figure(seeded[0]["amount"]), double(devserver::demoPartnerWaitingSum));
            QVERIFY(seeded[0]["supplier_id"] == shops.counterparty(ownedShop));
            // The confirmation names the type as the partner recorded it, while the chat card of
            // the same record says "supplier_income" to the owned shop.
            QCOMPARE(seeded[0]["type"].get<std::string>(), "debt");
        }
        // Answered in the chat, the seeded record has to leave the confirmations too.
        QCOMPARE(shops.answer(ownedShop, shops.newest(ownedShop), "accept").status, 200);
        QVERIFY(confirmations().isEmpty());
        const double start = -double(devserver::demoPartnerOpeningSum + devserver::demoPartnerWaitingSum);
        // Taken after the seeded debt is settled; otherwise the owned shop's count would include
        // it.
        const int before = count();

        QCOMPARE(shops.record(sender, 70000, "Un 5 qop").status, sender == ownedShop ? 201 : 200);
        const QList<Json> waiting = confirmations();
        QCOMPARE(waiting.size(), 1);
        QCOMPARE(count(), before + 1);
        QCOMPARE(figure(waiting[0]["amount"]), 70000.0);
        QCOMPARE(waiting[0]["description"].get<std::string>(), "Un 5 qop");
        QCOMPARE(waiting[0]["direction"].get<std::string>(),
                 receiver == ownedShop ? "client_to_supplier" : "supplier_to_client");
        // This is the id of the confirmation, used on its own routes below; the chat's answers go
        // by message id.
        const qint64 id = waiting[0]["id"].get<qint64>();
        const Json details =
            shops.send(receiver, "GET", u"api/mobile/shop/%1/transaction-confirmations/%2"_s.arg(receiver).arg(id))
                .body["data"];
        QVERIFY(details["sender_shop"]["id"] == sender);

        // This time the answer goes through the confirmations, and the chat cards and figures
        // checked below have to follow.
        QCOMPARE(shops.send(receiver, "POST", u"api/mobile/transaction-confirmations/%1/accept"_s.arg(id)).status, 200);
        QVERIFY(confirmations().isEmpty());
        QCOMPARE(count(), before);
        // The record moves to the accepted list under the same id. value(0) gives a null entry if
        // that list is empty.
        QCOMPARE(confirmations(u"accepted"_s).value(0)["id"].get<qint64>(), id);
        const auto f = shops.figures();
        for (double v : {f.ownedAgreed, f.ownedBook, f.partnerAgreed, f.partnerBook, f.supplierPage, f.clientPage})
            QCOMPARE(v, start - 70000);
        QCOMPARE(f.ownedPending, 0.0);
        QCOMPARE(f.partnerPending, 0.0);
        for (qint64 side : {ownedShop, partnerShop}) {
            QCOMPARE(shops.newest(side)["agreement"].get<std::string>(), "agreed");
            QVERIFY(shops.newest(side)["actions"].empty());
        }
        // A confirmation is answered once; a second accept is refused and does not book the amount
        // again.
        QCOMPARE(shops.send(receiver, "POST", u"api/mobile/transaction-confirmations/%1/accept"_s.arg(id)).status, 422);

        QCOMPARE(shops.record(sender, 30000, "Xato").status, sender == ownedShop ? 201 : 200);
        QCOMPARE(count(), before + 1);
        // Now the other way round: refused in the chat, and looked for among the confirmations.
        QCOMPARE(shops.answer(receiver, shops.newest(receiver), "dispute", "Bizda yo'q").status, 200);
        QVERIFY(confirmations().isEmpty());
        QCOMPARE(count(), before);
        // The reason typed in the chat must arrive as the rejection reason.
        const Json refused = confirmations(u"rejected"_s).value(0);
        QCOMPARE(figure(refused["amount"]), 30000.0);
        QCOMPARE(refused["rejection_reason"].get<std::string>(), "Bizda yo'q");
    }

    // The chats, their records and the open invitations outlive a restart as they were; a
    // record waiting then is answered after it, and new ids go on after the old ones.
    void theChatsOutliveARestart() {
        // The first rig changes a text, a record and an invitation, so a second rig that merely
        // showed its seed would fail the comparisons.
        PartnerRig before;
        TwoShops first(before.server, before.token, before.partnerToken);
        QCOMPARE(first
                     .send(ownedShop, "POST", first.chat(ownedShop, u"/messages"_s),
                           Json{{"body", "Ertaga kelamiz"}, {"client_id", "c-9"}})
                     .status,
                 200);
        QCOMPARE(first.record(partnerShop, 40000, "Shakar").status, 200);
        // Kept to be answered after the restart, with the version it has now.
        const Json waiting = first.newest(ownedShop);
        QCOMPARE(waiting["their_record_state"].get<std::string>(), "pending");
        const QString invitations = u"api/mobile/chat-invitations"_s;
        QCOMPARE(first.send(ownedShop, "POST", invitations + u"/%1/decline"_s.arg(devserver::demoDifferingInvitationId))
                     .status,
                 200);
        const QString owned = u"api/mobile/shops/1/chats"_s;
        const Json listBefore = first.send(ownedShop, "GET", owned).body["data"];
        // Both sides are saved for comparison, because one message reads differently in the two
        // shops.
        const QList<Json> mineBefore = first.messages(ownedShop), theirsBefore = first.messages(partnerShop);
        const Json invitedBefore = first.send(ownedShop, "GET", invitations).body["data"];

        PartnerRig after;
        after.restoreFrom(before);
        // The first rig's tokens are used on the second server, so a program signed in before the
        // restart goes on without signing in again.
        TwoShops second(after.server, before.token, before.partnerToken);
        QVERIFY(second.send(ownedShop, "GET", owned).body["data"] == listBefore);
        QVERIFY(second.messages(ownedShop) == mineBefore);
        QVERIFY(second.messages(partnerShop) == theirsBefore);
        QVERIFY(second.send(ownedShop, "GET", invitations).body["data"] == invitedBefore);

        // The card was read from the first server, so its message id and version have to be valid
        // on the second one.
        QCOMPARE(second.answer(ownedShop, waiting, "accept").status, 200);
        // Only the seeded debt still waits.
        QCOMPARE(owedIn(second.header(ownedShop)["pending_balances"], "balance"),
                 -double(devserver::demoPartnerWaitingSum));
        QCOMPARE(second.newest(partnerShop)["agreement"].get<std::string>(), "agreed");
        const DemoAnswer next = second.send(partnerShop, "POST", second.chat(partnerShop, u"/messages"_s),
                                            Json{{"body", "Rahmat"}, {"client_id", "c-10"}});
        // An id handed out twice would make a new message pass for an old one, so the new id must
        // be above those seen before.
        for (const Json& m : mineBefore) QVERIFY(next.body["data"]["id"].get<qint64>() > m["id"].get<qint64>());
    }

    // What a restart cannot read leaves the chats as seeded, and the rest of the world reads.
    void anUnreadablePartLeavesTheSeed() {
        PartnerRig before;
        QString error;
        QByteArray saved = before.world->save();
        const Json whole = Json::parse(saved.toStdString());
        Json broken = whole;
        // The chat's part is kept as JSON text inside the world's JSON, so the outer document
        // still parses and just this part has a number where the chats should be.
        broken["kept"]["shop_chat"] = "{\"chats\": 7}";
        PartnerRig after;
        // restore still reports success: one unreadable part does not fail the whole world.
        QVERIFY(after.world->restore(QByteArray::fromStdString(broken.dump()), &error));
        // The first rig's tokens are used here too, with the chat part alone left at its seed.
        TwoShops shops(after.server, before.token, before.partnerToken);
        // Five is the number of chats the seed gives the owned shop.
        QCOMPARE(int(shops.send(ownedShop, "GET", u"api/mobile/shops/1/chats"_s).body["data"].size()), 5);
    }
};

BEXLORA_TEST(DemoShopChatPartnerTest)
#include "shop_chat_partner_test.moc"
