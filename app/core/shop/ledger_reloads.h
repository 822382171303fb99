#pragma once
// What reloads after a change of the shop's ledger. The features that show ledger data (client
// page, clients directory, debtor lists, quick transactions, the warehouse, the point of sale,
// goods receipt, suppliers) each add their own loaders for the kinds of change that concern them
// at start-up; every writer names the change through one of the helpers below and never reaches
// into another feature's loaders. Writers never patch loaded data: they invalidate it and it
// loads again.
#include "core/state/container.h"
#include "core/state/provider.h"
#include "core/state/ref.h"

#include <QtCore/QtGlobal>

#include <functional>
#include <optional>
#include <vector>

enum class LedgerChange {
    clientTransaction,    // a debt or repayment recorded or cancelled (a sale on credit too)
    clientCard,           // a client's card changed
    debtorLists,          // the debtor lists as a whole (a refresh, a folder change)
    clientsChanged,       // clients were added to the shop or removed from it
    confirmationDecided,  // a transaction confirmation was accepted or rejected, on its page or in a chat
    chatBalance,          // a ledger record may have been sent from a chat: what the chats show owed
    stockMoved,           // products or their stock changed (a sale, a return, a goods receipt, a write-off)
    supplierBook,         // a supplier's records or balance changed
};

// A container or a build's Ref, whichever the writer holds.
class ReloadTarget {
public:
    ReloadTarget(ProviderContainer& container) : container_(&container) {}  // NOLINT: either converts
    ReloadTarget(const Ref& ref) : ref_(&ref) {}                            // NOLINT

    template <class P>
    void invalidate(const P& p) const;

private:
    ProviderContainer* container_ = nullptr;
    const Ref* ref_ = nullptr;
};

template <class P>
void ReloadTarget::invalidate(const P& p) const {
    if (container_)
        container_->invalidate(p);
    else
        ref_->invalidate(p);
}

class LedgerReloads {
public:
    // clientId: the client concerned, when the change names one (the product of a stock move, the
    // supplier of a supplier's book).
    using Reload = std::function<void(const ReloadTarget&, std::optional<qint64> clientId)>;

    void add(LedgerChange change, Reload reload);
    // Invalidates (starts no load itself) what the features added for the change, in their order.
    void reload(const ReloadTarget& target, LedgerChange change, std::optional<qint64> clientId) const;

private:
    struct Entry {
        LedgerChange change;
        Reload reload;
    };
    std::vector<Entry> entries_;
};

// Empty until the program (or a test) binds the table the features filled.
extern const Provider<LedgerReloads> ledgerReloadsProvider;

// After a change of the client's card.
void invalidateClientInfo(ProviderContainer& container, qint64 clientId);
void invalidateClientInfo(const Ref& ref, qint64 clientId);
// After a debt or repayment of the client was recorded or cancelled.
void invalidateAfterTransaction(ProviderContainer& container, qint64 clientId);
void invalidateAfterTransaction(const Ref& ref, qint64 clientId);
// The same from writers that may not know the client (a sale, the quick dialog, a new client).
void invalidateAfterClientTransaction(ProviderContainer& container, std::optional<qint64> clientId = std::nullopt);
void invalidateAfterClientTransaction(const Ref& ref, std::optional<qint64> clientId = std::nullopt);
// The debtor lists as a whole.
void invalidateDebtorLists(ProviderContainer& container);
void invalidateDebtorLists(const Ref& ref);
// After clients were added or removed.
void invalidateClientLists(ProviderContainer& container);
void invalidateClientLists(const Ref& ref);
// After a confirmation was accepted or rejected, wherever that was decided: what the features
// added for the decision, then the ledger as after a client transaction (the service wrote it
// into this shop's books).
void invalidateAfterConfirmationDecided(ProviderContainer& container);
void invalidateAfterConfirmationDecided(const Ref& ref);
// After a ledger form opened from a chat closed.
void invalidateChatBalances(ProviderContainer& container);
void invalidateChatBalances(const Ref& ref);
// After products or their stock changed; productId when only that product's did.
void invalidateAfterStockMove(ProviderContainer& container, std::optional<qint64> productId = std::nullopt);
void invalidateAfterStockMove(const Ref& ref, std::optional<qint64> productId = std::nullopt);
// After a supplier's records or balance changed; without supplierId every supplier's.
void invalidateSupplierBook(ProviderContainer& container, std::optional<qint64> supplierId = std::nullopt);
void invalidateSupplierBook(const Ref& ref, std::optional<qint64> supplierId = std::nullopt);
