// Feeds service JSON of any shape to the employees' readers: the page of employees, one
// employee, a salary, the pay history, the shop's and a party's currencies, and every text to
// the list's search. Beyond "no crash" it checks what they promise: a value of the wrong kind is
// the only way a reading fails, every amount is finite, a salary is paid on a day a month has,
// the enabled currencies are the shop's own with its main one among them, a party's choice
// always offers the selected currency when the shop has it, and a search goes out trimmed.
#include "features/employees/data/employees_models.h"
#include "shared/models/fuzz_test_support.h"

#include <algorithm>

using namespace fuzzkit;

// Inside the feature's namespace: the currency types share their names with the program's own.
namespace employees {
namespace {

bool holds(const QList<ShopCurrencyOption>& list, qint64 id) {
    return std::any_of(list.begin(), list.end(), [id](const ShopCurrencyOption& c) { return c.id == id; });
}

void checkCurrencies(const ShopCurrencies& s) {
    const QList<ShopCurrencyOption> enabled = s.enabled();
    for (const ShopCurrencyOption& c : enabled) expect(s.currencies.contains(c));
    if (const std::optional<qint64> main = s.mainId()) expect(holds(enabled, *main));
    const std::optional<QList<qint64>> none;
    for (const ShopCurrencyOption& c : s.currencies) {
        expect(holds(s.forParty(none, c.id), c.id));
        expect(holds(s.forParty(QList<qint64>{c.id + 1}, c.id), c.id));
    }
}

void readAll(const Json& v) {
    if (v.is_string()) {
        EmployeesQuery q;
        q.search = QString::fromStdString(v.get<std::string>());
        for (const auto& [key, value] : q.toQueryParameters())
            if (key == u"search") expect(!value.isEmpty() && value == value.trimmed());
    }
    tolerated([&] {
        for (const Employee& e : employeesPageFromJson(v).data) expect(e == e && finiteNumber(e.balance));
    });
    tolerated([&] {
        const EmployeeSalary s = EmployeeSalary::fromJson(v);
        expect(finiteNumber(s.amount) && s.dayOfMonth >= 1 && s.dayOfMonth <= 31);
        expect(s.period == salaryPeriodDaily || s.period == salaryPeriodMonthly);
    });
    tolerated([&] {
        const EmployeeTransactionHistory h = EmployeeTransactionHistory::fromJson(v);
        expect(finiteNumber(h.totalEarned) && finiteNumber(h.totalPaid) && finiteNumber(h.balance));
        for (const EmployeeTransactionItem& t : h.transactions) expect(finiteNumber(t.amount));
    });
    tolerated([&] { checkCurrencies(ShopCurrencies::fromJson(v)); });
    tolerated([&] { (void)PartyCurrencies::fromJson(v); });
}

}  // namespace
}  // namespace employees

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return run(data, size, employees::readAll);
}
