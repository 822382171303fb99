// Feeds service JSON of any shape to the cash register's readers: income and expense pages,
// one entry, categories, the statistics' summary and chart, the timeline, the balances and the
// shop's own view, and every text to the colour and the amount field's readers. Beyond "no
// crash" it checks what they promise: a strict key of the wrong kind is the only way a reading
// fails, every amount is finite, page figures, counts and percents are never wrapped past their
// range, a colour always reads as one and survives its own hex text, and the amount field takes
// only what it can show again.
#include "features/cash_register/data/kassa_models.h"
#include "shared/models/fuzz_test_support.h"

using namespace fuzzkit;

namespace {

void checkShare(const KassaCategoryShare& s) {
    expect(finiteNumber(s.amount));
    expect(s.percent >= 0 && s.percent <= 100);
    expect(s.transactionCount.value_or(0) >= 0);
    expect(s.colorValue().isValid());
}

void checkText(const QString& text) {
    const QColor c = parseHexColor(text);
    expect(c.isValid());
    const QString hex = colorToHex(c);
    expect(hex.size() == 7 && hex.startsWith(u'#'));
    expect(parseHexColor(hex).rgb() == c.rgb());
    if (const std::optional<double> amount = parseCashAmountInput(text)) {
        expect(finiteNumber(*amount) && *amount >= 0);
        expect(parseCashAmountInput(QString::number(*amount, 'f', 2)) == amount);
    }
}

void readAll(const Json& v) {
    if (v.is_string()) checkText(QString::fromStdString(v.get<std::string>()));
    for (const bool incomes : {true, false})
        tolerated([&] {
            const KassaPage page = KassaPage::fromJson(v, incomes);
            expect(page.currentPage >= 1 && page.lastPage >= 1 && page.total >= 0);
            for (const KassaTransaction& t : page.items) {
                expect(finiteNumber(t.amount));
                // A row of the list's own kind (a row without one takes it) is an expense exactly
                // on the expense list.
                if (t.type == (incomes ? kassaIncomeKind : kassaExpenseKind)) expect(t.isExpense() == !incomes);
            }
        });
    for (const bool income : {true, false})
        tolerated([&] {
            const KassaDetail d = KassaDetail::fromJson(v, income);
            expect(finiteNumber(d.amount) && d.isIncome == income && (!d.isEmployeePayment || !income));
        });
    tolerated([&] {
        for (const KassaCategory& c : KassaCategory::listFromJson(v)) expect(parseHexColor(c.color).isValid());
    });
    tolerated([&] { (void)KassaCategory::fromMutation(v); });
    KassaStats stats;
    tolerated([&] {
        stats.summary = KassaSummary::fromJson(v);
        expect(finiteNumber(stats.summary->totalAmount));
        for (const KassaCategoryShare& s : stats.summary->categories) checkShare(s);
    });
    tolerated([&] {
        stats.chart = KassaChart::fromJson(v);
        expect(finiteNumber(stats.chart->totalAmount) && stats.chart->totalTransactions >= 0);
        for (const KassaCategoryShare& s : stats.chart->categories) checkShare(s);
    });
    const QList<KassaCategoryShare> shares = stats.categories();
    if (stats.summary) expect(shares.size() == stats.summary->categories.size());
    tolerated([&] {
        for (const KassaTimelineBucket& b : KassaTimeline::fromJson(v).buckets)
            expect(finiteNumber(b.income) && finiteNumber(b.expense) && finiteNumber(b.net) &&
                   finiteNumber(b.runningBalance));
    });
    tolerated([&] {
        const IncomesBalance b = IncomesBalance::fromJson(v);
        expect(finiteNumber(b.totalIncome) && finiteNumber(b.dailyIncome) && finiteNumber(b.monthlyIncome) &&
               finiteNumber(b.periodIncome));
    });
    tolerated([&] {
        const ExpensesBalance b = ExpensesBalance::fromJson(v);
        expect(finiteNumber(b.totalExpense) && finiteNumber(b.totalIncome) && finiteNumber(b.balance) &&
               finiteNumber(b.dailyExpense) && finiteNumber(b.dailyIncome) && finiteNumber(b.monthlyExpense) &&
               finiteNumber(b.monthlyIncome) && finiteNumber(b.periodExpense));
    });
    tolerated([&] { (void)KassaShopInfo::fromJson(v); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return run(data, size, readAll); }
