// Feeds service JSON of any shape to the confirmations' readers: a page of waiting records,
// one record with its sender, the count and what rejecting them all did. Beyond "no crash" it
// checks what they promise: a list key of the wrong kind is the only way a reading fails, a page
// keeps every object of its list, a record goes one of the two known ways, its amount is finite,
// and counts are never negative.
#include "features/transaction_confirmation/data/confirmation_models.h"
#include "shared/models/fuzz_test_support.h"

using namespace fuzzkit;

namespace {

void checkRecord(const TransactionConfirmation& c) {
    expect(c == c && finiteNumber(c.amount));
    expect(c.direction == u"client_to_supplier" || c.direction == u"supplier_to_client");
    if (c.isRecipientIncome()) expect(c.type == u"debt" || c.type == u"repayment");
}

void readAll(const Json& v) {
    tolerated([&] { checkRecord(TransactionConfirmation::fromJson(v)); });
    tolerated([&] {
        const ConfirmationDetails d = ConfirmationDetails::fromJson(v);
        if (d.transactionConfirmation) checkRecord(*d.transactionConfirmation);
    });
    tolerated([&] {
        const ConfirmationsPageData page = ConfirmationsPageData::fromJson(v);
        qsizetype objects = 0;
        if (v.is_object())
            if (const auto data = v.find("data"); data != v.end() && data->is_array())
                for (const Json& e : *data) objects += e.is_object() ? 1 : 0;
        expect(page.items.size() == objects);
        for (const TransactionConfirmation& c : page.items) checkRecord(c);
    });
    const RejectAllResult r = RejectAllResult::fromJson(v);
    expect(r.rejected >= 0 && r.remaining >= 0 && r.skipped >= 0);
    expect(confirmationCountOf(v) >= 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return run(data, size, readAll); }
