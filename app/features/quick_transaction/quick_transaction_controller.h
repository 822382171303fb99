#pragma once
// The quick transactions' state: the currency the quick dialog proposes, and its write. Every
// writer of a client transaction (this dialog, the checkout, a sale edit) reloads the ledger
// afterwards through invalidateAfterClientTransaction (core/shop/ledger_reloads.h).
#include "core/network/api_result.h"
#include "core/shop/ledger_reloads.h"
#include "core/state/provider.h"
#include "features/quick_transaction/data/quick_transaction_repository.h"

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderContainer;

enum class QuickTxType { debt, repayment };

// The selected shop's main currency from its settings once loaded, else the shop list's
// currency of it, else 1.
extern const Provider<qint64> quickTxDefaultCurrencyIdProvider;

struct QuickTxOutcome {
    std::optional<ApiFailure> failure;  // none: saved
    bool saved() const { return !failure; }
    // It went out and its answer was lost: the service may have recorded it.
    bool uncertain() const { return failure && failure->uncertain; }
};

// Sends the debt or repayment and, once saved or uncertain, reloads the ledger of the client.
QCoro::Task<QuickTxOutcome> recordQuickTransaction(ProviderContainer& container, QuickTxType type,
                                                   QuickTxRecord record);
