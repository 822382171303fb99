// Feeds service JSON of any shape to the rentals' readers: a client's agreements, one agreement
// and its payments, and every text to what the forms make of typed input. Beyond "no crash" it
// checks what they promise: a body of the wrong shape or a status of the wrong kind is the only
// way a reading fails, an agreement is exactly one of running, completed and cancelled, the
// details page offers a return only for an agreement that can take one and is fully addressed,
// a return's days end today and start no later, and typed amounts and notes come out in the
// form they are sent in.
#include "features/rentals/data/rentals_models.h"
#include "shared/models/fuzz_test_support.h"

using namespace fuzzkit;

namespace {

const QDate today(2026, 3, 1);

void checkDetails(const RentalDetails& r) {
    expect(r == r);
    expect(int(r.isRunning()) + int(r.isCompleted()) + int(r.isCancelled()) == 1);
    const RentalActions a = RentalActions::of(r);
    expect(!a.returnRental || (r.canReturn() && r.idsKnown()));
    expect(a.cancel == r.isRunning() && a.addPayment == !r.isCancelled());
    for (const QDate& returnDay : {today, today.addDays(-3), QDate()})
        if (const std::optional<RentalDateRange> days = rentalReturnRange(r.startDate, returnDay, today))
            expect(days->last == today && days->first <= today && days->contains(today));
}

void checkTyped(const QString& typed) {
    const QString amount = rentalAmountText(typed);
    expect(rentalAmountText(amount) == amount && !amount.contains(u','));
    if (const std::optional<QString> notes = rentalNotesOf(typed))
        expect(!notes->isEmpty() && *notes == notes->trimmed());
    (void)rentalPeriodsOf(typed);
}

void readAll(const Json& v) {
    if (v.is_string()) checkTyped(QString::fromStdString(v.get<std::string>()));
    tolerated([&] {
        for (const RentalItem& r : rentalItemsFromBody(v)) expect(r == r);
    });
    tolerated([&] { checkDetails(rentalDetailsFromBody(v)); });
    tolerated([&] { checkDetails(RentalDetails::fromJson(v)); });
    tolerated([&] { (void)rentalPaymentsFromBody(v); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return run(data, size, readAll); }
