#pragma once
// The quick transactions' state: the currency the quick dialog proposes, and the reload every
// writer of a client transaction (this dialog, the checkout, a sale edit) calls afterwards.
#include "core/state/provider.h"

#include <optional>

class ProviderContainer;

// The selected shop's main currency from its settings once loaded, else the shop list's
// currency of it, else 1.
extern const Provider<qint64> quickTxDefaultCurrencyIdProvider;

// Reloads the debtor lists, the shop's debt total and the clients page; with a client also that
// client's card, history, balances and every client's summaries. Starts no load itself.
void invalidateAfterClientTransaction(ProviderContainer& container, std::optional<qint64> clientId = std::nullopt);
void invalidateAfterClientTransaction(const Ref& ref, std::optional<qint64> clientId = std::nullopt);
