#pragma once
// The rentals state: the repository, a client's agreement list with its document filter, one
// agreement and its payments, and the writes with what they reload. The loaders ask with the
// selected shop's id, 0 when none is selected (the request is still made).
#include "core/network/api_result.h"
#include "core/network/settled_write.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/rentals/data/rentals_models.h"
#include "features/rentals/data/rentals_repository.h"

#include <QtCore/QDate>
#include <QtCore/QHashFunctions>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ProviderContainer;
class Ref;
struct UnsettledWrite;

extern const ServiceProvider<RentalsRepository> rentalsRepositoryProvider;

// The selected shop's id, 0 without one; only a change of the id reloads its watchers.
extern const Provider<qint64> rentalsShopIdProvider;

// One client's document filter: none, or a trimmed id that is not blank.
class RentalsDocumentFilter : public Notifier<std::optional<QString>> {
public:
    explicit RentalsDocumentFilter(qint64 /*clientId*/) {}
    // Trims; a blank text clears the filter. The new state.
    std::optional<QString> set(const QString& text);

protected:
    std::optional<QString> build(Ref) override { return std::nullopt; }
};
extern const NotifierProviderFamily<RentalsDocumentFilter, qint64> rentalsDocumentFilterProvider;

// A client's agreements under its document filter, keyed by client id.
extern const FutureProviderFamily<QList<RentalItem>, qint64> clientRentalsProvider;

struct RentalDetailsKey {
    qint64 clientId = 0;
    qint64 rentalId = 0;
    bool operator==(const RentalDetailsKey&) const = default;
};
inline size_t qHash(const RentalDetailsKey& k, size_t seed = 0) { return qHashMulti(seed, k.clientId, k.rentalId); }

extern const FutureProviderFamily<RentalDetails, RentalDetailsKey> rentalDetailsProvider;
extern const FutureProviderFamily<QList<RentalPayment>, RentalDetailsKey> rentalPaymentsProvider;

// Reloads the client's list, the agreement and its payments, in that order.
void invalidateRental(ProviderContainer& container, qint64 clientId, qint64 rentalId);

// What a write came to. notSent: the agreement lacks an id the write needs (or the document
// id is blank), and nothing was asked. A create whose answer was lost says in state how the
// check settled it: found is done, notMade and unsettled are failed with the lost answer.
struct RentalWriteOutcome {
    enum class Status { done, failed, notSent };
    Status status = Status::notSent;
    std::optional<ApiFailure> failure;  // of failed
    WriteState state = WriteState::refused;

    static RentalWriteOutcome done() { return {Status::done, std::nullopt, WriteState::done}; }
    static RentalWriteOutcome failed(ApiFailure f) { return {Status::failed, std::move(f), WriteState::refused}; }
    static RentalWriteOutcome notSent() { return {Status::notSent, std::nullopt, WriteState::refused}; }
    bool isDone() const { return status == Status::done; }
    bool isFailed() const { return status == Status::failed; }
    // The failure's message; empty when it has none or nothing failed.
    QString message() const;
    bool operator==(const RentalWriteOutcome&) const = default;
};

// Each write reloads what it changed when it is done: a new agreement the client's list, the
// others invalidateRental of the agreement. A failure reloads nothing.

// The family of kept creates whose answer was lost (core/storage/unsettled_writes.h).
inline const QString rentalCreateFamily = QStringLiteral("rental");

// In the selected shop (0 without one). Sent once: a lost answer is settled by looking for the
// agreement in the client's list (settling is called as that check starts); one that cannot be
// settled is kept for the client's rentals before this returns.
QCoro::Task<RentalWriteOutcome> createRental(ProviderContainer& container, qint64 clientId, NewRental rental,
                                             std::function<void()> settling = {});
// The check of a kept create again; found reloads the client's list.
QCoro::Task<WriteState> checkUnsettledRental(ProviderContainer& container, UnsettledWrite write);
// In the agreement's shop, else the selected one; needs the agreement's id and client id.
QCoro::Task<RentalWriteOutcome> addRentalPayment(ProviderContainer& container, RentalDetails rental,
                                                 NewRentalPayment payment);
// The next three need the agreement's three ids.
QCoro::Task<RentalWriteOutcome> returnRental(ProviderContainer& container, RentalDetails rental, QDate returnedOn);
// Sent trimmed and cut to rentalDocumentIdMaxLength; a blank id is not sent.
QCoro::Task<RentalWriteOutcome> updateRentalDocumentId(ProviderContainer& container, RentalDetails rental,
                                                       QString documentId);
// The reason as typed; a blank one is left out.
QCoro::Task<RentalWriteOutcome> cancelRental(ProviderContainer& container, RentalDetails rental, QString reason);
