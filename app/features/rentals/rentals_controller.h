#pragma once
// The rentals state: the repository, a client's agreement list with its document filter, one
// agreement and its payments, and the writes with what they reload. The loaders ask with the
// selected shop's id, 0 when none is selected (the request is still made).
#include "core/network/api_result.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/rentals/data/rentals_models.h"
#include "features/rentals/data/rentals_repository.h"

#include <QtCore/QDate>
#include <QtCore/QHashFunctions>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderContainer;
class Ref;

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
// id is blank), and nothing was asked.
struct RentalWriteOutcome {
    enum class Status { done, failed, notSent };
    Status status = Status::notSent;
    std::optional<ApiFailure> failure;  // of failed

    static RentalWriteOutcome done() { return {Status::done, std::nullopt}; }
    static RentalWriteOutcome failed(ApiFailure f) { return {Status::failed, std::move(f)}; }
    static RentalWriteOutcome notSent() { return {Status::notSent, std::nullopt}; }
    bool isDone() const { return status == Status::done; }
    bool isFailed() const { return status == Status::failed; }
    // The failure's message; empty when it has none or nothing failed.
    QString message() const;
    bool operator==(const RentalWriteOutcome&) const = default;
};

// Each write reloads what it changed when it is done: a new agreement the client's list, the
// others invalidateRental of the agreement. A failure reloads nothing.

// In the selected shop (0 without one).
QCoro::Task<RentalWriteOutcome> createRental(ProviderContainer& container, qint64 clientId, NewRental rental);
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
