// The client page's writes of messages, reports, limits and orders (client_profile_controller.h).
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "features/client_profile/client_profile_controller.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
namespace messagewrites {

// Falls back to 0 when no shop is selected, so the writes that use it still send their request,
// with 0 in the shop's place. saveDebtSmsSettings checks the selection itself instead and stops
// early.
qint64 shopIdOrZero(ProviderContainer& container) {
    return selectedShopId(container.read(selectedShopProvider)).value_or(0);
}

// Drops the reply's body: the pages get fresh data from the reloaded providers, not from the
// write. A success is the default-constructed outcome, and a refusal carries the failure along so
// that its message can be shown.
ProfileWriteOutcome outcomeOf(const ApiResult<Json>& result) {
    if (result.isFailure()) return ProfileWriteOutcome{ProfileWriteOutcome::Status::refused, result.failure()};
    return ProfileWriteOutcome{};
}

// fulfil leaves the switch by break and takes the return below it, which also gives the function a
// result for a value outside the enum.
QString orderStatusOf(OrderDecision decision) {
    switch (decision) {
    case OrderDecision::accept: return u"accepted"_s;
    case OrderDecision::reject: return u"rejected"_s;
    case OrderDecision::fulfil: break;
    }
    return u"fulfilled"_s;
}

// The list is keyed by the client alone, while the details and the jobs are keyed by the action
// and client pair, so all three have to be invalidated for an open action to agree with its row in
// the list.
void reloadSmsAction(ProviderContainer& container, SmsActionKey action) {
    container.invalidate(smsActionsProvider(action.clientId));
    container.invalidate(smsActionDetailsProvider(action));
    container.invalidate(smsActionJobsProvider(action));
}

}  // namespace messagewrites
}  // namespace

QCoro::Task<ProfileWriteOutcome> setClientDebtLimit(ProviderContainer& container, qint64 clientId, qint64 currencyId,
                                                    double amount) {
    // The shop is read before the request suspends, so a change of selection while it is under way
    // does not alter which shop this write names.
    const qint64 shopId = messagewrites::shopIdOrZero(container);
    ClientProfileRepository& repository = container.read(clientProfileRepositoryProvider);
    const ApiResult<Json> result = co_await repository.setDebtLimit(clientId, currencyId, shopId, amount);
    // A refused limit leaves the loaded client as it is. An amount of 0 takes the same path and is
    // sent as 0.0, which is how a limit is removed.
    if (result.isSuccess()) invalidateClientInfo(container, clientId);
    co_return messagewrites::outcomeOf(result);
}

QCoro::Task<ProfileWriteOutcome> changeClientTransactionSettings(ProviderContainer& container, qint64 clientId,
                                                                 TransactionSettingsChange change) {
    const qint64 shopId = messagewrites::shopIdOrZero(container);
    ClientProfileRepository& repository = container.read(clientProfileRepositoryProvider);
    const ApiResult<ClientTransactionSettings> result =
        co_await repository.transactionSettings(clientId, shopId, std::move(change));
    // The reply here is typed as settings rather than Json, so outcomeOf does not fit and the
    // refusal is built by hand.
    if (result.isFailure()) co_return ProfileWriteOutcome{ProfileWriteOutcome::Status::refused, result.failure()};
    // The settings in the reply are not stored; the provider is invalidated and loads them again.
    container.invalidate(clientTransactionSettingsProvider(clientId));
    co_return ProfileWriteOutcome{};
}

QCoro::Task<ProfileWriteOutcome> decideClientOrder(ProviderContainer& container, OrderDecisionDraft draft) {
    // The fields are copied out of the draft one by one because its client id and decision are
    // still needed after the request, when change has been moved away.
    OrderStatusChange change;
    change.status = messagewrites::orderStatusOf(draft.decision);
    change.orderId = draft.orderId;
    change.paymentType = draft.paymentType;
    change.comment = draft.comment;
    change.shopId = messagewrites::shopIdOrZero(container);
    ClientProfileRepository& repository = container.read(clientProfileRepositoryProvider);
    const ApiResult<Json> result = co_await repository.setOrderStatus(std::move(change));
    if (result.isSuccess()) {
        container.invalidate(clientOrdersProvider(draft.clientId));
        // Fulfilling also counts as a transaction, so the client's card and history reload besides
        // the orders. Accepting or rejecting reloads the orders alone.
        if (draft.decision == OrderDecision::fulfil) invalidateAfterTransaction(container, draft.clientId);
    }
    co_return messagewrites::outcomeOf(result);
}

QCoro::Task<ProfileWriteOutcome> saveDebtSmsSettings(ProviderContainer& container, DebtSmsSettingsDraft draft) {
    const std::optional<qint64> shopId = selectedShopId(container.read(selectedShopProvider));
    // These settings belong to a shop, so without one nothing is sent and the caller gets noShop,
    // which carries no failure.
    if (!shopId) co_return ProfileWriteOutcome{ProfileWriteOutcome::Status::noShop, std::nullopt};
    ShopSmsSettingsUpdate update;
    update.shopId = *shopId;
    update.sendSmsBeforeDeadline = draft.beforeDeadline;
    update.sendSmsOnDeadline = draft.onDeadline;
    update.sendSmsAfterDeadline = draft.afterDeadline;
    update.daysToDeadline = draft.daysToDeadline;
    update.daysPassed = draft.daysPassed;
    // Sent as zero-padded 24-hour text, so five past nine becomes "09:05". Without a chosen time
    // the field stays unset.
    if (draft.smsTime) update.smsTime = draft.smsTime->toString(u"HH:mm");
    ClientProfileRepository& repository = container.read(clientProfileRepositoryProvider);
    const ApiResult<Json> result = co_await repository.updateShopSmsSettings(std::move(update));
    if (result.isSuccess()) container.invalidate(shopSmsSettingsProvider);
    co_return messagewrites::outcomeOf(result);
}

QCoro::Task<ProfileWriteOutcome> sendClientSms(ProviderContainer& container, qint64 clientId, SmsTarget target) {
    ClientProfileRepository& repository = container.read(clientProfileRepositoryProvider);
    const ApiResult<Json> result = co_await repository.sendSms(clientId, std::move(target));
    // The new message appears as an action in the client's list; no details or jobs are open for
    // it yet.
    if (result.isSuccess()) container.invalidate(smsActionsProvider(clientId));
    co_return messagewrites::outcomeOf(result);
}

QCoro::Task<ProfileWriteOutcome> cancelClientSmsAction(ProviderContainer& container, SmsActionKey action) {
    ClientProfileRepository& repository = container.read(clientProfileRepositoryProvider);
    const ApiResult<Json> result = co_await repository.cancelSmsAction(action.actionId, action.clientId);
    // The key is taken by value, so the coroutine still owns it here, after the suspension. The
    // container is only referenced and must outlive the task.
    if (result.isSuccess()) messagewrites::reloadSmsAction(container, action);
    co_return messagewrites::outcomeOf(result);
}

QCoro::Task<ProfileWriteOutcome> resendClientSmsAction(ProviderContainer& container, SmsActionKey action) {
    ClientProfileRepository& repository = container.read(clientProfileRepositoryProvider);
    const ApiResult<Json> result = co_await repository.resendSmsAction(action.actionId, action.clientId);
    if (result.isSuccess()) messagewrites::reloadSmsAction(container, action);
    co_return messagewrites::outcomeOf(result);
}

QCoro::Task<ProfileWriteOutcome> createClientReport(ProviderContainer& container, ReportDraft draft) {
    NewReport report;
    report.clientId = draft.clientId;
    report.shopId = messagewrites::shopIdOrZero(container);
    // Both ends of the period go out as ISO dates, such as "2024-01-31", without a time of day.
    report.fromDate = draft.fromDate.toString(u"yyyy-MM-dd");
    report.toDate = draft.toDate.toString(u"yyyy-MM-dd");
    report.type = draft.type;
    report.currencyId = draft.currencyId;
    report.format = draft.format;
    ClientProfileRepository& repository = container.read(clientProfileRepositoryProvider);
    const ApiResult<Json> result = co_await repository.createReport(std::move(report));
    if (result.isSuccess()) {
        // The list is paged: someone looking at page 3 would otherwise just reload page 3. The
        // page is set back before the list is invalidated, so the reload asks for page 1.
        container.notifier(reportsPageProvider(draft.clientId)).setPage(1);
        container.invalidate(clientReportsProvider(draft.clientId));
    }
    co_return messagewrites::outcomeOf(result);
}
