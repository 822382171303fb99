/*
 * Both providers complete without awaiting anything and succeed with fixed values, a count of 0
 * and an empty list.
 */
#include "features/transaction_confirmation/confirmation_count.h"

const FutureProvider<int> pendingConfirmationsCountProvider([](Ref) -> QCoro::Task<ApiResult<int>> { co_return 0; });

const FutureProvider<QList<TransactionConfirmation>> pendingConfirmationsProvider(
    [](Ref) -> QCoro::Task<ApiResult<QList<TransactionConfirmation>>> { co_return QList<TransactionConfirmation>{}; });
