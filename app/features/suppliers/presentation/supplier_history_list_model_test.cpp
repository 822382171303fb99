/*
 * Checks the history model's row order, what each row opens, and the texts made for its cells. The
 * first test fills a model with one return and five transactions and compares the rows built all
 * at once with those fetched one at a time. The second needs no model: it formats hand-made rows
 * in Russian and compares them with a table. The language is shared by the whole process, so it is
 * put back after each test.
 */
#include "features/suppliers/presentation/supplier_history_list_model.h"

#include "shared/l10n/l10n.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"
#include "theme/app_colors.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {
// Each record gets the same creation time, so dates cannot decide the order the tests expect.
SupplierTransaction historyRecord(std::optional<qint64> id, QString type, std::optional<double> amount) {
    SupplierTransaction t;
    t.transactionId = id;
    t.type = std::move(type);
    t.amount = amount;
    t.createdAt = u"2025-03-05T09:07:00"_s;
    return t;
}

// The remaining amount is the one value that varies, which lets a test tie the debt note to it
// alone.
SupplierSaleSummary historySale(double remaining) {
    SupplierSaleSummary s;
    s.reference = u"#77"_s;
    s.currencyCode = u"UZS"_s;
    s.goodsAmount = 300;
    s.remainingAmount = remaining;
    return s;
}
}  // namespace

class SupplierHistoryListModelTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // QtTest runs this after each data row too, so the Russian set in cells does not leak into a
    // test that expects Uzbek labels.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Returns come first whatever their dates; a cancelled sale is a plain row that opens its
    // record; a row without an id, or with 0, opens nothing.
    void rowsAndWhatTheyOpen() {
        SupplierHistory history;
        history.currencyCode = u"UZS"_s;
        SupplierTransaction sale = historyRecord(5, u"kirim"_s, 300);
        sale.saleSummary = historySale(0);
        // The copy keeps the sale summary, so the cancelled flag alone must turn it from a sale
        // into a plain row.
        SupplierTransaction cancelledSale = sale;
        cancelledSale.transactionId = 6;
        cancelledSale.isCancelled = true;
        history.transactions = {historyRecord(1, u"kirim"_s, 10), sale, cancelledSale, historyRecord(0, u"chiqim"_s, 5),
                                historyRecord(std::nullopt, u"chiqim"_s, 5)};
        history.returnAdjustments = {{.amount = 40, .currencyCode = u"UZS"_s, .date = u"2030-01-01"_s}};

        SupplierHistoryListModel model;
        // The tester is attached before the history is set, so it also watches the reset that
        // fills the model.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setHistory(history);
        QCOMPARE(model.rowCount(), 6);
        QVERIFY(model.rows().at(0).isReturn());
        QList<std::optional<qint64>> opens;
        QList<bool> sales;
        for (const SupplierHistoryRow& row : model.rows()) {
            opens << row.opensRecord();
            sales << row.isSale();
        }
        // Row 2 is the live sale: it has id 5, yet gives no record to open because it counts as a
        // sale. The cancelled one in row 3 gives its id, 6.
        QCOMPARE(opens, (QList<std::optional<qint64>>{std::nullopt, 1, std::nullopt, 6, std::nullopt, std::nullopt}));
        QCOMPARE(sales, (QList<bool>{false, false, true, false, false, false}));
        // What the view asks for, row by row, is the same rows in the same order.
        QList<bool> openable;
        for (int i = 0; i < model.rowCount(); ++i) {
            QCOMPARE(*model.rowAt(i), model.rows().at(i));
            openable << model.index(i).data(SupplierHistoryListModel::OpenableRole).toBool();
        }
        // Row 2 is openable as a sale, rows 1 and 3 through their record ids.
        QCOMPARE(openable, (QList<bool>{false, true, true, true, false, false}));
        // Six rows are numbered 0 to 5, so 6 is the first number out of range.
        QVERIFY(!model.rowAt(6));

        // Row 3 is the cancelled sale: one return, then transaction 2. Its label is that of a
        // plain record although it still carries a sale summary.
        const SupplierHistoryCells struck = supplierHistoryCells(model.rows().at(3));
        QVERIFY(struck.struck);
        QCOMPARE(struck.amountColor, AppColors::muted());
        QCOMPARE(struck.status->label, u"Bekor qilingan"_s);
        QCOMPARE(struck.kind.label, u"Kirim"_s);
    }

    void cells_data() {
        // An index into the rows list built in cells, so the two must keep the same order.
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("description");
        QTest::newRow("income") << 0 << u"Приход"_s << u"10 UZS"_s << QString() << u"—"_s;
        // A missing amount is shown as zero with the currency. The stored English description
        // comes out in Russian, keeping the number 12 and the shop's name, brackets included.
        QTest::newRow("no amount") << 1 << u"Расход"_s << u"0 UZS"_s << QString()
                                   << u"Подтверждение транзакции №12 — Shop (A): приход"_s;
        // A negative remainder still makes a debt note and keeps its sign; the zero in the next
        // case leaves the note empty.
        QTest::newRow("sale with debt") << 2 << u"Продажа"_s << u"300 UZS"_s << u"Долг: -50 UZS"_s << u"Продажа #77"_s;
        QTest::newRow("settled sale") << 3 << u"Продажа"_s << u"300 UZS"_s << QString() << u"Продажа #77"_s;
        // The return's own currency, USD, wins over the UZS given to its row. A document id of 9
        // appears in the description, and without one the text is general.
        QTest::newRow("return with a document")
            << 4 << u"Возврат"_s << u"40 USD"_s << QString() << u"Документ возврата #9"_s;
        QTest::newRow("return") << 5 << u"Возврат"_s << u"40 USD"_s << QString() << u"Возврат поставщику"_s;
    }
    void cells() {
        QFETCH(int, which);
        QFETCH(QString, kind);
        QFETCH(QString, amount);
        QFETCH(QString, note);
        QFETCH(QString, description);
        SupplierTransaction noAmount = historyRecord(2, u"chiqim"_s, std::nullopt);
        noAmount.description = u"Transaction confirmation #12 - debt from Shop (A)"_s;
        SupplierTransaction withDebt = historyRecord(3, u"kirim"_s, 300);
        withDebt.saleSummary = historySale(-50);
        SupplierTransaction settled = withDebt;
        settled.saleSummary = historySale(0);
        const QList<SupplierHistoryRow> rows{
            {historyRecord(1, u"kirim"_s, 10), u"UZS"_s},
            {noAmount, u"UZS"_s},
            {withDebt, u"UZS"_s},
            {settled, u"UZS"_s},
            {SupplierReturnAdjustment{.amount = 40, .currencyCode = u"USD"_s, .returnDocumentId = 9}, u"UZS"_s},
            {SupplierReturnAdjustment{.amount = 40, .currencyCode = u"USD"_s}, u"UZS"_s}};
        // The language has to be set before the cells are made, since their texts are fixed at
        // that moment.
        l10n::setLanguage(u"ru");
        const SupplierHistoryCells c = supplierHistoryCells(rows.at(which));
        QCOMPARE(c.kind.label, kind);
        QCOMPARE(c.amount, amount);
        QCOMPARE(c.amountNote, note);
        QCOMPARE(c.description, description);
    }
};

BEXLORA_TEST(SupplierHistoryListModelTest)
#include "supplier_history_list_model_test.moc"
