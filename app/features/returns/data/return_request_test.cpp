/*
 * Tests the return request, its pending store and the line mapping, mostly by comparing dumped
 * JSON text, so that member order and number form count too. Table tests take their rows from the
 * slot of the same name ending in _data. The sending test holds a fake poster at a gate to make
 * two sends overlap, and the store test runs on the storage of a test rig. Requests get a random
 * key, so expected texts are built from request.key().
 */
#include "features/returns/data/return_request.h"

#include "core/shop/shop_test_support.h"
#include "core/storage/local_storage.h"
#include "testkit/test_registry.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
QString rqText(const Json& v) { return QString::fromStdString(v.dump()); }
// The arguments are Json so that a test can give a quantity as text or as a number; the proposal
// item is 70 on every line.
Json returnLine(Json sourceId, Json itemId, Json quantity) {
    return Json{
        {"source_id", sourceId}, {"source_item_id", itemId}, {"proposal_source_item_id", 70}, {"quantity", quantity}};
}
}  // namespace

// Qt Test runs the private slots as tests. Q_OBJECT in a source file needs the .moc include at its
// end.
class ReturnRequestTest : public QObject {
    Q_OBJECT
private slots:
    void keysAreRandomVersionFourUuids() {
        // The fixed 4 is the UUID version, and the digit 8, 9, a or b that opens the fourth group
        // is the variant.
        static const QRegularExpression uuid(
            u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s);
        QSet<QString> seen;
        for (int i = 0; i < 200; ++i) {
            const QString key = makeReturnKey();
            QVERIFY2(uuid.match(key).hasMatch(), qPrintable(key));
            seen.insert(key);
        }
        // The set drops duplicates, so a size of 200 means no key came twice.
        QCOMPARE(seen.size(), 200);
    }

    // The body is kept as text without the key; what is posted carries it last.
    void theKeyGoesLastIntoWhatIsPostedNeverIntoTheBody() {
        // The body arrives with a key of its own, "old", in the middle; it has to vanish and the
        // request's own key has to end the payload.
        const ReturnRequest request(Json{{"kind", "write_off"}, {"idempotency_key", "old"}, {"reason", "x"}});
        QVERIFY(!request.body().contains(request.key()));
        const Json payload = request.payload();
        QCOMPARE(QString::fromStdString(payload.dump()),
                 u"{\"kind\":\"write_off\",\"reason\":\"x\",\"idempotency_key\":\""_s + request.key() + u"\"}"_s);
        const std::optional<ReturnRequest> back = ReturnRequest::restore(request.serialize());
        QVERIFY(back);
        QCOMPARE(back->key(), request.key());
        QCOMPARE(back->body(), request.body());
        // A request built anew gets a new key, while a restored one keeps the key it was saved
        // with.
        QVERIFY(ReturnRequest(Json::object()).key() != request.key());
    }

    void restoreWantsTextKeyAndObjectBody_data() {
        QTest::addColumn<QString>("serialized");
        QTest::addColumn<bool>("restores");
        // The body is JSON inside a JSON text, so dumping the record escapes its quotes.
        QTest::newRow("both texts") << rqText(Json{{"key", "k"}, {"body", "{\"a\":1}"}}) << true;
        QTest::newRow("key a number") << uR"({"key":5,"body":"{}"})"_s << false;
        QTest::newRow("no body") << uR"({"key":"k"})"_s << false;
        QTest::newRow("body an object, not its text") << uR"({"key":"k","body":{}})"_s << false;
        QTest::newRow("body text of a list") << uR"({"key":"k","body":"[1]"})"_s << false;
        QTest::newRow("not an object") << u"[]"_s << false;
    }
    void restoreWantsTextKeyAndObjectBody() {
        QFETCH(QString, serialized);
        QFETCH(bool, restores);
        // Json::parse throws on malformed text, so each row must be valid JSON and only its shape
        // may be wrong.
        QCOMPARE(ReturnRequest::restore(Json::parse(serialized.toStdString())).has_value(), restores);
    }

    // Overlapping sends make one post; a success is answered again, a failure posts again.
    void sendsShareOnePostAndKeepOnlyASuccess() {
        ManualClock clock;
        int posts = 0;
        bool fail = true;
        std::vector<Json> payloads;
        // Holds the first post open until the second send has joined it. Later posts await the
        // same gate and rely on it staying complete.
        ResultPromise gate;
        // The lambda captures the test's locals by reference, so they must outlive every task it
        // starts.
        ReturnRequest::Poster poster = [&](Json payload) -> QCoro::Task<ApiResult<Json>> {
            ++posts;
            payloads.push_back(payload);
            co_await gate;
            if (fail) co_return ApiFailure{ApiFailureKind::server, u"down"_s, 503, {}};
            co_return Json{{"id", 1}};
        };
        const ReturnRequest request(Json{{"a", 1}});
        // Sending through a copy shows that the running post is shared between copies and not held
        // by one object.
        const ReturnRequest copy = request;
        QCoro::Task<ApiResult<Json>> first = request.send(poster);
        QCoro::Task<ApiResult<Json>> second = copy.send(poster);
        gate.complete(true);
        const ApiResult<Json> one = *nettest::finish(std::move(first), clock);
        const ApiResult<Json> two = *nettest::finish(std::move(second), clock);
        // Both callers get the one failure, the second without a post of its own.
        QCOMPARE(posts, 1);
        QVERIFY(one.isFailure() && two.isFailure());
        QCOMPARE(two.failure().statusCode, 503);

        fail = false;
        QVERIFY(nettest::finish(request.send(poster), clock)->isSuccess());
        QCOMPARE(posts, 2);
        // The retry posts the same payload, key included, so it is a repeat of the first request
        // and not a new one.
        QCOMPARE(rqText(payloads[0]), rqText(payloads[1]));
        QCOMPARE(QString::fromStdString(payloads[1]["idempotency_key"].get<std::string>()), request.key());
        QCOMPARE(rqText(nettest::finish(request.send(poster), clock)->data()), u"{\"id\":1}"_s);
        // The third send is answered from the kept success, so the count stays at 2.
        QCOMPARE(posts, 2);
    }

    void reconciliationBodies_data() {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("operation");  // empty: no reconcile body
        QTest::addColumn<QString>("ids");
        QTest::newRow("create") << QString() << u"create"_s << QString();
        QTest::newRow("refund") << u"/42/refunds"_s << u"refund"_s << u"\"document_id\":42"_s;
        QTest::newRow("refund cancel") << u"/42/refunds/7/cancel"_s << u"refund_cancel"_s
                                       << u"\"document_id\":42,\"refund_id\":7"_s;
        // Cancelling a document, unlike cancelling a refund, has no status check.
        QTest::newRow("document cancel") << u"/42/cancel"_s << QString() << QString();
        QTest::newRow("linked") << u"/linked"_s << QString() << QString();
        QTest::newRow("linked decision") << u"/linked/5/accept"_s << QString() << QString();
        // Twenty digits do not fit a signed 64-bit integer, so there is no body at all rather than
        // one with a wrong id.
        QTest::newRow("refund of a huge id") << u"/99999999999999999999/refunds"_s << QString() << QString();
    }
    void reconciliationBodies() {
        QFETCH(QString, suffix);
        QFETCH(QString, operation);
        QFETCH(QString, ids);
        const ReturnRequest request(Json{{"amount", "5"}});
        const std::optional<Json> body = request.reconciliation(suffix);
        QCOMPARE(body.has_value(), !operation.isEmpty());
        if (!body) return;
        // This arg() overload fills the three markers in one pass, so a percent sign in an
        // inserted value is not taken for a marker. The closing brace is added only after the ids.
        QString expected = u"{\"operation\":\"%1\",\"idempotency_key\":\"%2\",\"payload\":%3"_s.arg(
            operation, request.key(), QString::fromStdString(request.payload().dump()));
        if (!ids.isEmpty()) expected += u',' + ids;
        QCOMPARE(QString::fromStdString(body->dump()), expected + u'}');
    }

    void decimals_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("places");
        QTest::addColumn<bool>("valid");
        // Six places are the limit for these rows, so 0.000001 just passes; leading zeros, as in
        // 007, do no harm.
        for (const char* ok : {"1", "0.5", "0.000001", "10.123456", "007"})
            QTest::newRow(ok) << QString::fromUtf8(ok) << 6 << true;
        // Zero in any spelling fails, as do signs, spaces, exponents, a bare point at either end
        // and a seventh decimal place. The last two are digits outside ASCII, which a plain
        // Unicode digit test would let through.
        for (const char* bad : {"", "0", "0.0", "00.000", ".5", "5.", "1,5", "-1", "+1", "1e3", " 1", "1 ", "1.1234567",
                                "1..2", "١٢", "１"})
            QTest::newRow(bad) << QString::fromUtf8(bad) << 6 << false;
        QTest::newRow("two places") << u"3.14"_s << 2 << true;
        QTest::newRow("three of two") << u"3.141"_s << 2 << false;
        // The limit comes from the caller: twelve places pass here though they would fail at six.
        QTest::newRow("twelve places") << u"0.000000000001"_s << 12 << true;
    }
    void decimals() {
        QFETCH(QString, text);
        QFETCH(int, places);
        QFETCH(bool, valid);
        QCOMPARE(validReturnDecimal(text, places), valid);
    }

    void mappingGroupsLinesBySourceInFirstOrder() {
        // This line sets its own condition and unit mode; the other two leave them out and are
        // expected to get "sellable" and "original".
        Json damaged = returnLine(5, 12, 1);
        damaged["condition"] = "damaged";
        damaged["unit_mode"] = "base";
        // The two lines of source 5 stand apart, with source 9 between them. They must still share
        // one document, placed first because source 5 is met first, with items 11 and 12 in line
        // order.
        const Json lines = Json::array({returnLine(5, 11, "2"), returnLine(9, 21, "0.5"), damaged});
        const LinkedMappingBuild built = linkedMappingDocuments(u"supplier_return", u"Singan"_s, lines);
        QVERIFY(built.documents);
        // Quantities go out in the form they came in: "2" stays a text and 1 stays a number.
        QCOMPARE(
            QString::fromStdString(built.documents->dump()),
            uR"([{"kind":"supplier_return","source_id":5,"reason":"Singan","items":[)"
            uR"({"source_item_id":11,"proposal_source_item_id":70,"quantity":"2","unit_mode":"original","condition":"sellable"},)"
            uR"({"source_item_id":12,"proposal_source_item_id":70,"quantity":1,"unit_mode":"base","condition":"damaged"}]},)"
            uR"({"kind":"supplier_return","source_id":9,"reason":"Singan","items":[)"
            uR"({"source_item_id":21,"proposal_source_item_id":70,"quantity":"0.5","unit_mode":"original","condition":"sellable"}]}])"_s);
    }

    void mappingRefusesBadLines_data() {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("error");
        const QString lineError = u"Every proposal line needs a source and quantity"_s;
        QTest::newRow("empty") << u"[]"_s << u"No mapped lines"_s;
        // An id sent as text is refused even though "5" would read as a number.
        QTest::newRow("source as text")
            << uR"([{"source_id":"5","source_item_id":1,"proposal_source_item_id":2,"quantity":"1"}])"_s << lineError;
        QTest::newRow("no quantity") << uR"([{"source_id":5,"source_item_id":1,"proposal_source_item_id":2}])"_s
                                     << lineError;
        QTest::newRow("zero quantity")
            << uR"([{"source_id":5,"source_item_id":1,"proposal_source_item_id":2,"quantity":"0"}])"_s << lineError;
    }
    void mappingRefusesBadLines() {
        QFETCH(QString, lines);
        QFETCH(QString, error);
        const LinkedMappingBuild built =
            linkedMappingDocuments(u"customer_return", u"x"_s, Json::parse(lines.toStdString()));
        // A single bad line leaves no documents, and the error says why.
        QVERIFY(!built.documents);
        QCOMPARE(built.error, error);
    }

    // One key per server as configured, user and shop; a malformed value reads as none.
    void theStoreKeepsOneRecordPerScope() {
        QCOMPARE(ReturnPendingStore::storageKey(u"https://h.test/"_s, 12, 7),
                 u"returns.pending.aHR0cHM6Ly9oLnRlc3QvLzcvMTI="_s);
        QCOMPARE(ReturnPendingStore::storageKey(u"https://h.test"_s, 12, 7),
                 u"returns.pending.aHR0cHM6Ly9oLnRlc3QvNy8xMg=="_s);
        shoptest::Rig rig(shoptest::RigOptions{.realtime = false});
        ReturnPendingStore store(rig.store(), u"https://h.test/"_s, 12, 7);
        ReturnPendingStore otherShop(rig.store(), u"https://h.test/"_s, 13, 7);
        ReturnPendingStore otherUser(rig.store(), u"https://h.test/"_s, 12, 8);
        const ReturnRequest request(Json{{"a", 1}});
        rig.run(store.save(u"/42/refunds"_s, request));
        const std::optional<Json> record = store.read();
        QVERIFY(record);
        // The request's body stays a JSON text inside the record, and "shown" is missing because
        // this save was given none.
        QCOMPARE(QString::fromStdString(record->dump()),
                 rqText(Json{{"suffix", "/42/refunds"},
                             {"request", {{"key", request.key().toStdString()}, {"body", "{\"a\":1}"}}}}));
        QVERIFY(!otherShop.read() && !otherUser.read());

        // Each value overwrites the record under the store's own key. Valid JSON that is no object
        // counts as no record, just like broken text.
        for (const QString& malformed : {u"[1]"_s, u"null"_s, QString(), u"{not json"_s, u"\"text\""_s}) {
            rig.run(rig.store().write<QString>(store.key(), malformed));
            QVERIFY2(!store.read(), qPrintable(malformed));
        }
        // A stored number must read as none too, since the store asks for a text.
        rig.run(rig.store().write<qint64>(store.key(), 5));
        QVERIFY(!store.read());
        rig.run(store.clear());
        // Clearing removes the key itself; an empty value left behind would also read as none, so
        // read() alone could not show this.
        QVERIFY(!rig.store().contains(store.key()));
    }
};

BEXLORA_TEST(ReturnRequestTest)
#include "return_request_test.moc"
