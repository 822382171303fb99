#pragma once
// The incoming-orders state: who may handle orders, the inbox's query, the loaders of its list
// and of the sidebar's count, and the status change with what it reloads.
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/orders_inbox/data/orders_inbox_repository.h"
#include "features/orders_inbox/incoming_orders_count.h"

#include <optional>

struct Capabilities;
class ProviderContainer;
class Ref;

// The owner, or a seller with "manage-user-orders".
bool canManageUserOrders(const Capabilities& capabilities);

// The selected shop's id, 0 without one.
extern const Provider<qint64> ordersInboxShopIdProvider;

// New orders first; back to that when the selected shop changes.
class OrdersInboxQueryController : public Notifier<OrdersInboxQuery> {
public:
    // Keeps the status.
    void setPage(int page);
    // None: all statuses. From page 1.
    void setStatus(std::optional<QString> status);

protected:
    OrdersInboxQuery build(Ref ref) override;
};
extern const NotifierProvider<OrdersInboxQueryController> ordersInboxQueryProvider;

// The query's page of the selected shop; empty without a shop, and nothing is asked.
extern const FutureProvider<IncomingOrdersPage> ordersInboxProvider;

// How long the count stands before it is fetched again.
inline constexpr qint64 incomingOrdersCountPeriodMs = 60'000;

struct IncomingOrderStatusChange {
    qint64 orderId = 0;
    QString status;  // "accepted", "rejected" or "fulfilled"
    std::optional<QString> paymentType;
    std::optional<QString> comment;
};

// Changes one order's status in the selected shop. On success the list and the count load
// again, and after a fulfilment the debtors and the shop's debt total too (paid "nasiya", it
// records a debt). A failure reloads nothing.
QCoro::Task<ApiResult<UserOrder>> changeIncomingOrderStatus(ProviderContainer& container,
                                                            IncomingOrderStatusChange change);
