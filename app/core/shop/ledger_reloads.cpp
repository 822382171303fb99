/*
 * Keeps a table of callbacks by kind of ledger change and runs the matching ones when a writer
 * reports a change. The public helpers come in pairs, one for a container and one for a build's
 * Ref; both end in reloadFrom, which reads the table from the source and passes the source on as
 * the target to invalidate. An id that is not known travels as nullopt, and what that means is
 * left to the callbacks.
 */
#include "core/shop/ledger_reloads.h"

void LedgerReloads::add(LedgerChange change, Reload reload) { entries_.push_back({change, std::move(reload)}); }

// Walks the whole table, so several entries for one change all run, in the order they were added.
// A change without entries does nothing.
void LedgerReloads::reload(const ReloadTarget& target, LedgerChange change, std::optional<qint64> clientId) const {
    for (const Entry& e : entries_)
        if (e.change == change) e.reload(target, clientId);
}

// The default table is empty; without an override the helpers find no entries and return.
const Provider<LedgerReloads> ledgerReloadsProvider([](Ref) { return LedgerReloads(); });

namespace {
// A template because both sources offer read() and convert to ReloadTarget.
template <class Source>
void reloadFrom(Source& source, LedgerChange change, std::optional<qint64> clientId) {
    // A copy: a reload may run while the table is read again.
    const LedgerReloads table = source.read(ledgerReloadsProvider);
    // The target only points at the source, so it is good for this call; a callback must not keep
    // it for later.
    table.reload(ReloadTarget(source), change, clientId);
}
}  // namespace

void invalidateClientInfo(ProviderContainer& container, qint64 clientId) {
    reloadFrom(container, LedgerChange::clientCard, clientId);
}
void invalidateClientInfo(const Ref& ref, qint64 clientId) { reloadFrom(ref, LedgerChange::clientCard, clientId); }

void invalidateAfterTransaction(ProviderContainer& container, qint64 clientId) {
    reloadFrom(container, LedgerChange::clientTransaction, clientId);
}
void invalidateAfterTransaction(const Ref& ref, qint64 clientId) {
    reloadFrom(ref, LedgerChange::clientTransaction, clientId);
}

void invalidateAfterClientTransaction(ProviderContainer& container, std::optional<qint64> clientId) {
    reloadFrom(container, LedgerChange::clientTransaction, clientId);
}
void invalidateAfterClientTransaction(const Ref& ref, std::optional<qint64> clientId) {
    reloadFrom(ref, LedgerChange::clientTransaction, clientId);
}

void invalidateDebtorLists(ProviderContainer& container) {
    reloadFrom(container, LedgerChange::debtorLists, std::nullopt);
}
void invalidateDebtorLists(const Ref& ref) { reloadFrom(ref, LedgerChange::debtorLists, std::nullopt); }

void invalidateClientLists(ProviderContainer& container) {
    reloadFrom(container, LedgerChange::clientsChanged, std::nullopt);
}
void invalidateClientLists(const Ref& ref) { reloadFrom(ref, LedgerChange::clientsChanged, std::nullopt); }

namespace {
template <class Source>
void reloadAfterDecision(Source& source) {
    // The decision's own entries run before those of the transaction. No client is named, and a
    // callback added for both changes runs twice.
    reloadFrom(source, LedgerChange::confirmationDecided, std::nullopt);
    reloadFrom(source, LedgerChange::clientTransaction, std::nullopt);
}
}  // namespace

void invalidateAfterConfirmationDecided(ProviderContainer& container) { reloadAfterDecision(container); }
void invalidateAfterConfirmationDecided(const Ref& ref) { reloadAfterDecision(ref); }

void invalidateChatBalances(ProviderContainer& container) {
    reloadFrom(container, LedgerChange::chatBalance, std::nullopt);
}
void invalidateChatBalances(const Ref& ref) { reloadFrom(ref, LedgerChange::chatBalance, std::nullopt); }

// The product's id travels in the slot the callbacks know as clientId.
void invalidateAfterStockMove(ProviderContainer& container, std::optional<qint64> productId) {
    reloadFrom(container, LedgerChange::stockMoved, productId);
}
void invalidateAfterStockMove(const Ref& ref, std::optional<qint64> productId) {
    reloadFrom(ref, LedgerChange::stockMoved, productId);
}

void invalidateSupplierBook(ProviderContainer& container, std::optional<qint64> supplierId) {
    reloadFrom(container, LedgerChange::supplierBook, supplierId);
}
void invalidateSupplierBook(const Ref& ref, std::optional<qint64> supplierId) {
    reloadFrom(ref, LedgerChange::supplierBook, supplierId);
}
