#pragma once
// The state of the client page: loaders of the card, totals, balances, history, details, SMS,
// orders, reports and linked-client settings, keyed by client; the currency the page shows; the
// history filter; what of it reloads after a change of the ledger (core/shop/ledger_reloads.h); and
// the page's writes of a debt or repayment. The body of POST debts/store is built once, by
// debtStoreBody of the repository header: the quick dialog and the point of sale send theirs
// through it too.
#include "core/currency/currency_models.h"
#include "core/shop/ledger_reloads.h"
#include "core/state/notifier.h"
#include "features/client_profile/data/client_profile_models.h"
#include "features/client_profile/data/client_profile_repository.h"

#include <QtCore/QDate>
#include <QtCore/QHashFunctions>

#include <optional>

class ProviderContainer;

// A client's totals in one currency.
struct ClientCurrencyKey {
    qint64 clientId = 0;
    qint64 currencyId = 0;
    bool operator==(const ClientCurrencyKey&) const = default;
};
inline size_t qHash(const ClientCurrencyKey& k, size_t seed = 0) { return qHashMulti(seed, k.clientId, k.currencyId); }

// One debt (isDebt) or repayment.
struct TransactionKey {
    qint64 id = 0;
    bool isDebt = true;
    bool operator==(const TransactionKey&) const = default;
};
inline size_t qHash(const TransactionKey& k, size_t seed = 0) { return qHashMulti(seed, k.id, k.isDebt); }

struct SmsActionKey {
    qint64 actionId = 0;
    qint64 clientId = 0;
    bool operator==(const SmsActionKey&) const = default;
};
inline size_t qHash(const SmsActionKey& k, size_t seed = 0) { return qHashMulti(seed, k.actionId, k.clientId); }

// The currency the user picked on one client's page; none at first.
class SelectedCurrencyController : public Notifier<std::optional<qint64>> {
public:
    explicit SelectedCurrencyController(qint64 /*clientId*/) {}
    void set(std::optional<qint64> currencyId) { setState(currencyId); }

protected:
    std::optional<qint64> build(Ref) override { return std::nullopt; }
};

// One client's history filter. An equal query reloads nothing.
class HistoryQueryController : public Notifier<HistoryQuery> {
public:
    explicit HistoryQueryController(qint64 /*clientId*/) {}
    // Another page of the same filter.
    void setPage(int page);
    // A changed filter, from its first page.
    void apply(HistoryQuery query);
    void reset() { setState(HistoryQuery{}); }

protected:
    HistoryQuery build(Ref) override { return HistoryQuery{}; }
};

// The page of one client's report list; 1 at first.
class ReportsPageController : public Notifier<int> {
public:
    explicit ReportsPageController(qint64 /*clientId*/) {}
    void setPage(int page) { setState(page); }

protected:
    int build(Ref) override { return 1; }
};

// Loaders of the client page. Auto-dispose unless said otherwise; keyed by client id unless said
// otherwise. A failure is the loader's error (retried by the container).
extern const FutureProviderFamily<ClientInfo, qint64> clientInfoProvider;  // in the selected shop (0 without)
extern const FutureProviderFamily<ClientSummary, ClientCurrencyKey> clientSummaryProvider;
// The shop's currencies, or the client's own ones from the catalogue once its card says so.
extern const FutureProviderFamily<QList<CurrencyInfo>, qint64> clientCurrenciesProvider;
// One summary per currency of clientCurrenciesProvider, in its order; fails when one fails.
extern const FutureProviderFamily<QList<ClientSummary>, qint64> clientBalancesProvider;
extern const NotifierProviderFamily<SelectedCurrencyController, qint64> selectedCurrencyProvider;
// The currency the page shows: the pick, the preferred one, the shop's, else 1. Never disposed,
// so a pick survives leaving the page; never fails.
extern const ProviderFamily<qint64, qint64> effectiveCurrencyIdProvider;
extern const NotifierProviderFamily<HistoryQueryController, qint64> historyQueryProvider;
extern const FutureProviderFamily<HistoryPage, qint64> clientHistoryProvider;
extern const FutureProviderFamily<TransactionDetails, TransactionKey> transactionDetailsProvider;
extern const FutureProviderFamily<QList<ClientSmsDebt>, qint64> clientSmsDebtsProvider;
extern const FutureProviderFamily<QList<ClientSmsInstallment>, qint64> clientSmsInstallmentsProvider;
extern const FutureProviderFamily<QList<ClientSmsRental>, qint64> clientSmsRentalsProvider;
extern const FutureProviderFamily<Paged<SmsAction>, qint64> smsActionsProvider;  // the first page
extern const FutureProviderFamily<SmsAction, SmsActionKey> smsActionDetailsProvider;
extern const FutureProviderFamily<QList<SmsJob>, SmsActionKey> smsActionJobsProvider;
extern const FutureProviderFamily<QList<TelegramHistoryItem>, qint64> telegramHistoryProvider;
extern const FutureProvider<QList<SmsTemplate>> smsTemplatesProvider;
// None without a selected shop (no request).
extern const FutureProvider<std::optional<ShopSmsSettings>> shopSmsSettingsProvider;
// None without a selected shop, and none instead of an error: the section is then not shown.
extern const FutureProviderFamily<std::optional<ClientTransactionSettings>, qint64> clientTransactionSettingsProvider;
// Empty without a selected shop or for client 0 (no request).
extern const FutureProviderFamily<QList<ClientOrder>, qint64> clientOrdersProvider;
extern const NotifierProviderFamily<ReportsPageController, qint64> reportsPageProvider;
extern const FutureProviderFamily<Paged<ClientReport>, qint64> clientReportsProvider;
extern const FutureProviderFamily<ClientReport, qint64> reportByIdProvider;  // by report id

// A debt or repayment the client page records in the selected shop.
struct TransactionDraft {
    bool isDebt = true;
    qint64 clientId = 0;
    std::optional<qint64> clientShopId;  // the client's own business, when it has several
    qint64 currencyId = 0;
    // The page shows this currency from now on (not when the repayment's currency was fixed).
    bool rememberCurrency = true;
    double amount = 0;
    std::optional<QDate> deadline;  // debts only
    QString description;            // sent trimmed
    QList<qint64> imageIds;         // a repayment sends the first only
    std::optional<qint64> voiceId;
    std::optional<QString> paymentType;  // repayments, where the shop takes payment methods
    std::optional<qint64> debtId;        // the debt a repayment closes
};

struct TransactionOutcome {
    // uncertain: it went out and its answer was lost, so the service may have recorded it.
    enum class Status { recorded, noShop, refused, uncertain };
    Status status = Status::recorded;
    std::optional<ApiFailure> failure;  // refused, uncertain: why
    bool recorded() const { return status == Status::recorded; }
};

// Sends the draft; once recorded, remembers its currency for the client's page and reloads the
// ledger and the user's capabilities (a seller's limits). Nothing is kept on a failure; an
// uncertain one reloads the same, so that the user sees whether it was recorded.
QCoro::Task<TransactionOutcome> recordTransaction(ProviderContainer& container, TransactionDraft draft);
// Cancels the client's debt or repayment in the selected shop (0 without one) and, once
// cancelled, reloads the ledger.
QCoro::Task<TransactionOutcome> cancelTransaction(ProviderContainer& container, TransactionKey transaction,
                                                  qint64 clientId);

// After a change of the client's card: the card. After a debt or repayment of a client: the
// card, every summary of every client, the client's balances, history and SMS debts and every
// details view.
void addClientProfileLedgerReloads(LedgerReloads& reloads);
