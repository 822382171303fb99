/*
 * Turns a client id into the data its page shows, through providers that call one repository and
 * rerun when the state they watch changes. The longest chain runs from the card to the client's
 * currencies, from those to one summary per currency, and from the card, the currencies and the
 * user's pick to the currency on show. Small notifiers per client hold the pick, the history query
 * and the report page; setting one is what moves the loaders that watch it. The two writes at the
 * end work on the container instead: they read the shop once, await the repository, and only then
 * invalidate what the answer has made stale.
 */
#include "features/client_profile/client_profile_controller.h"

#include "core/currency/currency_providers.h"
#include "core/permissions/capabilities.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"

#include <vector>

#include "shared/models/json_io.h"

namespace {
namespace profilestate {

// Narrows the selected shop to its id, with 0 for no shop, so that the card loader watches one
// number rather than the whole shop.
qint64 shopIdOrZero(const std::optional<UserShop>& shop) { return shop ? shop->id : 0; }

// No shop and a shop without a currency both come out as none, so callers need only one test.
std::optional<qint64> shopCurrencyOf(const std::optional<UserShop>& shop) {
    return shop && shop->currency ? std::optional<qint64>(shop->currency->id) : std::nullopt;
}

// Two layers can be empty here: valueIf gives null when there is no value to read, and a value
// that is there may itself hold no shop info. Both give none, as does shop info without a
// currency.
std::optional<qint64> shopInfoCurrencyOf(const AsyncValue<std::optional<ShopInfo>>& info) {
    const std::optional<ShopInfo>* loaded = info.valueIf();
    return loaded && *loaded ? (*loaded)->currencyId : std::nullopt;
}

// Of the last loaded card (also while it reloads or after a reload failed); none before.
std::optional<QList<qint64>> cardCurrencyIds(const AsyncValue<ClientInfo>& card) {
    // None has two meanings that callers cannot tell apart: no card has loaded yet, or the loaded
    // card names no currencies of its own. clientCurrenciesProvider treats both alike and answers
    // with the shop's list.
    return card.hasValue() ? card.value().enabledCurrencyIds : std::nullopt;
}

std::optional<qint64> cardPreferredCurrency(const AsyncValue<ClientInfo>& card) {
    return card.hasValue() ? card.value().preferredCurrencyId : std::nullopt;
}

// The ids of the last loaded currency list; none while it first loads.
std::optional<QList<qint64>> loadedCurrencyIds(const AsyncValue<QList<CurrencyInfo>>& currencies) {
    // None and an empty list must stay distinct. effectiveCurrencyIdProvider keeps a preferred
    // currency while the list is none, but drops it when a loaded list, even an empty one, does
    // not contain it.
    if (!currencies.hasValue()) return std::nullopt;
    QList<qint64> ids;
    for (const CurrencyInfo& c : currencies.value()) ids.push_back(c.id);
    return ids;
}

ClientProfileRepository& repositoryOf(const Ref& ref) { return ref.read(clientProfileRepositoryProvider); }

}  // namespace profilestate
}  // namespace

void HistoryQueryController::setPage(int page) {
    // Starts from a copy of the current query so that every filter field survives and only the
    // page differs.
    HistoryQuery next = state();
    next.page = page;
    setState(std::move(next));
}

void HistoryQueryController::apply(HistoryQuery query) {
    // Overwrites whatever page the caller's query carried. Someone on page 5 who narrows the
    // filter to two pages of results would otherwise ask for a page that does not exist.
    query.page = 1;
    setState(std::move(query));
}

const FutureProviderFamily<ClientInfo, qint64> clientInfoProvider(
    AutoDispose, [](Ref ref, qint64 clientId) -> QCoro::Task<ApiResult<ClientInfo>> {
        // Watching the id makes the card load again when another shop is selected, since the
        // request is made for a client within a shop.
        const qint64 shopId = ref.watch(selectedShopProvider.select(&profilestate::shopIdOrZero));
        co_return co_await profilestate::repositoryOf(ref).getClientInfo(clientId, shopId);
    });

const FutureProviderFamily<ClientSummary, ClientCurrencyKey> clientSummaryProvider(
    AutoDispose, [](Ref ref, ClientCurrencyKey key) -> QCoro::Task<ApiResult<ClientSummary>> {
        co_return co_await profilestate::repositoryOf(ref).clientSummary(key.clientId, key.currencyId);
    });

const FutureProviderFamily<QList<CurrencyInfo>, qint64> clientCurrenciesProvider(
    AutoDispose, [](Ref ref, qint64 clientId) -> QCoro::Task<ApiResult<QList<CurrencyInfo>>> {
        ApiResult<QList<CurrencyInfo>> shop = co_await ref.future(shopCurrenciesProvider);
        if (shop.isFailure()) co_return shop.failure();
        // Answers with the shop's currencies first, and again once the card has loaded.
        const std::optional<QList<qint64>> enabled =
            ref.watch(clientInfoProvider(clientId).select(&profilestate::cardCurrencyIds));
        // An empty list counts as no restriction, not as a client without currencies. The
        // catalogue is not awaited on this path, so its failure cannot fail a client who uses the
        // shop's list.
        if (!enabled || enabled->isEmpty()) co_return QList<CurrencyInfo>(shop.data());
        ApiResult<QList<CurrencyInfo>> catalogue = co_await ref.future(allCurrenciesProvider);
        if (catalogue.isFailure()) co_return catalogue.failure();
        // The client may use currencies the shop itself has not enabled.
        QList<CurrencyInfo> own;
        // The result follows the catalogue's order, not the card's: enabled ids 3 and 1 against a
        // catalogue of 1, 2, 3 give 1, 3. Ids the catalogue does not know drop out.
        for (const CurrencyInfo& c : catalogue.data())
            if (enabled->contains(c.id)) own.push_back(c);
        // Reached when none of the card's ids is in the catalogue. The shop's list is used so that
        // the page still has currencies to offer.
        if (own.isEmpty()) co_return QList<CurrencyInfo>(shop.data());
        co_return own;
    });

const FutureProviderFamily<QList<ClientSummary>, qint64> clientBalancesProvider(
    AutoDispose, [](Ref ref, qint64 clientId) -> QCoro::Task<ApiResult<QList<ClientSummary>>> {
        ApiResult<QList<CurrencyInfo>> currencies = co_await ref.future(clientCurrenciesProvider(clientId));
        if (currencies.isFailure()) co_return currencies.failure();
        // Every summary is asked for before the first is awaited, so they load side by side.
        std::vector<FutureAwaiter<ClientSummary>> pending;
        for (const CurrencyInfo& c : currencies.data())
            pending.push_back(ref.future(clientSummaryProvider(ClientCurrencyKey{clientId, c.id})));
        QList<ClientSummary> out;
        // Awaited in the order of the currencies, so the output lines up with them whichever
        // request finishes first. The first failure met in that order becomes the answer, and the
        // summaries gathered before it are dropped.
        for (FutureAwaiter<ClientSummary>& summary : pending) {
            ApiResult<ClientSummary> result = co_await summary;
            if (result.isFailure()) co_return result.failure();
            out.push_back(result.takeData());
        }
        co_return out;
    });

const NotifierProviderFamily<SelectedCurrencyController, qint64> selectedCurrencyProvider(AutoDispose);

// Tries the sources in turn and returns at the first that holds, so the later ones are not watched
// in that run. Say the client prefers 5 and nothing is picked: 5 is shown while the currencies
// load. If they turn out to be 1 and 2, the shop's currency is shown if it is 2, but 1, the first
// of the list, if it is 9.
const ProviderFamily<qint64, qint64> effectiveCurrencyIdProvider([](Ref ref, qint64 clientId) -> qint64 {
    using namespace profilestate;
    if (const std::optional<qint64> picked = ref.watch(selectedCurrencyProvider(clientId))) return *picked;
    const std::optional<qint64> preferred = ref.watch(clientInfoProvider(clientId).select(&cardPreferredCurrency));
    const std::optional<QList<qint64>> currencies =
        ref.watch(clientCurrenciesProvider(clientId).select(&loadedCurrencyIds));
    // A preferred currency stands until the client's currencies prove it is not theirs.
    if (preferred && (!currencies || currencies->contains(*preferred))) return *preferred;
    // The loaded shop info comes first; the currency carried by the selected shop is consulted
    // only when the info gives none.
    std::optional<qint64> shopCurrency = ref.watch(currentShopInfoProvider.select(&shopInfoCurrencyOf));
    if (!shopCurrency) shopCurrency = ref.watch(selectedShopProvider.select(&shopCurrencyOf));
    // True when a loaded list has entries and the shop's currency is unknown or not among them.
    // With no list yet, or an empty one, there is nothing to check against, and the shop's
    // currency is taken as it is.
    if (currencies && !currencies->isEmpty() && !(shopCurrency && currencies->contains(*shopCurrency)))
        return currencies->first();
    return shopCurrency.value_or(1);
});

const NotifierProviderFamily<HistoryQueryController, qint64> historyQueryProvider(AutoDispose);

const FutureProviderFamily<HistoryPage, qint64> clientHistoryProvider(
    AutoDispose, [](Ref ref, qint64 clientId) -> QCoro::Task<ApiResult<HistoryPage>> {
        const HistoryQuery query = ref.watch(historyQueryProvider(clientId));
        co_return co_await profilestate::repositoryOf(ref).history(clientId, query);
    });

const FutureProviderFamily<TransactionDetails, TransactionKey> transactionDetailsProvider(
    AutoDispose, [](Ref ref, TransactionKey key) -> QCoro::Task<ApiResult<TransactionDetails>> {
        ClientProfileRepository& repository = profilestate::repositoryOf(ref);
        // Debts and repayments are fetched by different calls, so an id alone does not name a
        // transaction. With isDebt in the key, debt 7 and repayment 7 are separate entries.
        if (key.isDebt) co_return co_await repository.debtDetails(key.id);
        co_return co_await repository.repaymentDetails(key.id);
    });

const FutureProviderFamily<QList<ClientSmsDebt>, qint64> clientSmsDebtsProvider(
    AutoDispose, [](Ref ref, qint64 clientId) -> QCoro::Task<ApiResult<QList<ClientSmsDebt>>> {
        co_return co_await profilestate::repositoryOf(ref).smsDebts(clientId);
    });

const FutureProviderFamily<QList<ClientSmsInstallment>, qint64> clientSmsInstallmentsProvider(
    AutoDispose, [](Ref ref, qint64 clientId) -> QCoro::Task<ApiResult<QList<ClientSmsInstallment>>> {
        co_return co_await profilestate::repositoryOf(ref).smsInstallments(clientId);
    });

const FutureProviderFamily<QList<ClientSmsRental>, qint64> clientSmsRentalsProvider(
    AutoDispose, [](Ref ref, qint64 clientId) -> QCoro::Task<ApiResult<QList<ClientSmsRental>>> {
        co_return co_await profilestate::repositoryOf(ref).smsRentalAgreements(clientId);
    });

const FutureProviderFamily<Paged<SmsAction>, qint64> smsActionsProvider(
    AutoDispose, [](Ref ref, qint64 clientId) -> QCoro::Task<ApiResult<Paged<SmsAction>>> {
        co_return co_await profilestate::repositoryOf(ref).smsActions(clientId);
    });

const FutureProviderFamily<SmsAction, SmsActionKey> smsActionDetailsProvider(
    AutoDispose, [](Ref ref, SmsActionKey key) -> QCoro::Task<ApiResult<SmsAction>> {
        co_return co_await profilestate::repositoryOf(ref).smsActionDetails(key.actionId, key.clientId);
    });

const FutureProviderFamily<QList<SmsJob>, SmsActionKey> smsActionJobsProvider(
    AutoDispose, [](Ref ref, SmsActionKey key) -> QCoro::Task<ApiResult<QList<SmsJob>>> {
        co_return co_await profilestate::repositoryOf(ref).smsActionJobs(key.actionId, key.clientId);
    });

const FutureProviderFamily<QList<TelegramHistoryItem>, qint64> telegramHistoryProvider(
    AutoDispose, [](Ref ref, qint64 clientId) -> QCoro::Task<ApiResult<QList<TelegramHistoryItem>>> {
        co_return co_await profilestate::repositoryOf(ref).telegramHistory(clientId);
    });

const FutureProvider<QList<SmsTemplate>> smsTemplatesProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<QList<SmsTemplate>>> {
        co_return co_await profilestate::repositoryOf(ref).smsTemplates();
    });

const FutureProvider<std::optional<ShopSmsSettings>> shopSmsSettingsProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<std::optional<ShopSmsSettings>>> {
        // Watched before the check, so that selecting a shop later runs the loader again and
        // replaces the empty answer.
        const std::optional<qint64> shopId = ref.watch(selectedShopProvider.select(&selectedShopId));
        if (!shopId) co_return std::optional<ShopSmsSettings>();
        ApiResult<ShopSmsSettings> settings = co_await profilestate::repositoryOf(ref).shopSmsSettings(*shopId);
        // Here a failure stays an error, unlike in clientTransactionSettingsProvider, so none
        // means just that no shop is selected.
        if (settings.isFailure()) co_return settings.failure();
        co_return std::optional<ShopSmsSettings>(settings.takeData());
    });

const FutureProviderFamily<std::optional<ClientTransactionSettings>, qint64> clientTransactionSettingsProvider(
    AutoDispose, [](Ref ref, qint64 clientId) -> QCoro::Task<ApiResult<std::optional<ClientTransactionSettings>>> {
        const std::optional<qint64> shopId = ref.watch(selectedShopProvider.select(&selectedShopId));
        if (!shopId) co_return std::optional<ClientTransactionSettings>();
        ApiResult<ClientTransactionSettings> settings =
            co_await profilestate::repositoryOf(ref).transactionSettings(clientId, *shopId);
        // A failure only hides the linked-client section.
        if (settings.isFailure()) co_return std::optional<ClientTransactionSettings>();
        co_return std::optional<ClientTransactionSettings>(settings.takeData());
    });

const FutureProviderFamily<QList<ClientOrder>, qint64> clientOrdersProvider(
    AutoDispose, [](Ref ref, qint64 clientId) -> QCoro::Task<ApiResult<QList<ClientOrder>>> {
        const std::optional<qint64> shopId = ref.watch(selectedShopProvider.select(&selectedShopId));
        if (!shopId || clientId == 0) co_return QList<ClientOrder>();
        co_return co_await profilestate::repositoryOf(ref).clientOrders(clientId, *shopId);
    });

const NotifierProviderFamily<ReportsPageController, qint64> reportsPageProvider(AutoDispose);

const FutureProviderFamily<Paged<ClientReport>, qint64> clientReportsProvider(
    AutoDispose, [](Ref ref, qint64 clientId) -> QCoro::Task<ApiResult<Paged<ClientReport>>> {
        // ReportsPageController.setPage therefore needs no reload of its own: the changed page
        // reruns this loader.
        const int page = ref.watch(reportsPageProvider(clientId));
        co_return co_await profilestate::repositoryOf(ref).reports(clientId, page);
    });

// The key is a report id although it has the same type as the client ids around it, so the
// compiler will not catch a mix-up.
const FutureProviderFamily<ClientReport, qint64> reportByIdProvider(
    AutoDispose, [](Ref ref, qint64 reportId) -> QCoro::Task<ApiResult<ClientReport>> {
        co_return co_await profilestate::repositoryOf(ref).reportById(reportId);
    });

QCoro::Task<TransactionOutcome> recordTransaction(ProviderContainer& container, TransactionDraft draft) {
    // Read once, before the first await, so the entry goes to the shop selected when the call
    // began even if the user switches while it is under way.
    const std::optional<qint64> shopId = selectedShopId(container.read(selectedShopProvider));
    if (!shopId) co_return TransactionOutcome{TransactionOutcome::Status::noShop, std::nullopt};
    ClientProfileRepository& repository = container.read(clientProfileRepositoryProvider);
    const QString description = draft.description.trimmed();
    // A starting value only: each branch below overwrites it with the repository's answer.
    ApiResult<Json> result = ApiResult<Json>::fail(ApiFailure::unknownFailure());
    if (draft.isDebt) {
        NewDebt debt;
        debt.amount = draft.amount;
        debt.clientId = draft.clientId;
        debt.clientShopId = draft.clientShopId;
        debt.currencyId = draft.currencyId;
        // Without a deadline an empty string is stored, not a date.
        debt.deadline = draft.deadline ? draft.deadline->toString(u"yyyy-MM-dd") : QString();
        debt.description = description;
        debt.imageIds = draft.imageIds;
        debt.shopId = *shopId;
        debt.voiceId = draft.voiceId;
        result = co_await repository.addDebt(std::move(debt));
    } else {
        NewRepayment repayment;
        repayment.amount = draft.amount;
        repayment.clientId = draft.clientId;
        repayment.clientShopId = draft.clientShopId;
        repayment.currencyId = draft.currencyId;
        repayment.debtId = draft.debtId;
        repayment.description = description;
        // A repayment has room for one image; the check keeps first() from being called on an
        // empty list.
        if (!draft.imageIds.isEmpty()) repayment.imageId = draft.imageIds.first();
        repayment.paymentType = draft.paymentType;
        repayment.shopId = *shopId;
        repayment.voiceId = draft.voiceId;
        result = co_await repository.addRepayment(std::move(repayment));
    }
    // Must come before the general failure test, because an uncertain result is a failure too and
    // would otherwise be reported as refused, with no reload. The draft's currency is not
    // remembered on this path.
    if (result.isFailure() && result.failure().uncertain) {
        // It may be on the ledger: the history and balances show whether it is, before a retry.
        invalidateAfterTransaction(container, draft.clientId);
        container.invalidate(capabilitiesProvider);
        co_return TransactionOutcome{TransactionOutcome::Status::uncertain, result.failure()};
    }
    if (result.isFailure()) co_return TransactionOutcome{TransactionOutcome::Status::refused, result.failure()};
    if (draft.rememberCurrency) container.notifier(selectedCurrencyProvider(draft.clientId)).set(draft.currencyId);
    invalidateAfterTransaction(container, draft.clientId);
    container.invalidate(capabilitiesProvider);
    co_return TransactionOutcome{};
}

// The client id is passed separately because a TransactionKey does not say whose transaction it
// is, and the reload afterwards needs to know.
QCoro::Task<TransactionOutcome> cancelTransaction(ProviderContainer& container, TransactionKey transaction,
                                                  qint64 clientId) {
    // Unlike recordTransaction, this goes ahead without a selected shop and sends 0.
    const qint64 shopId = selectedShopId(container.read(selectedShopProvider)).value_or(0);
    ClientProfileRepository& repository = container.read(clientProfileRepositoryProvider);
    // Only the chosen side of the conditional is evaluated, so a single request is created.
    QCoro::Task<ApiResult<Json>> cancelling = transaction.isDebt ? repository.cancelDebt(transaction.id, shopId)
                                                                 : repository.cancelRepayment(transaction.id, shopId);
    const ApiResult<Json> result = co_await std::move(cancelling);
    if (result.isFailure()) co_return TransactionOutcome{TransactionOutcome::Status::refused, result.failure()};
    invalidateAfterTransaction(container, clientId);
    co_return TransactionOutcome{};
}

// Only registers the two handlers; nothing is invalidated until such a change is reported. Both do
// nothing when the change names no client.
void addClientProfileLedgerReloads(LedgerReloads& reloads) {
    reloads.add(LedgerChange::clientCard, [](const ReloadTarget& target, std::optional<qint64> clientId) {
        if (clientId) target.invalidate(clientInfoProvider(*clientId));
    });
    reloads.add(LedgerChange::clientTransaction, [](const ReloadTarget& target, std::optional<qint64> clientId) {
        if (!clientId) return;
        // The summaries before the balances that await them.
        target.invalidate(clientInfoProvider(*clientId));
        // Invalidates the whole family, since its keys pair a client with a currency and the
        // change does not say which currencies are loaded.
        target.invalidate(clientSummaryProvider);
        target.invalidate(clientBalancesProvider(*clientId));
        target.invalidate(clientHistoryProvider(*clientId));
        // Also the whole family: its keys hold a transaction id and kind but no client, so this
        // client's entries cannot be singled out.
        target.invalidate(transactionDetailsProvider);
        target.invalidate(clientSmsDebtsProvider(*clientId));
    });
}
