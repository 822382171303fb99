/*
 * Drives the rows model and the returnspage text helpers directly, with no page or service in
 * between. Rows are built as Json inside the test, given to the model or straight to a helper, and
 * the outcome is compared with fixed ids and Uzbek texts. The table-driven slots keep each row as
 * JSON text and parse it in the test body, so one table can hold odd shapes such as a list for an
 * id.
 */
#include "features/returns/presentation/returns_page_rows_model.h"

#include "testkit/test_registry.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

class ReturnsPageRowsModelTest : public QObject {
    Q_OBJECT
private slots:
    // A next page is inserted after the rows; a new first page replaces them.
    void pagesAppend() {
        ReturnsPageRowsModel model(ReturnsPageRowsModel::Rows::history);
        // Attached before the first setRows, so the model's signals are checked against its row
        // count through every change below.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        model.setRows({Json{{"id", 1}, {"kind", "write_off"}}});
        model.appendRows({Json{{"id", 2}, {"kind", "customer_return"}}, Json{{"id", "3"}}});
        model.appendRows({});
        QCOMPARE(model.rowCount(), 3);
        // setRows announces no insertion and neither does the empty page, so the two-row page
        // accounts for the single signal.
        QCOMPARE(inserts.size(), 1);
        // Arguments 1 and 2 of rowsInserted are the first and last new row: one row was there, so
        // two more take places 1 and 2.
        QCOMPARE(inserts.first().at(1).toInt(), 1);
        QCOMPARE(inserts.first().at(2).toInt(), 2);
        QCOMPARE(model.data(model.index(1)).toString(), u"Mijozdan qaytarish #2"_s);
        QCOMPARE(model.data(model.index(2), ReturnsPageRowsModel::IdRole).toLongLong(), 3);
        model.setRows({});
        QCOMPARE(model.rowCount(), 0);
    }

    // The id a row opens: a number truncated, a numeric text read; anything else none.
    void theIdARowOpens_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<qint64>("id");
        QTest::newRow("integer") << u"{\"id\":12}"_s << qint64(12);
        QTest::newRow("fraction") << u"{\"id\":12.9}"_s << qint64(12);
        QTest::newRow("text") << u"{\"id\":\" 7 \"}"_s << qint64(7);
        // The -1 stands for no id: value_or(-1) in the test turns the empty optional into it.
        QTest::newRow("word") << u"{\"id\":\"x\"}"_s << qint64(-1);
        QTest::newRow("missing") << u"{}"_s << qint64(-1);
        QTest::newRow("a list") << u"{\"id\":[1]}"_s << qint64(-1);
    }
    void theIdARowOpens() {
        QFETCH(QString, row);
        QFETCH(qint64, id);
        QCOMPARE(returnspage::rowId(Json::parse(row.toStdString())).value_or(-1), id);
    }

    // A request's title names its operation; every other operation reads as the returns title.
    void aRequestsTexts_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("a refund")
            << u"{\"id\":4,\"operation\":\"refund\",\"status\":\"accepted\",\"initiating_shop_name\":\"A\","
               u"\"destination_shop_name\":\"B\"}"_s
            << u"Pulni qaytarish #4"_s << u"A → B\nIkkala biznes tasdiqlagan"_s;
        // Missing shop names still leave the arrow with its spaces, and a missing status becomes a
        // dash.
        QTest::newRow("no operation, no shops, no status")
            << u"{\"id\":5}"_s << u"Qaytarish va hisobdan chiqarish #5"_s << u" → \n—"_s;
    }
    void aRequestsTexts() {
        QFETCH(QString, row);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        const Json r = Json::parse(row.toStdString());
        QCOMPARE(returnspage::linkedTitle(r), title);
        QCOMPARE(returnspage::linkedSubtitle(r), subtitle);
    }
};

BEXLORA_TEST(ReturnsPageRowsModelTest)
#include "returns_page_rows_model_test.moc"
