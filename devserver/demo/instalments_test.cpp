/*
 * Drives the instalment endpoints over HTTP and checks the answers against the book and the ledger
 * behind them. InstalmentsRig installs the feature on its server and keeps the shared book, so a
 * test can send a request, then read its effect both in the JSON and in the agreement the handlers
 * changed. Requests and answers carry whole currency units while the book and the ledger hold
 * hundredths, so values are scaled by 100 wherever the two meet. The restart test builds two rigs
 * and restores the second from the first.
 */
#include "devserver/demo/instalments.h"

#include "devserver/demo/demo_test_support.h"
#include "testkit/fake_service.h"
#include "testkit/test_registry.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtNetwork/QHttpMultiPart>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::DemoAnswer;
using demotest::LedgerRig;

namespace {

// Has no leading slash: create() appends it straight to the server's base address, which must
// therefore end in one.
const QString instalmentsTestRoot = u"api/mobile/installments"_s;

// Accepts an amount written either as JSON text or as a JSON number, so a check does not depend on
// which form the service uses. Any other type, null included, makes get<double>() throw.
double instalmentsTestNumber(const Json& v) {
    return v.is_string() ? QString::fromStdString(v.get<std::string>()).toDouble() : v.get<double>();
}

// The ledger rig with the instalment feature installed over its world. The kit is needed only
// during construction; the book outlives it through the shared pointer.
struct InstalmentsRig : LedgerRig {
    InstalmentsRig() {
        devserver::DemoKit kit(server, world);
        book = devserver::installDemoInstalments(kit);
    }
    // Returns a reference into the std::map, not a copy: a test that holds it sees later payments
    // without asking again, and adding other agreements does not invalidate it. An unknown id
    // throws from at().
    const devserver::DemoInstalment& agreement(qint64 id) const { return book->items.at(id); }
    DemoAnswer list(qint64 clientId, std::optional<qint64> currency = {}, int page = 1) {
        Json body{{"shop_id", shopId}, {"client_id", clientId}};
        // Without a currency the key is left out altogether, so the service's own choice applies;
        // the seeded test expects so'm agreements in that case.
        if (currency) body["currency_id"] = *currency;
        return send("POST", instalmentsTestRoot + u"/get-all?page="_s + QString::number(page), body);
    }
    Json details(qint64 id) { return get(instalmentsTestRoot + u'/' + QString::number(id)).body["data"]; }
    // Takes whole units: an amount of 1000 here appears as 100'000 in an entry's paid field.
    DemoAnswer pay(qint64 entryId, qint64 amount) {
        return send("POST", instalmentsTestRoot + u"/installment/"_s + QString::number(entryId) + u"/pay"_s,
                    Json{{"payment_amount", amount}});
    }
    // What the client owes in a currency, in hundredths.
    qint64 owed(qint64 clientId, qint64 currency) const {
        // A debt makes the ledger's balance negative, so the sign is turned to make what is owed
        // positive. A currency the client has no entries in gives a default total.
        return -world->ledger.totals(clientId).byCurrency.value(currency).balance();
    }
    // A multipart form as the program sends it: text fields, then files.
    DemoAnswer create(const QList<QPair<QString, QString>>& fields, const QList<QPair<QString, QString>>& files = {}) {
        // On the heap because the multipart body must live until the request has been sent; it is
        // handed to the reply below.
        auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        const auto part = [form](const QString& name, const QByteArray& data, const QString& fileName) {
            QHttpPart p;
            QString disposition = u"form-data; name=\""_s + name + u'"';
            // The file name is what marks a part as an upload; text fields are sent without one.
            if (!fileName.isEmpty()) disposition += u"; filename=\""_s + fileName + u'"';
            p.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
            p.setBody(data);
            form->append(p);
        };
        for (const auto& [name, value] : fields) part(name, value.toUtf8(), {});
        for (const auto& [name, path] : files) {
            QFile f(path);
            // QVERIFY returns without a value, so it cannot stand in a function that returns an
            // answer; qFatal ends the run instead.
            if (!f.open(QIODevice::ReadOnly)) qFatal("instalments test: no file");
            // Sends only the last piece of the path, so "/tmp/x/shartnoma.pdf" is uploaded as
            // "shartnoma.pdf".
            part(name, f.readAll(), path.section(u'/', -1));
        }
        QNetworkRequest request{QUrl(server.baseUrl() + instalmentsTestRoot)};
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        QNetworkReply* reply = nam.post(request, form);
        // From here the form is deleted together with the reply, by the deleteLater() at the end.
        form->setParent(reply);
        testkit::waitFor([reply] { return reply->isFinished(); });
        DemoAnswer a;
        // If no answer came, the attribute is missing and toInt() gives 0, so a comparison with an
        // expected status fails.
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.bytes = reply->readAll();
        // With exceptions off, a body that is not JSON gives a discarded value instead of
        // throwing; the raw bytes stay available.
        a.body = Json::parse(a.bytes.begin(), a.bytes.end(), nullptr, false);
        reply->deleteLater();
        return a;
    }
    // A valid form as name and value pairs, amounts in whole units and the date in ISO form. The
    // refusal test overwrites one pair by its name, so the names must stay unique.
    QList<QPair<QString, QString>> form(qint64 clientId, const QString& total, const QString& initial,
                                        const QString& count, const QString& due) const {
        return {{u"shop_id"_s, QString::number(shopId)},
                {u"client_id"_s, QString::number(clientId)},
                {u"currency_id"_s, u"1"_s},
                {u"total_amount"_s, total},
                {u"initial_payment"_s, initial},
                {u"installment_count"_s, count},
                {u"due_date"_s, due},
                {u"send_sms_before_deadline"_s, u"3"_s},
                {u"send_sms_after_deadline"_s, u"0"_s},
                {u"client_name"_s, u"Aziz Karimov"_s},
                {u"description"_s, QString()}};
    }

    std::shared_ptr<devserver::DemoInstalmentBook> book;
    // Used by create() alone; the other requests go through the base rig.
    QNetworkAccessManager nam;
};

}  // namespace

// Each test builds its own rig, so a payment or a new agreement in one test does not change the
// book another one reads. As the class has Q_OBJECT in a .cpp file, the moc output is included
// after it at the end.
class DemoInstalmentsTest : public QObject {
    Q_OBJECT
private slots:
    // Overdue, partly paid, completed and fresh agreements, each within what its client owes.
    void theSeededAgreementsShowEveryState() {
        InstalmentsRig rig;
        const devserver::DemoInstalment& overdue = rig.agreement(devserver::demoInstalmentOverdue);
        const DemoAnswer listed = rig.list(overdue.clientId);
        QCOMPARE(listed.status, 200);
        QCOMPARE(listed.body["data"].size(), std::size_t(2));  // with the completed one, newest first
        QCOMPARE(listed.body["data"][0]["id"].get<qint64>(), devserver::demoInstalmentCompleted);
        QCOMPARE(listed.body["data"][0]["is_completed"].get<qint64>(), qint64(1));
        QCOMPARE(listed.body["meta"]["total"].get<qint64>(), qint64(2));
        // Newest first puts the completed agreement at index 0 and the overdue one at index 1.
        const Json row = listed.body["data"][1];
        QCOMPARE(row["currency"]["code"].get<std::string>(), std::string("UZS"));
        // The next payment is the first unpaid entry even when its day has passed, here five days
        // ago.
        QCOMPARE(row["next_payment"]["due_date"].get<std::string>(),
                 rig.today().addDays(-5).toString(Qt::ISODate).toStdString());
        QCOMPARE(instalmentsTestNumber(row["remaining_amount"]) * 100, double(overdue.remaining()));
        // An upper bound, not an equality: the client may owe more than this agreement's
        // remainder.
        QVERIFY(overdue.remaining() <= rig.owed(overdue.clientId, devserver::demoSumId));
        QCOMPARE(rig.list(overdue.clientId, devserver::demoDollarId).body["data"].size(), std::size_t(0));

        const Json details = rig.details(devserver::demoInstalmentOverdue);
        // Details nest the agreement under "installment" with "schedule" beside it, while a list
        // row has its id at the top level.
        QVERIFY(!details.contains("id"));
        QCOMPARE(details["installment"]["id"].get<qint64>(), devserver::demoInstalmentOverdue);
        QCOMPARE(details["schedule"].size(), std::size_t(10));
        // Indexes count from zero: 2 is the third entry, the last one paid, and 3 is the overdue
        // fourth.
        QCOMPARE(details["schedule"][2]["is_paid"].get<bool>(), true);
        QCOMPARE(details["schedule"][3]["is_paid"].get<bool>(), false);

        const devserver::DemoInstalment& dollars = rig.agreement(devserver::demoInstalmentDollars);
        const Json partly = rig.details(devserver::demoInstalmentDollars)["schedule"][0];
        QCOMPARE(partly["is_partially_paid"].get<bool>(), true);
        QCOMPARE(partly["payment_percentage"].get<qint64>(), qint64(40));
        QVERIFY(dollars.remaining() <= rig.owed(dollars.clientId, devserver::demoDollarId));
        QCOMPARE(dollars.currencyId, devserver::demoDollarId);
        QCOMPARE(rig.agreement(devserver::demoInstalmentFresh).schedule.first().due.day(), 10);
    }

    // The photo and the PDF are served under their addresses, without a token.
    void theAttachmentsAreFiles() {
        InstalmentsRig rig;
        demotest::DemoHttp anonymous(rig.server.baseUrl());
        const QString image = rig.agreement(devserver::demoInstalmentOverdue).image;
        const DemoAnswer photo = anonymous.send("GET", image);
        QCOMPARE(photo.status, 200);
        QVERIFY(!QImage::fromData(photo.bytes, "PNG").isNull());
        const QString pdf = rig.agreement(devserver::demoInstalmentDollars).pdf;
        QVERIFY(pdf.startsWith(u"/storage/"));
        // mid(1) drops the leading slash checked above, leaving a path relative to the base
        // address.
        const DemoAnswer contract = anonymous.send("GET", pdf.mid(1));
        QCOMPARE(contract.status, 200);
        QVERIFY(contract.bytes.startsWith("%PDF-1.4"));
        QCOMPARE(anonymous.send("GET", u"storage/installments/9-none.pdf"_s).status, 404);
        const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
        // The checks above have already run; only reading the text out of the PDF depends on the
        // external tool.
        if (pdftotext.isEmpty()) QSKIP("pdftotext is not installed");
        QTemporaryDir dir;
        QFile out(dir.filePath(u"c.pdf"_s));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(contract.bytes);
        // Closing flushes the bytes to disk before the other process opens the file.
        out.close();
        QProcess reader;
        reader.start(pdftotext, {out.fileName(), u"-"_s});
        QVERIFY(reader.waitForFinished(10'000));
        QVERIFY(reader.readAllStandardOutput().contains("Noutbuk Lenovo IdeaPad"));
    }

    void theShopsClientsAndOneClientsBalances() {
        InstalmentsRig rig;
        const devserver::DemoInstalment& overdue = rig.agreement(devserver::demoInstalmentOverdue);
        const Json page = rig.get(u"api/mobile/shops/1/installment-clients?page=1&per_page=20"_s).body["data"];
        QCOMPARE(page["currency_id"].get<qint64>(), devserver::demoSumId);
        QCOMPARE(page["currencies"].size(), std::size_t(2));
        QCOMPARE(page["pagination"]["per_page"].get<qint64>(), qint64(20));
        // Without this flag the loop would pass silently if the client were not in the list.
        bool found = false;
        for (const Json& c : page["clients"])
            if (c["client_id"] == overdue.clientId) {
                found = true;
                // The overdue and the completed agreement both count here, whereas active_count
                // below is 1 because it leaves out the completed one.
                QCOMPARE(c["agreements_count"].get<qint64>(), qint64(2));
                QCOMPARE(c["overdue_count"].get<qint64>(), qint64(1));
            }
        QVERIFY(found);
        const Json dollars =
            rig.get(u"api/mobile/shops/1/installment-clients?currency_id=2&page=1&per_page=20"_s).body["data"];
        QCOMPARE(dollars["currency_code"].get<std::string>(), std::string("USD"));
        QCOMPARE(dollars["clients"].size(), std::size_t(1));

        const QString balances = u"api/mobile/shops/1/clients/%1/installment-balances"_s;
        const Json own = rig.get(balances.arg(overdue.clientId)).body["data"]["currencies"];
        QCOMPARE(own.size(), std::size_t(1));
        QCOMPARE(own[0]["active_count"].get<qint64>(), qint64(1));
        QCOMPARE(own[0]["overdue_count"].get<qint64>(), qint64(1));
        QCOMPARE(own[0]["next_due_date"].get<std::string>(),
                 rig.today().addDays(-5).toString(Qt::ISODate).toStdString());
        QCOMPARE(rig.get(balances.arg(999999)).status, 404);
    }

    // A payment fills its entry and then the next ones; the client's debt falls by it.
    void aPaymentMovesTheScheduleAndTheDebt() {
        InstalmentsRig rig;
        const devserver::DemoInstalment& a = rig.agreement(devserver::demoInstalmentOverdue);
        // Read before paying, since the payment changes the ledger this is computed from.
        const qint64 owedBefore = rig.owed(a.clientId, devserver::demoSumId);
        const qint64 entry = a.schedule[3].amount / 100;
        // Pays 1000 units more than the fourth entry holds: the entry is filled and the rest,
        // 100'000 hundredths, goes to the fifth.
        const DemoAnswer paid = rig.pay(a.schedule[3].id, entry + 1000);
        QCOMPARE(paid.status, 200);
        QVERIFY(paid.body["message"].is_string());
        QVERIFY(a.schedule[3].paid == a.schedule[3].amount);
        QCOMPARE(a.schedule[3].paidOn, rig.today());
        QCOMPARE(a.schedule[4].paid, qint64(100'000));
        QCOMPARE(rig.owed(a.clientId, devserver::demoSumId), owedBefore - (entry + 1000) * 100);
        QCOMPARE(rig.details(a.id)["installment"]["next_payment"]["id"].get<qint64>(), a.schedule[4].id);

        QCOMPARE(rig.pay(a.schedule[3].id, 5).status, 422);                        // paid already
        // The sixth entry is still unpaid, so the refusal can only come from the amount, one unit
        // above the whole remainder.
        QCOMPARE(rig.pay(a.schedule[5].id, a.remaining() / 100 + 1).status, 422);  // more than remains
        QCOMPARE(rig.pay(999999, 5).status, 404);
        // The refused payments must leave no repayment in the ledger.
        QCOMPARE(rig.owed(a.clientId, devserver::demoSumId), owedBefore - (entry + 1000) * 100);
    }

    void completingPaysWhatRemains() {
        InstalmentsRig rig;
        const devserver::DemoInstalment& a = rig.agreement(devserver::demoInstalmentDollars);
        const qint64 owedBefore = rig.owed(a.clientId, devserver::demoDollarId);
        // Copied now because a refers to the live agreement, whose remainder is 0 after
        // completion.
        const qint64 remaining = a.remaining();
        const QString complete = instalmentsTestRoot + u'/' + QString::number(a.id) + u"/complete"_s;
        const DemoAnswer done = rig.send("POST", complete);
        QCOMPARE(done.status, 200);
        QCOMPARE(done.body["data"]["is_completed"].get<qint64>(), qint64(1));
        QCOMPARE(a.remaining(), qint64(0));
        QCOMPARE(rig.owed(a.clientId, devserver::demoDollarId), owedBefore - remaining);
        // Completing twice is refused, so the remainder cannot be repaid a second time; paying an
        // entry of a completed agreement is refused too.
        QCOMPARE(rig.send("POST", complete).status, 422);
        QCOMPARE(rig.pay(a.schedule.last().id, 1).status, 422);
    }

    // The form's agreement: its schedule monthly from the first day, its debt in the ledger,
    // its PDF served back.
    void aNewAgreementFromTheForm() {
        InstalmentsRig rig;
        const qint64 client = rig.plantClient(u"Aziz Karimov"_s, u"+998901112233"_s);
        QTemporaryDir dir;
        const QString pdfPath = dir.filePath(u"shartnoma.pdf"_s);
        QFile pdf(pdfPath);
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.write("%PDF-1.4 form");
        pdf.close();
        const DemoAnswer made =
            rig.create(rig.form(client, u"1500000"_s, u"300000"_s, u"3"_s, u"2024-01-31"_s), {{u"file"_s, pdfPath}});
        QCOMPARE(made.status, 201);
        const qint64 id = made.body["data"]["id"].get<qint64>();
        const devserver::DemoInstalment& a = rig.agreement(id);
        QCOMPARE(a.description, QString());
        QCOMPARE(a.clientName, u"Aziz Karimov"_s);
        QCOMPARE(a.smsBefore, 3);
        QList<QDate> days;
        QList<qint64> amounts;
        for (const devserver::DemoInstalmentEntry& e : a.schedule) {
            days << e.due;
            amounts << e.amount;
        }
        // Each day is counted from the first date, not from the previous entry: January 31 gives
        // February 29 in a leap year, then March 31 again. Stepping from February 29 would give
        // March 29.
        QCOMPARE(days, (QList<QDate>{QDate(2024, 1, 31), QDate(2024, 2, 29), QDate(2024, 3, 31)}));
        // (1'500'000 - 300'000) / 3 = 400'000 units, or 40'000'000 hundredths an entry; the ledger
        // debt is the three together, 120'000'000.
        QCOMPARE(amounts, (QList<qint64>{40'000'000, 40'000'000, 40'000'000}));
        QCOMPARE(rig.owed(client, devserver::demoSumId), qint64(120'000'000));
        QCOMPARE(rig.list(client).body["data"].size(), std::size_t(1));
        const DemoAnswer served = demotest::DemoHttp(rig.server.baseUrl()).send("GET", a.pdf);
        QCOMPARE(served.bytes, QByteArray("%PDF-1.4 form"));
        QVERIFY(a.image.isEmpty());

        // Paying it off repays the debt it recorded.
        QCOMPARE(rig.pay(a.schedule[0].id, 1'200'000).status, 200);
        QVERIFY(a.completed);
        QCOMPARE(rig.owed(client, devserver::demoSumId), qint64(0));
    }

    // A new agreement with its file and a payment on a seeded one are there after a restart, the
    // file served again; new agreements and entries take ids after the old ones.
    void theBookOutlivesARestart() {
        InstalmentsRig rig;
        const qint64 client = rig.plantClient(u"Aziz Karimov"_s, u"+998901112233"_s);
        QTemporaryDir dir;
        const QString pdfPath = dir.filePath(u"shartnoma.pdf"_s);
        QFile pdf(pdfPath);
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.write("%PDF-1.4 form");
        pdf.close();
        // Takes the rig as a parameter so the same form can be sent to the old and to the restored
        // service. The client is planted only in the first rig and reaches the second through the
        // restore.
        const auto form = [client](InstalmentsRig& r) {
            return r.form(client, u"1500000"_s, u"300000"_s, u"3"_s, u"2024-01-31"_s);
        };
        const DemoAnswer made = rig.create(form(rig), {{u"file"_s, pdfPath}});
        QCOMPARE(made.status, 201);
        const qint64 id = made.body["data"]["id"].get<qint64>();
        const devserver::DemoInstalment& overdue = rig.agreement(devserver::demoInstalmentOverdue);
        QCOMPARE(rig.pay(overdue.schedule[3].id, 1000).status, 200);

        InstalmentsRig again;
        // The second rig already holds its freshly seeded book; restoring must replace that with
        // the first rig's state.
        again.restoreFrom(rig);
        for (qint64 a : {devserver::demoInstalmentOverdue, devserver::demoInstalmentDollars, id})
            QCOMPARE(QString::fromStdString(again.details(a).dump()), QString::fromStdString(rig.details(a).dump()));
        QCOMPARE(QString::fromStdString(again.list(client).body.dump()),
                 QString::fromStdString(rig.list(client).body.dump()));
        demotest::DemoHttp anonymous(again.server.baseUrl());
        QCOMPARE(anonymous.send("GET", again.agreement(id).pdf).bytes, QByteArray("%PDF-1.4 form"));
        const QString photo = again.agreement(devserver::demoInstalmentOverdue).image;
        QVERIFY(!QImage::fromData(anonymous.send("GET", photo).bytes, "PNG").isNull());

        const DemoAnswer next = again.create(form(again));
        QCOMPARE(next.status, 201);
        // The id counters must be restored along with the records. With a freshly seeded counter
        // the new agreement would take an id already in use.
        QCOMPARE(next.body["data"]["id"].get<qint64>(), id + 1);
        QCOMPARE(again.agreement(id + 1).schedule.first().id, rig.agreement(id).schedule.last().id + 1);
    }

    void aFormTheServiceRefuses_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        // Equal to the form's total, so nothing would be left to schedule: the initial payment
        // must be strictly smaller.
        QTest::newRow("initial not below total") << u"initial_payment"_s << u"1500000"_s;
        QTest::newRow("no months") << u"installment_count"_s << u"0"_s;
        QTest::newRow("no such client") << u"client_id"_s << u"999999"_s;
        QTest::newRow("a currency not enabled") << u"currency_id"_s << u"4"_s;
        QTest::newRow("no date") << u"due_date"_s << u"31.01.2024"_s;
    }
    void aFormTheServiceRefuses() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        InstalmentsRig rig;
        const qint64 client = rig.plantClient(u"Aziz Karimov"_s, u"+998901112233"_s);
        QList<QPair<QString, QString>> form = rig.form(client, u"1500000"_s, u"300000"_s, u"3"_s, u"2024-01-31"_s);
        // Spoils exactly one field of a valid form, so the error must be reported under that
        // field's name.
        for (auto& [name, v] : form)
            if (name == field) v = value;
        const std::size_t before = rig.book->items.size();
        const DemoAnswer refused = rig.create(form);
        QCOMPARE(refused.status, 422);
        QVERIFY(refused.body["errors"].contains(field.toStdString()));
        QCOMPARE(rig.book->items.size(), before);
        // A refusal must come before anything is recorded: the book keeps its size and the planted
        // client still owes nothing.
        QCOMPARE(rig.owed(client, devserver::demoSumId), qint64(0));
    }
};

BEXLORA_TEST(DemoInstalmentsTest)
#include "instalments_test.moc"
