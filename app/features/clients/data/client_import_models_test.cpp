/*
 * Checks how the import's JSON is read into and written from the import types, with no network
 * involved: each test parses a literal body or builds a mapping and compares the typed result. The
 * bodies mix good values with wrong types, because the readers are meant to drop or convert what
 * they can't use and still give a result. The mapping tests also pin that column numbers are
 * zero-based and that entries keep their order. The status test runs once per row of its data
 * table.
 */
#include "features/clients/data/client_import_models.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

class ClientImportModelsTest : public QObject {
    Q_OBJECT
private slots:
    void aMappingReadsKnownKeysWithNumbersOnly() {
        // Only two of the five keys survive: 0 is kept and 1.9 is truncated to 1, while "3" is
        // text, "surname" is no known key and null is no number.
        const Json suggested =
            Json::parse("{\"name\": 0, \"phone\": 1.9, \"repayment_date\": \"3\", \"surname\": 4, \"address\": null}");
        const ImportMapping m = importMappingFromJson(suggested);
        QCOMPARE(m.entries(), (QList<std::pair<ImportField, int>>{{ImportField::name, 0}, {ImportField::phone, 1}}));
        // A list holds numbers but no keys, so nothing can be mapped from it and the result is
        // empty, not an error.
        QVERIFY(importMappingFromJson(Json::array({0, 1})).isEmpty());
    }

    void aMappingGoesOutInTheOrderItWasMade() {
        ImportMapping m;
        m.set(ImportField::name, 0);
        m.set(ImportField::phone, 2);
        m.set(ImportField::dueDate, 5);
        // The due date goes out as "repayment_date", whereas preview rows carry it as "due_date";
        // the two key sets must not be mixed up.
        QCOMPARE(importMappingToJson(m).dump(), std::string("{\"name\":0,\"phone\":2,\"repayment_date\":5}"));
    }

    void aColumnServesOneFieldOnly() {
        ImportMapping m;
        m.set(ImportField::name, 0);
        m.set(ImportField::phone, 1);
        // Column 0 belongs to the name here, so giving it to the address removes the name's entry,
        // and the mapping then lacks a required field.
        const ImportMapping taken = m.withColumn(ImportField::address, 0);
        QCOMPARE(taken.column(ImportField::address), std::optional<int>(0));
        QVERIFY(!taken.contains(ImportField::name));
        QVERIFY(taken.missesRequired());
        const ImportMapping cleared = m.withColumn(ImportField::phone, std::nullopt);
        QVERIFY(!cleared.contains(ImportField::phone));
        QCOMPARE(cleared.column(ImportField::name), std::optional<int>(0));
        // withColumn works on a copy: after both calls above m still has its name and phone
        // columns.
        QVERIFY(!m.missesRequired());
    }

    void theUploadReadsItsPreviewBlock() {
        // The number 12 becomes the text "12". The null header stays as an empty text, which keeps
        // the later headers at their column numbers (7 is still column 2). With
        // "suggested_mappings" null the reader takes "column_mappings" instead, and the total "40"
        // is parsed from text.
        const Json data = Json::parse(
            "{\"upload_id\": 12, \"preview\": {\"headers\": [\"Ism\", null, 7], \"suggested_mappings\": null, "
            "\"column_mappings\": {\"name\": 0}, \"total_rows\": \"40\"}}");
        const ImportUploadResult r = ImportUploadResult::fromData(data);
        QCOMPARE(r.uploadId, u"12"_s);
        QCOMPARE(r.headers, (QStringList{u"Ism"_s, u""_s, u"7"_s}));
        QCOMPARE(r.suggestedMappings.column(ImportField::name), std::optional<int>(0));
        QCOMPARE(r.totalRows, 40);
        // Without a "preview" block the id still reads, and the other fields keep their defaults.
        const ImportUploadResult bare = ImportUploadResult::fromData(Json::parse("{\"upload_id\": \"u-1\"}"));
        QCOMPARE(bare.uploadId, u"u-1"_s);
        QVERIFY(bare.headers.isEmpty());
        QCOMPARE(bare.totalRows, 0);
    }

    void previewRowsBecomeTexts() {
        // The element 4 is no object and gives no row. In the row that stays, 1500 becomes "1500"
        // and null becomes an empty text under its key. The totals follow the number rules: 3.7
        // truncates to 3, and "x" doesn't parse and leaves 0.
        const ImportPreview p =
            ImportPreview::fromData(Json::parse("{\"rows\": [{\"name\": \"Ali\", \"debt_amount\": 1500, \"due_date\": "
                                                "null}, 4], \"total_rows\": 3.7, \"existing_clients\": \"x\"}"));
        QCOMPARE(p.rows.size(), 1);
        QCOMPARE(p.rows[0].value(u"name"_s), u"Ali"_s);
        QCOMPARE(p.rows[0].value(u"debt_amount"_s), u"1500"_s);
        QVERIFY(p.rows[0].contains(u"due_date"_s));
        QCOMPARE(p.rows[0].value(u"due_date"_s), u""_s);
        QCOMPARE(p.totalRows, 3);
        QCOMPARE(p.existingClients, 0);
    }

    void rowErrorsNeedANumberAndAText() {
        // Just the first element has both a numeric row and a text message; the others fail on a
        // text row, a missing message and not being an object.
        const QList<ImportRowError> errors = ImportRowError::listFromJson(Json::parse(
            "[{\"row\": 5, \"message\": \"Telefon yo'q\"}, {\"row\": \"6\", \"message\": \"x\"}, {\"row\": 7}, 3]"));
        QCOMPARE(errors, (QList<ImportRowError>{{5, u"Telefon yo'q"_s}}));
        QVERIFY(ImportRowError::listFromJson(Json::object()).isEmpty());
    }

    void statusAnswersByTheirStatus_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // In this column -1 stands for a count that the result doesn't have.
        QTest::addColumn<int>("processed");
        QTest::addColumn<int>("errors");
        QTest::addColumn<QString>("message");
        // A status the reader doesn't know counts as still importing, and row errors sent with it
        // are left out: one is sent, none is expected.
        QTest::newRow("other status, count as text")
            << QByteArray(
                   "{\"data\": {\"status\": \"queued\", \"processed_rows\": \"40\", \"row_errors\": [{\"row\": 1, "
                   "\"message\": \"x\"}]}}")
            << int(ImportStatus::importing) << 40 << 0 << QString();
        // With no "data" object the fields are read from the body itself.
        QTest::newRow("no status") << QByteArray("{\"processed_rows\": 3}") << int(ImportStatus::importing) << 3 << 0
                                   << QString();
        QTest::newRow("completed")
            << QByteArray(
                   "{\"data\": {\"status\": \"completed\", \"processed_rows\": 9, \"successful_rows\": 8, "
                   "\"failed_rows\": 1, \"row_errors\": [{\"row\": 4, \"message\": \"x\"}]}}")
            << int(ImportStatus::completed) << 9 << 1 << QString();
        // The message inside "error_details" wins over the one at the top of the body.
        QTest::newRow("failed with details")
            << QByteArray(
                   "{\"data\": {\"status\": \"failed\", \"processed_rows\": 2, \"error_details\": {\"message\": \"Fayl "
                   "buzilgan\"}}, \"message\": \"other\"}")
            << int(ImportStatus::error) << 2 << 0 << u"Fayl buzilgan"_s;
        // With no details the text comes from the outer body, here from "error", not from the
        // "data" object.
        QTest::newRow("error with the body's message")
            << QByteArray("{\"data\": {\"status\": \"error\"}, \"error\": \"To'xtadi\"}") << int(ImportStatus::error)
            << -1 << 0 << u"To'xtadi"_s;
        QTest::newRow("a list") << QByteArray("[1, 2]") << int(ImportStatus::importing) << -1 << 0 << QString();
    }
    void statusAnswersByTheirStatus() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(int, processed);
        QFETCH(int, errors);
        QFETCH(QString, message);
        const ImportStatusResult r = ImportStatusResult::fromJson(Json::parse(body.toStdString()));
        QCOMPARE(int(r.status), status);
        QCOMPARE(r.processedRows.value_or(-1), processed);
        QCOMPARE(r.errors.size(), errors);
        QCOMPARE(r.message.value_or(QString()), message);
        // None of the importing rows sends these two counts, so both have to stay unset and not
        // turn into 0.
        if (r.status == ImportStatus::importing) QVERIFY(!r.successfulRows && !r.failedRows);
    }
};

BEXLORA_TEST(ClientImportModelsTest)
#include "client_import_models_test.moc"
