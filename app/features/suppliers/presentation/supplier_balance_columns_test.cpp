/*
 * Checks which currency columns a list of suppliers yields and what amount a row shows under a
 * given code. Both slots loop over a local table of named cases and stop at the first mismatch,
 * with the case name in the message. Rows come from one helper whose defaults leave out the single
 * currency and its total.
 */
#include "features/suppliers/presentation/supplier_balance_columns.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {
// A nullopt list and an empty one are different inputs, so callers spell out which they mean.
SupplierListItem balanceColumnsItem(std::optional<QList<SupplierCurrencyBalance>> balances,
                                    std::optional<QString> code = std::nullopt,
                                    std::optional<double> total = std::nullopt) {
    SupplierListItem s;
    s.balances = std::move(balances);
    s.currencyCode = std::move(code);
    s.totalAmount = total;
    return s;
}
// Used only in failure messages; it keeps a missing amount apart from 0, as the comparison does.
QString balanceColumnsShown(std::optional<double> v) { return v ? QString::number(*v) : u"none"_s; }
}  // namespace

class SupplierBalanceColumnsTest : public QObject {
    Q_OBJECT
private slots:
    void columns() {
        struct Case {
            const char* name;
            QList<SupplierListItem> items;
            QStringList columns;
        };
        // In the "first met" case " kzt " becomes KZT and is added despite its negative amount,
        // while the blank and absent codes are skipped. The second row then adds EUR; its KZT and
        // usd already have columns.
        const Case cases[] = {
            {"nothing loaded", {}, {u"UZS"_s, u"USD"_s}},
            {"UZS only", {balanceColumnsItem({{{u"UZS"_s, 5}}})}, {u"UZS"_s, u"USD"_s}},
            // RUB holds 0, so it gets no column; "eur" is upper-cased.
            {"zero and lower case",
             {balanceColumnsItem({{{u"RUB"_s, 0}}}), balanceColumnsItem({{{u"eur"_s, 5}}})},
             {u"UZS"_s, u"USD"_s, u"EUR"_s}},
            {"first met, once, blanks dropped",
             {balanceColumnsItem({{{u" kzt "_s, -1}, {u"  "_s, 3}, {std::nullopt, 4}}}),
              balanceColumnsItem({{{u"EUR"_s, 2}, {u"KZT"_s, 9}, {u"usd"_s, 1}}})},
             {u"UZS"_s, u"USD"_s, u"KZT"_s, u"EUR"_s}},
            // A single currency without a list makes no column.
            {"single currency", {balanceColumnsItem(std::nullopt, u"RUB"_s, 7)}, {u"UZS"_s, u"USD"_s}},
        };
        for (const Case& c : cases) {
            const QStringList got = supplierBalanceColumns(c.items);
            QVERIFY2(got == c.columns, qPrintable(QString::fromLatin1(c.name) + u": "_s + got.join(u',')));
        }
    }

    void cells() {
        struct Case {
            const char* name;
            SupplierListItem item;
            QString code;
            std::optional<double> value;
        };
        // Its own 99 UZS must stay hidden: a list with entries settles the answer, so asking for
        // UZS gives none.
        const SupplierListItem usdOnly = balanceColumnsItem({{{u"USD"_s, 10}}}, u"UZS"_s, 99);
        // The leading space and lower case show that a row's single currency is normalized too.
        const SupplierListItem single = balanceColumnsItem(std::nullopt, u" usd"_s, 250);
        const Case cases[] = {
            {"list lacks the code", usdOnly, u"UZS"_s, std::nullopt},
            {"list has it", usdOnly, u"USD"_s, 10},
            {"list: first match, any case", balanceColumnsItem({{{u"usd "_s, -4}, {u"USD"_s, 8}}}), u"USD"_s, -4},
            {"no list: own currency", single, u"USD"_s, 250},
            {"no list: other currency", single, u"UZS"_s, std::nullopt},
            {"no list, no total", balanceColumnsItem(std::nullopt, u"USD"_s), u"USD"_s, 0},
            {"no list, no code", balanceColumnsItem(std::nullopt, std::nullopt, 5), u"UZS"_s, std::nullopt},
            {"an empty list counts as none", balanceColumnsItem(QList<SupplierCurrencyBalance>{}, u"EUR"_s, 3),
             u"EUR"_s, 3},
        };
        for (const Case& c : cases) {
            // Cases pass codes already trimmed and in upper case, as supplierBalanceColumns
            // returns them.
            const std::optional<double> got = supplierBalanceIn(c.item, c.code);
            QVERIFY2(got == c.value, qPrintable(QString::fromLatin1(c.name) + u": "_s + balanceColumnsShown(got)));
        }
    }
};

BEXLORA_TEST(SupplierBalanceColumnsTest)
#include "supplier_balance_columns_test.moc"
