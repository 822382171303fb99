#pragma once
// The state of transaction confirmations: the pending list (its first page, reloaded when the
// shop changes), the pending count asked every 60 s while someone is signed in, the history by
// status, the details of one, what a decision reloads and who may decide.
#include "core/network/settled_write.h"
#include "core/shop/ledger_reloads.h"
#include "core/state/provider.h"
#include "features/transaction_confirmation/data/confirmation_models.h"
#include "features/transaction_confirmation/data/confirmation_repository.h"

#include <QtCore/QHashFunctions>

struct Capabilities;
class ProviderContainer;

extern const ServiceProvider<ConfirmationRepository> confirmationRepositoryProvider;

// The first page of the signed-in user's pending confirmations.
extern const FutureProvider<QList<TransactionConfirmation>> pendingConfirmationsProvider;

// How many wait; 0 when signed out or after a failure. Asked at once, then 60 s after the
// start of the previous request; a change of shop or user, or an invalidation, starts over.
extern const FutureProvider<int> pendingConfirmationsCountProvider;
inline constexpr qint64 confirmationCountPeriodMs = 60'000;

struct ConfirmationStatusKey {
    int page = 1;
    QString status;  // "accepted", "rejected" or "all"
    bool operator==(const ConfirmationStatusKey&) const = default;
};
inline size_t qHash(const ConfirmationStatusKey& k, size_t seed = 0) { return qHashMulti(seed, k.page, k.status); }
extern const FutureProviderFamily<ConfirmationsPageData, ConfirmationStatusKey> confirmationsByStatusProvider;

struct ConfirmationDetailsKey {
    qint64 id = 0;
    qint64 shopId = 0;
    bool operator==(const ConfirmationDetailsKey&) const = default;
};
inline size_t qHash(const ConfirmationDetailsKey& k, size_t seed = 0) { return qHashMulti(seed, k.id, k.shopId); }
extern const FutureProviderFamily<ConfirmationDetails, ConfirmationDetailsKey> confirmationDetailsProvider;

// After an accept, a reject, a batch or a refresh: what a decision reloads in every feature (a
// decision in a chat reloads the same): the pending list and count, every history page and
// detail, the suppliers' list, details and histories, and the debtors with the debt total.
void invalidateAfterConfirmation(ProviderContainer& container);
// The confirmations' own loaders, for a decided confirmation.
void addTransactionConfirmationLedgerReloads(LedgerReloads& reloads);

// The owner, or a seller with "accept-transaction-confirmations".
bool canAcceptConfirmations(const Capabilities& capabilities);

// The decisions. Each gives the service's answer; the screen that asked reloads with
// invalidateAfterConfirmation while it is still shown (a batch left behind reloads nothing).
QCoro::Task<ApiResult<Json>> acceptConfirmation(ProviderContainer& container, qint64 id);
QCoro::Task<ApiResult<Json>> rejectConfirmation(ProviderContainer& container, qint64 id, QString reason);
// The accept of the dialog: an answer lost on its way back is settled by reading the confirmation
// again in shopId (accepted there: found; still undecided: not made). A second accept would only
// be refused as already decided, but the user must not be told that nothing happened.
QCoro::Task<SettledWrite<Json>> acceptConfirmationSettled(ProviderContainer& container, qint64 id, qint64 shopId);

// Accepts each in turn, one request at a time, never stopping at a failure. Each is settled as
// the dialog's accept is: a lost answer is read back in the confirmation's shop, so a recorded
// accept counts as accepted and nothing is sent twice.
struct ConfirmationInShop {
    qint64 id = 0;
    qint64 shopId = 0;  // where it waits, and is read back
};
struct AcceptAllOutcome {
    int accepted = 0;
    int failed = 0;
    int unsettled = 0;  // the answer was lost and reading it back failed too
    bool operator==(const AcceptAllOutcome&) const = default;
};
QCoro::Task<AcceptAllOutcome> acceptConfirmations(ProviderContainer& container, QList<ConfirmationInShop> items);

// Rejects what waits for one shop, a batch per request: at most clearAllMaxCalls requests,
// stopping when nothing remains, when a batch moved nothing, or at the first failure.
inline constexpr int clearAllMaxCalls = 20;
struct ClearAllOutcome {
    qint64 rejected = 0;
    bool failedFirst = false;  // the first request failed: nothing was rejected
    bool operator==(const ClearAllOutcome&) const = default;
};
QCoro::Task<ClearAllOutcome> clearShopConfirmations(ProviderContainer& container, qint64 shopId);
