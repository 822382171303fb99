/*
 * Drives the demo service's rental endpoints over HTTP and checks the answers, with an occasional
 * look at the book behind them. Each test builds a rig of its own, whose constructor registers the
 * endpoints on the rig's server and picks the client that the request paths are built for. Reads
 * and JSON writes go through the helpers inherited from the ledger rig, while new agreements and
 * payments are posted as multipart forms. Within a test the order of requests matters, because
 * later checks rely on the totals and statuses left by earlier writes.
 */
#include "devserver/demo/rentals.h"

#include "devserver/demo/demo_test_support.h"
#include "testkit/test_registry.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QTest>

#include <algorithm>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::DemoAnswer;
using demotest::LedgerRig;

namespace {

struct RentalsDemoRig : LedgerRig {
    // The kit is only needed while the endpoints are registered; the shared book outlives it. The
    // client is read from a seeded agreement, so the paths follow whatever number the seed gave
    // it.
    RentalsDemoRig() {
        devserver::DemoKit kit(server, world);
        book = devserver::installDemoRentals(kit);
        client = book->items.at(devserver::demoRentalFixedTerm).clientId;
    }
    // For shop 5 and client 7 this gives "api/mobile/5/rentals/7". There is no leading slash
    // because the path is appended straight to the server's base address, which has to end in one.
    QString base(qint64 shop = devserver::demoOwnedShopId) const {
        return u"api/mobile/"_s + QString::number(shop) + u"/rentals/"_s + QString::number(client);
    }
    // The tail brings its own slash, as in "/payments"; without a tail the path names the
    // agreement itself.
    QString of(qint64 rental, const QString& tail = {}) const { return base() + u'/' + QString::number(rental) + tail; }
    // An error object without "data" yields null here, so a wrong path shows up as a failed
    // comparison in the caller.
    Json details(qint64 rental) { return get(of(rental)).body["data"]; }

    // A multipart form of text fields, then one file part when given, as the program sends it.
    DemoAnswer sendForm(const QString& path, const QList<QPair<QByteArray, QByteArray>>& fields,
                        const QByteArray& fileField = {}, const QByteArray& fileName = {},
                        const QByteArray& fileBytes = {}) {
        // The boundary must not occur in any value sent. The header names it bare, while in the
        // body two dashes go before it.
        const QByteArray boundary = "rentalsboundary";
        QByteArray body;
        // An empty value still makes a part, so "image" with "" reaches the service as a field
        // that is present but blank.
        for (const auto& [name, value] : fields)
            body +=
                "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
        // The file part is added after the text parts, even when a text field of the same name was
        // already sent.
        if (!fileField.isEmpty())
            body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + fileField + "\"; filename=\"" +
                    fileName + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + fileBytes + "\r\n";
        // The two dashes after the boundary mark the end of the form.
        body += "--" + boundary + "--\r\n";
        QNetworkRequest request{QUrl(server.baseUrl() + path)};
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, "multipart/form-data; boundary=" + boundary);
        QNetworkReply* reply = nam.post(request, body);
        // post() returns at once; the status and the bytes can be relied on only after the reply
        // has finished.
        testkit::waitFor([reply] { return reply->isFinished(); });
        DemoAnswer a;
        // Stays 0 when no HTTP answer came back, which matches none of the expected codes.
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.bytes = reply->readAll();
        // With exceptions turned off, a body that is not JSON becomes a discarded value and the
        // status can still be checked.
        a.body = Json::parse(a.bytes.begin(), a.bytes.end(), nullptr, false);
        reply->deleteLater();
        return a;
    }
    // The fields of a valid open-ended daily agreement; only the rate varies. The order counts: a
    // test changes "is_open_ended" by its index, 9, so a field added before it shifts that index.
    QList<QPair<QByteArray, QByteArray>> newRental(const QByteArray& rate) const {
        return {{"rental_frequency", "daily"},
                {"rate_per_period", rate},
                {"shop_id", "1"},
                {"currency_id", "1"},
                {"start_date", "2026-03-01"},
                {"customer_name", "Ali Valiyev"},
                {"client_id", QByteArray::number(client)},
                {"property_name", "Ombor 2"},
                {"reminder_timing", "beginning"},
                {"is_open_ended", "1"},
                {"image", ""},
                {"file", ""}};
    }

    // The same book the endpoints work on, so a test can count agreements without a request.
    std::shared_ptr<devserver::DemoRentalBook> book;
    qint64 client = 0;
    QNetworkAccessManager nam;
};

}  // namespace

// Qt Test runs each private slot as a test, and a fresh rig in each keeps one test's writes out of
// the next.
class DemoRentalsTest : public QObject {
    Q_OBJECT
private slots:
    // Every kind of agreement is there, a running one with "cancelled_reason": null.
    void theSeededAgreements() {
        RentalsDemoRig rig;
        const DemoAnswer list = rig.get(rig.base() + u"/get-all"_s);
        // Checked before the body is read, since indexing a const Json by a key it lacks is
        // undefined.
        QCOMPARE(list.status, 200);
        QStringList statuses;
        for (const Json& row : list.body["data"]) statuses << QString::fromStdString(row["status"].get<std::string>());
        // Five of the six seeded agreements: the one in dollars belongs to another client. The
        // three active ones are the fixed term, the open-ended one and the returned one that is
        // not paid up.
        QCOMPARE(statuses.size(), 5);
        QCOMPARE(statuses.count(u"active"_s), 3);
        QCOMPARE(statuses.count(u"completed"_s), 1);
        QCOMPARE(statuses.count(u"cancelled"_s), 1);

        const Json fixed = rig.details(devserver::demoRentalFixedTerm);
        // The key has to be present and null; leaving it out would not do.
        QVERIFY(fixed.contains("cancelled_reason") && fixed["cancelled_reason"].is_null());
        QVERIFY(fixed["is_open_ended"] == Json(false));
        QVERIFY(fixed["total_periods"] == Json(12));
        QVERIFY(fixed["total_paid"] == Json("3000000.00"));
        const Json open = rig.details(devserver::demoRentalOpenEnded);
        QVERIFY(open["is_open_ended"] == Json(true));
        // An open-ended agreement has no number of periods and no settled total until it is
        // returned.
        QVERIFY(open["total_periods"].is_null());
        QVERIFY(open["settled_total"].is_null());
        const Json returned = rig.details(devserver::demoRentalReturned);
        QVERIFY(returned["status"] == Json("active"));
        // Four weeks at 400000 each. The agreement stays active because the payments so far do not
        // cover this sum.
        QVERIFY(returned["settled_total"] == Json("1600000.00"));  // four weeks begun
        QVERIFY(rig.details(devserver::demoRentalCancelled)["cancelled_reason"] == Json("Mijoz boshqa joy topdi"));

        // The photo is a path on the service, the contract a full address; both served without a token.
        const QString photo = QString::fromStdString(open["image"].get<std::string>());
        QVERIFY(photo.startsWith(u"storage/rentals/"_s));
        demotest::DemoHttp anonymous(rig.server.baseUrl());
        const DemoAnswer png = anonymous.send("GET", photo);
        QCOMPARE(png.status, 200);
        QCOMPARE(png.contentType, QByteArray("image/png"));
        const QString contract = QString::fromStdString(open["file"].get<std::string>());
        QVERIFY(contract.startsWith(rig.server.baseUrl()));
        // The base address is cut off because send() takes a path relative to it.
        const DemoAnswer pdf = anonymous.send("GET", contract.mid(rig.server.baseUrl().size()));
        QVERIFY(pdf.bytes.startsWith("%PDF"));
        const Json payments = rig.get(rig.of(devserver::demoRentalOpenEnded, u"/payments"_s)).body["data"];
        QCOMPARE(payments.size(), 1u);
        QVERIFY(payments[0]["file"].is_string());
        // An unknown file answers 404 and not 401, as this address asks for no token.
        QCOMPARE(anonymous.send("GET", u"storage/rentals/99/x.png"_s).status, 404);
    }

    void creatingTakesOnlyAnAmountItCanRead() {
        RentalsDemoRig rig;
        // Two dots make the amount unreadable; the refusal has to carry a message and name the
        // field at fault.
        const DemoAnswer refused = rig.sendForm(rig.base(), rig.newRental("1.500.25"));
        QCOMPARE(refused.status, 422);
        QVERIFY(!refused.body["message"].get<std::string>().empty());
        QVERIFY(refused.body["errors"].contains("rate_per_period"));
        // Counted after the refused form, so the difference below measures the accepted one alone.
        const int before = int(rig.book->items.size());
        // This form carries "image" twice, once as blank text and once as a file; the file has to
        // win.
        const DemoAnswer made = rig.sendForm(rig.base(), rig.newRental("1500.5"), "image", "ombor.jpg", "JPEGDATA");
        QCOMPARE(made.status, 201);
        QCOMPARE(int(rig.book->items.size()), before + 1);
        const Json d = made.body["data"];
        // 1500.5 is 150050 cents, written back with two decimals.
        QVERIFY(d["rate_per_period"] == Json("1500.50"));
        QVERIFY(d["is_open_ended"] == Json(true));
        QVERIFY(d["status"] == Json("active"));
        QVERIFY(d["document_id"].is_string());
        const DemoAnswer image =
            demotest::DemoHttp(rig.server.baseUrl()).send("GET", QString::fromStdString(d["image"].get<std::string>()));
        QCOMPARE(image.bytes, QByteArray("JPEGDATA"));
        // A fixed term needs its number of periods.
        auto fixed = rig.newRental("100");
        // Turns the form into a fixed term while "total_periods" is still missing.
        fixed[9].second = "0";
        QCOMPARE(rig.sendForm(rig.base(), fixed).status, 422);
        fixed.insert(9, {"total_periods", "3"});
        QVERIFY(rig.sendForm(rig.base(), fixed).body["data"]["total_periods"] == Json(3));
    }

    // Payments, the return and the cancel change the agreement as the service works it out.
    void theWritesChangeTheAgreement() {
        RentalsDemoRig rig;
        const qint64 returned = devserver::demoRentalReturned;
        const auto payment = [&](const QByteArray& amount) {
            return QList<QPair<QByteArray, QByteArray>>{{"amount", amount},
                                                        {"currency_id", "1"},
                                                        {"payment_method", "card"},
                                                        {"payment_date", rig.today().toString(Qt::ISODate).toUtf8()},
                                                        {"notes", ""},
                                                        {"image", ""},
                                                        {"file", ""}};
        };
        // A space inside the number is refused, and the total checked below shows that nothing was
        // recorded for it.
        QCOMPARE(rig.sendForm(rig.of(returned, u"/payments"_s), payment("8 00")).status, 422);
        // The agreement was billed 1600000 and had 800000 paid, so this payment settles it exactly
        // and moves it from active to completed.
        QCOMPARE(rig.sendForm(rig.of(returned, u"/payments"_s), payment("800000")).status, 201);
        QVERIFY(rig.details(returned)["status"] == Json("completed"));
        QVERIFY(rig.details(returned)["total_paid"] == Json("1600000.00"));

        const qint64 open = devserver::demoRentalOpenEnded;
        const QString today = rig.today().toString(Qt::ISODate);
        // A return before the start is refused and leaves the agreement open, so the next return
        // is still accepted.
        QCOMPARE(rig.send("POST", rig.of(open, u"/return"_s), Json{{"returned_on", "2000-01-01"}}).status, 422);
        QCOMPARE(rig.send("POST", rig.of(open, u"/return"_s), Json{{"returned_on", today.toStdString()}}).status, 200);
        const Json back = rig.details(open);
        QVERIFY(back["returned_on"] == Json(today.toStdString()));
        // Billed by the day with today included: a start nine days ago gives 10 periods, and 10
        // times 150000 is 1500000.
        QVERIFY(back["total_periods"] == Json(10));
        QVERIFY(back["settled_total"] == Json("1500000.00"));
        // A second return is refused, even for the same day.
        QCOMPARE(rig.send("POST", rig.of(open, u"/return"_s), Json{{"returned_on", today.toStdString()}}).status, 422);

        const qint64 fixed = devserver::demoRentalFixedTerm;
        // The reason is optional: without one the cancel goes through and the reason stays null.
        QCOMPARE(rig.send("POST", rig.of(fixed, u"/cancel"_s), Json::object()).status, 200);
        const Json cancelled = rig.details(fixed);
        QVERIFY(cancelled["status"] == Json("cancelled"));
        QVERIFY(cancelled["cancelled_reason"].is_null());
        QVERIFY(cancelled["cancelled_at"].is_string());
        // Once cancelled, an agreement takes neither another cancel nor a payment.
        QCOMPARE(rig.send("POST", rig.of(fixed, u"/cancel"_s), Json{{"reason", "late"}}).status, 422);
        QCOMPARE(rig.sendForm(rig.of(fixed, u"/payments"_s), payment("10")).status, 422);

        // The document number can still be changed after the cancel. It is stored trimmed, as
        // "SH-77", and the search below finds it regardless of case.
        QCOMPARE(rig.send("PATCH", rig.of(fixed), Json{{"document_id", "  SH-77 "}}).status, 200);
        const Json found = rig.get(rig.base() + u"/get-all?document_id=sh-77"_s).body["data"];
        QCOMPARE(found.size(), 1u);
        QVERIFY(found[0]["document_id"] == Json("SH-77"));
        // Blank once trimmed, so it is refused.
        QCOMPARE(rig.send("PATCH", rig.of(fixed), Json{{"document_id", " "}}).status, 422);
    }

    // A new agreement with its photo, a payment and a return are there after a restart; every
    // file is served by the restarted service, the contract's full address pointing at it; new
    // agreements and payments take ids after the old ones.
    void theBookOutlivesARestart() {
        RentalsDemoRig rig;
        const DemoAnswer made = rig.sendForm(rig.base(), rig.newRental("1500"), "image", "ombor.jpg", "JPEGDATA");
        QCOMPARE(made.status, 201);
        const qint64 id = made.body["data"]["id"].get<qint64>();
        const QList<QPair<QByteArray, QByteArray>> payment{{"amount", "100000"},
                                                           {"currency_id", "1"},
                                                           {"payment_method", "card"},
                                                           {"payment_date", rig.today().toString(Qt::ISODate).toUtf8()},
                                                           {"notes", "Mart"}};
        QCOMPARE(rig.sendForm(rig.of(devserver::demoRentalFixedTerm, u"/payments"_s), payment).status, 201);
        const QString today = rig.today().toString(Qt::ISODate);
        QCOMPARE(rig.send("POST", rig.of(devserver::demoRentalOpenEnded, u"/return"_s),
                          Json{{"returned_on", today.toStdString()}})
                     .status,
                 200);

        // Starts with a seeded book of its own, then takes over the first rig's state. All the
        // writes to be compared must come before restoreFrom(), and the first rig stays alive to
        // answer the same requests.
        RentalsDemoRig again;
        again.restoreFrom(rig);
        // Asks both servers for the same path and compares the whole JSON. Full file addresses
        // differ by server, so the old base address is replaced by the new one first.
        const auto same = [&](const QString& path) {
            QString before = QString::fromStdString(rig.get(path).body.dump());
            before.replace(rig.server.baseUrl(), again.server.baseUrl());
            return QString::fromStdString(again.get(path).body.dump()) == before;
        };
        QVERIFY(same(again.base() + u"/get-all"_s));
        // The new agreement, the one that got a payment and the one that was returned.
        for (qint64 r : {id, devserver::demoRentalFixedTerm, devserver::demoRentalOpenEnded}) {
            QVERIFY2(same(again.of(r)), qPrintable(QString::number(r)));
            QVERIFY2(same(again.of(r, u"/payments"_s)), qPrintable(QString::number(r)));
        }
        demotest::DemoHttp anonymous(again.server.baseUrl());
        const QString photo = QString::fromStdString(again.details(id)["image"].get<std::string>());
        QCOMPARE(anonymous.send("GET", photo).bytes, QByteArray("JPEGDATA"));
        const QString contract =
            QString::fromStdString(again.details(devserver::demoRentalOpenEnded)["file"].get<std::string>());
        QVERIFY(contract.startsWith(again.server.baseUrl()));
        QVERIFY(anonymous.send("GET", contract.mid(again.server.baseUrl().size())).bytes.startsWith("%PDF"));

        const DemoAnswer next = again.sendForm(again.base(), again.newRental("2000"));
        // A counter left at its seeded value would hand out the same id again.
        QCOMPARE(next.body["data"]["id"].get<qint64>(), id + 1);
        const auto paymentIds = [](const DemoAnswer& a) {
            QList<qint64> ids;
            for (const Json& p : a.body["data"]) ids << p["id"].get<qint64>();
            return ids;
        };
        // Read from the first rig, which does not see the payment made on the restored one.
        const QList<qint64> before = paymentIds(rig.get(rig.of(devserver::demoRentalFixedTerm, u"/payments"_s)));
        QCOMPARE(again.sendForm(again.of(devserver::demoRentalFixedTerm, u"/payments"_s), payment).status, 201);
        const QList<qint64> after = paymentIds(again.get(again.of(devserver::demoRentalFixedTerm, u"/payments"_s)));
        QCOMPARE(after.size(), before.size() + 1);
        // The highest ids are compared, so the order of the list does not matter. Exactly one more
        // holds because the payment made before the restart was the last in the whole book, and
        // ids are shared by all agreements.
        QCOMPARE(*std::max_element(after.begin(), after.end()), *std::max_element(before.begin(), before.end()) + 1);
    }

    void onlyTheShopsOwnAgreements() {
        RentalsDemoRig rig;
        // A shop number of 0 and a shop other than the owned one are answered as not found, even
        // with a valid token.
        QCOMPARE(rig.get(rig.base(0) + u"/get-all"_s).status, 404);
        QCOMPARE(rig.get(rig.base(devserver::demoServedShopId) + u"/get-all"_s).status, 404);
        QCOMPARE(rig.get(rig.of(999)).status, 404);
        const qint64 other = rig.book->items.at(devserver::demoRentalDollars).clientId;
        // An agreement of another client is hidden under this client's path, though the shop is
        // the same.
        QCOMPARE(rig.get(rig.of(devserver::demoRentalDollars)).status, other == rig.client ? 200 : 404);
        // Sent without the token, so it is refused before any agreement is looked at.
        QCOMPARE(rig.http->send("GET", rig.base() + u"/get-all"_s).status, 401);
    }
};

BEXLORA_TEST(DemoRentalsTest)
#include "rentals_test.moc"
