/*
 * Loads confirmations through one repository, keeps the pending count fresh and carries out
 * decisions. The providers read from the repository; the pending list and the count also watch the
 * selected shop's id, so a switch runs them again. Decisions go straight to the repository and
 * reload nothing themselves: the caller does that afterwards with invalidateAfterConfirmation. The
 * ledger reload table has to be filled by addTransactionConfirmationLedgerReloads first for these
 * providers to take part.
 */
#include "features/transaction_confirmation/transaction_confirmation_controller.h"

#include "core/network/api_client_provider.h"
#include "core/permissions/capabilities.h"
#include "core/session/session.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/time/clock.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
// Used as a selector, so watchers react to another shop id and not to other changes in the shop's
// data. No shop gives 0.
qint64 confirmationShopIdOf(const std::optional<UserShop>& shop) { return shop ? shop->id : 0; }
}  // namespace

const ServiceProvider<ConfirmationRepository> confirmationRepositoryProvider([](Ref ref) {
    return std::make_unique<ConfirmationRepository>(ref.read(apiClientProvider));
});

const FutureProvider<QList<TransactionConfirmation>> pendingConfirmationsProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<QList<TransactionConfirmation>>> {
        (void)ref.watch(selectedShopProvider.select(&confirmationShopIdOf));
        ConfirmationRepository& repository = ref.read(confirmationRepositoryProvider);
        QCoro::Task<ApiResult<ConfirmationsPageData>> loading = repository.pending();
        const ApiResult<ConfirmationsPageData> page = co_await std::move(loading);
        co_return page.map([](const ConfirmationsPageData& p) { return p.items; });
    });

// Polls by invalidating itself: each signed-in run arms one timer, and the timer's end starts the
// next run. Both watches stand before the signed-out return, so a later sign-in starts the
// polling.
const FutureProvider<int> pendingConfirmationsCountProvider([](Ref ref) -> QCoro::Task<ApiResult<int>> {
    const bool signedIn = ref.watch(sessionProvider.select(&Session::signedInUser)).first;
    (void)ref.watch(selectedShopProvider.select(&confirmationShopIdOf));
    // Leaves before a timer is armed, so nothing is asked while signed out.
    if (!signedIn) co_return 0;
    // Armed before the request, so the next one starts 60 s after this one started.
    auto timer = std::make_shared<Timer>(ref.read(clockProvider).after(confirmationCountPeriodMs, [ref] {
        if (ref.mounted()) ref.invalidateSelf();
    }));
    // A run replaced early must take its timer with it. After a shop switch at 40 s the old timer
    // would otherwise fire 20 s into the new run and ask too soon. The shared pointer keeps the
    // timer alive after the coroutine has returned.
    ref.onDispose([timer] { timer->cancel(); });
    ConfirmationRepository& repository = ref.read(confirmationRepositoryProvider);
    QCoro::Task<ApiResult<qint64>> asking = repository.pendingCount();
    const ApiResult<qint64> count = co_await std::move(asking);
    // A failure becomes a plain 0, so watchers see no error, and the timer armed above still
    // brings the next try. The clamp makes the narrowing to int well defined: -3 gives 0 and
    // 3000000000 gives 2147483647.
    co_return count.isSuccess() ? int(std::clamp<qint64>(count.data(), 0, std::numeric_limits<int>::max())) : 0;
});

// Each pair of page and status is an entry of its own. The selected shop is not watched here, so a
// switch alone does not reload a page.
const FutureProviderFamily<ConfirmationsPageData, ConfirmationStatusKey> confirmationsByStatusProvider(
    AutoDispose, [](Ref ref, ConfirmationStatusKey key) -> QCoro::Task<ApiResult<ConfirmationsPageData>> {
        ConfirmationRepository& repository = ref.read(confirmationRepositoryProvider);
        QCoro::Task<ApiResult<ConfirmationsPageData>> loading = repository.byStatus(key.page, key.status);
        co_return co_await std::move(loading);
    });

const FutureProviderFamily<ConfirmationDetails, ConfirmationDetailsKey> confirmationDetailsProvider(
    AutoDispose, [](Ref ref, ConfirmationDetailsKey key) -> QCoro::Task<ApiResult<ConfirmationDetails>> {
        ConfirmationRepository& repository = ref.read(confirmationRepositoryProvider);
        QCoro::Task<ApiResult<ConfirmationDetails>> loading = repository.details(key.id, key.shopId);
        co_return co_await std::move(loading);
    });

void invalidateAfterConfirmation(ProviderContainer& container) { invalidateAfterConfirmationDecided(container); }

void addTransactionConfirmationLedgerReloads(LedgerReloads& reloads) {
    // The optional id is ignored: both families are invalidated whole, since a decision can move a
    // record between several history pages.
    reloads.add(LedgerChange::confirmationDecided, [](const ReloadTarget& target, std::optional<qint64>) {
        target.invalidate(pendingConfirmationsProvider);
        target.invalidate(pendingConfirmationsCountProvider);
        target.invalidate(confirmationsByStatusProvider);
        target.invalidate(confirmationDetailsProvider);
    });
}

bool canAcceptConfirmations(const Capabilities& capabilities) {
    return capabilities.isOwner || capabilities.permissions.acceptTransactionConfirmations;
}

// Sends once and passes the answer on as it came; acceptConfirmationSettled is the variant that
// reads a lost answer back.
QCoro::Task<ApiResult<Json>> acceptConfirmation(ProviderContainer& container, qint64 id) {
    ConfirmationRepository& repository = container.read(confirmationRepositoryProvider);
    QCoro::Task<ApiResult<Json>> sending = repository.accept(id);
    co_return co_await std::move(sending);
}

namespace {
// Whether an accept went in: the confirmation as the service holds it now.
QCoro::Task<ApiResult<std::optional<Json>>> findAccepted(ConfirmationRepository& repository, qint64 id, qint64 shopId) {
    QCoro::Task<ApiResult<ConfirmationDetails>> reading = repository.details(id, shopId);
    const ApiResult<ConfirmationDetails> read = co_await std::move(reading);
    // A failed read says nothing about the accept, so it stays a failure, apart from the nullopt
    // that means the accept was not recorded.
    if (read.isFailure()) co_return read.failure();
    const std::optional<TransactionConfirmation>& now = read.data().transactionConfirmation;
    // A missing confirmation or status counts as not accepted, because an empty optional never
    // equals a string.
    const bool accepted = now && (now->status == u"accepted" || now->status == u"auto_accepted");
    // The service's own answer is gone, so an empty object stands for it; what counts is that a
    // value is present.
    co_return accepted ? std::optional<Json>(Json::object()) : std::nullopt;
}
}  // namespace

QCoro::Task<SettledWrite<Json>> acceptConfirmationSettled(ProviderContainer& container, qint64 id, qint64 shopId) {
    ConfirmationRepository& repository = container.read(confirmationRepositoryProvider);
    // Both callables refer to the repository by reference, so it must outlive the whole write,
    // including the read back.
    std::function<QCoro::Task<ApiResult<Json>>()> send = [&repository, id] { return repository.accept(id); };
    FindWritten<Json> find = [&repository, id, shopId] { return findAccepted(repository, id, shopId); };
    auto writing = settleWrite<Json>(std::move(send), std::move(find));
    co_return co_await std::move(writing);
}

QCoro::Task<ApiResult<Json>> rejectConfirmation(ProviderContainer& container, qint64 id, QString reason) {
    ConfirmationRepository& repository = container.read(confirmationRepositoryProvider);
    QCoro::Task<ApiResult<Json>> sending = repository.reject(id, std::move(reason));
    co_return co_await std::move(sending);
}

// items is taken by value, so the list lives in the coroutine across its suspensions. Each item
// lands in exactly one counter, so the three add up to the size of the list.
QCoro::Task<AcceptAllOutcome> acceptConfirmations(ProviderContainer& container, QList<ConfirmationInShop> items) {
    AcceptAllOutcome outcome;
    for (const ConfirmationInShop& item : items) {
        QCoro::Task<SettledWrite<Json>> accepting = acceptConfirmationSettled(container, item.id, item.shopId);
        const SettledWrite<Json> settled = co_await std::move(accepting);
        if (settled.recorded())
            ++outcome.accepted;
        else if (settled.state == WriteState::unsettled)
            ++outcome.unsettled;
        else
            ++outcome.failed;
    }
    co_return outcome;
}

QCoro::Task<ClearAllOutcome> clearShopConfirmations(ProviderContainer& container, qint64 shopId) {
    ClearAllOutcome outcome;
    // With answers of 3 rejected and 2 remaining, then 2 rejected and 0 remaining, the loop stops
    // after two calls with 5 rejected. At the call limit, whatever still waits is left as it is.
    for (int call = 0; call < clearAllMaxCalls; ++call) {
        ConfirmationRepository& repository = container.read(confirmationRepositoryProvider);
        QCoro::Task<ApiResult<RejectAllResult>> sending = repository.rejectAll(shopId);
        const ApiResult<RejectAllResult> answer = co_await std::move(sending);
        if (answer.isFailure()) {
            // Earlier batches stay counted: if 3 were rejected before the failure, the outcome
            // keeps 3 and failedFirst is false.
            outcome.failedFirst = outcome.rejected == 0;
            break;
        }
        const RejectAllResult& batch = answer.data();
        outcome.rejected += batch.rejected;
        // A batch that moved nothing would be asked again for ever.
        if (batch.remaining < 1 || batch.rejected + batch.skipped == 0) break;
    }
    co_return outcome;
}
