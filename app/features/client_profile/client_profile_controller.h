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

// Writes of messages, reports, limits and orders, and of the client's own record. Each sends one
// request and, once the service took it, reloads what it changed; a refusal reloads nothing.
struct ProfileWriteOutcome {
    enum class Status { done, noShop, refused };
    Status status = Status::done;
    std::optional<ApiFailure> failure;  // refused: the service's answer
    bool done() const { return status == Status::done; }
};

// The most the client may owe in one currency, in the selected shop (0 without one); 0 removes
// the limit. Once set, reloads the client's card.
QCoro::Task<ProfileWriteOutcome> setClientDebtLimit(ProviderContainer& container, qint64 clientId, qint64 currencyId,
                                                    double amount);

enum class OrderDecision { accept, reject, fulfil };

struct OrderDecisionDraft {
    qint64 clientId = 0;
    qint64 orderId = 0;
    OrderDecision decision = OrderDecision::accept;
    std::optional<QString> paymentType;  // a fulfilled order's
    std::optional<QString> comment;
};

// Answers one of the client's orders in the selected shop (0 without one). Once answered,
// reloads the client's orders and, after a fulfilled one (paid or owed), the ledger.
QCoro::Task<ProfileWriteOutcome> decideClientOrder(ProviderContainer& container, OrderDecisionDraft draft);

// When the selected shop reminds its debtors by SMS.
struct DebtSmsSettingsDraft {
    bool beforeDeadline = false;
    bool onDeadline = false;
    bool afterDeadline = false;
    std::optional<qint64> daysToDeadline;
    std::optional<qint64> daysPassed;
    std::optional<QTime> smsTime;  // none: no time chosen
};

// Saves the selected shop's reminders (noShop without one: nothing is sent); once saved,
// reloads them.
QCoro::Task<ProfileWriteOutcome> saveDebtSmsSettings(ProviderContainer& container, DebtSmsSettingsDraft draft);
// Sends the client an SMS about the target; once sent, reloads the client's SMS actions.
QCoro::Task<ProfileWriteOutcome> sendClientSms(ProviderContainer& container, qint64 clientId, SmsTarget target);
// Cancel or resend one of the client's SMS actions; once done, reloads the client's actions and
// that action's details and jobs.
QCoro::Task<ProfileWriteOutcome> cancelClientSmsAction(ProviderContainer& container, SmsActionKey action);
QCoro::Task<ProfileWriteOutcome> resendClientSmsAction(ProviderContainer& container, SmsActionKey action);

struct ReportDraft {
    qint64 clientId = 0;
    QDate fromDate;
    QDate toDate;
    QString type = QStringLiteral("all");  // "all", "debt" or "repayment"
    std::optional<qint64> currencyId;
    QString format = QStringLiteral("pdf");  // "pdf" or "xlsx"
};

// Changes one of the linked client's transaction settings (key and value of the change), or
// cancels a pending request of them, in the selected shop (0 without one); once done, reloads
// the settings.
QCoro::Task<ProfileWriteOutcome> changeClientTransactionSettings(ProviderContainer& container, qint64 clientId,
                                                                 TransactionSettingsChange change);

// Orders a report of the client in the selected shop (0 without one); once ordered, the
// client's report list goes back to its first page and reloads.
QCoro::Task<ProfileWriteOutcome> createClientReport(ProviderContainer& container, ReportDraft draft);

// ---- Writes of the client's own record: sent in the selected shop (0 without one).

// Which notices the service sends the client.
enum class ClientNotice { sms, telegram };

// Turns the client's SMS or Telegram notices on or off; reloads the card.
QCoro::Task<ProfileWriteOutcome> setClientNotice(ProviderContainer& container, qint64 clientId, ClientNotice notice,
                                                 bool on);
// Blocks or unblocks the client; reloads the card and the history.
QCoro::Task<ProfileWriteOutcome> setClientBlocked(ProviderContainer& container, qint64 clientId, bool blocked);
// The business of the client's own account that entries go to (none: asked each time); reloads
// the card.
QCoro::Task<ProfileWriteOutcome> setClientTargetShop(ProviderContainer& container, qint64 clientId,
                                                     std::optional<qint64> targetShopId);
// Uploads the picture file as the client's photo; reloads the card. An unreadable file is
// refused before anything is sent.
QCoro::Task<ProfileWriteOutcome> uploadClientPhoto(ProviderContainer& container, qint64 clientId, QString filePath);
// Deletes the client from the shop; reloads the client lists.
QCoro::Task<ProfileWriteOutcome> removeClient(ProviderContainer& container, qint64 clientId);

// The one display setting updateClientSetting changes.
struct ClientFieldChange {
    std::optional<bool> showMultiBalance;
    // Sends the client's address and coordinates along, as the service wants for this one.
    std::optional<bool> sendMultipleBalancesInSms;
    std::optional<qint64> preferredCurrencyId;
    bool clearPreferredCurrency = false;
};
// Writes the card back with its current contact data and the one changed setting; reloads the
// card and the client's balances.
QCoro::Task<ProfileWriteOutcome> updateClientSetting(ProviderContainer& container, ClientInfo card,
                                                     ClientFieldChange change);

// The edited contact data of a card.
struct ClientCardEdit {
    QString name;
    QString phone;  // as sent
    QString about;  // sent trimmed
    std::optional<double> latitude;
    std::optional<double> longitude;
};
// Writes the edit over the stored card (whose language it keeps); a point the card had and the
// edit removed is sent as null, since leaving it out keeps the stored one. Reloads the card.
QCoro::Task<ProfileWriteOutcome> saveClientCard(ProviderContainer& container, qint64 clientId, ClientInfo stored,
                                                ClientCardEdit edit);
// The name (trimmed, maybe empty) of another client of the shop with this phone as sent; none
// when there is none or the check failed.
QCoro::Task<std::optional<QString>> otherClientWithPhone(ProviderContainer& container, qint64 clientId, QString phone);

// After a change of the client's card: the card. After a debt or repayment of a client: the
// card, every summary of every client, the client's balances, history and SMS debts and every
// details view.
void addClientProfileLedgerReloads(LedgerReloads& reloads);
