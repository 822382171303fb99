/*
 * Derives the inbox's query, its list and the sidebar's count from the selected shop. All three
 * watch the shop id, so a shop switch rebuilds them; the list also watches the query, so a new
 * page or status fetches again. A status change goes straight to the repository and then
 * invalidates both loaders, so what they show next comes from the service and not from an edit of
 * the data held.
 */
#include "features/orders_inbox/orders_inbox_controller.h"

#include "core/permissions/capabilities.h"
#include "core/session/session.h"
#include "core/shop/ledger_reloads.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/time/clock.h"

#include <memory>

using namespace Qt::StringLiterals;

bool canManageUserOrders(const Capabilities& capabilities) {
    return capabilities.isOwner || capabilities.permissions.manageUserOrders;
}

const Provider<qint64> ordersInboxShopIdProvider([](Ref ref) -> qint64 {
    return ref.watch(selectedShopProvider.select([](const std::optional<UserShop>& s) { return s ? s->id : 0; }));
});

// The id is watched only for the dependency: another shop runs this again, and the default query
// it returns starts at page 1.
OrdersInboxQuery OrdersInboxQueryController::build(Ref ref) {
    (void)ref.watch(ordersInboxShopIdProvider);
    return {};
}

void OrdersInboxQueryController::setPage(int page) {
    OrdersInboxQuery next = state();
    next.page = page;
    setState(next);
}

// A page number belongs to one filter's result, so going from page 3 of one status to another
// status starts at page 1.
void OrdersInboxQueryController::setStatus(std::optional<QString> status) { setState({std::move(status), 1}); }

const NotifierProvider<OrdersInboxQueryController> ordersInboxQueryProvider;

const FutureProvider<IncomingOrdersPage> ordersInboxProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<IncomingOrdersPage>> {
        const qint64 shopId = ref.watch(ordersInboxShopIdProvider);
        if (shopId == 0) co_return IncomingOrdersPage{};
        const OrdersInboxQuery query = ref.watch(ordersInboxQueryProvider);
        OrdersInboxRepository& repository = ref.read(ordersInboxRepositoryProvider);
        co_return co_await repository.incoming(query.page, shopId, query.status);
    });

const FutureProvider<int> incomingOrdersCountProvider([](Ref ref) -> QCoro::Task<ApiResult<int>> {
    const qint64 shopId = ref.watch(ordersInboxShopIdProvider);
    if (shopId == 0) co_return 0;
    const bool signedIn = ref.watch(sessionProvider.select(&Session::isLoggedIn));
    if (!signedIn) co_return 0;
    const ApiResult<Capabilities> capabilities = co_await ref.future(capabilitiesProvider);
    // The build may have ended during the await, so ref is checked before it is used again.
    if (!ref.mounted() || capabilities.isFailure()) co_return 0;
    // The returns up to here come before the timer is armed, so a 0 for missing rights schedules
    // no later request.
    if (!capabilities.data().shopInfo || !canManageUserOrders(capabilities.data())) co_return 0;
    // Armed before the fetch, so the next round counts from the start of this one. A rebuild for
    // any reason ends this build and with it the timer.
    auto timer = std::make_shared<Timer>(ref.read(clockProvider).after(incomingOrdersCountPeriodMs, [ref] {
        if (ref.mounted()) ref.invalidateSelf();
    }));
    // Without this, an invalidation from outside would leave the old timer running beside the one
    // of the new build.
    ref.onDispose([timer] { timer->cancel(); });
    OrdersInboxRepository& repository = ref.read(ordersInboxRepositoryProvider);
    const ApiResult<IncomingOrdersBadge> badge = co_await repository.badge(shopId);
    co_return badge.isSuccess() ? badge.data().count : 0;
});

QCoro::Task<ApiResult<UserOrder>> changeIncomingOrderStatus(ProviderContainer& container,
                                                            IncomingOrderStatusChange change) {
    // Read before the await, so the request names the shop that was selected at the call.
    const qint64 shopId = container.read(ordersInboxShopIdProvider);
    OrdersInboxRepository& repository = container.read(ordersInboxRepositoryProvider);
    ApiResult<UserOrder> result =
        co_await repository.updateStatus(shopId, change.orderId, change.status, change.paymentType, change.comment);
    if (result.isFailure()) co_return result;
    container.invalidate(ordersInboxProvider);
    container.invalidate(incomingOrdersCountProvider);
    if (change.status == u"fulfilled"_s) invalidateAfterClientTransaction(container);
    co_return result;
}
