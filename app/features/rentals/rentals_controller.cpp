/*
 * Loads a client's agreements, one agreement and its payments for the selected shop, and carries
 * out the writes that change them. The loaders watch the shop id, so selecting another shop runs
 * them again. Writes to an existing agreement check its ids, send once and, on success, invalidate
 * what they touched. A create goes further: it notes what was listed before the send, so that a
 * lost answer can be settled by searching the client's list for a new matching row, and an attempt
 * that stays open is stored for checkUnsettledRental to look at later.
 */
#include "features/rentals/rentals_controller.h"

#include "core/currency/currency_providers.h"
#include "core/network/api_client_provider.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/storage/local_storage_provider.h"
#include "core/storage/unsettled_writes.h"
#include "core/time/clock.h"
#include "shared/format/exact_decimal.h"
#include "shared/format/money_format.h"

#include "shared/models/json_io.h"
#include "shared/models/json_read.h"

using namespace Qt::StringLiterals;

const ServiceProvider<RentalsRepository> rentalsRepositoryProvider([](Ref ref) {
    return std::make_unique<RentalsRepository>(ref.read(apiClientProvider));
});

const Provider<qint64> rentalsShopIdProvider([](Ref ref) -> qint64 {
    return ref.watch(selectedShopProvider.select([](const std::optional<UserShop>& s) { return s ? s->id : 0; }));
});

// "  A-17 " becomes "A-17" and "   " becomes no filter. Setting the state also makes
// clientRentalsProvider load again for this client, since it watches the filter.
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
        // The shop and the filter are watched because they decide the result; the repository is
        // merely read, being the means of asking.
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
    // The list is keyed by client alone, as its filter is watched and not part of the key; the
    // other two need both ids.
    container.invalidate(clientRentalsProvider(clientId));
    container.invalidate(rentalDetailsProvider(RentalDetailsKey{clientId, rentalId}));
    container.invalidate(rentalPaymentsProvider(RentalDetailsKey{clientId, rentalId}));
}

QString RentalWriteOutcome::message() const { return failure ? failure->message : QString(); }

namespace {
// The body of a successful answer is dropped: callers invalidate the providers, and the new state
// comes from loading again.
RentalWriteOutcome rentalOutcomeOf(const ApiResult<Json>& result) {
    if (result.isFailure()) return RentalWriteOutcome::failed(result.failure());
    return RentalWriteOutcome::done();
}
}  // namespace

namespace {

// What the check of a create needs: the agreement as sent and when.
struct RentalSent {
    qint64 shopId = 0;
    qint64 clientId = 0;
    QString customer;
    QString property;
    QString frequency;
    QString rate;
    qint64 currencyId = 0;
    QDateTime at;
    QList<qint64> seen;  // look-alikes already listed before the send

    // The shop and the time are left out, because UnsettledWrite has fields of its own for them
    // and of() takes them from there. A field renamed here must be renamed in of() as well.
    QByteArray toJson() const {
        Json seenIds = Json::array();
        for (qint64 id : seen) seenIds.push_back(id);
        const Json j{{"client_id", clientId},
                     {"customer_name", customer.toStdString()},
                     {"property_name", property.toStdString()},
                     {"rental_frequency", frequency.toStdString()},
                     {"rate_per_period", rate.toStdString()},
                     {"currency_id", currencyId},
                     {"seen", std::move(seenIds)}};
        return QByteArray::fromStdString(j.dump());
    }
    static std::optional<RentalSent> of(const UnsettledWrite& w) {
        // With exceptions turned off, broken text gives a discarded value instead of a throw, and
        // is_object() below turns it away.
        const Json j = Json::parse(w.sent.toStdString(), nullptr, false);
        if (!j.is_object() || !w.at.isValid()) return std::nullopt;
        RentalSent s;
        s.shopId = w.shopId;
        s.clientId = jsonread::readInt(j, "client_id");
        s.customer = jsonread::readText(j, "customer_name");
        s.property = jsonread::readText(j, "property_name");
        s.frequency = jsonread::readText(j, "rental_frequency");
        s.rate = jsonread::readText(j, "rate_per_period");
        s.currencyId = jsonread::readInt(j, "currency_id");
        s.at = w.at;
        // A seen id that cannot be read is skipped without giving up the whole entry.
        for (const Json& id : jsonread::readList(j, "seen"))
            if (const std::optional<qint64> v = jsonread::toInt(id)) s.seen << *v;
        // Without a client there is no list to search, and an empty property name would match rows
        // that have no name.
        if (s.clientId == 0 || s.property.isEmpty()) return std::nullopt;
        return s;
    }
};

// The service's clock may run behind ours: a row made a little before the send still counts.
constexpr qint64 rentalCheckSlackSecs = 5 * 60;

// A row without an amount never matches. The amounts are compared as decimals when both parse, and
// as trimmed text when either does not.
bool rentalSameAmount(const std::optional<QString>& listed, const QString& sent) {
    if (!listed) return false;
    const auto a = format::ExactDecimal::parse(*listed);
    const auto b = format::ExactDecimal::parse(sent);
    return a && b ? *a == *b : listed->trimmed() == sent.trimmed();
}

// The agreement as sent, made since the send (less the slack).
bool rentalLooksSent(const RentalItem& row, const RentalSent& sent) {
    // A send at 12:00:00 accepts rows made from 11:55:00 on, while one of 11:54:59 is too old.
    // Rows without a creation time are turned away here, and rentalMadeSince relies on that when
    // it dereferences createdAt.
    if (!row.createdAt || row.createdAt->toSecsSinceEpoch() < sent.at.toSecsSinceEpoch() - rentalCheckSlackSecs)
        return false;
    // A row that names no currency is not ruled out by it; one that names another is.
    if (row.currencyId && *row.currencyId != sent.currencyId) return false;
    // Only the row's side is trimmed, since createRental trimmed both names before it stored them
    // in sent.
    return row.propertyName.value_or(QString()).trimmed() == sent.property &&
           row.customerName.value_or(QString()).trimmed() == sent.customer && row.rentalFrequency == sent.frequency &&
           rentalSameAmount(row.ratePerPeriod, sent.rate);
}

// The newest look-alike that was not in the list before the send.
std::optional<qint64> rentalMadeSince(const QList<RentalItem>& rows, const RentalSent& sent) {
    std::optional<qint64> newest;
    qint64 newestAt = 0;
    for (const RentalItem& row : rows) {
        // The seen ids keep an older, identical agreement from being taken for the new one when it
        // falls within the slack. A row without an id cannot be among them and still counts.
        if (!rentalLooksSent(row, sent) || (row.id && sent.seen.contains(*row.id))) continue;
        const qint64 at = row.createdAt->toSecsSinceEpoch();
        // With equal seconds the row further down the list wins.
        if (!newest || at >= newestAt) {
            // A match without an id gives 0, which still means found; only an empty optional means
            // that nothing matched.
            newest = row.id.value_or(0);
            newestAt = at;
        }
    }
    return newest;
}

// Asks without the document filter, since the new agreement may not pass the one the user has set.
// A failure means the list could not be read, an empty optional that it was read and holds no
// match; callers treat the two differently. sent is taken by value so that it lives as long as the
// coroutine.
QCoro::Task<ApiResult<std::optional<qint64>>> findCreatedRental(RentalsRepository& repository, RentalSent sent) {
    const ApiResult<QList<RentalItem>> rows = co_await repository.getAll(sent.clientId, std::nullopt, sent.shopId);
    if (rows.isFailure()) co_return rows.failure();
    co_return rentalMadeSince(rows.data(), sent);
}

QCoro::Task<ApiResult<qint64>> sendRental(RentalsRepository& repository, qint64 clientId, NewRental rental,
                                          qint64 shopId) {
    const ApiResult<Json> answer = co_await repository.create(clientId, std::move(rental), shopId);
    if (answer.isFailure()) co_return answer.failure();
    co_return jsonread::readInt(jsonread::readObject(answer.data(), "data"), "id");
}

// "Ombor 7 · 1 500 000 UZS": what the band shows of a kept create.
QString rentalKeptTitle(ProviderContainer& container, const RentalSent& sent) {
    QString code;
    const AsyncValue<QList<CurrencyInfo>> currencies = container.read(shopCurrenciesProvider);
    // While the currencies are not loaded, or when the id is not among them, the code stays empty
    // and the title is made without it.
    if (const QList<CurrencyInfo>* list = currencies.valueIf())
        for (const CurrencyInfo& c : *list)
            if (c.id == sent.currencyId) code = c.code.value_or(QString());
    return sent.property + u" · "_s + format::formatMoney(QStringView(sent.rate), code);
}

}  // namespace

QCoro::Task<RentalWriteOutcome> createRental(ProviderContainer& container, qint64 clientId, NewRental rental,
                                             std::function<void()> settling) {
    // Read once, before anything is awaited: the send, the check and the kept entry all use this
    // shop, even if another is selected meanwhile.
    const qint64 shopId = container.read(rentalsShopIdProvider);
    RentalsRepository& repository = container.read(rentalsRepositoryProvider);
    // The time is taken before the send, so the new row can only appear older through a difference
    // between the clocks.
    RentalSent sent{shopId,
                    clientId,
                    rental.customerName.trimmed(),
                    rental.propertyName.trimmed(),
                    rental.rentalFrequency,
                    rental.ratePerPeriod,
                    rental.currencyId,
                    container.clock().now(),
                    {}};
    // The list the client's rentals show is what stood before the send: no request of its own.
    if (container.exists(clientRentalsProvider(clientId)))
        if (const QList<RentalItem>* rows = container.read(clientRentalsProvider(clientId)).valueIf())
            for (const RentalItem& row : *rows)
                if (row.id && rentalLooksSent(row, sent)) sent.seen << *row.id;
    // The lambda owns copies of what it sends, but the repository is held by reference, so the
    // container must outlive the task.
    std::function<QCoro::Task<ApiResult<qint64>>()> send = [&repository, clientId, rental, shopId] {
        return sendRental(repository, clientId, rental, shopId);
    };
    // Must be built after the loop above, because it copies sent together with the seen ids
    // gathered there.
    FindWritten<qint64> find = [&repository, sent, settling] {
        if (settling) settling();
        return findCreatedRental(repository, sent);
    };
    auto writing = settleWrite<qint64>(std::move(send), std::move(find));
    const SettledWrite<qint64> written = co_await std::move(writing);
    if (written.recorded()) container.invalidate(clientRentalsProvider(clientId));
    if (written.state == WriteState::unsettled) {
        // The time of the send is stored, not that of the keeping, so a check made hours later
        // still measures the slack from the send.
        auto keeping = keepUnsettledWrite(
            container,
            UnsettledWrite{{}, rentalCreateFamily, shopId, rentalKeptTitle(container, sent), sent.toJson(), sent.at});
        co_await std::move(keeping);
    }
    switch (written.state) {
    case WriteState::done:
    case WriteState::found: co_return RentalWriteOutcome{RentalWriteOutcome::Status::done, std::nullopt, written.state};
    // Here the failure is dereferenced, so a refused write must carry one; the outcome at the end
    // passes the optional on as it is.
    case WriteState::refused: co_return RentalWriteOutcome::failed(*written.failure);
    case WriteState::notMade:
    case WriteState::unsettled: break;
    }
    co_return RentalWriteOutcome{RentalWriteOutcome::Status::failed, written.failure, written.state};
}

// Looks in the list once and sends nothing. It only reports the state: the kept entry itself is
// not changed here.
QCoro::Task<WriteState> checkUnsettledRental(ProviderContainer& container, UnsettledWrite write) {
    const std::optional<RentalSent> sent = RentalSent::of(write);
    // An entry that no longer reads cannot be looked for: it stays until dropped.
    if (!sent) co_return WriteState::unsettled;
    RentalsRepository& repository = container.read(rentalsRepositoryProvider);
    const ApiResult<std::optional<qint64>> found = co_await findCreatedRental(repository, *sent);
    // A list that could not be read says nothing about whether the agreement was made, so the
    // write stays open instead of counting as not made.
    if (found.isFailure()) co_return WriteState::unsettled;
    if (!found.data()) co_return WriteState::notMade;
    container.invalidate(clientRentalsProvider(sent->clientId));
    co_return WriteState::found;
}

QCoro::Task<RentalWriteOutcome> addRentalPayment(ProviderContainer& container, RentalDetails rental,
                                                 NewRentalPayment payment) {
    // An agreement of shop 3 is paid in shop 3 even while shop 5 is selected; without a shop of
    // its own it uses 5. If the result is 0, nothing is sent.
    const qint64 shopId = rental.shopId ? *rental.shopId : container.read(rentalsShopIdProvider);
    if (!rental.id || !rental.clientId || shopId == 0) co_return RentalWriteOutcome::notSent();
    RentalsRepository& repository = container.read(rentalsRepositoryProvider);
    const ApiResult<Json> result =
        co_await repository.createPayment(*rental.clientId, std::move(payment), *rental.id, shopId);
    // The agreement was taken by value, so its ids still hold after the await, whatever the caller
    // did with its own copy.
    if (result.isSuccess()) invalidateRental(container, *rental.clientId, *rental.id);
    co_return rentalOutcomeOf(result);
}

QCoro::Task<RentalWriteOutcome> returnRental(ProviderContainer& container, RentalDetails rental, QDate returnedOn) {
    // idsKnown() must come before the three ids are dereferenced below. An invalid date also stops
    // here, before it is turned into text for the request.
    if (!rental.idsKnown() || !returnedOn.isValid()) co_return RentalWriteOutcome::notSent();
    RentalsRepository& repository = container.read(rentalsRepositoryProvider);
    const ApiResult<Json> result =
        co_await repository.returnRental(*rental.clientId, *rental.id, rentalWireDate(returnedOn), *rental.shopId);
    if (result.isSuccess()) invalidateRental(container, *rental.clientId, *rental.id);
    co_return rentalOutcomeOf(result);
}

QCoro::Task<RentalWriteOutcome> updateRentalDocumentId(ProviderContainer& container, RentalDetails rental,
                                                       QString documentId) {
    // Trimmed before it is cut, so that leading blanks do not use up the permitted length.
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
    // The reason is not checked here: a blank one does not stop the cancelling, unlike a blank
    // document id in updateRentalDocumentId.
    const ApiResult<Json> result = co_await repository.cancel(*rental.clientId, reason, *rental.id, *rental.shopId);
    if (result.isSuccess()) invalidateRental(container, *rental.clientId, *rental.id);
    co_return rentalOutcomeOf(result);
}
