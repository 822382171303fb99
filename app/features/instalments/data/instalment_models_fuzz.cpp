// Feeds service JSON of any shape to the instalments' readers: agreement pages, one agreement
// with its schedule, a client's and the shop's totals per currency, the shop's clients and the
// client search. Beyond "no crash" it checks what they promise: a "data" that is no list is the
// only way a reading fails, every figure read as a number is finite, a completed agreement is
// never overdue, an agreement's next payment is its first unpaid one, and a page's figures fit.
#include "features/instalments/data/instalment_models.h"
#include "shared/models/fuzz_test_support.h"

using namespace fuzzkit;

namespace {

const QDate someDays[] = {QDate(1970, 1, 1), QDate(2026, 3, 1), QDate(9999, 12, 31)};

void checkInstalment(const Instalment& a) {
    expect(!std::isnan(a.paid()));
    for (const RawAmount* r :
         {&a.totalAmount, &a.initialPayment, &a.nextPaymentAmount, &a.remainingAmount, &a.paidAmount})
        expect(finiteNumber(amountOf(*r)));
    for (const QDate& day : someDays)
        if (a.isCompleted == true) expect(a.status(day) == InstalmentStatus::completed);
}

void checkDetails(const InstalmentDetails& d) {
    checkInstalment(d.instalment);
    expect(d.paidCount() >= 0 && d.paidCount() <= d.payments.size());
    const std::optional<InstalmentPayment> next = d.nextPayment();
    expect(next.has_value() == (d.paidCount() < d.payments.size()));
    for (const InstalmentPayment& p : d.payments) {
        expect(!std::isnan(p.remaining()));
        for (const QDate& day : someDays)
            if (p.isPaid == true) expect(!p.isOverdue(day));
        if (next && p.isPaid != true) {
            expect(p == *next);
            break;
        }
    }
}

void readAll(const Json& v) {
    expect(finiteNumber(instalmentjson::numberOf(&v)));
    (void)instalmentjson::textOf(&v);
    (void)instalmentjson::truthOf(&v);
    (void)instalmentjson::integerOf(&v);
    expect(finiteNumber(amountOf(instalmentjson::rawAmountOf(&v))));
    tolerated([&] {
        for (const Instalment& a : instalmentsPageFromJson(v).data) checkInstalment(a);
    });
    tolerated([&] { (void)clientOptionsPageFromJson(v); });
    checkDetails(InstalmentDetails::fromJson(v));
    for (const ClientInstallmentCurrency& c : ClientInstallmentCurrency::listFromJson(v))
        expect(finiteNumber(c.totalAmount) && finiteNumber(c.paidAmount) && finiteNumber(c.remainingAmount));
    const ShopInstallmentClientsPage page = ShopInstallmentClientsPage::fromJson(v);
    expect(page == page && finiteNumber(page.totalRemaining));
    for (const ShopInstallmentCurrency& c : page.currencies) expect(finiteNumber(c.totalRemaining));
    for (const ShopInstallmentClient& c : page.clients) expect(finiteNumber(c.remainingAmount));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return run(data, size, readAll); }
