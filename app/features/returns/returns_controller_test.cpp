/*
 * Drives the returns service and its repository against a fake service and a local store, to pin
 * down what happens to the record of a write whose outcome is unknown. The rig signs in, picks a
 * shop and posts through mutate; tests then compare the returned error, the stored record and the
 * pending value in memory, which have to agree. A write without a definite answer leaves its
 * record behind, and that blocks guarded writes until recover settles it or discard drops it. A
 * reply has to be registered before the call it answers, and a later one for the same route takes
 * over.
 */
#include "features/returns/returns_controller.h"

#include "core/permissions/capabilities.h"
#include "core/shop/shop_test_support.h"
#include "core/storage/local_storage.h"
#include "features/sales/sales_controller.h"
#include "features/sklad/sklad_controller.h"
#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using testkit::Reply;

namespace {
// Absent becomes a null string, which no present value can produce: even a JSON null dumps as
// "null". Comparing texts also makes the order of the fields count.
QString rcText(const std::optional<Json>& v) { return v ? QString::fromStdString(v->dump()) : QString(); }

// The {shop} part stays unfilled because the fake service registers, counts and looks up requests
// by route pattern.
const QString returnsBase = u"api/mobile/shops/{shop}/returns"_s;
QString returnsRoute(QStringView suffix) { return returnsBase + suffix.toString(); }

// Sees only the latest post to the route, so a test that compares two attempts has to copy the
// first body before the second goes out. Gives a null Json when nothing was posted.
Json returnsSent(const testkit::FakeService& service, const QString& route) {
    const auto r = service.lastRequest("POST", route);
    return r ? Json::parse(r->body.toStdString()) : Json();
}

// Signed in as user 7 of shops 12 and 13, in shop 12, with a live service.
struct ReturnsRig : shoptest::Rig {
    // Realtime is switched off, so the reloads counted below come from the writes themselves and
    // not from pushed events.
    ReturnsRig() : shoptest::Rig(shoptest::RigOptions{.realtime = false}) {
        // Before the shop list: the route added last wins.
        service.reply("GET", u"api/mobile/shops/{shop}"_s, Reply::json(200, Json{{"data", {{"id", 12}}}}));
        service.reply("GET", u"api/mobile/shops/user-shops"_s,
                      Reply::json(200, Json{{"data", Json::array({Json{{"id", 12}, {"name", "Bir"}},
                                                                  Json{{"id", 13}, {"name", "Ikki"}}})}}));
        // Comes last, so that the shop routes already have their replies when the session and the
        // shop are set.
        enter();
    }
    // Separate from the constructor because a test that logs out and starts again has to sign in a
    // second time; the user comes before the shop.
    void enter(qint64 shop = 12) {
        signIn(7);
        selectShop(shop);
    }
    // Read afresh on each call: after a shop switch this gives another service, and a test that
    // wants the old one has to hold its own pointer.
    std::shared_ptr<ReturnsService> returns() { return container().read(returnsServiceProvider); }
    // The unguarded way in. With recover set it asks for a resend of the stored operation instead
    // of starting a new one.
    ReturnResult<Json> mutate(QString suffix, Json body, bool recover = false) {
        return *run(returns()->mutate(std::move(suffix), std::move(body), recover));
    }
    ReturnResult<std::optional<ReturnRecovery>> recover() { return *run(returns()->recover()); }
    // Empty when the last post had no body object or no key, so a comparison with a real key then
    // fails instead of throwing.
    QString keySent(const QString& route) const {
        const Json sent = returnsSent(service, route);
        return sent.is_object() && sent.contains("idempotency_key")
                   ? QString::fromStdString(sent["idempotency_key"].get<std::string>())
                   : QString();
    }
    // A create left unresolved by a time-out.
    void leaveUnresolvedCreate(const Json& body = Json{{"kind", "write_off"}}) {
        // The reply is a well-formed success, so the delay alone makes this create fail: its
        // answer comes after the client has given up.
        service.reply("POST", returnsBase, Reply::json(200, Json{{"data", Json::object()}}).after(600'000));
        // QVERIFY leaves the enclosing function on failure, which is why this helper returns void;
        // the calling test is marked failed but goes on.
        QVERIFY(!mutate(QString(), body).isSuccess());
        QVERIFY(returns()->pending());
    }
};

}  // namespace

class ReturnsControllerTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function and each data row. The texts expected below are
    // Uzbek.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // What becomes of the record of a fresh create by what its post met.
    void aFreshCreateKeepsItsRecordOnlyWithoutADefiniteAnswer_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("shown");
        // Spelled out instead of taken from RS::error, so that a changed Uzbek translation shows
        // up as failing rows.
        const QString general = u"Amal bajarilmadi. Ulanishni va ruxsatlarni tekshirib, qayta urining."_s;
        // A definite refusal: nothing was applied, so the record goes and the service's own
        // message is shown.
        QTest::newRow("422 with a message")
            << Reply::json(422, Json{{"message", "Qoldiq yetarli emas"}}) << false << u"Qoldiq yetarli emas"_s;
        // A message that is not a string is passed over and the general text stands in for it.
        QTest::newRow("422 with a number as message") << Reply::json(422, Json{{"message", 5}}) << false << general;
        // The service's "no" is dropped in favour of the app's own permission text.
        QTest::newRow("403") << Reply::json(403, Json{{"message", "no"}}) << false << u"Bu amal uchun ruxsat yo‘q"_s;
        QTest::newRow("409") << Reply::json(409, Json::object()) << false << general;
        // This row and the next are the exceptions among the 4xx rows: neither status settles what
        // became of the write, so they are treated like the 503 and not like the 409.
        QTest::newRow("408") << Reply::json(408, Json::object()) << true << general;
        QTest::newRow("429") << Reply::json(429, Json::object()) << true << general;
        QTest::newRow("503") << Reply::json(503, Json::object()) << true << general;
        // Differs from a success only by its delay.
        QTest::newRow("a time-out") << Reply::json(200, Json{{"data", Json::object()}}).after(600'000) << true
                                    << general;
        // A 200 without a data object does not confirm the write. The operation may have been
        // applied, so its record stays.
        QTest::newRow("data not an object") << Reply::json(200, Json{{"data", Json::array()}}) << true << general;
    }
    void aFreshCreateKeepsItsRecordOnlyWithoutADefiniteAnswer() {
        QFETCH(Reply, reply);
        QFETCH(bool, kept);
        QFETCH(QString, shown);
        ReturnsRig rig;
        rig.service.reply("POST", returnsBase, reply);
        int told = 0;
        // Connected before the write, so that a signal sent while it runs is counted too.
        QObject::connect(rig.returns().get(), &ReturnsService::pendingChanged, [&told] { ++told; });
        const ReturnResult<Json> result = rig.mutate(QString(), Json{{"kind", "write_off"}, {"items", Json::array()}});
        QVERIFY(!result.isSuccess());
        QCOMPARE(returnErrorText(result.error()), shown);
        // From here on the same flag is checked in three places: the error, the stored record and
        // the value in memory. If they disagreed, a restart would show another state than the
        // running app.
        QCOMPARE(result.error().unconfirmed(), kept);
        QCOMPARE(rig.returns()->store().read().has_value(), kept);
        QCOMPARE(rig.returns()->pending().has_value(), kept);
        // Listeners hear of the operation once, when it stays pending; a create that was refused
        // outright tells them nothing.
        QCOMPARE(told, kept ? 1 : 0);
        // The body passed in has no key, so the one found here was added by the service.
        const QString firstKey = rig.keySent(returnsBase);
        QCOMPARE(firstKey.size(), 36);

        // The next operation: a new key after a definite refusal; refused while one is kept.
        rig.service.reply("POST", returnsBase, Reply::json(200, Json{{"data", {{"id", 3}}}}));
        // Goes through mutateGuarded, the entry that looks for an unresolved operation first.
        const ReturnResult<Json> next = *rig.run(rig.returns()->mutateGuarded(QString(), Json{{"kind", "write_off"}}));
        if (kept) {
            QCOMPARE(next.error().refusal, ReturnRefusal::unresolvedReturn);
            // Still the one post of the first create: the refusal came before anything was sent.
            QCOMPARE(rig.service.count("POST", returnsBase), 1);
        } else {
            QVERIFY(next.isSuccess());
            QCOMPARE(rcText(next.data()), u"{\"id\":3}"_s);
            // An idempotency key stands for one operation. Sending the refused one again could
            // make the new write pass for a repeat of the old.
            QVERIFY(rig.keySent(returnsBase) != firstKey);
        }
    }

    // A success runs the warehouse reload once and removes the record before it answers.
    void aSuccessReloadsTheWarehouseOnce() {
        ReturnsRig rig;
        rig.service.reply("GET", u"api/mobile/shops/{shop}/inventory/products"_s,
                          Reply::json(200, Json{{"data", Json::array()}}));
        // Holding the subscription keeps the product list in use, so that a reload shows up as
        // another request.
        Subscription watching = rig.container().listen(skladProductsProvider, [](const auto&) {});
        rig.tc->settle();
        // Taken after the list has settled, so its first load is not mistaken for the reload. With
        // one load before, the count has to end at exactly two.
        const int before = rig.service.count("GET", u"api/mobile/shops/{shop}/inventory/products"_s);
        rig.service.reply("POST", returnsRoute(u"/42/refunds"), Reply::json(200, Json{{"data", {{"id", 1}}}}));
        QVERIFY(rig.mutate(u"/42/refunds"_s, Json{{"amount", "5"}}).isSuccess());
        rig.tc->settle();
        QCOMPARE(rig.service.count("GET", u"api/mobile/shops/{shop}/inventory/products"_s), before + 1);
        QVERIFY(!rig.returns()->store().read());
        const Json sent = returnsSent(rig.service, returnsRoute(u"/42/refunds"));
        // The whole body is compared: the caller's fields come first, then the key, and nothing
        // else is added.
        QCOMPARE(QString::fromStdString(sent.dump()),
                 u"{\"amount\":\"5\",\"idempotency_key\":\"%1\"}"_s.arg(rig.keySent(returnsRoute(u"/42/refunds"))));
    }

    // A return moves stock: the point of sale's list shows the count the warehouse now has, not
    // the one it loaded before.
    void aReturnReloadsThePointOfSalesStock() {
        ReturnsRig rig;
        bool returned = false;
        // A handler and not a fixed reply, because the quantity has to be worked out per request:
        // 181 until the post arrives, 182 after it.
        rig.service.handle(
            "GET", u"api/mobile/shops/{shop}/inventory/products"_s, [&returned](const testkit::Request&) {
                const Json pepsi{{"id", 5}, {"name", "Pepsi 1 l"}, {"quantity", returned ? 182 : 181}};
                // With last_page at 1 there is no second page to ask for.
                return Reply::json(200, Json{{"data", Json::array({pepsi})}, {"meta", {{"last_page", 1}}}});
            });
        rig.service.handle("POST", returnsBase, [&returned](const testkit::Request&) {
            returned = true;
            return Reply::json(200, Json{{"data", {{"id", 3}}}});
        });
        ProviderContainer& c = rig.container();
        Subscription watching = c.listen(sales::posProductsProvider, [](const auto&) {});
        // Gives -1 while the list is loading or empty, a value neither wait below is looking for,
        // so a half-loaded state cannot end them early.
        const auto pepsiStock = [&c] {
            const sales::PosProductsState s = c.read(sales::posProductsProvider);
            return s.loading || s.items.isEmpty() ? -1.0 : s.items.first().stock;
        };
        rig.tc->runUntil([&] { return pepsiStock() == 181; }, 1000);
        QCOMPARE(pepsiStock(), 181.0);

        // The post handler does not read this body; the post itself flips the flag. The 182 is
        // therefore the service's new count, not 181 plus the quantity sent.
        const Json sale1Pepsi{
            {"kind", "customer_return"}, {"source_id", 4}, {"items", {{{"product_id", 5}, {"quantity", "1"}}}}};
        QVERIFY(rig.mutate(QString(), sale1Pepsi).isSuccess());
        // Only a request made after the post can bring 182, so reaching it proves that the list
        // was fetched again.
        rig.tc->runUntil([&] { return pepsiStock() == 182; }, 1000);
        QCOMPARE(pepsiStock(), 182.0);
    }

    // The status check asks by the operation's own key and payload; only "completed" reloads.
    void theStatusCheckOfACreate_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("settled");
        QTest::addColumn<int>("reloads");
        QTest::newRow("completed") << u"completed"_s << true << 1;
        // The operation was never applied, so it is settled and its record goes, but no stock
        // moved and nothing needs reloading.
        QTest::newRow("abandoned") << u"abandoned"_s << true << 0;
        // The service answers with a 200 here, and still the check counts as failed and the record
        // stays.
        QTest::newRow("still pending") << u"pending"_s << false << 0;
    }
    void theStatusCheckOfACreate() {
        QFETCH(QString, status);
        QFETCH(bool, settled);
        QFETCH(int, reloads);
        ReturnsRig rig;
        rig.leaveUnresolvedCreate(Json{{"kind", "customer_return"}, {"source_id", 4}});
        const QString key = rig.keySent(returnsBase);
        int reloaded = 0;
        // Counts the success callback itself, so no product list has to be watched.
        rig.returns()->setOnSuccess([&reloaded] { ++reloaded; });
        rig.service.reply("POST", returnsRoute(u"/operations/reconcile"),
                          Reply::json(200, Json{{"data", {{"status", status.toStdString()}}}}));
        const ReturnResult<std::optional<ReturnRecovery>> result = rig.recover();
        // The key appears twice: once beside the operation name and once inside the payload, which
        // is the body exactly as first sent. A single arg call fills both places because both are
        // %1.
        QCOMPARE(
            QString::fromStdString(returnsSent(rig.service, returnsRoute(u"/operations/reconcile")).dump()),
            uR"({"operation":"create","idempotency_key":"%1","payload":{"kind":"customer_return","source_id":4,"idempotency_key":"%1"}})"_s
                .arg(key));
        QCOMPARE(result.isSuccess(), settled);
        if (settled)
            QCOMPARE(*result.data(), status == u"completed" ? ReturnRecovery::completed : ReturnRecovery::abandoned);
        else
            QCOMPARE(result.error().refusal, ReturnRefusal::unresolvedReturnOperation);
        // Checked against the row, since a settled result alone does not mean that stock changed.
        QCOMPARE(reloaded, reloads);
        QCOMPARE(rig.returns()->store().read().has_value(), !settled);
        QCOMPARE(rig.returns()->pending().has_value(), !settled);
    }

    // Refunds and their cancellations name their documents; linked writes are asked about with
    // their own body and key; the rest are resent unchanged to their own path.
    void theStatusCheckOfOtherWrites_data() {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("askedAt");
        QTest::addColumn<QString>("ids");  // of a reconcile body
        // The document number comes out of the path: "/42/refunds" gives document_id 42.
        QTest::newRow("refund") << u"/42/refunds"_s << u"/operations/reconcile"_s << u",\"document_id\":42"_s;
        // Two numbers in the path: 42 is the document and 7 the refund.
        QTest::newRow("refund cancel") << u"/42/refunds/7/cancel"_s << u"/operations/reconcile"_s
                                       << u",\"document_id\":42,\"refund_id\":7"_s;
        // Linked returns have a reconcile path of their own, which takes the original body without
        // the wrapper used for refunds.
        QTest::newRow("linked return") << u"/linked"_s << u"/linked/reconcile"_s << QString();
        // Here and in the next row the question is the write itself, sent again; the unchanged key
        // marks it as the same operation.
        QTest::newRow("linked accept") << u"/linked/5/accept"_s << u"/linked/5/accept"_s << QString();
        QTest::newRow("document cancel") << u"/42/cancel"_s << u"/42/cancel"_s << QString();
    }
    void theStatusCheckOfOtherWrites() {
        QFETCH(QString, suffix);
        QFETCH(QString, askedAt);
        QFETCH(QString, ids);
        ReturnsRig rig;
        // A 503 leaves the outcome open, which is what makes the service keep a record to ask
        // about.
        rig.service.reply("POST", returnsRoute(suffix), Reply::json(503, Json::object()));
        QVERIFY(!rig.mutate(suffix, Json{{"reason", "Eski"}}).isSuccess());
        // Copied now: for the rows resent to their own path, the second post replaces this one as
        // the last request.
        const Json first = returnsSent(rig.service, returnsRoute(suffix));
        const QString key = QString::fromStdString(first["idempotency_key"].get<std::string>());
        // Where the two paths are the same, this takes over from the 503 above. The status field
        // serves the reconcile rows, the id the resent ones.
        rig.service.reply("POST", returnsRoute(askedAt),
                          Reply::json(200, Json{{"data", {{"status", "completed"}, {"id", 1}}}}));
        const ReturnResult<std::optional<ReturnRecovery>> result = rig.recover();
        QVERIFY(result.isSuccess());
        const Json asked = returnsSent(rig.service, returnsRoute(askedAt));
        if (askedAt == u"/operations/reconcile") {
            // All four values go into one arg call, which replaces them in a single pass, so a
            // percent sign inside the payload could not be taken for a placeholder. For the refund
            // cancel the text ends in "document_id":42,"refund_id":7.
            QCOMPARE(QString::fromStdString(asked.dump()),
                     uR"({"operation":"%1","idempotency_key":"%2","payload":%3%4})"_s.arg(
                         suffix.endsWith(u"cancel") ? u"refund_cancel"_s : u"refund"_s, key,
                         QString::fromStdString(first.dump()), ids));
            QCOMPARE(*result.data(), ReturnRecovery::completed);
        } else {
            QCOMPARE(rcText(asked), rcText(first));  // the same body under the same key
            // The first attempt and the resend make two. The linked return is left out because its
            // check goes to another path.
            if (askedAt == suffix) QCOMPARE(rig.service.count("POST", returnsRoute(suffix)), 2);
        }
        QVERIFY(!rig.returns()->store().read());
    }

    // A resend the service refuses keeps its record, whatever the status; discarding it then
    // lets the next operation go out.
    void aRefusedResendKeepsTheRecordUntilDiscarded() {
        ReturnsRig rig;
        rig.service.reply("POST", returnsRoute(u"/42/cancel"), Reply::json(503, Json::object()));
        QVERIFY(!rig.mutate(u"/42/cancel"_s, Json{{"reason", "x"}}).isSuccess());
        // A 404 to the resend says nothing about the first attempt, which may have been applied
        // before its 503. The record therefore stays until somebody discards it.
        rig.service.reply("POST", returnsRoute(u"/42/cancel"), Reply::json(404, Json{{"message", "gone"}}));
        const ReturnResult<std::optional<ReturnRecovery>> checked = rig.recover();
        QVERIFY(!checked.isSuccess());
        QCOMPARE(checked.error().status(), 404);
        QVERIFY(rig.returns()->store().read());
        QVERIFY(ReturnsService::discardableAfter(checked.error()));
        // These statuses speak of the session, the rights or the moment and not of the operation,
        // so a later check may still settle it and discarding is not offered.
        for (int status : {401, 403, 408, 429, 500})
            QVERIFY(!ReturnsService::discardableAfter(
                ReturnError::of(ApiFailure{ApiFailureKind::unknown, {}, status, {}})));

        rig.run(rig.returns()->discard());
        QVERIFY(!rig.returns()->pending() && !rig.returns()->store().read());
        rig.service.reply("POST", returnsBase, Reply::json(200, Json{{"data", {{"id", 9}}}}));
        QVERIFY(rig.run(rig.returns()->mutateGuarded(QString(), Json{{"kind", "write_off"}}))->isSuccess());
        // Counts creates only; both cancel posts went to a route of their own.
        QCOMPARE(rig.service.count("POST", returnsBase), 1);
    }

    // A record that cannot be restored blocks every write until it is discarded.
    void anUnreadableRecordIsDiscardable() {
        ReturnsRig rig;
        const QString key = rig.returns()->store().key();
        // Written straight to storage to get past the service. The text is valid JSON, but its key
        // is a number where a string is needed, so no request can be rebuilt from it.
        rig.run(rig.store().write<QString>(key, uR"({"suffix":"","request":{"key":5}})"_s));
        // Still reported as pending: an unreadable record must not look like no record, or the
        // next write would go out over an operation with an unknown outcome.
        QVERIFY(rig.returns()->loadPending());
        QVERIFY(rig.returns()->pendingUnreadable());
        QCOMPARE(rig.recover().error().refusal, ReturnRefusal::unreadableRecord);
        // The guard gives the same refusal as for a readable record; only recover tells the two
        // apart.
        QCOMPARE(rig.run(rig.returns()->mutateGuarded(QString(), Json::object()))->error().refusal,
                 ReturnRefusal::unresolvedReturn);
        rig.run(rig.returns()->discard());
        QVERIFY(!rig.store().contains(key));
        QVERIFY(!rig.returns()->pendingUnreadable());
    }

    // Resending with nothing stored sends nothing, rather than an empty create.
    void aResendOfNothingSendsNothing() {
        ReturnsRig rig;
        // An empty suffix with an empty body is also how a bare create looks, so the resend flag
        // has to be what stops it.
        QCOMPARE(rig.mutate(QString(), Json::object(), true).error().refusal, ReturnRefusal::nothingToResend);
        QCOMPARE(rig.service.count("POST", returnsBase), 0);
        QVERIFY(!rig.returns()->store().read());
        QVERIFY(rig.recover().isSuccess());  // no record: nothing to check
    }

    // The record outlives logout and the container; another shop has none, and a service left
    // behind by a shop switch refuses and tells nobody.
    void theRecordBelongsToItsScopeAndOutlivesTheSession() {
        ReturnsRig rig;
        rig.leaveUnresolvedCreate();
        // Kept for the comparison at the end, because the discard further down removes the stored
        // one.
        const std::optional<Json> record = rig.returns()->store().read();
        // Holding the pointer keeps the service of shop 12 alive after the switch, as a page still
        // open would.
        const std::shared_ptr<ReturnsService> old = rig.returns();
        int told = 0;
        QObject::connect(old.get(), &ReturnsService::pendingChanged, [&told] { ++told; });

        rig.selectShop(13);
        QVERIFY(rig.returns() && rig.returns() != old);
        // The storage key depends on the shop, so the record of shop 12 is not found from shop 13.
        QVERIFY(!rig.returns()->loadPending());
        QVERIFY(!old->isCurrent());
        QCOMPARE(rig.run(old->mutate(u"/1/cancel"_s, Json::object(), true))->error().refusal,
                 ReturnRefusal::shopChanged);
        rig.run(old->discard());
        // Covers both calls above: neither the refused write nor the discard sends the signal once
        // the service is no longer current.
        QCOMPARE(told, 0);
        QVERIFY(rig.store().contains(old->store().key()) == false);  // discard still acts on its own scope

        // Puts back what the discard removed, under the same key, so that the second half has a
        // record to carry over the logout.
        rig.run(rig.store().write<QString>(old->store().key(), QString::fromStdString(record->dump())));
        rig.run(rig.store().logout());
        rig.start();
        // The same user and shop as before give the same storage key, which is how the record is
        // found again.
        rig.enter(12);
        QCOMPARE(rcText(rig.returns()->loadPending()), rcText(record));
    }

    // The provider gives null without a session and a shop, so whoever reads it has to check
    // before use.
    void withoutShopOrSessionThereIsNoService() {
        shoptest::Rig rig(shoptest::RigOptions{.realtime = false});
        QVERIFY(!rig.container().read(returnsServiceProvider));
    }

    // What a write-off history of one product asks, and where the reads go.
    void theReadsAskTheirQueries() {
        ReturnsRig rig;
        rig.service.reply("GET", returnsBase, Reply::json(200, Json{{"data", Json::array()}}));
        rig.service.reply("GET", returnsRoute(u"/writeoff-products"), Reply::json(200, Json{{"data", Json::array()}}));
        rig.service.reply("GET", returnsRoute(u"/linked/{id}"), Reply::json(200, Json{{"data", {{"id", 5}}}}));
        rig.service.reply("GET", returnsRoute(u"/linked"),
                          Reply::json(200, Json{{"data", Json::array()}, {"meta", {{"last_page", 2}}}}));
        ReturnsRepository& repo = rig.returns()->repository();
        QVERIFY(rig.run(repo.list(u"write_off"_s, 1, 9))->isSuccess());
        // Joins the decoded pairs in the order sent, so the comparisons below fix the order of the
        // parameters as well as their values.
        const auto query = [&rig](const QString& route) {
            QStringList items;
            for (const auto& [k, v] : rig.service.lastRequest("GET", route)->query.queryItems(QUrl::FullyDecoded))
                items << k + u'=' + v;
            return items.join(u'&');
        };
        // The arguments were kind, page 1 and product 9.
        QCOMPARE(query(returnsBase), u"kind=write_off&product_id=9&page=1&per_page=20"_s);
        QVERIFY(rig.run(repo.writeoffProducts(2, u"  olma  "_s))->isSuccess());
        // The blanks around the search word are trimmed before it is sent.
        QCOMPARE(query(returnsRoute(u"/writeoff-products")), u"search=olma&page=2&per_page=20"_s);
        QCOMPARE(rcText(rig.run(repo.linked(5))->data()), u"{\"id\":5}"_s);
        QVERIFY(rig.service.lastRequest("GET", returnsRoute(u"/linked/{id}"))->query.isEmpty());
        // The list comes with its envelope, since callers need meta to know whether more pages
        // follow; the single request above came back as its bare data.
        QCOMPARE(rcText(rig.run(repo.linked())->data()["meta"]["last_page"]), u"2"_s);
        rig.service.reply("GET", returnsRoute(u"/{id}"), Reply::json(200, Json{{"data", "no"}}));
        const ApiResult<Json> detail = *rig.run(repo.detail(3));
        QVERIFY(detail.isFailure());
        // The HTTP exchange succeeded and only the shape of the data was refused, so there is no
        // status to report.
        QVERIFY(!detail.failure().statusCode);
    }

    // The capabilities start with nothing granted and one right is set at a time, so each refusal
    // shows that the right does not spill over to another kind. The third argument narrows even an
    // owner: supplier_return is then refused while write_off still passes.
    void whoMayDoWhichKind() {
        Capabilities writeOffs;
        writeOffs.permissions.manageWriteOffs = true;
        QVERIFY(returnAllowed(writeOffs, u"write_off"));
        QVERIFY(!returnAllowed(writeOffs, u"customer_return"));
        QVERIFY(!returnAllowed(writeOffs, u"refund"));
        QVERIFY(!returnsCanLinked(writeOffs));
        Capabilities refunds;
        refunds.permissions.manageReturnRefunds = true;
        QVERIFY(returnsCanLinked(refunds));
        Capabilities owner;
        owner.isOwner = true;
        QVERIFY(returnAllowed(owner, u"supplier_return"));
        QVERIFY(!returnAllowed(owner, u"supplier_return", true));
        QVERIFY(returnAllowed(owner, u"write_off", true));
        QVERIFY(returnAllowed(owner, u"transfer"));
        QVERIFY(!returnAllowed(Capabilities::none(), u"transfer"));
    }
};

// The .moc include has to follow because the class with Q_OBJECT is defined in this .cpp.
BEXLORA_TEST(ReturnsControllerTest)
#include "returns_controller_test.moc"
