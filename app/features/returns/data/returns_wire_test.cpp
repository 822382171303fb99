/*
 * Checks how loosely typed JSON from the server becomes rows and display text for returns. Each
 * slot with a _data partner runs once per row: the partner supplies JSON as text and the expected
 * string, and the slot parses the one and compares with the other. Throughout, a null value must
 * come out as "—" and a text that cannot be read as a date or number must come out unchanged.
 */
#include "features/returns/data/returns_wire.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

class ReturnsWireTest : public QObject {
    Q_OBJECT
private slots:
    void rowsAreTheObjectsOfAList() {
        QVERIFY(returnRows(Json()).isEmpty());
        QVERIFY(returnRows(Json{{"a", 1}}).isEmpty());
        // The 5 and the "x" are dropped and the order is kept, so four elements leave two rows and
        // rows[1] has id 2.
        const QList<Json> rows = returnRows(Json::array({Json{{"id", 1}}, 5, Json{{"id", 2}}, "x"}));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1]["id"].get<int>(), 2);
        QCOMPARE(returnText(Json()), u"—"_s);
        QCOMPARE(returnText(Json(12)), u"12"_s);
        QCOMPARE(returnText(Json(12.5)), u"12.5"_s);
    }

    void dates_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("shown");
        const QDateTime instant(QDate(2024, 3, 5), QTime(9, 7), Qt::UTC);
        // The expected text is worked out in the machine's own zone, so the row holds wherever the
        // test runs.
        const QDateTime local = instant.toLocalTime();
        QTest::newRow("a date") << u"\"2024-03-05\""_s << u"05.03.2024"_s;
        QTest::newRow("a date-time in UTC") << u"\"2024-03-05T09:07:00Z\""_s << local.toString(u"dd.MM.yyyy HH:mm"_s);
        QTest::newRow("with blanks") << u"\"  2024-03-05  \""_s << u"05.03.2024"_s;
        QTest::newRow("a year of three digits") << u"\"0242-03-05\""_s << u"05.03.0242"_s;
        QTest::newRow("no date") << u"\"kecha\""_s << u"kecha"_s;
        QTest::newRow("blank") << u"\"  \""_s << u"—"_s;
        QTest::newRow("none") << u"null"_s << u"—"_s;
    }
    void dates() {
        QFETCH(QString, json);
        QFETCH(QString, shown);
        QCOMPARE(formatReturnDate(Json::parse(json.toStdString())), shown);
    }

    void quantityLines_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a box of 24")
            << uR"({"quantity":"2","base_quantity":"24","unit_mode":"original","unit_name":"quti","base_unit_name":"dona"})"_s
            << u"2 quti · 24 dona"_s;
        // In base mode only the base quantity is shown, and "5.000" loses its zeros.
        QTest::newRow("in the base unit")
            << uR"({"quantity":5,"base_quantity":"5.000","unit_mode":"base","unit_name":"quti","base_unit_name":"dona"})"_s
            << u"5 dona"_s;
        QTest::newRow("fractions and no names")
            << uR"({"quantity":"1.5","base_quantity":"1500"})"_s << u"1.50 — · 1,500 —"_s;
    }
    void quantityLines() {
        QFETCH(QString, line);
        QFETCH(QString, shown);
        QCOMPARE(formatReturnQuantityLine(Json::parse(line.toStdString())), shown);
    }

    void rates_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a large rate") << u"\"12800\""_s << u"12,800.00"_s;
        QTest::newRow("a small one") << u"\"0.000078125\""_s << u"0.000078125"_s;
        // An exponent must be written out: 7.8e-05 becomes 0.000078.
        QTest::newRow("sent as a number") << u"7.8e-05"_s << u"0.000078"_s;
        QTest::newRow("one") << u"1"_s << u"1.00"_s;
        // The first digit other than zero stands in the 13th place, so nothing of it is left and
        // the two-place minimum shows 0.00.
        QTest::newRow("beyond twelve places") << u"\"0.0000000000004\""_s << u"0.00"_s;
        QTest::newRow("none") << u"null"_s << u"—"_s;
        QTest::newRow("no number") << u"\"kelishilgan\""_s << u"kelishilgan"_s;
    }
    void rates() {
        QFETCH(QString, json);
        QFETCH(QString, shown);
        QCOMPARE(formatReturnRate(Json::parse(json.toStdString())), shown);
    }
};

BEXLORA_TEST(ReturnsWireTest)
#include "returns_wire_test.moc"
