#pragma once
// The transaction confirmations awaiting the user's answer: their number (the sidebar's badge;
// 0 until the confirmations load) and, for the pages that show them, the list itself (empty
// until the confirmations feature loads it).
#include "core/state/provider.h"
#include "features/transaction_confirmation/transaction_confirmation.h"

#include <QtCore/QList>

extern const FutureProvider<int> pendingConfirmationsCountProvider;
extern const FutureProvider<QList<TransactionConfirmation>> pendingConfirmationsProvider;
