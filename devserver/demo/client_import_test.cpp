/*
 * Checks the client import from the outside, by HTTP requests to a demo server run inside the
 * test, and from the inside, by calling the sheet reader and the form splitter directly. The HTTP
 * tests go through an ImportRig with its own world: a file is uploaded, the upload id from the
 * answer goes into the preview and start requests, and the status is polled until the outcome
 * comes. What was imported is then read from the rig's ledger, not from the answers. Polls change
 * what the next poll returns, so their number and order matter.
 */
#include "devserver/demo/client_import.h"

#include "devserver/demo/demo_test_support.h"
#include "devserver/demo/sheet_reader.h"
#include "testkit/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QHttpMultiPart>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::DemoAnswer;

namespace {

// Gives empty bytes when the fixture cannot be opened, so a wrong fixture path appears as a failed
// check in the test and not as an error here.
QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(BEXLORA_IMPORT_FIXTURES) + u'/' + QLatin1StringView(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One running demo server, the world behind it and a token for the demo user. Tests reach the
// world both through requests and directly, which lets them compare an answer with what was
// stored.
struct ImportRig {
    ImportRig() : world(std::make_shared<devserver::DemoWorld>()) {
        // A constructor has no way to fail a Qt test, so a server that cannot listen ends the
        // process. Listening comes before baseUrl() is read for the HTTP helper.
        if (!server.listen()) qFatal("import test: cannot listen");
        devserver::DemoKit kit(server, world);
        devserver::installDemoClientImport(kit);
        http = std::make_unique<demotest::DemoHttp>(server.baseUrl());
        token = world->issueToken(devserver::DemoAuth::demoUserId);
    }

    // Sends the form a client would send, with shop_id as one part and the file as the other, then
    // waits for the reply and returns its status and parsed body. The other requests carry JSON
    // and go through post() and get().
    DemoAnswer upload(const QString& fileName, const QByteArray& bytes, qint64 shopId = 1) {
        auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart shop;
        shop.setHeader(QNetworkRequest::ContentDispositionHeader, u"form-data; name=\"shop_id\""_s);
        shop.setBody(QByteArray::number(shopId));
        form->append(shop);
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader,
                       u"form-data; name=\"file\"; filename=\"%1\""_s.arg(fileName));
        file.setBody(bytes);
        form->append(file);
        QNetworkRequest request{QUrl(server.baseUrl() + u"api/mobile/clients/import/upload"_s)};
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        QNetworkReply* reply = nam.post(request, form);
        // post() does not take ownership of the form, which must live until the request has been
        // sent. As a child of the reply it is deleted together with it.
        form->setParent(reply);
        testkit::waitFor([reply] { return reply->isFinished(); });
        DemoAnswer a;
        // A request that got no HTTP answer has no status attribute; toInt() then gives 0, which
        // fails a comparison with 200 or 422.
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray text = reply->readAll();
        // With exceptions switched off, a body that is not JSON becomes a discarded value, so the
        // test can still look at the status.
        a.body = Json::parse(text.begin(), text.end(), nullptr, false);
        reply->deleteLater();
        return a;
    }
    DemoAnswer post(const QString& path, const Json& body) { return http->send("POST", path, body, token); }
    // A restart of the demo: this rig's world replaced by the other's as saved.
    void restoreFrom(const ImportRig& other) {
        // Goes through the saved form and shares no objects with the other rig, so state that
        // save() leaves out is missing here and the test notices.
        QString error;
        if (!world->restore(other.world->save(), &error)) qFatal("import test: cannot restore: %s", qPrintable(error));
        // The token made in the constructor belongs to the state just replaced; the other rig's
        // token was issued in the world now restored.
        token = other.token;
    }
    DemoAnswer get(const QString& path) { return http->send("GET", path, nullptr, token); }

    // Adds 1 for each client whose shop matches. Tests compare the count before and after an
    // import, so they do not depend on how many clients the world starts with.
    int clientsOfShop(qint64 shopId = 1) const {
        int n = 0;
        for (const auto& [id, c] : world->ledger.data().clients) n += c.shopId == shopId;
        return n;
    }
    // Looks through the clients of all shops for an exact match, so the phone must be given as the
    // ledger keeps it: "+998901112233", not "90 111 22 33". The pointer leads into the ledger's
    // own data and is null when nothing matches.
    const devserver::DemoClient* clientWithPhone(const QString& phone) const {
        for (const auto& [id, c] : world->ledger.data().clients)
            if (c.phone == phone) return &c;
        return nullptr;
    }

    // Declared before the server, which is built from it: members are constructed in this order
    // and destroyed in reverse, so the clock outlives the server.
    ManualClock clock;
    std::shared_ptr<devserver::DemoWorld> world;
    devserver::FakeServer server{clock};
    QNetworkAccessManager nam;
    std::unique_ptr<demotest::DemoHttp> http;
    QString token;
};

// Turns a JSON array of texts into a list that QCOMPARE can print. An element that is not a string
// throws.
QStringList texts(const Json& list) {
    QStringList out;
    for (const Json& v : list) out << QString::fromStdString(v.get<std::string>());
    return out;
}

}  // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table of rows with
// which the slot of the same name is repeated.
class DemoClientImportTest : public QObject {
    Q_OBJECT
private slots:
    // The fixtures were written by xlwt and libxlsxwriter, writers that share nothing with the
    // program or the readers.
    void aWorkbookIsReadImportedAndReported_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("fixtureName");
        // The upper-case ending checks that the file type is recognised whatever the case of the
        // extension.
        QTest::newRow("xls") << u"Mijozlar.XLS"_s << u"clients.xls"_s;
        QTest::newRow("xlsx") << u"Mijozlar.xlsx"_s << u"clients.xlsx"_s;
    }
    // Follows one workbook through the whole import and then into the ledger. Both formats must
    // give the same results, although their date cells reach the import in different forms.
    void aWorkbookIsReadImportedAndReported() {
        QFETCH(QString, fileName);
        QFETCH(QString, fixtureName);
        ImportRig rig;
        const DemoAnswer up = rig.upload(fileName, fixture(fixtureName.toLatin1().constData()));
        QCOMPARE(up.status, 200);
        QVERIFY(up.body["success"] == Json(true));
        const Json& preview = up.body["data"]["preview"];
        QCOMPARE(texts(preview["headers"]),
                 (QStringList{u"Mijoz"_s, u"Izoh"_s, u"Telefon"_s, u"Qarz"_s, u"Manzil"_s, u"Muddat"_s}));
        QVERIFY(preview["total_rows"] == Json(3));
        // The numbers are column positions counted from 0. "Izoh" at position 1 matches no field
        // and is left out, so phone is 2. Comparing the dumped text also fixes the order of the
        // keys.
        QCOMPARE(preview["suggested_mappings"].dump(),
                 std::string("{\"name\":0,\"phone\":2,\"debt_amount\":3,\"repayment_date\":5,\"address\":4}"));
        const Json uploadId = up.body["data"]["upload_id"];

        // Leaves out the suggested address, so the preview rows below carry four fields and no
        // address.
        const Json mapping = Json{{"name", 0}, {"phone", 2}, {"debt_amount", 3}, {"repayment_date", 5}};
        const DemoAnswer shown = rig.post(u"api/mobile/clients/import/preview"_s,
                                          Json{{"upload_id", uploadId}, {"column_mappings", mapping}});
        QCOMPARE(shown.status, 200);
        // The preview shows the phone as typed in the sheet, while the date is already in ISO form
        // even for the xlsx, whose cell holds a day number.
        QCOMPARE(shown.body["data"]["rows"][0].dump(),
                 std::string("{\"name\":\"Aziza Karimova\",\"phone_number\":\"90 111 22 33\","
                             "\"debt_amount\":\"150000\",\"due_date\":\"2026-03-01\"}"));
        QCOMPARE(QString::fromStdString(shown.body["data"]["rows"][2]["name"].get<std::string>()), u"Сергей Ким"_s);
        QVERIFY(shown.body["data"]["existing_clients"] == Json(0));

        const int before = rig.clientsOfShop();
        const Json start = {{"shop_id", 1},
                            {"upload_id", uploadId},
                            {"column_mappings", mapping},
                            {"update_existing", true},
                            {"add_debt_for_existing", false}};
        QVERIFY(rig.post(u"api/mobile/clients/import/start"_s, start).body["success"] == Json(true));
        const QString status = u"api/mobile/clients/import/status/"_s + QString::number(uploadId.get<qint64>());
        QVERIFY(rig.get(status).body["data"]["status"] == Json("processing"));
        // The poll above used up the "processing" answer; without it this one would get that
        // answer instead of the outcome.
        const DemoAnswer done = rig.get(status);
        QVERIFY(done.body["data"]["status"] == Json("completed"));
        QVERIFY(done.body["data"]["successful_rows"] == Json(3));
        QVERIFY(done.body["data"]["row_errors"] == Json::array());
        QCOMPARE(rig.clientsOfShop(), before + 3);
        // The sheet has "90 111 22 33"; the import drops the spaces and puts +998 in front of the
        // nine digits.
        const devserver::DemoClient* aziza = rig.clientWithPhone(u"+998901112233"_s);
        QVERIFY(aziza);
        // value(0) gives id 0 for a client without entries, where indexing an empty list would be
        // out of range.
        const devserver::DemoEntry* debt = rig.world->ledger.entry(rig.world->ledger.entriesOf(aziza->id).value(0));
        QVERIFY(debt);
        // The ledger counts in hundredths: 150000 in the sheet is 15000000 here.
        QCOMPARE(debt->amount, 150000 * 100);
        QCOMPARE(debt->due, std::optional<QDate>(QDate(2026, 3, 1)));
        // This client's debt cell is 0, which creates the client but no ledger entry.
        QVERIFY(rig.world->ledger.entriesOf(rig.clientWithPhone(u"+998912223344"_s)->id).isEmpty());

        // Once started, the same upload does not start again; its rows are now the shop's.
        QCOMPARE(rig.post(u"api/mobile/clients/import/start"_s, start).status, 409);
        QCOMPARE(rig.clientsOfShop(), before + 3);
        const DemoAnswer again = rig.post(u"api/mobile/clients/import/preview"_s,
                                          Json{{"upload_id", uploadId}, {"column_mappings", mapping}});
        // The same preview counted 0 before the start; the three phones now belong to clients of
        // the shop.
        QVERIFY(again.body["data"]["existing_clients"] == Json(3));
    }

    // A restart finds the drafts and the runs as they were left: a draft read before it starts
    // after it, a run started before it ends after it, and the next upload is numbered on.
    void draftsOutliveARestart() {
        ImportRig rig;
        // Both uploads carry the same rows, so the two drafts differ in their id and in whether
        // they were started.
        const QByteArray csv = "Ism,Telefon,Qarz\nAli,+998901010101,1000\nVali,+998902020202,2000\n";
        const qint64 draft = rig.upload(u"a.csv"_s, csv).body["data"]["upload_id"].get<qint64>();
        const qint64 running = rig.upload(u"b.csv"_s, csv).body["data"]["upload_id"].get<qint64>();
        const Json mapping{{"name", 0}, {"phone", 1}, {"debt_amount", 2}};
        // Holds the mapping by reference and builds the same start request for either draft.
        const auto start = [&mapping](qint64 id) {
            return Json{{"shop_id", 1},
                        {"upload_id", id},
                        {"column_mappings", mapping},
                        {"update_existing", true},
                        {"add_debt_for_existing", false}};
        };
        QVERIFY(rig.post(u"api/mobile/clients/import/start"_s, start(running)).body["success"] == Json(true));
        const auto status = [](qint64 id) { return u"api/mobile/clients/import/status/"_s + QString::number(id); };
        // Takes the "processing" answer before the save. The restored rig's first poll must then
        // say "completed", which shows that the progress of the polls is saved too.
        QVERIFY(rig.get(status(running)).body["data"]["status"] == Json("processing"));

        ImportRig again;
        again.restoreFrom(rig);
        const Json preview{{"upload_id", draft}, {"column_mappings", mapping}};
        // The whole answers are compared, so a header, row or count lost in saving would show.
        QCOMPARE(again.post(u"api/mobile/clients/import/preview"_s, preview).body.dump(),
                 rig.post(u"api/mobile/clients/import/preview"_s, preview).body.dump());
        QVERIFY(again.get(status(running)).body["data"]["status"] == Json("completed"));
        QCOMPARE(again.post(u"api/mobile/clients/import/start"_s, start(running)).status, 409);
        QVERIFY(again.post(u"api/mobile/clients/import/start"_s, start(draft)).body["success"] == Json(true));
        // Numbering continues after the last id given out before the save; a counter that began
        // again could reach the id of a draft still kept.
        QCOMPARE(again.upload(u"c.csv"_s, csv).body["data"]["upload_id"].get<qint64>(), running + 1);
    }

    // Row numbers are those a user sees in the sheet, with the headers as row 1: Ali is row 2 and
    // is imported, and the first bad row is 3. A bad row does not stop the others.
    void badRowsAreReportedByTheirRowNumber() {
        ImportRig rig;
        // Each bad row has one fault, in order the name, the phone, the debt and the date, so the
        // expected messages do not depend on which check runs first.
        const DemoAnswer up = rig.upload(u"a.csv"_s,
                                         "Ism,Tel,Qarz,Sana\n"
                                         "Ali,901234501,100,2026-05-01\n"
                                         ",901234502,,\n"
                                         "Vali,12345,,\n"
                                         "Gani,901234504,ko'p,\n"
                                         "Soli,901234505,,ertaga\n");
        QCOMPARE(up.status, 200);
        const Json uploadId = up.body["data"]["upload_id"];
        // The two flags for existing clients are left out here, and the start is accepted without
        // them.
        const Json start = {
            {"shop_id", 1},
            {"upload_id", uploadId},
            {"column_mappings", {{"name", 0}, {"phone", 1}, {"debt_amount", 2}, {"repayment_date", 3}}}};
        QVERIFY(rig.post(u"api/mobile/clients/import/start"_s, start).body["success"] == Json(true));
        const QString status = u"api/mobile/clients/import/status/"_s + QString::number(uploadId.get<qint64>());
        (void)rig.get(status);
        // The poll before this one is made just to get past "processing"; the row counts are read
        // from the second answer.
        const DemoAnswer done = rig.get(status);
        QVERIFY(done.body["data"]["successful_rows"] == Json(1));
        QVERIFY(done.body["data"]["failed_rows"] == Json(4));
        QStringList rows;
        for (const Json& e : done.body["data"]["row_errors"])
            rows << QString::number(e["row"].get<int>()) + u' ' +
                        QString::fromStdString(e["message"].get<std::string>());
        QCOMPARE(rows, (QStringList{u"3 Ism ko'rsatilmagan"_s, u"4 Telefon raqam noto'g'ri"_s,
                                    u"5 Qarz summasi noto'g'ri"_s, u"6 Qaytarish sanasi noto'g'ri"_s}));
        QCOMPARE(rig.get(u"api/mobile/clients/import/status/999999"_s).status, 404);
    }

    void workbooksAndACsvAreRead_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        // A date cell of a workbook made by Excel's format is a day number; the import reads both.
        QTest::addColumn<QString>("firstDue");
        QTest::newRow("xls by xlwt") << u"clients.xls"_s << fixture("clients.xls") << u"2026-03-01"_s;
        // 46082 is 2026-03-01 in Excel's day count. The xlsx reader hands over the number as
        // stored, while the xls reader gives a date text.
        QTest::newRow("xlsx by libxlsxwriter") << u"clients.xlsx"_s << fixture("clients.xlsx") << u"46082"_s;
        QTest::newRow("csv") << u"clients.csv"_s
                             << QByteArray(
                                    "Mijoz,Izoh,Telefon,Qarz,Manzil,Muddat\n"
                                    "Aziza Karimova,doimiy,90 111 22 33,150000,Chilonzor,2026-03-01\n"
                                    "Bobur Toshmatov,,+998 91 222 33 44,0,,\n"
                                    "\"Сергей Ким\",новый,998933334455,2500.5,Юнусабад,2026-04-15\n")
                             << u"2026-03-01"_s;
    }
    // Calls the reader without a server, so a failure here points at the reading of the file and
    // not at the mapping or the import.
    void workbooksAndACsvAreRead() {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, firstDue);
        // Reports a fixture that could not be opened before the reader gets a chance to refuse it.
        QVERIFY(!bytes.isEmpty());
        const devserver::DemoSheetRead read = devserver::readDemoSheet(fileName, bytes);
        QVERIFY(read.sheet);
        const QList<QStringList>& rows = read.sheet->rows;
        // The reader keeps the headers as row 0, so three clients make four rows, while the upload
        // answer's total_rows is 3.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0], (QStringList{u"Mijoz"_s, u"Izoh"_s, u"Telefon"_s, u"Qarz"_s, u"Manzil"_s, u"Muddat"_s}));
        // value() gives an empty text for a row that came out too short, so the comparison fails
        // instead of indexing out of range.
        QCOMPARE(rows[1].value(0), u"Aziza Karimova"_s);
        QCOMPARE(rows[1].value(2), u"90 111 22 33"_s);
        QCOMPARE(rows[1].value(3), u"150000"_s);
        QCOMPARE(rows[1].value(5), firstDue);
        QCOMPARE(rows[3].value(0), u"Сергей Ким"_s);
        QCOMPARE(rows[3].value(3), u"2500.5"_s);
    }

    void whatIsNoSpreadsheetIsRefusedAndNothingIsKept_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("text renamed to xlsx") << u"mijozlar.xlsx"_s << QByteArray("Ism;Telefon\nAli;901234567\n")
                                              << u"Faylni jadval sifatida o'qib bo'lmadi"_s;
        QTest::newRow("text renamed to xls")
            << u"mijozlar.xls"_s << QByteArray("Ism;Telefon\n") << u"Faylni jadval sifatida o'qib bo'lmadi"_s;
        QTest::newRow("empty") << u"bo'sh.csv"_s << QByteArray() << u"Fayl bo'sh"_s;
        QTest::newRow("headers only") << u"a.csv"_s << QByteArray("Ism,Telefon\n") << u"Faylda mijozlar qatori yo'q"_s;
        // The content would do as a CSV; the extension alone gets it refused.
        QTest::newRow("a text file") << u"a.txt"_s << QByteArray("Ism,Telefon\nAli,1\n")
                                     << u"Faqat CSV, XLSX va XLS fayllar qabul qilinadi"_s;
    }
    void whatIsNoSpreadsheetIsRefusedAndNothingIsKept() {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        ImportRig rig;
        const DemoAnswer a = rig.upload(fileName, bytes);
        QCOMPARE(a.status, 422);
        QVERIFY(a.body["success"] == Json(false));
        QCOMPARE(QString::fromStdString(a.body["message"].get<std::string>()), message);
        // No upload id was handed out.
        const DemoAnswer preview =
            rig.post(u"api/mobile/clients/import/preview"_s,
                     Json{{"upload_id", rig.world->nextUploadId + 1}, {"column_mappings", Json::object()}});
        QCOMPARE(preview.status, 404);
    }

    // A second user of the same world asks for an upload that exists. The answer is 404, as for an
    // unknown id, so it does not reveal that the upload is there.
    void anotherUsersUploadIsNotFound() {
        ImportRig rig;
        const DemoAnswer up = rig.upload(u"a.csv"_s, "Ism,Telefon\nAli,901234567\n");
        QCOMPARE(up.status, 200);
        const QString other = rig.world->issueToken(rig.world->addUser(u"B"_s, u"+998907770000"_s, u"x1234567"_s).id);
        // Uses the HTTP helper directly because post() sends the rig's own token.
        const DemoAnswer a = rig.http->send(
            "POST", u"api/mobile/clients/import/preview"_s,
            Json{{"upload_id", up.body["data"]["upload_id"]}, {"column_mappings", Json::object()}}, other);
        QCOMPARE(a.status, 404);
    }

    // The file's data holds a line "--y", which begins like a delimiter but lacks the boundary
    // "xyz" and must stay in the data. The line break before a real delimiter belongs to the
    // delimiter, so the data ends at "--y".
    void aFormIsSplitIntoItsParts() {
        const QByteArray body =
            "--xyz\r\nContent-Disposition: form-data; name=\"shop_id\"\r\n\r\n3\r\n"
            "--xyz\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a b.csv\"\r\n"
            "Content-Type: text/csv\r\n\r\nx\r\n--y\r\n--xyz--\r\n";
        const QList<devserver::DemoFormPart> parts =
            devserver::demoFormParts("multipart/form-data; boundary=\"xyz\"", body);
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts[0].name, u"shop_id"_s);
        QCOMPARE(parts[0].data, QByteArray("3"));
        QCOMPARE(parts[1].fileName, u"a b.csv"_s);
        QCOMPARE(parts[1].data, QByteArray("x\r\n--y"));
        QVERIFY(devserver::demoFormParts("application/json", body).isEmpty());
    }
};

// The class is defined in a .cpp file, so the .moc include below has to bring in the code that
// Q_OBJECT needs.
BEXLORA_TEST(DemoClientImportTest)
#include "client_import_test.moc"
