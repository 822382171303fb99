/*
 * Feeds literal JSON to the draft parsers and checks what is kept, defaulted or dropped. The
 * tables cover rejected drafts, number texts and expiry; the other tests parse one dense document
 * each and check many members of it. Nothing is shared between the tests, and expiry takes a fixed
 * time as now, so the clock does not matter.
 */
#include "features/ai_import/data/ai_import_models.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace ai_import;

namespace {
// Throws on malformed text, so a typing error in a literal shows up as a failure and not as an
// empty draft.
Json parse(const char* text) { return Json::parse(text); }
}  // namespace

// Q_OBJECT in a .cpp file needs the .moc include at the end, or the class does not link.
class AiImportModelsTest : public QObject {
    Q_OBJECT
private slots:
    // An id and a status are enough; the numeric id comes out as text and the rest at its
    // defaults.
    void bareDraftInData() {
        const auto d = AiImportDraft::tryParse(parse(R"({"data":{"id":12,"status":"ready"}})"));
        QVERIFY(d);
        QCOMPARE(d->id, u"12"_s);
        QCOMPARE(d->status, AiDraftStatus::ready);
        QCOMPARE(d->target, QString());
        QCOMPARE(d->version, 0);
        QVERIFY(d->columns.isEmpty() && d->rows.isEmpty());
        QCOMPARE(d->summary, AiImportSummary{});
        // Read the same without the wrapper.
        QCOMPARE(AiImportDraft::tryParse(parse(R"({"id":"12","status":"ready"})"))->id, u"12"_s);
    }

    void noDraft_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no id") << QByteArray(R"({"status":"ready"})");
        QTest::newRow("object id") << QByteArray(R"({"id":{"a":1}})");
        QTest::newRow("list id") << QByteArray(R"({"data":{"id":[1]}})");
        QTest::newRow("list") << QByteArray(R"([{"id":1}])");
        QTest::newRow("text") << QByteArray(R"("x")");
        QTest::newRow("null") << QByteArray("null");
    }
    // Two reasons for refusal are covered: the value is not an object, or its id is neither text
    // nor number.
    void noDraft() {
        QFETCH(QByteArray, json);
        QVERIFY(!AiImportDraft::tryParse(Json::parse(json.toStdString())));
    }

    void statuses() {
        QCOMPARE(parseDraftStatus(Json("needs_extraction")), AiDraftStatus::needsExtraction);
        QCOMPARE(parseDraftStatus(Json("confirming")), AiDraftStatus::confirming);
        QCOMPARE(parseDraftStatus(Json("expired")), AiDraftStatus::expired);
        // Wrong case, null and a number all end as failed, like the real "failed".
        for (const Json& v : {Json("failed"), Json("READY"), Json(nullptr), Json(2)})
            QCOMPARE(parseDraftStatus(v), AiDraftStatus::failed);
        // Seven entries go in and five come out: the one without an index and the one with "x" are
        // dropped. " 7 " is accepted as 7, while the unknown and the missing status both turn into
        // error.
        const auto d = AiImportDraft::tryParse(parse(R"({"id":1,"rows":[
            {"index":" 7 ","status":"skip"},{"status":"create"},{"index":2,"status":"error"},
            {"index":3,"status":"weird"},{"index":4},{"index":"x"},{"index":5,"status":"update"}]})"));
        QCOMPARE(d->rows.size(), 5);
        QCOMPARE(d->rows[0].index, 7);
        QCOMPARE(d->rows[0].status, AiRowStatus::skip);
        QCOMPARE(d->rows[1].index, 2);
        QCOMPARE(d->rows[2].status, AiRowStatus::error);
        QCOMPARE(d->rows[3].status, AiRowStatus::error);
        QCOMPARE(d->rows[4].status, AiRowStatus::update);
        // Counted from the rows when there is no summary object.
        QCOMPARE(d->summary, (AiImportSummary{0, 1, 1, 3}));
    }

    // For an object without "message" the texts follow the order of its members, phone before name
    // here.
    void messages() {
        QCOMPARE(aiMessages(parse(R"({"phone":["bad phone"],"name":"  no name "})")),
                 (QStringList{u"bad phone"_s, u"no name"_s}));
        // With a "message" the other members are ignored, and its blanks are kept.
        QCOMPARE(aiMessages(parse(R"({"message":" whole ","x":"y"})")), QStringList{u" whole "_s});
        // The empty text and the number are passed over; the padded text is trimmed, and the
        // object gives its message.
        QCOMPARE(aiMessages(parse(R"(["", "  padded  ", 3, {"message":"m"}])")), (QStringList{u"padded"_s, u"m"_s}));
        QVERIFY(aiMessages(parse("5")).isEmpty());
    }

    void numbers_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("has");
        QTest::addColumn<double>("value");
        QTest::newRow("grouped") << QByteArray(R"("1 500")") << true << 1500.0;
        QTest::newRow("padded fraction") << QByteArray(R"(" 12.5 ")") << true << 12.5;
        QTest::newRow("number") << QByteArray("7.25") << true << 7.25;
        // A decimal comma is refused and not read as 1.5 or 15.
        QTest::newRow("comma") << QByteArray(R"("1,5")") << false << 0.0;
        QTest::newRow("letters") << QByteArray(R"("abc")") << false << 0.0;
        QTest::newRow("blank") << QByteArray(R"("  ")") << false << 0.0;
        QTest::newRow("bool") << QByteArray("true") << false << 0.0;
    }
    void numbers() {
        QFETCH(QByteArray, json);
        QFETCH(bool, has);
        QFETCH(double, value);
        const auto n = aiNum(Json::parse(json.toStdString()));
        QCOMPARE(n.has_value(), has);
        if (has) QCOMPARE(*n, value);
        // Whole numbers do not depend on the table and are checked again for each of its rows.
        // -3.9 goes toward zero to -3, while the text "12.5" is refused and not cut to 12.
        QCOMPARE(aiInt(Json(" 12 ")), 12);
        QCOMPARE(aiInt(Json(-3.9)), -3);
        QVERIFY(!aiInt(Json("12.5")));
    }

    void optionsAndColumns() {
        // Mixes usable and unusable members in each part, so that one bad value is shown not to
        // spoil its neighbours.
        const auto d = AiImportDraft::tryParse(parse(R"({"id":"a","version":"4","target":"clients",
            "file_name":"c.xlsx","columns":[{"key":"name","label":""},{"key":3},{"key":"phone","label":"Tel"},7],
            "options":{"stock_mode":"kirim","include_debts":1,"include_balances":true,"supplier_id":"9"},
            "available_stock_modes":["catalog",3,"kirim"],
            "summary":{"create":2,"update":"1","skip":null,"error":4,"created":9},
            "result":{"created":"3","failed":2,"row_errors":[{"row":4.9,"message":"x"},{"row":" 8 ","message":"y"},
               {"row":"z","message":"w"},{"message":3}]}})"));
        QCOMPARE(d->version, 4);
        QCOMPARE(d->fileName, u"c.xlsx"_s);
        // The empty label takes the key "name"; the column with a numeric key and the bare 7 are
        // gone.
        QCOMPARE(d->columns, (QList<AiImportColumn>{{u"name"_s, u"name"_s}, {u"phone"_s, u"Tel"_s}}));
        QCOMPARE(d->options.stockMode, u"kirim"_s);
        // The 1 in the JSON is not a literal true.
        QVERIFY(!d->options.includeDebts);
        QVERIFY(d->options.includeBalances);
        QCOMPARE(d->options.supplierId, 9);
        QCOMPARE(d->availableStockModes, (QStringList{u"catalog"_s, u"kirim"_s}));
        // "1" is read as 1 and null as 0; "created" is not a summary key and has no effect.
        QCOMPARE(d->summary, (AiImportSummary{2, 1, 0, 4}));
        QCOMPARE(d->result->created, 3);
        QCOMPARE(d->result->failed, 2);
        // The entry whose message is 3 is dropped; the one with row "z" stays under row 0.
        QCOMPARE(d->result->rowErrors, (QList<AiImportRowError>{{4, u"x"_s}, {8, u"y"_s}, {0, u"w"_s}}));
        QVERIFY(!AiImportOptions::fromJson(parse(R"({"include_debts":"1"})")).includeDebts);
        QVERIFY(AiImportOptions::fromJson(parse(R"({"include_debts":true})")).includeDebts);
    }

    void rowFields() {
        const auto row =
            AiImportRow::tryParse(parse(R"({"index":1,"source_row":"5","fields":{"name":"A","debt_amount":"1 000"},
            "errors":{"phone":["bad"]},"notes":[" n "],"low_confidence":["phone",2]})"));
        QCOMPARE(row->sourceRow, 5);
        QCOMPARE(row->errors, QStringList{u"bad"_s});
        QCOMPARE(row->notes, QStringList{u"n"_s});
        QCOMPARE(row->lowConfidence, QSet<QString>{u"phone"_s});
        QCOMPARE(row->field(u"name"_s)->get<std::string>(), std::string("A"));
        // The phone is named in errors and low_confidence, yet it is no field, so the lookup gives
        // nullptr.
        QVERIFY(!row->field(u"phone"_s));
        // A list in place of the fields gives an empty object, and the row survives.
        QVERIFY(AiImportRow::tryParse(parse(R"({"index":2,"fields":[1]})"))->fields().empty());
    }

    // Five minutes past is 300 s, within the 600 s allowed; eleven is 660 s, beyond it.
    void expiry_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("minutesPast");
        QTest::addColumn<bool>("expired");
        QTest::newRow("ready 5 min") << u"ready"_s << 5 << false;
        QTest::newRow("ready 11 min") << u"ready"_s << 11 << true;
        QTest::newRow("extracting 60 min") << u"extracting"_s << 60 << false;
        QTest::newRow("confirming 60 min") << u"confirming"_s << 60 << false;
        QTest::newRow("done 60 min") << u"done"_s << 60 << false;
        // A negative value puts expires_at an hour ahead, which shows that the status alone is
        // enough.
        QTest::newRow("expired, future") << u"expired"_s << -60 << true;
        QTest::newRow("needs_extraction 11 min") << u"needs_extraction"_s << 11 << true;
    }
    void expiry() {
        QFETCH(QString, status);
        QFETCH(int, minutesPast);
        QFETCH(bool, expired);
        const QDateTime now = QDateTime::fromString(u"2026-03-01T12:00:00Z"_s, Qt::ISODate);
        Json j{{"id", 1},
               {"status", status.toStdString()},
               {"expires_at", now.addSecs(-60 * minutesPast).toString(Qt::ISODate).toStdString()}};
        QCOMPARE(AiImportDraft::tryParse(j)->isExpired(now), expired);
        // Without a time, only the expired status may still expire the draft.
        j.erase("expires_at");
        QCOMPARE(AiImportDraft::tryParse(j)->isExpired(now), status == u"expired");
    }

    void totalsAndCopies() {
        const auto d = AiImportDraft::tryParse(parse(R"({"id":1,"summary":{"create":9},"rows":[
            {"index":0,"status":"create","fields":{"debt_amount":"1 500"}},
            {"index":1,"status":"update","fields":{"debt_amount":250.5}},
            {"index":2,"status":"skip","fields":{"debt_amount":100}},
            {"index":3,"status":"error","fields":{"debt_amount":100}},
            {"index":4,"status":"create","fields":{"debt_amount":"1,5"}},
            {"index":5,"status":"create","fields":{"debt_amount":null}}]})"));
        // 1500 + 250.5 from the create and update rows. "1,5" and null add nothing, and the two
        // amounts of 100 belong to a skipped row and a row in error.
        QCOMPARE(d->totalDebt(), 1750.5);
        AiImportOptions o;
        o.includeDebts = true;
        const AiImportDraft sameRows = d->copyWith(o);
        // The service's 9 stays although three rows are to be created, because no rows were
        // passed.
        QCOMPARE(sameRows.summary.create, 9);
        QVERIFY(sameRows.options.includeDebts);
        QList<AiImportRow> rows = d->rows;
        const Json renamed{{"name", "B"}};
        // Moves row 0 from create to skip and replaces its fields, so its debt is gone from the
        // copy.
        rows[0] = rows[0].copyWith(AiRowStatus::skip, &renamed);
        const AiImportDraft recounted = d->copyWith(o, rows);
        // Now counted: rows 4 and 5 to create, 1 to update, 0 and 2 skipped, 3 in error.
        QCOMPARE(recounted.summary, (AiImportSummary{2, 1, 2, 1}));
        QCOMPARE(recounted.rows[0].field(u"name"_s)->get<std::string>(), std::string("B"));
        QVERIFY(d->rows[0].field(u"debt_amount"_s));  // the original is untouched
        QCOMPARE(AiImportDraft::tryParse(parse(R"({"id":1})"))->totalDebt(), 0.0);
    }
};

BEXLORA_TEST(AiImportModelsTest)
#include "ai_import_models_test.moc"
