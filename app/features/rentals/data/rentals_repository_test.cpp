/*
 * Runs RentalsRepository against a fake service and checks what is sent and what comes back:
 * paths, queries, multipart parts and their order, JSON bodies and failures. A test registers a
 * reply for a route, runs the repository's coroutine through the rig, then reads the last request
 * recorded for that route. The tests that send requests build their own RentalsRepoFixture, so
 * replies, counts and temporary files do not carry over from one to the next. The content type
 * test calls its function directly and needs no fixture.
 */
#include "features/rentals/data/rentals_repository.h"

#include "core/network/network_test_support.h"
#include "devserver/demo/sheet_reader.h"
#include "features/rentals/data/rentals_requests.h"
#include "testkit/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using testkit::Reply;

namespace {

// The routes are patterns: the names in braces stand for path segments. That is why the tests look
// a request up by its route and then compare its real path separately.
const QString rentalsCreateRoute = u"api/mobile/{shop}/rentals/{client}"_s;
const QString rentalsPaymentRoute = u"api/mobile/{shop}/rentals/{client}/{id}/payments"_s;

using RentalFields = QList<QPair<QString, QString>>;

// Joins the fake service, a repository wired to it and a temporary folder for attachments. The
// constructor prepares only the two multipart posts; a test that uses another route registers its
// own reply first.
struct RentalsRepoFixture {
    RentalsRepoFixture() {
        service().reply("POST", rentalsCreateRoute, Reply::json(201, Json{{"data", {{"id", 9}}}}));
        service().reply("POST", rentalsPaymentRoute, Reply::json(201, Json::object()));
    }
    testkit::FakeService& service() { return rig.service; }
    // Writes an attachment into the temporary folder and returns its full path. The QFile is
    // closed when it goes out of scope, so the bytes are on disk before the caller uses the path.
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write a file");
        f.write(bytes);
        return path;
    }
    // The parts as the fake service reads them: name, then the file name of a file or the text.
    RentalFields parts(const QString& route) const {
        // No request on the route gives an empty list, so a comparison with the expected fields
        // then fails instead of crashing.
        const std::optional<devserver::Request> sent = rig.service.lastRequest("POST", route);
        RentalFields out;
        if (!sent) return out;
        // The Content-Type header is needed along with the body because it carries the boundary
        // that separates the parts. A file shows up as "file:" and its name, an empty text field
        // as an empty string.
        for (const devserver::DemoFormPart& p : devserver::demoFormParts(sent->header("Content-Type"), sent->body))
            out.append({p.name, p.fileName.isEmpty() ? QString::fromUtf8(p.data) : u"file:"_s + p.fileName});
        return out;
    }
    // The raw bytes of the last request on the route. Call it only after a request has been sent
    // there, as the optional is read without a check.
    QByteArray body(QByteArrayView method, const QString& route) const {
        return rig.service.lastRequest(method, route)->body;
    }

    // The order of these members matters: repo is built from rig.api, so rig must be declared
    // before it. The folder and its files go away with the fixture.
    nettest::Rig rig;
    RentalsRepository repo{rig.api};
    QTemporaryDir dir;
};

// The header lines of the file part of that name.
QByteArray rentalPartHead(const QByteArray& body, const QByteArray& fileName) {
    // Finds the file name in the raw body, steps back to the nearest "--", which belongs to the
    // boundary line above, and cuts at the blank line that ends the headers. An unknown name gives
    // an empty array, so a later contains() check fails.
    const qsizetype at = body.indexOf("filename=\"" + fileName + "\"");
    if (at < 0) return {};
    const qsizetype start = body.lastIndexOf("--", at);
    return body.mid(start, body.indexOf("\r\n\r\n", at) - start);
}

// The base rental for the create tests, without attachments. Tests change single fields of their
// copy, such as isOpenEnded or a path.
NewRental rentalOpenEnded() {
    NewRental r;
    r.rentalFrequency = u"daily"_s;
    // The comma typed by a user becomes a point: "1500,5" is expected on the wire as "1500.5".
    r.ratePerPeriod = rentalAmountText(u"1500,5"_s);
    r.currencyId = 1;
    r.startDate = u"2026-03-01"_s;
    r.customerName = u"Ali Valiyev"_s;
    r.propertyName = u"Ombor 2"_s;
    r.reminderTiming = u"beginning"_s;
    r.totalPeriods = 4;  // left out: open-ended
    r.isOpenEnded = true;
    return r;
}

}  // namespace

// QtTest runs the private slots one by one as separate tests, so a new test has to be a slot in
// this section.
class RentalsRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    // Covers the three reads. Client 5 and shop 3 differ on purpose of the check: swapped ids
    // would give "api/mobile/5/rentals/3" and fail the path comparison.
    void readsUnderTheShopAndClient() {
        RentalsRepoFixture f;
        const QString listRoute = u"api/mobile/{shop}/rentals/{client}/get-all"_s;
        // A list answer carries its items under "data"; one item with nothing but an id is enough
        // to be read.
        f.service().reply("GET", listRoute, Reply::json(200, Json{{"data", Json::array({Json{{"id", 1}}})}}));
        auto list = f.rig.run(f.repo.getAll(5, std::nullopt, 3));
        QVERIFY(list && list->isSuccess());
        QCOMPARE(list->data().size(), 1);
        auto sent = f.service().lastRequest("GET", listRoute);
        QCOMPARE(sent->path, u"api/mobile/3/rentals/5/get-all"_s);
        QVERIFY(sent->query.isEmpty());
        (void)f.rig.run(f.repo.getAll(5, u""_s, 3));
        QVERIFY(f.service().lastRequest("GET", listRoute)->query.isEmpty());
        // Only none and the empty text are left out.
        (void)f.rig.run(f.repo.getAll(5, u"  "_s, 3));
        QCOMPARE(f.service().lastRequest("GET", listRoute)->queryValue(u"document_id"_s), u"  "_s);
        (void)f.rig.run(f.repo.getAll(5, u"IJ-7"_s, 0));
        // Shop 0 is put into the path like any other number; the repository does not refuse it.
        sent = f.service().lastRequest("GET", listRoute);
        QCOMPARE(sent->path, u"api/mobile/0/rentals/5/get-all"_s);
        QCOMPARE(sent->queryValue(u"document_id"_s), u"IJ-7"_s);

        // A null cancelled_reason is accepted and the details are still read; the next test gives
        // the same field a number instead.
        f.service().reply("GET", u"api/mobile/{shop}/rentals/{client}/{id}"_s,
                          Reply::json(200, Json{{"data", {{"id", 17}, {"cancelled_reason", nullptr}}}}));
        auto details = f.rig.run(f.repo.getDetails(5, 17, 3));
        QVERIFY(details && details->isSuccess());
        QCOMPARE(details->data().id, 17);
        // Null in place of the list of payments counts as a success with an empty list, not as a
        // failure.
        f.service().reply("GET", rentalsPaymentRoute, Reply::json(200, Json{{"data", nullptr}}));
        auto payments = f.rig.run(f.repo.getPayments(5, 17, 3));
        QVERIFY(payments && payments->isSuccess() && payments->data().isEmpty());
        QCOMPARE(f.service().lastRequest("GET", rentalsPaymentRoute)->path, u"api/mobile/3/rentals/5/17/payments"_s);
    }

    // One field of the wrong kind spoils the answer: a failure of kind unknown with the usual text.
    void anUnreadableAnswerIsAFailure() {
        RentalsRepoFixture f;
        // The status is 200 and the id is fine, so the failure can come only from reading the
        // body: cancelled_reason holds the number 5 where a text or null is expected.
        f.service().reply("GET", u"api/mobile/{shop}/rentals/{client}/{id}"_s,
                          Reply::json(200, Json{{"data", {{"id", 17}, {"cancelled_reason", 5}}}}));
        auto details = f.rig.run(f.repo.getDetails(5, 17, 3));
        QVERIFY(details && details->isFailure());
        QCOMPARE(details->failure().kind, ApiFailureKind::unknown);
        QCOMPARE(details->failure().message, ApiFailure::genericMessage());
    }

    // Compares the whole list of parts, so a missing, added or moved field fails the test.
    // total_periods is absent although the rental holds 4, and both attachments arrive as empty
    // texts.
    void anOpenEndedCreateSendsItsFieldsInOrder() {
        RentalsRepoFixture f;
        auto r = f.rig.run(f.repo.create(5, rentalOpenEnded(), 3));
        QVERIFY(r && r->isSuccess());
        QCOMPARE(f.service().lastRequest("POST", rentalsCreateRoute)->path, u"api/mobile/3/rentals/5"_s);
        QCOMPARE(f.parts(rentalsCreateRoute), (RentalFields{{u"rental_frequency"_s, u"daily"_s},
                                                            {u"rate_per_period"_s, u"1500.5"_s},
                                                            {u"shop_id"_s, u"3"_s},
                                                            {u"currency_id"_s, u"1"_s},
                                                            {u"start_date"_s, u"2026-03-01"_s},
                                                            {u"customer_name"_s, u"Ali Valiyev"_s},
                                                            {u"client_id"_s, u"5"_s},
                                                            {u"property_name"_s, u"Ombor 2"_s},
                                                            {u"reminder_timing"_s, u"beginning"_s},
                                                            {u"is_open_ended"_s, u"1"_s},
                                                            {u"image"_s, QString()},
                                                            {u"file"_s, QString()}}));
    }

    // A fixed term sends its periods; attachments go last, named after the last separator, typed
    // by their extension.
    void aFixedTermWithAttachments() {
        RentalsRepoFixture f;
        NewRental rental = rentalOpenEnded();
        rental.isOpenEnded = false;
        // On systems where the backslash is an ordinary character this makes one file called
        // "scan\ombor.jpg" in the folder. The part must still be named "ombor.jpg".
        rental.imagePath = f.file(u"scan\\ombor.jpg"_s, "JPEGDATA");
        rental.filePath = f.file(u"shartnoma.pdf"_s, "%PDF-1.4");
        auto r = f.rig.run(f.repo.create(5, rental, 3));
        QVERIFY(r && r->isSuccess());
        const RentalFields parts = f.parts(rentalsCreateRoute);
        // One more than the 12 parts of an open-ended rental: total_periods is added at index 9,
        // which moves is_open_ended to 10 and the attachments to 11 and 12.
        QCOMPARE(parts.size(), 13);
        QCOMPARE(parts[9], (QPair<QString, QString>{u"total_periods"_s, u"4"_s}));
        QCOMPARE(parts[10], (QPair<QString, QString>{u"is_open_ended"_s, u"0"_s}));
        QCOMPARE(parts[11], (QPair<QString, QString>{u"image"_s, u"file:ombor.jpg"_s}));
        QCOMPARE(parts[12], (QPair<QString, QString>{u"file"_s, u"file:shartnoma.pdf"_s}));
        const QByteArray body = f.body("POST", rentalsCreateRoute);
        // The type stands in the part's own headers, so the check looks at that slice and not at
        // the whole body, where the other file's type would also be found.
        QVERIFY(rentalPartHead(body, "ombor.jpg").contains("Content-Type: image/jpeg"));
        QVERIFY(rentalPartHead(body, "shartnoma.pdf").contains("Content-Type: application/pdf"));
        QVERIFY(body.contains("JPEGDATA") && body.contains("%PDF-1.4"));
    }

    void contentTypesByExtension() {
        // The extension is matched without regard to case.
        QCOMPARE(rentalAttachmentType(u"a.PNG"_s), QByteArray("image/png"));
        QCOMPARE(rentalAttachmentType(u"a.pdf"_s), QByteArray("application/pdf"));
        // These two reach the fallback by different ways: "qqzz" is an extension the database does
        // not know, while "README" has none and is turned away before the lookup.
        QCOMPARE(rentalAttachmentType(u"a.qqzz"_s), QByteArray("application/octet-stream"));
        QCOMPARE(rentalAttachmentType(u"README"_s), QByteArray("application/octet-stream"));
    }

    // An attachment gone since it was picked sends nothing and names the file.
    void anUnreadableAttachmentSendsNothing() {
        RentalsRepoFixture f;
        NewRental rental = rentalOpenEnded();
        // Only a path is made here; no file is written to it, which stands for an attachment
        // deleted after it was picked.
        rental.filePath = f.dir.filePath(u"yoq.pdf"_s);
        auto r = f.rig.run(f.repo.create(5, rental, 3));
        QVERIFY(r && r->isFailure());
        // The message holds the file's name without its folder.
        QCOMPARE(r->failure().message, u"Faylni o'qib bo'lmadi: yoq.pdf"_s);
        NewRentalPayment payment;
        payment.imagePath = f.dir.filePath(u"chek.jpg"_s);
        // The same rule for a payment, this time through the image. The other fields keep their
        // defaults, since the form fails before they could matter to the service.
        r = f.rig.run(f.repo.createPayment(5, payment, 17, 3));
        QVERIFY(r && r->isFailure());
        QCOMPARE(r->failure().message, u"Faylni o'qib bo'lmadi: chek.jpg"_s);
        // Both routes have a reply ready, so a count of 0 shows that the repository stopped by
        // itself.
        QCOMPARE(f.service().count("POST", rentalsCreateRoute), 0);
        QCOMPARE(f.service().count("POST", rentalsPaymentRoute), 0);
    }

    void aPaymentWithoutNotesSendsAnEmptyText() {
        RentalsRepoFixture f;
        NewRentalPayment payment;
        // Digits are kept as typed: "1000,50" becomes "1000.50", with its last zero.
        payment.amount = rentalAmountText(u"1000,50"_s);
        payment.currencyId = 2;
        payment.paymentMethod = u"bank_transfer"_s;
        payment.paymentDate = u"2026-02-28"_s;
        // Blank notes still produce a notes field in the form, with an empty text.
        payment.notes = rentalNotesOf(u"   "_s);
        auto r = f.rig.run(f.repo.createPayment(5, payment, 17, 3));
        QVERIFY(r && r->isSuccess());
        QCOMPARE(f.service().lastRequest("POST", rentalsPaymentRoute)->path, u"api/mobile/3/rentals/5/17/payments"_s);
        QCOMPARE(f.parts(rentalsPaymentRoute), (RentalFields{{u"amount"_s, u"1000.50"_s},
                                                             {u"currency_id"_s, u"2"_s},
                                                             {u"payment_method"_s, u"bank_transfer"_s},
                                                             {u"payment_date"_s, u"2026-02-28"_s},
                                                             {u"notes"_s, QString()},
                                                             {u"image"_s, QString()},
                                                             {u"file"_s, QString()}}));
    }

    // Covers the writes with a JSON body by comparing their exact bytes, so a renamed key or an
    // extra field fails here.
    void theJsonWrites() {
        RentalsRepoFixture f;
        const QString cancelRoute = u"api/mobile/{shop}/rentals/{client}/{id}/cancel"_s;
        const QString returnRoute = u"api/mobile/{shop}/rentals/{client}/{id}/return"_s;
        const QString patchRoute = u"api/mobile/{shop}/rentals/{client}/{id}"_s;
        f.service().reply("POST", cancelRoute, Reply::json(200, Json::object()));
        f.service().reply("POST", returnRoute, Reply::json(200, Json::object()));
        f.service().reply("PATCH", patchRoute, Reply::json(200, Json::object()));
        // A blank reason leaves the key out altogether, while " late " below keeps its spaces:
        // trimming decides only whether there is a reason.
        QVERIFY(f.rig.run(f.repo.cancel(5, u"  "_s, 17, 3))->isSuccess());
        QCOMPARE(f.body("POST", cancelRoute), QByteArray("{}"));
        QVERIFY(f.rig.run(f.repo.cancel(5, u" late "_s, 17, 3))->isSuccess());
        QCOMPARE(f.body("POST", cancelRoute), QByteArray(R"({"reason":" late "})"));
        QCOMPARE(f.service().lastRequest("POST", cancelRoute)->path, u"api/mobile/3/rentals/5/17/cancel"_s);
        QVERIFY(f.rig.run(f.repo.returnRental(5, 17, u"2026-03-05"_s, 3))->isSuccess());
        QCOMPARE(f.body("POST", returnRoute), QByteArray(R"({"returned_on":"2026-03-05"})"));
        QVERIFY(f.rig.run(f.repo.updateDocumentId(5, u"IJ-0042"_s, 17, 3))->isSuccess());
        QCOMPARE(f.body("PATCH", patchRoute), QByteArray(R"({"document_id":"IJ-0042"})"));
        QCOMPARE(f.service().lastRequest("PATCH", patchRoute)->path, u"api/mobile/3/rentals/5/17"_s);
        // A write is sent once, whatever the answer.
        f.service().reply("POST", cancelRoute, Reply::json(503, Json{{"message", "Band"}}));
        // The two cancels above are counted already, so the check is on the difference: one call
        // must add exactly one request.
        const int before = f.service().count("POST", cancelRoute);
        // A 503 is an answer that a client might be tempted to retry; a repeated cancel would
        // raise the count by more than one.
        auto failed = f.rig.run(f.repo.cancel(5, QString(), 17, 3));
        QVERIFY(failed && failed->isFailure());
        QCOMPARE(f.service().count("POST", cancelRoute), before + 1);
    }
};

// The class has Q_OBJECT inside a .cpp file, so the .moc include below must stay, and must come
// after the class.
BEXLORA_TEST(RentalsRepositoryTest)
#include "rentals_repository_test.moc"
