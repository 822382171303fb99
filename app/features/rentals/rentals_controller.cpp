#include "features/rentals/rentals_controller.h"

#include "core/network/api_client_provider.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

const ServiceProvider<RentalsRepository> rentalsRepositoryProvider([](Ref ref) {
    return std::make_unique<RentalsRepository>(ref.read(apiClientProvider));
});

const Provider<qint64> rentalsShopIdProvider([](Ref ref) -> qint64 {
    return ref.watch(selectedShopProvider.select([](const std::optional<UserShop>& s) { return s ? s->id : 0; }));
});

std::optional<QString> RentalsDocumentFilter::set(const QString& text) {
    const QString trimmed = text.trimmed();
    std::optional<QString> next;
    if (!trimmed.isEmpty()) next = trimmed;
    setState(next);
    return next;
}

const NotifierProviderFamily<RentalsDocumentFilter, qint64> rentalsDocumentFilterProvider(AutoDispose);

const FutureProviderFamily<QList<RentalItem>, qint64> clientRentalsProvider(
    AutoDispose, [](Ref ref, qint64 clientId) -> QCoro::Task<ApiResult<QList<RentalItem>>> {
        const qint64 shopId = ref.watch(rentalsShopIdProvider);
        const std::optional<QString> filter = ref.watch(rentalsDocumentFilterProvider(clientId));
        RentalsRepository& repository = ref.read(rentalsRepositoryProvider);
        co_return co_await repository.getAll(clientId, filter, shopId);
    });

const FutureProviderFamily<RentalDetails, RentalDetailsKey> rentalDetailsProvider(
    AutoDispose, [](Ref ref, RentalDetailsKey key) -> QCoro::Task<ApiResult<RentalDetails>> {
        const qint64 shopId = ref.watch(rentalsShopIdProvider);
        RentalsRepository& repository = ref.read(rentalsRepositoryProvider);
        co_return co_await repository.getDetails(key.clientId, key.rentalId, shopId);
    });

const FutureProviderFamily<QList<RentalPayment>, RentalDetailsKey> rentalPaymentsProvider(
    AutoDispose, [](Ref ref, RentalDetailsKey key) -> QCoro::Task<ApiResult<QList<RentalPayment>>> {
        const qint64 shopId = ref.watch(rentalsShopIdProvider);
        RentalsRepository& repository = ref.read(rentalsRepositoryProvider);
        co_return co_await repository.getPayments(key.clientId, key.rentalId, shopId);
    });

void invalidateRental(ProviderContainer& container, qint64 clientId, qint64 rentalId) {
    container.invalidate(clientRentalsProvider(clientId));
    container.invalidate(rentalDetailsProvider(RentalDetailsKey{clientId, rentalId}));
    container.invalidate(rentalPaymentsProvider(RentalDetailsKey{clientId, rentalId}));
}

QString RentalWriteOutcome::message() const { return failure ? failure->message : QString(); }

namespace {
RentalWriteOutcome rentalOutcomeOf(const ApiResult<Json>& result) {
    if (result.isFailure()) return RentalWriteOutcome::failed(result.failure());
    return RentalWriteOutcome::done();
}
}  // namespace

QCoro::Task<RentalWriteOutcome> createRental(ProviderContainer& container, qint64 clientId, NewRental rental) {
    const qint64 shopId = container.read(rentalsShopIdProvider);
    RentalsRepository& repository = container.read(rentalsRepositoryProvider);
    const ApiResult<Json> result = co_await repository.create(clientId, std::move(rental), shopId);
    if (result.isSuccess()) container.invalidate(clientRentalsProvider(clientId));
    co_return rentalOutcomeOf(result);
}

QCoro::Task<RentalWriteOutcome> addRentalPayment(ProviderContainer& container, RentalDetails rental,
                                                 NewRentalPayment payment) {
    const qint64 shopId = rental.shopId ? *rental.shopId : container.read(rentalsShopIdProvider);
    if (!rental.id || !rental.clientId || shopId == 0) co_return RentalWriteOutcome::notSent();
    RentalsRepository& repository = container.read(rentalsRepositoryProvider);
    const ApiResult<Json> result =
        co_await repository.createPayment(*rental.clientId, std::move(payment), *rental.id, shopId);
    if (result.isSuccess()) invalidateRental(container, *rental.clientId, *rental.id);
    co_return rentalOutcomeOf(result);
}

QCoro::Task<RentalWriteOutcome> returnRental(ProviderContainer& container, RentalDetails rental, QDate returnedOn) {
    if (!rental.idsKnown() || !returnedOn.isValid()) co_return RentalWriteOutcome::notSent();
    RentalsRepository& repository = container.read(rentalsRepositoryProvider);
    const ApiResult<Json> result =
        co_await repository.returnRental(*rental.clientId, *rental.id, rentalWireDate(returnedOn), *rental.shopId);
    if (result.isSuccess()) invalidateRental(container, *rental.clientId, *rental.id);
    co_return rentalOutcomeOf(result);
}

QCoro::Task<RentalWriteOutcome> updateRentalDocumentId(ProviderContainer& container, RentalDetails rental,
                                                       QString documentId) {
    const QString trimmed = documentId.trimmed().left(rentalDocumentIdMaxLength);
    if (!rental.idsKnown() || trimmed.isEmpty()) co_return RentalWriteOutcome::notSent();
    RentalsRepository& repository = container.read(rentalsRepositoryProvider);
    const ApiResult<Json> result =
        co_await repository.updateDocumentId(*rental.clientId, trimmed, *rental.id, *rental.shopId);
    if (result.isSuccess()) invalidateRental(container, *rental.clientId, *rental.id);
    co_return rentalOutcomeOf(result);
}

QCoro::Task<RentalWriteOutcome> cancelRental(ProviderContainer& container, RentalDetails rental, QString reason) {
    if (!rental.idsKnown()) co_return RentalWriteOutcome::notSent();
    RentalsRepository& repository = container.read(rentalsRepositoryProvider);
    const ApiResult<Json> result = co_await repository.cancel(*rental.clientId, reason, *rental.id, *rental.shopId);
    if (result.isSuccess()) invalidateRental(container, *rental.clientId, *rental.id);
    co_return rentalOutcomeOf(result);
}
