// Feeds service JSON of any shape to the statistics' readers: the chart, the period sums, the
// balances, the debtors' and transactions' pages, the summaries, the instalment clients and
// the products tab's answers, and every whole number to the periods the requests ask for.
// Beyond "no crash" it checks what they promise: a strict key of the wrong kind is the only way
// a ledger answer fails and nothing fails a products answer, a debt or repayment figure is
// never negative, every amount is finite, a goods-receipt unit is trimmed and never empty, and a
// period holds its day and ends on the day asked for.
#include "features/statistics/data/product_statistics_models.h"
#include "features/statistics/data/statistics_models.h"
#include "shared/models/fuzz_test_support.h"

using namespace fuzzkit;
using namespace stats;

namespace {

void checkPeriods(qint64 n) {
    const QDate day = QDate(2000, 1, 1).addDays(n % 400'000);
    const int offset = int(n % 240);
    for (const ChartFormat f : {ChartFormat::year, ChartFormat::month, ChartFormat::week}) {
        const format::DayRange now = periodOf(f, day, 0);
        expect(now.first <= day && day <= now.last);
        const format::DayRange moved = periodOf(f, day, offset);
        expect(moved.first.isValid() && moved.first <= moved.last);
        if (offset > 0) expect(moved.first > now.last);
        if (offset < 0) expect(moved.last < now.first);
    }
    const std::pair<HisobPeriod, qint64> periods[] = {
        {HisobPeriod::today, 1}, {HisobPeriod::week, 7}, {HisobPeriod::month, 30}};
    for (const auto& [period, days] : periods) {
        const std::optional<format::DayRange> r = hisobRange(period, day);
        expect(r && r->last == day && r->first.daysTo(r->last) + 1 == days);
    }
    expect(!hisobRange(HisobPeriod::all, day));
}

void checkItem(const ProductStatItem& i) {
    expect(finiteNumber(i.quantity) && finiteNumber(i.price) && finiteNumber(i.cost) && finiteNumber(i.value) &&
           finiteNumber(i.lossPerUnit) && finiteNumber(i.unitsSold) && finiteNumber(i.revenue) &&
           finiteNumber(i.profit));
}

void checkProducts(const Json& v) {
    const ProductStatistics s = ProductStatistics::fromJson(v);
    expect(s == s);
    for (const ProductBlock* b : {&s.negativeMargin, &s.deadStock, &s.outOfStock, &s.lowStock}) {
        expect(finiteNumber(b->amount));
        for (const ProductStatItem& i : b->items) checkItem(i);
    }
    for (const ProductStatItem& i : s.topSelling) checkItem(i);
    expect(finiteNumber(s.stockValue.selling) && finiteNumber(s.stockValue.cost) && finiteNumber(s.stockValue.margin) &&
           finiteNumber(s.stockValue.marginPercent));
    const ProductKirims k = ProductKirims::fromJson(v);
    expect(k == k);
    for (const KirimProductItem& i : k.items) {
        expect(finiteNumber(i.qty) && finiteNumber(i.amount) && finiteNumber(i.avgCost));
        if (i.unit) expect(!i.unit->isEmpty() && *i.unit == i.unit->trimmed());
    }
    for (const KirimHistoryEntry& h : k.history) expect(finiteNumber(h.amount) && (!h.date || h.date->isValid()));
    const DailyProductSales d = DailyProductSales::fromJson(v);
    expect(d == d && finiteNumber(d.totals.revenue) && finiteNumber(d.totals.qty));
    (void)productFilterOptionsOf(v);
}

void readAll(const Json& v) {
    if (v.is_number_integer()) checkPeriods(v.get<qint64>());
    if (v.is_string()) expect(finiteNumber(statsAmount(QString::fromStdString(v.get<std::string>()))));
    tolerated([&] {
        const ChartStats c = ChartStats::fromJson(v);
        for (const StatsChartPoint& p : c.points) expect(p.debtAmount() >= 0 && p.repayments() >= 0);
        expect(c.totalDebts() >= 0 && c.totalRepayments() >= 0);
    });
    tolerated([&] {
        const DebitCreditSum s = DebitCreditSum::fromJson(v);
        expect(s.debtAmount() >= 0 && s.repaymentAmount() >= 0);
        expect(!std::signbit(s.debtAmount()) && !std::signbit(s.repaymentAmount()));
    });
    const StatisticBalances b = StatisticBalances::fromJson(v);
    expect(finiteNumber(b.inBalance) && finiteNumber(b.outBalance) && finiteNumber(b.installmentBalance));
    tolerated([&] {
        for (const ShopDebtor& d : shopDebtorsPage(v).data) expect(finiteNumber(statsAmount(d.balance)));
    });
    tolerated([&] {
        for (const ShopTransaction& t : shopTransactionsPage(v).data)
            expect(t.sellerName() == (t.isDebt() ? t.debtUserName : t.repaymentUserName));
    });
    if (const std::optional<HisobTotals> h = hisobTotalsOf(v))
        expect(*h == *h && finiteNumber(h->debtsGiven) && finiteNumber(h->repayments) && finiteNumber(h->net));
    if (const std::optional<ClientStatsSummary> s = clientSummaryOf(v))
        for (const TabTotals* t : {&s->debtors, &s->creditors, &s->installments})
            expect(finiteNumber(t->total) && finiteNumber(t->totalBefore) && finiteNumber(t->overdueAmount));
    tolerated([&] {
        const InstallmentClientsState state = installmentClientsOf(v);
        expect(state.page && !state.unavailable);
        for (const stats::ShopInstallmentClient& c : state.page->clients) expect(finiteNumber(c.remainingAmount));
    });
    tolerated([&] { (void)StatsDebtTotal::fromJson(v); });
    const SupplierBalances sb = SupplierBalances::fromJson(v);
    expect(finiteNumber(sb.income) && finiteNumber(sb.expense) && finiteNumber(sb.totalIncome) &&
           finiteNumber(sb.totalExpense));
    checkProducts(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return run(data, size, readAll); }
