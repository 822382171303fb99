/*
 * Checks the rows a ReturnSummary shows for a customer return in both modes, a supplier return and
 * a write-off, and that they follow the language. Except in the language case, a JSON sample goes
 * into a fresh widget, its body layout is walked from top to bottom, and the resulting strings are
 * compared as one list, so a missing, extra or misplaced row fails the test. The expected texts
 * are literal Uzbek or Russian, so a reworded text or another number format breaks them too.
 */
#include "features/returns/presentation/return_summary.h"

#include "shared/l10n/l10n.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/screens.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

const QString summaryDivider = u"──"_s;

// What the summary shows, top to bottom: each label's text ("**" around bold and emphasised
// ones), the divider as "──".
void summaryCollect(QLayout* layout, QStringList& out) {
    // Goes depth first through nested layouts, so the strings keep their reading order. Spacers
    // have no widget and are skipped. The test is isHidden, not isVisible, because the summary is
    // never shown here and isVisible would be false for its whole content.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->layout()) {
            summaryCollect(item->layout(), out);
            continue;
        }
        QWidget* w = item->widget();
        if (!w || w->isHidden()) continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            const bool bold = label->property("role").toString() == u"strong" || label->font().bold();
            out << (bold ? u"**"_s + label->text() + u"**"_s : label->text());
        } else if (w->property("role").toString() == u"divider") {
            out << summaryDivider;
        }
    }
}

// Polishing first applies the style to the summary and its children, so the bold check sees their
// final fonts. Without a body or its layout the list is empty, and the comparison fails instead of
// crashing.
QStringList summaryShown(const Json& ret, bool compact) {
    ReturnSummary summary(ret, compact);
    summary.ensurePolished();
    auto* body = summary.findChild<QWidget*>(u"returnSummaryBody"_s);
    QStringList out;
    if (body && body->layout()) summaryCollect(body->layout(), out);
    return out;
}

Json summaryCustomerReturn() {
    return Json::parse(
        R"({)"
        R"("kind": "customer_return",)"
        R"("items": [)"
        R"({"product_name": "Coca-Cola 1.5L", "quantity": "2", "base_quantity": "12", "unit_mode": "unit",)"
        R"("unit_name": "blok", "base_unit_name": "dona", "condition": "damaged",)"
        R"("current_stock": "10", "stock_after": 10, "amount": "60000", "currency_code": "UZS"},)"
        R"({"product_name": "Choy", "quantity": 3, "base_quantity": 3, "unit_mode": "base",)"
        R"("base_unit_name": "dona", "condition": "sellable", "current_stock": "4.5", "stock_after": "7.5",)"
        R"("amount": "7.005", "currency_code": "USD"},)"
        R"("not a line")"
        R"(],)"
        R"("totals": [)"
        R"({"amount": "60000", "currency_code": "UZS", "balance_before": 0, "balance_after": "-1500"},)"
        R"({"amount": 7.005, "currency_code": "USD", "balance_before": "20", "balance_after": "12.995"})"
        R"(])"
        R"(})");
}

}  // namespace

class ReturnSummaryTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // The language is global, so the Russian set by one test must not leak into the next.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // The damaged line keeps its stock at 10 and carries a note saying so, while the sellable one
    // goes from 4.5 to 7.5. A balance of -1500 appears as an overpayment of 1,500.00 without the
    // sign, and zero still counts as debt.
    void aCustomerReturnLineByLineThenItsTotals() {
        QCOMPARE(
            summaryShown(summaryCustomerReturn(), false),
            (QStringList{u"**Coca-Cola 1.5L**"_s, u"2 blok · 12 dona"_s, u"Yaroqsiz"_s,
                         u"Yaroqsiz qaytarish sotiladigan qoldiqni oshirmaydi."_s,
                         u"Ombor qoldig‘i: 10.00 → 10.00 dona"_s, u"**60,000.00 UZS**"_s, u"**Choy**"_s, u"3 dona"_s,
                         u"Yaroqli"_s, u"Ombor qoldig‘i: 4.50 → 7.50 dona"_s, u"**7.01 USD**"_s, summaryDivider,
                         u"**Jami: 60,000.00 UZS**"_s, u"Qarz: 0.00 → Ortiqcha to‘lov: 1,500.00 UZS"_s,
                         u"**Jami: 7.01 USD**"_s, u"Qarz: 20.00 → Qarz: 13.00 USD"_s}));
    }

    // A damaged condition survives compact mode, but its note and the sellable condition do not.
    void compactLeavesStockAndBalancesOut() {
        QCOMPARE(summaryShown(summaryCustomerReturn(), true),
                 (QStringList{u"**Coca-Cola 1.5L**"_s, u"2 blok · 12 dona"_s, u"Yaroqsiz"_s, u"**60,000.00 UZS**"_s,
                              u"**Choy**"_s, u"3 dona"_s, u"**7.01 USD**"_s, summaryDivider,
                              u"**Jami: 60,000.00 UZS**"_s, u"**Jami: 7.01 USD**"_s}));
    }

    // Each removed field has its own effect: no stock_after drops that stock row, while a null
    // name or a missing currency becomes a dash. As a supplier return, both lines get the stock
    // removal note, and the sellable condition is no longer named.
    void withoutTotalsTheDividerEndsIt() {
        Json ret = summaryCustomerReturn();
        ret.erase("totals");
        ret["kind"] = "supplier_return";
        ret["items"][0].erase("stock_after");
        ret["items"][1].erase("currency_code");
        ret["items"][1]["product_name"] = nullptr;
        QCOMPARE(summaryShown(ret, false),
                 (QStringList{u"**Coca-Cola 1.5L**"_s, u"2 blok · 12 dona"_s, u"Yaroqsiz"_s,
                              u"Mahsulot ombor qoldig‘idan chiqariladi."_s, u"**60,000.00 UZS**"_s, u"**—**"_s,
                              u"3 dona"_s, u"Mahsulot ombor qoldig‘idan chiqariladi."_s,
                              u"Ombor qoldig‘i: 4.50 → 7.50 dona"_s, u"**7.01 —**"_s, summaryDivider}));
    }

    // The line shows cost_amount 18000.5 and not the amount 24000. The second item has no cost, so
    // it gets no cost row, and one note after the total says a cost is unknown. The balances in
    // the totals stay out even though compact is off.
    void aWriteOffShowsCostsAndNeverAZeroForAnUnknownOne() {
        const Json writeOff = Json::parse(
            R"({)"
            R"("kind": "write_off",)"
            R"("items": [)"
            R"({"product_name": "Sut", "quantity": 2, "base_quantity": 2, "unit_mode": "base",)"
            R"("base_unit_name": "litr", "amount": "24000", "cost_amount": "18000.5", "currency_code": "UZS"},)"
            R"({"product_name": "Non", "quantity": 1, "base_quantity": 1, "unit_mode": "base",)"
            R"("base_unit_name": "dona", "currency_code": "UZS"})"
            R"(],)"
            R"("totals": [{"amount": "18000.5", "currency_code": "UZS", "balance_before": 1, "balance_after": 2}])"
            R"(})");
        QCOMPARE(summaryShown(writeOff, false),
                 (QStringList{u"**Sut**"_s, u"2 litr"_s, u"Mahsulot ombor qoldig‘idan chiqariladi."_s,
                              u"Tan narx: 18,000.50 UZS"_s, u"**Non**"_s, u"1 dona"_s,
                              u"Mahsulot ombor qoldig‘idan chiqariladi."_s, summaryDivider,
                              u"**Tan narx: 18,000.50 UZS**"_s, u"Tan narx noma’lum — nol deb olinmaydi."_s}));

        // One line: its cost shows only in the total; with every cost known, no unknown note.
        Json single = writeOff;
        single["items"].erase(1);
        QCOMPARE(summaryShown(single, false),
                 (QStringList{u"**Sut**"_s, u"2 litr"_s, u"Mahsulot ombor qoldig‘idan chiqariladi."_s, summaryDivider,
                              u"**Tan narx: 18,000.50 UZS**"_s}));
    }

    // The label is looked up again after the switch because a rebuild may replace it. Two totals,
    // not four, show that the old rows are gone and not just joined by new ones.
    void itFollowsTheLanguage() {
        ReturnSummary summary(summaryCustomerReturn(), false);
        QVERIFY(summary.findChild<QLabel*>(u"returnBalance"_s)->text().startsWith(u"Qarz: 0.00"_s));
        l10n::setLanguage(u"ru");
        QCOMPARE(summary.findChild<QLabel*>(u"returnBalance"_s)->text(), u"Долг: 0.00 → Переплата: 1,500.00 UZS"_s);
        QCOMPARE(summary.findChildren<QLabel*>(u"returnTotal"_s).size(), 2);
    }
};

BEXLORA_TEST(ReturnSummaryTest)
#include "return_summary_test.moc"
