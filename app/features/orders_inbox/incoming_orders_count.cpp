/*
 * Defines the count as a constant 0, with no request and no timer.
 */
#include "features/orders_inbox/incoming_orders_count.h"

const FutureProvider<int> incomingOrdersCountProvider([](Ref) -> QCoro::Task<ApiResult<int>> { co_return 0; });
