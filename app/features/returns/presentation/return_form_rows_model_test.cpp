/*
 * Checks how source documents and products become row entries, and which signals the model sends
 * when its list grows or is replaced. The first test goes through returnFormRowEntry alone,
 * without a model; the second feeds handmade entries to setRows and counts resets and insertions.
 */
#include "features/returns/presentation/return_form_rows_model.h"

#include "features/returns/presentation/return_form_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

class ReturnFormRowsModelTest : public QObject {
    Q_OBJECT
private slots:
    void entriesOfSourcesAndProducts() {
        widgettest::prepareApplication();
        const Json sale = returnformtest::formSource(5, "Aziz", Json::array());
        const ReturnFormRowEntry shown = returnFormRowEntry(sale, false);
        // The title carries 1005, not the 5 handed to formSource.
        QCOMPARE(shown.title, u"#1005 · Aziz"_s);
        QCOMPARE(shown.subtitle, u"05.03.2025"_s);
        QVERIFY(shown.enabled);
        // Neither counterparty nor date is given, so both show as dashes, and the reason for the
        // refusal takes the second line of the subtitle.
        Json bare{{"id", 8}, {"available", false}, {"unsupported_reason", "Sotuv bekor qilingan"}};
        const ReturnFormRowEntry gone = returnFormRowEntry(bare, false);
        QCOMPARE(gone.title, u"#8 · —"_s);
        QCOMPARE(gone.subtitle, u"—\nSotuv bekor qilingan"_s);
        QVERIFY(!gone.enabled);
        // Linked, but with nobody on the other side: never chosen.
        Json stranded = returnformtest::formLinkedSource(9, {});
        QVERIFY(!returnFormRowEntry(stranded, false).enabled);
        // A product without a unit gets the dash as its whole subtitle.
        const ReturnFormRowEntry product = returnFormRowEntry(Json{{"product_id", 4}, {"name", "Un"}}, true);
        QCOMPARE(product.title, u"Un"_s);
        QCOMPARE(product.subtitle, u"—"_s);
    }

    // A further page is inserted behind the rows; a new first page replaces them.
    void pagesAppend() {
        ReturnFormRowsModel model;
        // The tester listens to the model's signals and fails the test when they do not match its
        // rows.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        const QList<ReturnFormRowEntry> first{{u"#1"_s, u"a"_s, true}, {u"#2"_s, u"b"_s, false}};
        model.setRows(first);
        QCOMPARE(model.rowCount(), 2);
        QVERIFY(!(model.flags(model.index(1)) & Qt::ItemIsEnabled));
        QCOMPARE(model.data(model.index(0), ReturnFormRowsModel::SubtitleRole).toString(), u"a"_s);
        // Filling the empty model is itself a reset, so later checks compare with this count and
        // not with zero.
        const int resetsBefore = int(resets.size());
        // The full list is passed again with from = 2, the number of rows held, which is what
        // makes it an append.
        model.setRows(first + QList<ReturnFormRowEntry>{{u"#3"_s, u"c"_s, true}}, 2);
        QCOMPARE(int(resets.size()), resetsBefore);
        QCOMPARE(inserts.size(), 1);
        // Argument 1 of rowsInserted is the first new row: index 2, right behind the two old ones.
        QCOMPARE(inserts.first().at(1).toInt(), 2);
        // from defaults to 0, so this list replaces all three rows by a reset.
        model.setRows({{u"#9"_s, u"z"_s, true}});
        QCOMPARE(int(resets.size()), resetsBefore + 1);
        QCOMPARE(model.data(model.index(0)).toString(), u"#9"_s);
    }
};

BEXLORA_TEST(ReturnFormRowsModelTest)
#include "return_form_rows_model_test.moc"
