/*
 * Drives the demo's transaction confirmations over HTTP: listing, counting, showing, accepting and
 * rejecting them, and the books those decisions move. Nearly every test builds a ConfirmationsRig
 * of its own, so a decision taken in one test does not reach the next. A test usually reads a
 * count or balance first, posts a decision, then reads the same view again and checks the
 * difference, so the expected values do not depend on the seeded balances. The rig also holds the
 * supplier and confirmation books the handlers share, for what is simpler to read there than over
 * the wire. The last test runs the whole demo service instead of the rig.
 */
#include "devserver/demo/confirmations.h"

#include "devserver/demo/demo_test_support.h"
#include "devserver/demo/suppliers.h"
#include "testkit/fake_service.h"
#include "testkit/test_registry.h"

#include <QtGui/QImage>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::DemoAnswer;
using demotest::LedgerRig;

namespace {

// The lists, the count and the decisions live under this root; a single confirmation's details do
// not, they are addressed through their shop.
const QString confirmationsRoot = u"api/mobile/transaction-confirmations"_s;

// A ledger rig with the suppliers and the confirmations installed on the same world, which lets a
// test accept a confirmation and see the result in the supplier summary or the client ledger.
struct ConfirmationsRig : LedgerRig {
    ConfirmationsRig() : book(devserver::makeDemoSupplierBook()) {
        devserver::DemoKit kit(server, world);
        devserver::installDemoSuppliers(kit, book);
        // Both installs get the same supplier book: with two books an accepted debt would never
        // show in the suppliers' summary. The chat records are left at their empty default, so
        // only seeded confirmations are counted here.
        confirmations = devserver::installDemoConfirmations(kit, book);
    }
    // The answer comes back whatever its status, so the same helper serves the refusals (403, 404,
    // 422). The language goes with the request and decides the language of the answer's message.
    DemoAnswer post(qint64 id, const char* action, const Json& body = nullptr, const QByteArray& language = {}) {
        return http->send("POST", confirmationsRoot + u'/' + QString::number(id) + u'/' + QLatin1StringView(action),
                          body, token, language);
    }
    // The shop travels in the body here, not in the path as it does for the details.
    DemoAnswer rejectAll(qint64 shopId) {
        return send("POST", confirmationsRoot + u"/reject-all"_s, Json{{"client_shop_id", shopId}});
    }
    DemoAnswer details(qint64 shopId, qint64 id) {
        return get(u"api/mobile/shop/%1/transaction-confirmations/%2"_s.arg(shopId).arg(id));
    }
    // An answer as text, this server's own address left out of its links.
    QString seen(const QString& path) {
        // Each rig has its own server, so absolute links such as a photo's would differ between
        // two rigs even when their records agree. Without this replacement the restart test could
        // not compare answers as text.
        return QString::fromStdString(get(path).body.dump()).replace(server.baseUrl(), u"/"_s);
    }
    // Covers every shop the signed-in user can see confirmations of, not only shop 1.
    int count() { return get(confirmationsRoot + u"/pending/count"_s).body["count"].get<int>(); }
    // Reads through shop 1's details, so the id must be that of a confirmation addressed to shop
    // 1; for another shop's the answer is a 404 with no status to read.
    QString status(qint64 id) {
        return QString::fromStdString(
            details(1, id).body["data"]["transaction_confirmation"]["status"].get<std::string>());
    }
    // The supplier's balance in a currency, as the suppliers' summary tells it.
    double balance(qint64 supplier, qint64 currency) {
        const DemoAnswer a =
            get(u"api/mobile/shops/1/supplier-transactions/summary?supplier_id=%1&currency_id=%2"_s.arg(supplier).arg(
                currency));
        // The amount arrives as text. Its sign is seen from the shop: a debt the shop takes on
        // lowers the balance, a repayment it makes raises it.
        return QString::fromStdString(a.body["data"]["balance"].get<std::string>()).toDouble();
    }
    // The linked client's live repayments in so'm, in hundredths.
    qint64 clientRepayments() {
        // Reads the world directly and takes the first client of the rig's shop that is linked to
        // a user, since that is the kind of client a confirmation "from a client" is entered for.
        for (const auto& [id, c] : world->ledger.data().clients)
            if (c.shopId == shopId && c.linkedUserId != 0)
                return world->ledger.totals(id).byCurrency.value(devserver::demoSumId).repayments;
        // No linked client was found. Zero would be a valid total, so the caller checks for a
        // negative value before relying on the figure.
        return -1;
    }

    std::shared_ptr<devserver::DemoSupplierBook> book;
    // Holds confirmations of every status and of both shops, which gives the history test its
    // expected total.
    std::shared_ptr<devserver::DemoConfirmationBook> confirmations;
};

// Comparing the JSON text also pins the type: a string keeps its quotes, so "450000.00" and a bare
// 450000 do not match.
QString confirmationsDump(const Json& j) { return QString::fromStdString(j.dump()); }

}  // namespace

class DemoConfirmationsTest : public QObject {
    Q_OBJECT
private slots:
    // The count is the pending list's length; both shops' confirmations are in it.
    void theCountMatchesThePendingList() {
        ConfirmationsRig rig;
        // Asked without a status or a page, the list is not cut to a history page: 8 + 3 = 11 rows
        // come back, one more than the ten a page holds.
        const DemoAnswer pending = rig.get(confirmationsRoot + u"/pending"_s);
        QCOMPARE(pending.status, 200);
        QMap<qint64, int> perShop;
        for (const Json& c : pending.body["data"]) {
            QCOMPARE(confirmationsDump(c["status"]), uR"("pending")"_s);
            ++perShop[c["client_shop_id"].get<qint64>()];
        }
        QCOMPARE(perShop.value(devserver::demoOwnedShopId), devserver::demoConfirmationsOwnedPending);
        QCOMPARE(perShop.value(devserver::demoServedShopId), devserver::demoConfirmationsServedPending);
        QCOMPARE(rig.count(), int(pending.body["data"].size()));
        QCOMPARE(rig.get(confirmationsRoot + u"/pending/count"_s).status, 200);
        // Sent without a token, which the rig's own get() would add.
        QCOMPARE(rig.http->send("GET", confirmationsRoot + u"/pending/count"_s).status, 401);

        // Someone who just signed up works in no shop yet: nothing waits for them.
        devserver::DemoUser newcomer;
        newcomer.id = 9001;
        newcomer.name = u"Yangi Foydalanuvchi"_s;
        newcomer.phone = u"+998935551122"_s;
        rig.world->users.insert(newcomer.id, newcomer);
        const QString theirs = rig.world->issueToken(newcomer.id);
        // Goes through the HTTP client directly, because the rig's get() would sign the request as
        // the rig's user.
        const DemoAnswer none = rig.http->send("GET", confirmationsRoot + u"/pending/count"_s, nullptr, theirs);
        QCOMPARE(none.body["count"].get<int>(), 0);
        QVERIFY(rig.http->send("GET", confirmationsRoot + u"/pending"_s, nullptr, theirs).body["data"].empty());
    }

    // Details live under "shop" in the singular and only for the shop addressed.
    void detailsNameTheSenderAndServeTheAttachments() {
        ConfirmationsRig rig;
        const DemoAnswer d = rig.details(1, devserver::demoConfirmationDebt);
        QCOMPARE(d.status, 200);
        const Json& data = d.body["data"];
        QCOMPARE(confirmationsDump(data["sender_user"]["phone"]), uR"("+998907654321")"_s);
        QCOMPARE(confirmationsDump(data["sender_shop"]["name"]), uR"("Ulgurji Savdo")"_s);
        const Json& c = data["transaction_confirmation"];
        QCOMPARE(confirmationsDump(c["amount"]), uR"("450000.00")"_s);
        QCOMPARE(confirmationsDump(c["supplier_id"]), QString::number(devserver::demoSupplierShop));
        const QString voice = QString::fromStdString(c["voice_url"].get<std::string>());
        const QString photo = QString::fromStdString(c["image_url"].get<std::string>());
        // The two links have different shapes: the voice note's is a path relative to the server
        // and is fetched as it stands, the photo's is absolute and has the base address cut off
        // before it is fetched.
        QVERIFY(voice.startsWith(u"storage/"_s));
        QVERIFY(photo.startsWith(u"http://"_s));
        const DemoAnswer audio = rig.get(voice);
        QCOMPARE(audio.status, 200);
        QVERIFY(audio.contentType.startsWith("audio/"));
        // A WAV file opens with these four letters.
        QVERIFY(audio.bytes.startsWith("RIFF"));
        const DemoAnswer png = rig.get(photo.mid(rig.server.baseUrl().size()));
        QCOMPARE(png.contentType, QByteArray("image/png"));
        // Decoding the bytes shows that the body is a real picture, not just an answer with the
        // right content type.
        QVERIFY(!QImage::fromData(png.bytes, "PNG").isNull());
        // Another confirmation has no voice note to fetch.
        QCOMPARE(rig.get(u"storage/transaction-confirmations/4-voice.wav"_s).status, 404);

        // The confirmation exists but is addressed to shop 1, so shop 2 gets the same 404 as for
        // an unknown id.
        QCOMPARE(rig.details(2, devserver::demoConfirmationDebt).status, 404);
        QCOMPARE(rig.details(1, 999).status, 404);
        QCOMPARE(rig.get(u"api/mobile/shops/1/transaction-confirmations/3"_s).status, 404);

        // The intake carries the supplier sale's summary; the one from a client names that client.
        const Json intake = rig.details(1, devserver::demoConfirmationIntake).body["data"]["transaction_confirmation"];
        QCOMPARE(confirmationsDump(intake["is_warehouse_intake"]), u"true"_s);
        // These 190 dollars are already in the supplier's balance; the rejection test expects
        // exactly this amount to leave it.
        QCOMPARE(confirmationsDump(intake["sale_summary"]["remaining_amount"]), uR"("190.00")"_s);
        QCOMPARE(intake["sale_summary"]["items"].size(), std::size_t(2));
        const Json fromClient =
            rig.details(1, devserver::demoConfirmationFromClient).body["data"]["transaction_confirmation"];
        QCOMPARE(confirmationsDump(fromClient["direction"]), uR"("supplier_to_client")"_s);
        QVERIFY(fromClient["client_id"].is_number());
    }

    // Accepting writes into the shop's books once: the supplier's balance, or the client's ledger.
    void acceptMovesTheBooksOnce() {
        ConfirmationsRig rig;
        // The count, the balance and the repayments are read before the first decision; every
        // later check is a difference from these.
        const int count = rig.count();
        const double sum = rig.balance(devserver::demoSupplierShop, devserver::demoSumId);
        const qint64 repaid = rig.clientRepayments();
        QVERIFY(repaid >= 0);

        const DemoAnswer accepted = rig.post(devserver::demoConfirmationDebt, "accept", nullptr, "ru");
        QCOMPARE(accepted.status, 200);
        QCOMPARE(confirmationsDump(accepted.body["message"]), uR"("Транзакция подтверждена")"_s);
        QCOMPARE(rig.balance(devserver::demoSupplierShop, devserver::demoSumId), sum - 450000);
        QCOMPARE(rig.count(), count - 1);
        QCOMPARE(rig.status(devserver::demoConfirmationDebt), u"accepted"_s);

        // A decided confirmation answers 422, and the balance must not drop by a second 450 000.
        const DemoAnswer again = rig.post(devserver::demoConfirmationDebt, "accept");
        QCOMPARE(again.status, 422);
        QCOMPARE(rig.balance(devserver::demoSupplierShop, devserver::demoSumId), sum - 450000);
        QCOMPARE(rig.post(999, "accept").status, 404);

        // A repayment to the supplier lowers what the shop owes.
        QCOMPARE(rig.post(devserver::demoConfirmationRepayment, "accept").status, 200);
        // Both accepted records together: -450 000 for the debt and +200 000 for the repayment
        // give -250 000.
        QCOMPARE(rig.balance(devserver::demoSupplierShop, devserver::demoSumId), sum - 250000);
        // From the shop's client: its repayment enters the ledger, the supplier is untouched.
        QCOMPARE(rig.post(devserver::demoConfirmationFromClient, "accept").status, 200);
        // The ledger counts in hundredths, so 300 000 so'm appear as 30 000 000.
        QCOMPARE(rig.clientRepayments(), repaid + 300000 * 100);
        QCOMPARE(rig.balance(devserver::demoSupplierShop, devserver::demoSumId), sum - 250000);
        // Three accepts succeeded; the repeated one and the unknown id took nothing off the count.
        QCOMPARE(rig.count(), count - 3);

        // The served shop's seller holds no right to decide.
        QCOMPARE(rig.post(devserver::demoConfirmationServedDebt, "accept").status, 403);
    }

    // A restart finds the decisions as they were taken: an accepted one stays accepted (and its
    // record in the book), a rejected one keeps its reason, and the next record takes a new id.
    void decisionsOutliveARestart() {
        ConfirmationsRig before;
        QCOMPARE(before.post(devserver::demoConfirmationDebt, "accept").status, 200);
        QCOMPARE(before.post(devserver::demoConfirmationRepayment, "reject", Json{{"reason", "Xato"}}).status, 200);
        // The highest record id once the debt has been accepted, so it includes the record that
        // accept wrote.
        const qint64 lastRecord = before.book->records.rbegin()->first;

        ConfirmationsRig after;
        // The second rig starts with the plain seed, in which both confirmations are still
        // pending; only the restored state can make its answers match the first rig's.
        after.restoreFrom(before);
        for (const QString& path :
             {confirmationsRoot + u"/pending"_s, confirmationsRoot + u"/pending?status=all&page=1"_s,
              confirmationsRoot + u"/pending/count"_s,
              u"api/mobile/shop/1/transaction-confirmations/%1"_s.arg(devserver::demoConfirmationRepayment),
              u"api/mobile/shops/1/supplier-transactions/history?supplier_id=4&currency_id=1"_s})
            QCOMPARE(after.seen(path), before.seen(path));
        QCOMPARE(after.post(devserver::demoConfirmationDebt, "accept").status, 422);

        const qint64 pendingDebt = 7;  // 85 000 so'm from the supplier shop
        QCOMPARE(after.post(pendingDebt, "accept").status, 200);
        // If the id counter fell back to its seeded value after a restart, the new record would
        // take an id that is already in use.
        QVERIFY(after.book->records.rbegin()->first > lastRecord);
    }

    // A rejection keeps the reason and moves no balance; a rejected sale leaves the book.
    void rejectStoresTheReason() {
        ConfirmationsRig rig;
        const double sum = rig.balance(devserver::demoSupplierShop, devserver::demoSumId);
        const DemoAnswer rejected =
            rig.post(devserver::demoConfirmationRepayment, "reject", Json{{"reason", "  Bunday to'lov bo'lmagan "}});
        // The reason was sent with spaces around it and is stored trimmed.
        QCOMPARE(rejected.status, 200);
        QCOMPARE(confirmationsDump(rejected.body["data"]["rejection_reason"]), uR"("Bunday to'lov bo'lmagan")"_s);
        QCOMPARE(rig.balance(devserver::demoSupplierShop, devserver::demoSumId), sum);
        // A rejection is final: neither a second reason nor an accept is taken afterwards.
        QCOMPARE(rig.post(devserver::demoConfirmationRepayment, "reject", Json{{"reason", "x"}}).status, 422);
        QCOMPARE(rig.post(devserver::demoConfirmationRepayment, "accept").status, 422);

        bool listed = false;
        const DemoAnswer history = rig.get(confirmationsRoot + u"/pending?status=rejected&page=1"_s);
        for (const Json& c : history.body["data"]) {
            QCOMPARE(confirmationsDump(c["status"]), uR"("rejected")"_s);
            if (c["id"] == devserver::demoConfirmationRepayment)
                listed = c["rejection_reason"] == "Bunday to'lov bo'lmagan";
        }
        // The loop alone would pass on an empty page, so the flag proves that the rejected
        // confirmation was really there with its reason.
        QVERIFY(listed);

        const double dollars = rig.balance(devserver::demoSupplierShop, devserver::demoDollarId);
        QCOMPARE(rig.post(devserver::demoConfirmationIntake, "reject", Json{{"reason", "Tovar kelmadi"}}).status, 200);
        // Unlike a plain debt, which enters the book only on accept, the intake's sale was there
        // from the start. Rejecting it takes the debt of 190 dollars out, so the balance rises by
        // 190.
        QCOMPARE(rig.balance(devserver::demoSupplierShop, devserver::demoDollarId), dollars + 190);
    }

    // Clear all takes two calls for the owned shop: five, then the rest, until none remain.
    void rejectAllGoesInBatchesOfFive() {
        ConfirmationsRig rig;
        const double sum = rig.balance(devserver::demoSupplierShop, devserver::demoSumId);
        const DemoAnswer first = rig.rejectAll(devserver::demoOwnedShopId);
        QCOMPARE(first.status, 200);
        // Eight are pending and a call takes at most five: 5 rejected with 3 left, then 3 with 0
        // left. A further call with nothing to reject still succeeds, with zeros.
        QCOMPARE(confirmationsDump(first.body["data"]), uR"({"rejected":5,"remaining":3,"skipped":0})"_s);
        const DemoAnswer second = rig.rejectAll(devserver::demoOwnedShopId);
        QCOMPARE(confirmationsDump(second.body["data"]), uR"({"rejected":3,"remaining":0,"skipped":0})"_s);
        QCOMPARE(confirmationsDump(rig.rejectAll(devserver::demoOwnedShopId).body["data"]),
                 uR"({"rejected":0,"remaining":0,"skipped":0})"_s);
        // The served shop's three still wait: a call touches only the shop it names.
        QCOMPARE(rig.count(), devserver::demoConfirmationsServedPending);
        // Only so'm is compared. The intake is among the rejected, but its sale is in dollars and
        // would show in that balance instead.
        QCOMPARE(rig.balance(devserver::demoSupplierShop, devserver::demoSumId), sum);

        QCOMPARE(rig.rejectAll(devserver::demoServedShopId).status, 403);
        // A shop the demo does not have is a validation error, while the served shop, where the
        // user lacks the right, is a 403. Neither call rejects anything, as the count below
        // confirms.
        QCOMPARE(rig.rejectAll(77).status, 422);
        QCOMPARE(rig.count(), devserver::demoConfirmationsServedPending);
    }

    // The history pages by status; "accepted" also holds the ones accepted on their own.
    void theHistoryPagesByStatus() {
        ConfirmationsRig rig;
        const DemoAnswer all = rig.get(confirmationsRoot + u"/pending?status=all&page=1"_s);
        const qsizetype total = qsizetype(rig.confirmations->items.size());
        // Guards the paging checks: with ten or fewer confirmations there would be no second page
        // to look at.
        QVERIFY(total > devserver::demoConfirmationsPerPage);
        QCOMPARE(all.body["data"].size(), std::size_t(devserver::demoConfirmationsPerPage));
        QCOMPARE(confirmationsDump(all.body["meta"]["last_page"]), u"2"_s);
        const DemoAnswer rest = rig.get(confirmationsRoot + u"/pending?status=all&page=2"_s);
        QCOMPARE(qsizetype(rest.body["data"].size()), total - devserver::demoConfirmationsPerPage);

        QSet<QString> accepted;
        const DemoAnswer acceptedPage = rig.get(confirmationsRoot + u"/pending?status=accepted&page=1"_s);
        for (const Json& c : acceptedPage.body["data"])
            accepted << QString::fromStdString(c["status"].get<std::string>());
        // Comparing whole sets requires both statuses to occur on the first page and no other
        // status to slip in.
        QCOMPARE(accepted, (QSet<QString>{u"accepted"_s, u"auto_accepted"_s}));
        // An unknown status is refused instead of giving an empty list.
        QCOMPARE(rig.get(confirmationsRoot + u"/pending?status=later"_s).status, 422);
    }

    // The whole demo serves them, over its one supplier book: the served shop's wholesaler is
    // among its suppliers.
    void theDemoServesThem() {
        ManualClock clock;
        testkit::FakeService service(clock);
        service.installDemo();
        demotest::DemoHttp client(service.baseUrl());
        const QString token = client.signIn();
        const DemoAnswer count = client.send("GET", confirmationsRoot + u"/pending/count"_s, nullptr, token);
        // 8 + 3 + 1 = 12. The last one appears only here, because the full demo hands the chat
        // records to the confirmations and the rig does not.
        QCOMPARE(confirmationsDump(count.body["count"]),
                 QString::number(devserver::demoConfirmationsOwnedPending + devserver::demoConfirmationsServedPending +
                                 1));  // and the partner's debt waiting in its chat with the owned shop
        const DemoAnswer suppliers = client.send("GET", u"api/mobile/shops/2/suppliers"_s, nullptr, token);
        // The wholesaler is the served shop's only supplier, so installing the confirmations must
        // add it to the book the suppliers' endpoints read, and only once.
        QCOMPARE(suppliers.body["data"].size(), std::size_t(1));
        QCOMPARE(confirmationsDump(suppliers.body["data"][0]["name"]),
                 u"\"%1\""_s.arg(QString::fromUtf8(devserver::demoConfirmationWholesaler)));
    }
};

// The class is declared in a source file, so the moc code for its Q_OBJECT has to be included
// after it; without that the test would not link.
BEXLORA_TEST(DemoConfirmationsTest)
#include "confirmations_test.moc"
