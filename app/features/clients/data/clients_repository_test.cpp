/*
 * Runs the repository against a scripted service and checks both sides of each call: what was sent
 * and how the answer was read. A test builds its own Rig, sets a reply for a path, runs the task
 * to its end and then compares the result or the recorded request. Bodies are compared as dumped
 * text, which pins key order and value types as well as the values. The upload tests write real
 * files into a temporary directory, because the repository looks at the file before it sends
 * anything.
 */
#include "features/clients/data/clients_repository.h"

#include "core/state/container.h"
#include "features/clients/clients_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using clientstest::Reply;

namespace {
const QString clientSearchPath = u"api/mobile/clients/search"_s;
const QString uploadPath = u"api/mobile/clients/import/upload"_s;
const QString previewPath = u"api/mobile/clients/import/preview"_s;
const QString startPath = u"api/mobile/clients/import/start"_s;

// Waits until no real work is in flight, so that the request has been recorded, and then takes the
// latest POST to this path. With none recorded it gives a null value, which makes the comparison
// fail instead of crashing the test.
Json sentBody(clientstest::Rig& rig, const QString& path) {
    rig.tc->runUntil([&] { return rig.tc->clock().realWorkInFlight() == 0; });
    const std::optional<testkit::Request> r = rig.service.lastRequest("POST", path);
    return r ? r->json() : Json();
}

// Reads the repository through its provider, so the provider's own wiring is exercised too.
ClientsRepository& clientsRepo(clientstest::Rig& rig) { return rig.container().read(clientsRepositoryProvider); }
}  // namespace

class ClientsRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    void theSearchIsSentOnlyWhenThereIsOne() {
        clientstest::Rig rig;
        QVERIFY(rig.run(clientsRepo(rig).getClients(ClientsQuery{2, u"Ali"_s}, 3))->isSuccess());
        // The whole list is compared, so the order of the parameters counts: the search sits
        // between the page and the balances flag.
        QCOMPARE(rig.lastQuery(clientSearchPath), (QList<QPair<QString, QString>>{{u"shop_id"_s, u"3"_s},
                                                                                  {u"page"_s, u"2"_s},
                                                                                  {u"search"_s, u"Ali"_s},
                                                                                  {u"include_balances"_s, u"true"_s}}));
        // A default query means page 1 and an empty search, and then the "search" parameter must
        // be absent, not sent empty.
        QVERIFY(rig.run(clientsRepo(rig).getClients(ClientsQuery{}, 3))->isSuccess());
        QCOMPARE(rig.lastQuery(clientSearchPath),
                 (QList<QPair<QString, QString>>{
                     {u"shop_id"_s, u"3"_s}, {u"page"_s, u"1"_s}, {u"include_balances"_s, u"true"_s}}));
    }

    void rowsKeepTheirValuesAsSent() {
        clientstest::Rig rig;
        // The phone comes as a number and the balance as 2500.0; both have to end as texts, with
        // the ".0" kept. The second row has just an id and a balance, so its name and phone stay
        // unset and don't become empty texts.
        rig.service.reply(
            "GET", clientSearchPath,
            Reply::json(200, Json::parse(R"({"data": [{"id": 4, "name": "Ali", "phone_number": 998901112233,)"
                                         R"("balance": 2500.0, "shop_id": 3, "address": null, "created_at": "x"},)"
                                         R"({"id": 5, "balance": "-12.50"}]})")));
        const auto page = rig.run(clientsRepo(rig).getClients({}, 3));
        QVERIFY(page && page->isSuccess());
        QCOMPARE(page->data().data.size(), 2);
        // The balances are left out of the expected values, so they must be empty: neither row
        // sends a list.
        QCOMPARE(page->data().data[0], (ShopClient{4, u"Ali"_s, u"998901112233"_s, u"2500.0"_s}));
        QCOMPARE(page->data().data[1], (ShopClient{5, std::nullopt, std::nullopt, u"-12.50"_s}));
        // The answer has no paginator at all, and these are the defaults that take its place.
        QCOMPARE(page->data().paginator, (Paginator{1, 1, 0, 0}));
    }

    // Qt pairs this table with the test by name, the "_data" suffix aside, so the unrelated test
    // standing between them does no harm.
    void aMistypedAnswerFailsTheCall_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("id as text") << QByteArray(R"({"data": [{"id": "4"}]})");
        // 4.0 equals a whole number but is stored as a floating one, and the strict reader refuses
        // it.
        QTest::newRow("id with a point") << QByteArray(R"({"data": [{"id": 4.0}]})");
        QTest::newRow("no id") << QByteArray(R"({"data": [{"name": "Ali"}]})");
        // The shop id isn't kept in the row, yet a mistyped one still fails the page.
        QTest::newRow("shop id as text") << QByteArray(R"({"data": [{"id": 4, "shop_id": "3"}]})");
        QTest::newRow("row a number") << QByteArray(R"({"data": [4]})");
        QTest::newRow("data an object") << QByteArray(R"({"data": {"id": 4}})");
        // The list itself is fine here; a mistyped page number alone is enough to lose the answer.
        QTest::newRow("page as text") << QByteArray(R"({"data": [], "paginator": {"current_page": "1"}})");
        QTest::newRow("a bare list") << QByteArray(R"([])");
    }
    void balancesInEveryCurrencyAreRead() {
        clientstest::Rig rig;
        // In the first row the element 7 is skipped, while the entry without a currency id is kept
        // with that field unset, and its balance 0 becomes "0". The second row sends an object
        // where a list belongs.
        rig.service.reply(
            "GET", clientSearchPath,
            Reply::json(200, Json::parse(R"({"data": [{"id": 4, "balance": "0", "balances": [)"
                                         R"({"currency_id": 2, "currency_code": "USD", "balance": "-100.03"},)"
                                         R"(7, {"currency_code": "UZS", "balance": 0}]},)"
                                         R"({"id": 5, "balances": {"currency_id": 1}}]})")));
        const auto page = rig.run(clientsRepo(rig).getClients({}, 3));
        QVERIFY(page && page->isSuccess());
        QCOMPARE(page->data().data[0].balances,
                 (QList<ShopClientBalance>{{2, u"USD"_s, u"-100.03"_s}, {std::nullopt, u"UZS"_s, u"0"_s}}));
        // Not a list: nothing, and the row still reads.
        QVERIFY(page->data().data[1].balances.isEmpty());
    }

    void aMistypedAnswerFailsTheCall() {
        QFETCH(QByteArray, body);
        clientstest::Rig rig;
        // The status is 200 for each row, so the failure can come only from reading the body.
        rig.service.reply("GET", clientSearchPath, Reply::text(200, body, "application/json"));
        const auto page = rig.run(clientsRepo(rig).getClients({}, 3));
        QVERIFY(page && page->isFailure());
        // What the reader threw doesn't reach the user: the failure carries the generic message
        // instead.
        QCOMPARE(page->failure().kind, ApiFailureKind::unknown);
        QCOMPARE(page->failure().message, ApiFailure::genericMessage());
    }

    void checkAndCreateSendTheirFieldsInOrder() {
        clientstest::Rig rig;
        rig.service.reply("POST", u"api/mobile/clients/check"_s,
                          Reply::json(200, Json{{"data", {{"id", 9}, {"name", "Ali"}, {"phone", "+998901234567"}}}}));
        // The id is the text "9" on purpose: the client was created with a 201, but its id can't
        // be read as an integer.
        rig.service.reply("POST", u"api/mobile/clients"_s, Reply::json(201, Json{{"data", {{"id", "9"}}}}));
        const auto taken = rig.run(clientsRepo(rig).checkClient(u"+998901234567"_s, 3));
        QVERIFY(taken && taken->isSuccess());
        QCOMPARE(taken->data(), (std::optional<ClientCheckData>(ClientCheckData{9, u"Ali"_s, u"+998901234567"_s})));
        // The exact text also proves that "source_shop_id" is left out when no source shop is
        // given.
        QCOMPARE(sentBody(rig, u"api/mobile/clients/check"_s).dump(),
                 std::string("{\"shop_id\":3,\"phone_number\":\"+998901234567\"}"));
        (void)rig.run(clientsRepo(rig).checkClient(u"+998901234567"_s, 3, 8));
        // The third argument, 8, is the source shop, and it has to go out as a number.
        QVERIFY(sentBody(rig, u"api/mobile/clients/check"_s)["source_shop_id"] == Json(8));

        // An id that is not an integer is no client, and no failure either.
        const auto added = rig.run(clientsRepo(rig).addClient(u"Ali"_s, u"+998901234567"_s, 3, u"  izoh "_s));
        QVERIFY(added && added->isSuccess());
        QVERIFY(!added->data());
        // The address was not passed and still goes out as an empty text, while the note "  izoh "
        // loses its blanks.
        QCOMPARE(sentBody(rig, u"api/mobile/clients"_s).dump(),
                 std::string("{\"shop_id\":3,\"name\":\"Ali\",\"phone_number\":\"+998901234567\",\"address\":\"\","
                             "\"about\":\"izoh\",\"locale_id\":\"0\"}"));
        (void)rig.run(clientsRepo(rig).addClient(u"Ali"_s, u"+998901234567"_s, 3));
        // With no note given the key must be missing, not present with an empty value.
        QVERIFY(!sentBody(rig, u"api/mobile/clients"_s).contains("about"));
    }

    void theUploadTypeFollowsTheFileName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("type");
        // The upper-case ending checks that the comparison ignores case.
        QTest::newRow("upper-case xlsx") << u"Clients.XLSX"_s
                                         << QByteArray(
                                                "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
        QTest::newRow("xls") << u"old.xls"_s << QByteArray("application/vnd.ms-excel");
        QTest::newRow("csv") << u"a.csv"_s << QByteArray("text/csv");
        // An ending the repository doesn't know still gets a type, the generic one, and no error.
        QTest::newRow("txt") << u"clients.txt"_s << QByteArray("application/octet-stream");
    }
    void theUploadTypeFollowsTheFileName() {
        QFETCH(QString, name);
        QFETCH(QByteArray, type);
        QCOMPARE(ClientsRepository::importContentType(name), type);
    }

    void anUploadSendsTheFileAndReadsThePreview() {
        clientstest::Rig rig;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"mijozlar.csv"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Closed before the upload, so the content is flushed to disk when the repository opens
        // the file by its path.
        file.write("Ism,Tel\nAli,901234567\n");
        file.close();
        rig.service.reply(
            "POST", uploadPath,
            Reply::json(
                200,
                Json::parse("{\"success\": true, \"data\": {\"upload_id\": 31, \"preview\": {\"headers\": [\"Ism\", "
                            "\"Tel\"], \"suggested_mappings\": {\"name\": 0, \"phone\": 1}, \"total_rows\": 1}}}")));
        const auto r = rig.run(clientsRepo(rig).uploadImportFile(u"mijozlar.csv"_s, path, 3));
        QVERIFY(r && r->isSuccess());
        QCOMPARE(r->data().uploadId, u"31"_s);
        QCOMPARE(r->data().headers, (QStringList{u"Ism"_s, u"Tel"_s}));
        // The request is looked up only after the remaining real work has ended, the same wait
        // that sentBody does.
        rig.tc->runUntil([&] { return rig.tc->clock().realWorkInFlight() == 0; });
        const std::optional<testkit::Request> sent = rig.service.lastRequest("POST", uploadPath);
        QVERIFY(sent);
        QCOMPARE(sent->header("Accept"), QByteArray("application/json"));
        // In a multipart body an empty line parts a field's headers from its value, so this
        // matches the shop id 3 as a complete value and not as part of a longer one.
        QVERIFY(sent->body.contains("name=\"shop_id\"\r\n\r\n3\r\n"));
        QVERIFY(sent->body.contains("filename=\"mijozlar.csv\""));
        QVERIFY(sent->body.contains("Content-Type: text/csv"));
        QVERIFY(sent->body.contains("Ali,901234567"));
    }

    void aFileThatCannotBeOpenedIsNeverSent() {
        clientstest::Rig rig;
        QTemporaryDir dir;
        // The directory exists but the file was never created, so opening it has to fail.
        const auto r = rig.run(clientsRepo(rig).uploadImportFile(u"yoq.xlsx"_s, dir.filePath(u"yoq.xlsx"_s), 3));
        QVERIFY(r && r->isFailure());
        QVERIFY(r->failure().message.contains(u"yoq.xlsx"_s));
        // The failure alone would not show where it arose; the count of zero proves that the
        // upload stopped before the network.
        QCOMPARE(rig.service.requests("POST", uploadPath).size(), 0);
    }

    void onlyATrueSuccessCounts_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");
        // The text "true" is not the boolean, so the upload fails although "data" is there. The
        // body has no message, which leaves the fallback.
        QTest::newRow("upload, success as text")
            << uploadPath << QByteArray("{\"success\": \"true\", \"data\": {}}") << u"Unknown error during upload"_s;
        // The empty "message" is passed over and "error" is used, so the user never gets a blank
        // failure.
        QTest::newRow("upload, the service's message")
            << uploadPath << QByteArray("{\"success\": false, \"message\": \"\", \"error\": \"Fayl o'qilmadi\"}")
            << u"Fayl o'qilmadi"_s;
        // This one passes the "success" check and fails on the missing "data" object, with the
        // same fallback.
        QTest::newRow("upload without data")
            << uploadPath << QByteArray("{\"success\": true}") << u"Unknown error during upload"_s;
        QTest::newRow("preview, success as 1")
            << previewPath << QByteArray("{\"success\": 1, \"data\": {}}") << u"Preview failed"_s;
        // A list can't hold "success" at all; it must end in the fallback and not in an exception.
        QTest::newRow("start, a list") << startPath << QByteArray("[true]") << u"Unknown error when starting import"_s;
    }
    void onlyATrueSuccessCounts() {
        QFETCH(QString, path);
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        clientstest::Rig rig;
        QTemporaryDir dir;
        // A real file is needed for the upload rows: without it the call would fail on the
        // unreadable file and never get to the scripted answer.
        const QString file = dir.filePath(u"a.csv"_s);
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("a\n");
        f.close();
        rig.service.reply("POST", path, Reply::text(200, answer, "application/json"));
        ApiFailure failure;
        if (path == uploadPath) {
            failure = rig.run(clientsRepo(rig).uploadImportFile(u"a.csv"_s, file, 3))->failure();
        } else if (path == previewPath) {
            // The mapping is empty, and the request is sent all the same, since the repository
            // doesn't check it.
            failure = rig.run(clientsRepo(rig).previewImport({}, u"5"_s))->failure();
        } else {
            failure = rig.run(clientsRepo(rig).startImport(u"5"_s, {}, 3, true, false))->failure();
        }
        QCOMPARE(failure.kind, ApiFailureKind::unknown);
        QCOMPARE(failure.message, message);
    }

    void previewAndStartSendTheMappingAndTheId() {
        clientstest::Rig rig;
        // An empty "data" object is enough for a preview to succeed, whereas the start reply needs
        // no "data".
        rig.service.reply("POST", previewPath, Reply::json(200, Json{{"success", true}, {"data", Json::object()}}));
        rig.service.reply("POST", startPath, Reply::json(200, Json{{"success", true}}));
        ImportMapping m;
        m.set(ImportField::name, 0);
        m.set(ImportField::phone, 2);
        m.set(ImportField::dueDate, 5);
        QVERIFY(rig.run(clientsRepo(rig).previewImport(m, u"31"_s))->isSuccess());
        // The id "31" was passed as text and goes out as the number 31. The mapping keeps the
        // order of the set calls, with the due date under "repayment_date".
        QCOMPARE(sentBody(rig, previewPath).dump(),
                 std::string("{\"upload_id\":31,\"column_mappings\":{\"name\":0,\"phone\":2,\"repayment_date\":5}}"));
        // This id isn't numeric, so below it stays the text "u-7". The differing flags, true and
        // false, would show it if the two were swapped.
        QVERIFY(rig.run(clientsRepo(rig).startImport(u"u-7"_s, m, 3, true, false))->data());
        QCOMPARE(sentBody(rig, startPath).dump(),
                 std::string("{\"shop_id\":3,\"upload_id\":\"u-7\",\"column_mappings\":{\"name\":0,\"phone\":2,"
                             "\"repayment_date\":5},\"update_existing\":true,\"add_debt_for_existing\":false}"));
    }

    void theStatusIdIsOnePathSegment() {
        clientstest::Rig rig;
        // {id} matches a single path segment, so this route answers only if the slash inside the
        // id was escaped.
        rig.service.reply("GET", u"api/mobile/clients/import/status/{id}"_s,
                          Reply::json(200, Json{{"data", {{"status", "completed"}, {"successful_rows", 2}}}}));
        const auto r = rig.run(clientsRepo(rig).importStatus(u"a/b"_s));
        QVERIFY(r && r->isSuccess());
        QCOMPARE(r->data().status, ImportStatus::completed);
        rig.tc->runUntil([&] { return rig.tc->clock().realWorkInFlight() == 0; });
        const std::optional<testkit::Request> sent =
            rig.service.lastRequest("GET", u"api/mobile/clients/import/status/{id}"_s);
        QVERIFY(sent);
        // The service sees the id decoded again, with its slash, so nothing was lost on the way.
        QCOMPARE(sent->params.value(u"id"_s), u"a/b"_s);
        // One that would climb out of the path is not sent.
        rig.service.clearRequests();
        const auto up = rig.run(clientsRepo(rig).importStatus(u"a/../b"_s));
        QVERIFY(up && up->isFailure());
        // The full list of requests is checked and not just the status route, since an id that
        // climbed out of its segment would arrive under another path.
        QVERIFY(rig.service.requests().isEmpty());
    }
};

BEXLORA_TEST(ClientsRepositoryTest)
#include "clients_repository_test.moc"
