#pragma once
// The state of instalment agreements: the repository, the agreement query and the per-client
// query of the instalments page, the loaders the screens watch, the agreements already listed
// (the details page fills gaps from them) and the one reload every instalment write calls.
// Everything is scoped by the selected shop: a change of shop resets the queries and the cache.
#include "core/network/settled_write.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/instalments/data/instalment_models.h"
#include "features/instalments/data/instalments_repository.h"

#include <QtCore/QDate>
#include <QtCore/QHashFunctions>
#include <QtCore/QMap>

#include <functional>
#include <optional>

class ProviderContainer;
class Ref;
struct UnsettledWrite;

extern const ServiceProvider<InstalmentsRepository> instalmentsRepositoryProvider;

// The agreement list's query. Starts (and starts again on a change of shop or of its currency)
// at page 1, without a client, in the selected shop's currency.
class InstalmentsQueryController : public Notifier<InstalmentsQuery> {
public:
    // From page 1, the currency kept; none clears.
    void setClient(std::optional<qint64> clientId, std::optional<QString> clientName);
    // From page 1, the client kept.
    void setCurrency(std::optional<qint64> currencyId);
    void setPage(int page);

protected:
    InstalmentsQuery build(Ref ref) override;
};
extern const NotifierProvider<InstalmentsQueryController> instalmentsQueryProvider;

// The query's agreements; the empty page, unasked, without a shop or a client.
extern const FutureProvider<Paged<Instalment>> instalmentsProvider;

struct ClientInstalmentsKey {
    qint64 clientId = 0;
    std::optional<qint64> currencyId;  // none: every currency
    int page = 1;
    bool operator==(const ClientInstalmentsKey&) const = default;
};
inline size_t qHash(const ClientInstalmentsKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.clientId, k.currencyId.has_value(), k.currencyId.value_or(0), k.page);
}
// One client's agreements; the empty page without a shop.
extern const FutureProviderFamily<Paged<Instalment>, ClientInstalmentsKey> clientInstalmentsProvider;

// By agreement id, whatever shop is selected.
extern const FutureProviderFamily<InstalmentDetails, qint64> instalmentDetailsProvider;

// By client id: the client's totals per currency; none without a shop, or when the service has
// none for the client (404, 405).
extern const FutureProviderFamily<std::optional<QList<ClientInstallmentCurrency>>, qint64>
    clientInstallmentBalancesProvider;

struct ShopInstallmentClientsQueryState {
    std::optional<qint64> currencyId;  // none: the service chooses
    int page = 1;
    bool operator==(const ShopInstallmentClientsQueryState&) const = default;
};
// The by-client view's query; no currency, page 1 again on a change of shop.
class ShopInstallmentClientsQuery : public Notifier<ShopInstallmentClientsQueryState> {
public:
    void setPage(int page);
    // From page 1.
    void setCurrency(std::optional<qint64> currencyId);

protected:
    ShopInstallmentClientsQueryState build(Ref ref) override;
};
extern const NotifierProvider<ShopInstallmentClientsQuery> shopInstallmentClientsQueryProvider;

// The shop's clients with agreements; the empty page, unasked, without a shop.
extern const FutureProvider<ShopInstallmentClientsPage> shopInstallmentClientsProvider;

// The agreements listed so far, by id; emptied on a change of shop.
class InstalmentsCache : public Notifier<QMap<qint64, Instalment>> {
public:
    // A later agreement replaces an earlier one of the same id.
    void putAll(const QList<Instalment>& agreements);

protected:
    QMap<qint64, Instalment> build(Ref ref) override;
};
extern const NotifierProvider<InstalmentsCache> instalmentsCacheProvider;

// What every instalment write calls: the agreement lists, every client's agreements and
// balances, the by-client view, the details of detailsId when given, and the debtor lists with
// the shop's debt total (their balances hold instalment debt). The queries and the cache stay.
void refreshInstalmentData(ProviderContainer& container, std::optional<qint64> detailsId = std::nullopt);

// The local calendar date of the container's clock, for an agreement's status.
QDate instalmentsToday(ProviderContainer& container);

// ---- Writes; each reloads what it changed ----

// A new agreement. On success refreshInstalmentData; a failure reloads nothing.
QCoro::Task<ApiResult<Unit>> createInstalment(ProviderContainer& container, CreateInstalmentRequest request);
// The family of kept payments whose answer was lost (core/storage/unsettled_writes.h).
inline const QString instalmentPaymentFamily = QStringLiteral("instalment_payment");

// What a payment came to; found counts as paid.
struct InstalmentPaymentOutcome {
    WriteState state = WriteState::refused;
    std::optional<QString> message;  // done: the service's, when it sent one
    std::optional<ApiFailure>
        failure;  // refused: the service's (or the read before); notMade, unsettled: the lost answer's

    bool recorded() const { return state == WriteState::done || state == WriteState::found; }
};

// A payment of amount against one schedule entry of the agreement. Sent once: a lost answer is
// settled by reading the agreement back, paid by the amount more than before the send (the
// details as loaded, else read first); settling is called as that check starts, and one that
// cannot be settled is kept for the agreement's page before this returns. Every outcome
// refreshes the instalment data and the agreement's details.
QCoro::Task<InstalmentPaymentOutcome> payInstalmentEntry(ProviderContainer& container, qint64 agreementId,
                                                         qint64 paymentId, qint64 amount,
                                                         std::function<void()> settling = {});
// The check of a kept payment again; found refreshes as a payment does.
QCoro::Task<WriteState> checkUnsettledInstalmentPayment(ProviderContainer& container, UnsettledWrite write);
// Whether a payment of the agreement is kept unsettled in the selected shop: until a check
// settles it, paying again might pay twice.
bool instalmentPaymentUnsettled(ProviderContainer& container, qint64 agreementId);
// Marks the whole agreement paid; reloads as a payment does.
QCoro::Task<ApiResult<std::optional<QString>>> completeInstalment(ProviderContainer& container, qint64 agreementId);

// ---- Reads a screen makes itself ----

// One page of the shop's clients matching search (trimmed; empty sends no "search").
QCoro::Task<ApiResult<Paged<ClientOption>>> searchInstalmentClients(ProviderContainer& container, qint64 shopId,
                                                                    int page, QString search);
