/*
 * Pins down, on small hand-made pages, how operations are grouped into rows, filtered by kind and
 * given balances. The builders in entriestest link items by plain ids: debts of one sale share a
 * sale id, and a repayment names the debt it pays. The balance test is data driven:
 * runningBalance_data fills a table and runningBalance runs once per row of it, with the client at
 * -100 each time.
 */
#include "features/client_profile/presentation/history_entries.h"

#include "testkit/test_registry.h"

#include <QtTest/QtTest>

using namespace Qt::StringLiterals;

namespace {
namespace entriestest {

// Debts given the same saleId belong to one sale; without a saleId the item is a plain debt with a
// row of its own.
HistoryItem debt(qint64 id, const QString& amount, std::optional<qint64> saleId = std::nullopt,
                 const QString& code = u"UZS"_s) {
    HistoryItem item;
    item.type = u"debt"_s;
    item.debtId = id;
    item.amount = amount;
    item.currencyCode = code;
    item.currencyId = 1;
    if (saleId) {
        HistorySale sale;
        sale.id = *saleId;
        item.sale = sale;
    }
    return item;
}

// saleDebt is the debtId of the sale debt being paid, not the id of the sale; left out, the
// repayment stands by itself.
HistoryItem repayment(qint64 id, const QString& amount, std::optional<qint64> saleDebt = std::nullopt,
                      const QString& code = u"UZS"_s) {
    HistoryItem item;
    item.type = u"repayment"_s;
    item.repaymentId = id;
    item.amount = amount;
    item.currencyCode = code;
    item.currencyId = 1;
    item.saleDebtId = saleDebt;
    return item;
}

ClientSummary owing(const QString& left) {
    ClientSummary s;
    s.leftBalance = left;
    s.currencyCode = u"UZS"_s;
    return s;
}

QList<std::optional<double>> values(std::initializer_list<double> list) {
    QList<std::optional<double>> out;
    for (double v : list) out << v;
    return out;
}

// A list made from a size alone holds empty optionals: n rows without a balance.
QList<std::optional<double>> dashes(int n) { return QList<std::optional<double>>(n); }

}  // namespace entriestest
}  // namespace

// QTest::addColumn and QFETCH pass values through the meta-type system, so these types are
// declared to it, at global scope and before their first use there.
Q_DECLARE_METATYPE(QList<HistoryItem>)
Q_DECLARE_METATYPE(HistoryQuery)
Q_DECLARE_METATYPE(QList<std::optional<double>>)

class HistoryEntriesTest : public QObject {
    Q_OBJECT
private slots:
    void aSaleWithTwoDebtsIsOneRowWithTwoLines() {
        using namespace entriestest;
        // Sale 7 has debts 1 and 2, paid by 91 and 92, while 90 names no debt. Five items become
        // two rows: 90 alone, then the sale with lines (1, 91) and (2, 92).
        const QList<HistoryItem> page{repayment(90, u"10"_s), debt(1, u"300"_s, 7), repayment(91, u"100"_s, 1),
                                      debt(2, u"200"_s, 7), repayment(92, u"50"_s, 2)};
        const QList<HistoryEntry> entries = buildHistoryEntries(page);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].head.repaymentId, std::optional<qint64>(90));
        QVERIFY(entries[0].saleLines.isEmpty());
        const HistoryEntry& sale = entries[1];
        QCOMPARE(sale.head.debtId, std::optional<qint64>(1));
        QCOMPARE(sale.saleLines.size(), 2);
        QCOMPARE(sale.saleLines[0].debt.debtId, std::optional<qint64>(1));
        QCOMPARE(sale.saleLines[0].repayment->repaymentId, std::optional<qint64>(91));
        QCOMPARE(sale.saleLines[1].debt.debtId, std::optional<qint64>(2));
        QCOMPARE(sale.saleLines[1].repayment->repaymentId, std::optional<qint64>(92));
    }

    // The row stands where the first of its debts or paying repayments stands.
    void aSaleRowStandsAtItsFirstOperation() {
        using namespace entriestest;
        // Repayment 91 comes first and pays debt 1, so the sale row stands ahead of debt 5
        // although debt 1 itself is last. The head is still the debt, not the repayment that fixed
        // the place.
        const QList<HistoryItem> page{repayment(91, u"100"_s, 1), debt(5, u"20"_s), debt(1, u"300"_s, 7)};
        const QList<HistoryEntry> entries = buildHistoryEntries(page);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].head.debtId, std::optional<qint64>(1));
        QCOMPARE(entries[0].saleLines.size(), 1);
        QCOMPARE(entries[1].head.debtId, std::optional<qint64>(5));
    }

    // Debt 44 is not among the items, so there is no sale line to attach 91 to.
    void aRepaymentOfADebtNotShownIsItsOwnRow() {
        using namespace entriestest;
        const QList<HistoryEntry> entries = buildHistoryEntries({repayment(91, u"100"_s, 44), debt(5, u"20"_s)});
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].head.repaymentId, std::optional<qint64>(91));
        QVERIFY(entries[0].saleLines.isEmpty());
    }

    // Both repayments name debt 1 and a line has room for one: 92, further down the page, is
    // taken, and 91 gets no row of its own.
    void theLaterOfTwoRepaymentsOfOneSaleDebtIsPaired() {
        using namespace entriestest;
        const QList<HistoryEntry> entries =
            buildHistoryEntries({debt(1, u"300"_s, 7), repayment(91, u"100"_s, 1), repayment(92, u"50"_s, 1)});
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].saleLines.size(), 1);
        QCOMPARE(entries[0].saleLines[0].repayment->repaymentId, std::optional<qint64>(92));
    }

    void theKindFilterKeepsOneKind() {
        using namespace entriestest;
        // A cash_refund is neither a debt nor a repayment, so it is expected under "all" but under
        // neither single kind.
        HistoryItem refund = repayment(93, u"-5"_s);
        refund.type = u"cash_refund"_s;
        const QList<HistoryItem> page{debt(1, u"30"_s), repayment(2, u"50"_s), refund};
        QCOMPARE(filterHistoryByKind(page, u"all"_s).size(), 3);
        QCOMPARE(filterHistoryByKind(page, u"income"_s), QList<HistoryItem>{page[1]});
        QCOMPARE(filterHistoryByKind(page, u"expense"_s), QList<HistoryItem>{page[0]});
    }

    void runningBalance_data() {
        using namespace entriestest;
        QTest::addColumn<QList<HistoryItem>>("rows");
        QTest::addColumn<HistoryQuery>("query");
        QTest::addColumn<bool>("withSummary");
        QTest::addColumn<QList<std::optional<double>>>("balances");

        const QList<HistoryItem> plain{debt(1, u"30"_s), repayment(2, u"50"_s), debt(3, u"20"_s)};
        // The top row has the current -100. Undoing the debt of 30 gives -70 for the row below,
        // and undoing the repayment of 50 gives -120. The oldest row's own amount is not used.
        QTest::newRow("page 1, one currency") << plain << HistoryQuery{} << true << values({-100, -70, -120});
        HistoryQuery page2;
        page2.page = 2;
        QTest::newRow("page 2") << plain << page2 << true << dashes(3);
        QTest::newRow("no summary") << plain << HistoryQuery{} << false << dashes(3);
        const QList<HistoryItem> mixed{debt(1, u"30"_s), repayment(2, u"50"_s, std::nullopt, u"USD"_s)};
        QTest::newRow("mixed currencies") << mixed << HistoryQuery{} << true << dashes(2);
        HistoryQuery expense;
        expense.typeFilter = u"expense"_s;
        // The rows come already filtered, as HistoryTab::render passes them, so only
        // query.typeFilter tells that some are missing.
        QTest::newRow("a kind filter") << QList<HistoryItem>{plain[0], plain[2]} << expense << true << dashes(2);
        HistoryQuery income;
        income.typeFilter = u"income"_s;
        QTest::newRow("the income filter") << QList<HistoryItem>{plain[1]} << income << true << dashes(1);
        HistoryQuery until;
        until.toDate = u"2026-01-31"_s;
        QTest::newRow("an end date") << plain << until << true << dashes(3);
        HistoryQuery since;
        since.fromDate = u"2026-01-01"_s;
        // A start date drops only older rows, and the walk begins at the newest, so the balances
        // hold.
        QTest::newRow("a start date only") << plain << since << true << values({-100, -70, -120});

        QList<HistoryItem> withCancelled = plain;
        // The cancelled repayment has no effect on the balance: -70 stays -70 instead of going to
        // -120.
        withCancelled[1].isCancelled = true;
        QTest::newRow("a cancelled row changes nothing")
            << withCancelled << HistoryQuery{} << true << values({-100, -70, -70});
        // The sign of the amount decides: -100 - (-40) = -60.
        HistoryItem refund = repayment(9, u"-40"_s);
        refund.type = u"cash_refund"_s;
        QTest::newRow("a return by its sign")
            << QList<HistoryItem>{refund, debt(1, u"1 000"_s)} << HistoryQuery{} << true << values({-100, -60});
        // The type says debt, but the return document makes the 25 count in the client's favour:
        // undoing it gives -125, not the -75 of a plain debt.
        HistoryItem byDocument = debt(8, u"25"_s);
        byDocument.returnDocumentId = 3;
        QTest::newRow("a return document")
            << QList<HistoryItem>{byDocument, debt(1, u"5"_s)} << HistoryQuery{} << true << values({-100, -125});
    }
    void runningBalance() {
        QFETCH(QList<HistoryItem>, rows);
        QFETCH(HistoryQuery, query);
        QFETCH(bool, withSummary);
        QFETCH(QList<std::optional<double>>, balances);
        const ClientSummary summary = entriestest::owing(u"-100"_s);
        QCOMPARE(runningBalances(rows, query, withSummary ? &summary : nullptr), balances);
    }
};

BEXLORA_TEST(HistoryEntriesTest)
#include "history_entries_test.moc"
