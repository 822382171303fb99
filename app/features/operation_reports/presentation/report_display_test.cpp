/*
 * Checks the report screens' display rules on small JSON rows: payment labels, signed profits,
 * currency lookup, dates and quantities. It also covers the date picker's range, the table model's
 * paging and the lines of the details dialog. Rows are mostly built through the same JSON parsers
 * as the models use, so a change in parsing can fail these tests too. Expected texts are Uzbek,
 * except where a test switches the language itself.
 */
#include "features/operation_reports/presentation/report_display.h"

#include "features/operation_reports/presentation/report_details_dialog.h"
#include "features/operation_reports/presentation/report_table_model.h"
#include "features/operation_reports/presentation/report_toolbar.h"
#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"
#include "theme/app_colors.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace opreports;

namespace {
OperationReportRow saleRow(const char* raw) { return OperationReportRow::fromSaleJson(Json::parse(raw)); }
}  // namespace

class ReportDisplayTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this after each test function and each data row, so the switch to Russian in
    // datesAndQuantities cannot leak into tests that expect Uzbek.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void paymentLabels_data() {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QStringList>("labels");
        // The sent "other" includes the card sum here: 800 - 500 leaves 300, so the other label
        // appears beside cash and card.
        QTest::newRow("other beyond card") << QByteArray(R"({"id":1,"cash":1000,"card":500,"other":800})")
                                           << QStringList{u"Naqd \u00b7 Karta \u00b7 Boshqa"_s};
        // With equal sums nothing remains beyond the card, 500 - 500 = 0, and only the card label
        // is left.
        QTest::newRow("other covered by card")
            << QByteArray(R"({"id":1,"card":500,"other":500})") << QStringList{u"Karta"_s};
        // The "unknown" sum arrives as a string and still counts towards other. No card sum is
        // taken off it, so 5 is enough for the label.
        QTest::newRow("unknown counts as it is") << QByteArray(R"({"id":1,"unknown":"5","other":0,"credit":1})")
                                                 << QStringList{u"Nasiya / Qarz \u00b7 Boshqa"_s};
        QTest::newRow("nothing paid") << QByteArray(R"({"id":1})") << QStringList{};
        // The row's own cash of 5 must not show, since the amounts list takes over. UZS has no
        // breakdown and yields no entry, and EUR lists cash before terminal although the JSON has
        // them the other way round.
        QTest::newRow("per currency, empty left out")
            << QByteArray(R"({"id":1,"cash":5,"amounts":[{"currency_code":"USD","payment_breakdown":{"bank_account":2}},
                {"currency_code":"UZS"},{"currency_code":"EUR","payment_breakdown":{"terminal":1,"cash":1}}]})")
            << QStringList{u"USD: Bank hisob"_s, u"EUR: Naqd \u00b7 Terminal"_s};
        // An empty list still marks the row as per-currency, so the cash of 5 produces no label.
        QTest::newRow("empty amounts list") << QByteArray(R"({"id":1,"cash":5,"amounts":[]})") << QStringList{};
    }
    void paymentLabels() {
        QFETCH(QByteArray, row);
        QFETCH(QStringList, labels);
        // The namespace is spelled out because this slot has the same name and would hide the free
        // function inside the class.
        QCOMPARE(opreports::paymentLabels(OperationReportRow::fromSaleJson(Json::parse(row.toStdString()))), labels);
    }

    void profitAndAmounts() {
        const auto loss = ReportProfitLine::of(-1500, u"UZS"_s);
        QCOMPARE(loss->text, u"\u22121 500 UZS"_s);
        QCOMPARE(loss->color(), AppColors::errorColor());
        // Zero counts as a gain: it takes the plus sign and the positive colour.
        const auto zero = ReportProfitLine::of(0, u"UZS"_s);
        QCOMPARE(zero->text, u"+0 UZS"_s);
        QCOMPARE(zero->color(), QColor(0x17B26A));
        QVERIFY(!ReportProfitLine::of(std::nullopt, u"UZS"_s));

        // Per-currency amounts with their own codes; else the total in the view's currency.
        const OperationReportRow split = saleRow(
            R"({"id":1,"total":9,"profit":1,"amounts":[{"amount":100,"currency_code":"USD","profit":-2},{"amount":5000,"currency_code":"UZS"}]})");
        // RUB is passed as the view's currency to show that it is ignored when the amounts carry
        // their own codes; the row's total of 9 and profit of 1 are ignored as well.
        SaleReportAmount a = SaleReportAmount::of(split, u"RUB"_s, false);
        QCOMPARE(a.lines.size(), 2);
        QCOMPARE(a.lines[0].amount, u"100 USD"_s);
        QCOMPARE(a.lines[0].profit->text, u"\u22122 USD"_s);
        // The UZS amount was sent without a profit, which must stay unset and not turn into "+0".
        QCOMPARE(a.lines[1].profit, std::nullopt);
        const OperationReportRow whole = saleRow(R"({"id":2,"total":2500.5,"profit":300})");
        a = SaleReportAmount::of(whole, u"UZS"_s, false);
        QCOMPARE(a.lines.size(), 1);
        QCOMPARE(a.lines[0].amount, u"2 500.5 UZS"_s);
        QCOMPARE(a.lines[0].profit->text, u"+300 UZS"_s);
        // A cancelled sale shows no profit.
        QCOMPARE(SaleReportAmount::of(whole, u"UZS"_s, true).lines[0].profit, std::nullopt);
    }

    void currencyCode() {
        // Currency 2 is in the catalogue without a code, to tell "found but has no code" apart
        // from "not found".
        const QList<Currency> catalogue{{1, u"So'm"_s, u"UZS"_s}, {2, u"Dollar"_s, std::nullopt}};
        // The shop's currency, id 5, is missing from the catalogue, so KZT can only come from the
        // fallback.
        UserShop shop{.id = 3, .currency = Currency{5, std::nullopt, u"KZT"_s}};
        QCOMPARE(reportCurrencyCode(catalogue, shop, 1), u"UZS"_s);
        QCOMPARE(reportCurrencyCode(catalogue, shop, 2), QString());
        QCOMPARE(reportCurrencyCode(catalogue, shop, 5), u"KZT"_s);
        QCOMPARE(reportCurrencyCode({}, shop, 5), u"KZT"_s);
        // Id 9 is in neither source, and the next check has no shop to fall back to; both give an
        // empty code.
        QCOMPARE(reportCurrencyCode(catalogue, shop, 9), QString());
        QCOMPARE(reportCurrencyCode(catalogue, std::nullopt, 5), QString());
    }

    void datesAndQuantities() {
        QCOMPARE(reportRowDate(u"2024-03-05T14:07:00"_s, true), u"05.03.2024 14:07"_s);
        QCOMPARE(reportRowDate(u"2024-03-05T14:07:00"_s, false), u"05.03.2024"_s);
        // Text that does not parse as a date is shown unchanged.
        QCOMPARE(reportRowDate(u"kecha"_s, true), u"kecha"_s);
        QCOMPARE(reportQuantity(0), u"\u2014"_s);
        QCOMPARE(reportQuantity(2.5), u"2.5 birlik"_s);
        // The unit is looked up at each call, so the new language applies at once.
        l10n::setLanguage(u"ru");
        QCOMPARE(reportQuantity(1200), u"1 200 ед."_s);
    }

    void pickerAndChips() {
        const QDate today(2024, 3, 5);
        // The end of the range is cut to today: 9 April becomes 5 March, while the start, already
        // past, stays.
        QCOMPARE(reportPickerPreselection({QDate(2024, 3, 1), QDate(2024, 4, 9)}, today),
                 (FeedDateRange{QDate(2024, 3, 1), today}));
        // A range that lies wholly in the future collapses to today on both ends.
        QCOMPARE(reportPickerPreselection({QDate(2024, 5, 1), QDate(2024, 6, 1)}, today),
                 (FeedDateRange{today, today}));
        QCOMPARE(reportPickerFirstDay, QDate(2000, 1, 1));
        QCOMPARE(reportPeriodChipLabel(FeedPeriod::custom, FeedDateRange{QDate(2024, 3, 1), today}),
                 u"01.03.2024 \u2014 05.03.2024"_s);
        QCOMPARE(reportPeriodChipLabel(FeedPeriod::custom, std::nullopt), u"Davrni tanlash"_s);
    }

    // Further pages are appended and the footer follows the paging state.
    void tableModel() {
        ReportTableModel model;
        // The tester listens to the model's signals and reports broken model rules as failures of
        // this test, so each setReport below is checked beyond the explicit comparisons.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QList<OperationReportRow> rows;
        for (int i = 1; i <= 3; ++i) rows << OperationReportRow{.id = i, .title = QString::number(i)};
        model.setReport(rows, OperationReportType::sales, u"UZS"_s, true, false);
        // Three rows plus the footer, which is there because more pages remain.
        QCOMPARE(model.rowCount(), 4);
        QVERIFY(model.isFooter(3));
        QCOMPARE(model.index(3).data().toString(), u"Yana ko‘rsatish"_s);
        // The counters are connected after the first setReport, so they measure only the updates
        // that follow.
        int resets = 0;
        int inserted = 0;
        connect(&model, &QAbstractItemModel::modelReset, this, [&] { ++resets; });
        connect(&model, &QAbstractItemModel::rowsInserted, this,
                [&](const QModelIndex&, int first, int last) { inserted += last - first + 1; });
        // The same rows with loading turned on: only the footer's state changes, and no reset may
        // happen.
        model.setReport(rows, OperationReportType::sales, u"UZS"_s, true, true);
        QVERIFY(model.index(3).data(ReportTableModel::LoadingMoreRole).toBool());
        // The three known rows stay in front, so the model must insert the two new ones and not
        // reset, which would lose the view's position. With no more pages the footer goes: 3 + 2 =
        // 5 rows.
        rows << OperationReportRow{.id = 4} << OperationReportRow{.id = 5};
        model.setReport(rows, OperationReportType::sales, u"UZS"_s, false, false);
        QCOMPARE(resets, 0);
        QCOMPARE(inserted, 2);
        QCOMPARE(model.rowCount(), 5);
        QVERIFY(!model.isFooter(4));
        // Dropping the first two rows leaves ids 3, 4 and 5. This no longer continues the old
        // list, so one reset is expected.
        model.setReport(rows.mid(2), OperationReportType::sales, u"UZS"_s, false, false);
        QCOMPARE(resets, 1);
        QCOMPARE(model.rowAt(0)->id, 3);
    }

    void detailsLines() {
        // The second argument is the view's currency id. Item two is in currency 2 and has only a
        // cost amount; item three has neither quantity nor amount.
        const OperationReportRow row = OperationReportRow::fromDocumentJson(
            Json::parse(R"({"id":9,"status":"cancelled","created_at":"2024-03-05T09:30:00",
                "items":[{"product_name":"Un","currency_id":1,"base_quantity":2,"amount":3000},
                         {"currency_id":2,"base_quantity":1,"cost_amount":7},
                         {"product_name":"Tuz","currency_id":1}]})"),
            1);
        ReportDetailsDialog dialog(row, u"UZS"_s);
        // Each item is listed whatever its currency, but the totals cover currency 1 alone:
        // quantity 2 and not 2 + 1, amount 3 000 and not 3 007. A nameless item gets a dash, and
        // an item without an amount shows only its quantity.
        const QList<std::pair<QString, QString>> expected{{u"Sana"_s, u"05.03.2024 09:30"_s},
                                                          {u"Holat"_s, u"Bekor qilingan"_s},
                                                          {u"Un"_s, u"2 birlik \u00b7 3 000"_s},
                                                          {u"\u2014"_s, u"1 birlik \u00b7 7"_s},
                                                          {u"Tuz"_s, u"0 birlik"_s},
                                                          {QString(), u"2 birlik \u00b7 3 000 UZS"_s}};
        QCOMPARE(dialog.lines(), expected);
    }
};

BEXLORA_TEST(ReportDisplayTest)
#include "report_display_test.moc"
