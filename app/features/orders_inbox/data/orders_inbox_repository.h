#pragma once
// The incoming-orders REST client: one coroutine per endpoint on ApiClient::call. It keeps
// nothing between calls; the shop id is the caller's (0 without one).
#include "core/network/api_result.h"
#include "core/state/provider.h"
#include "features/suppliers/suppliers_controller.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class ApiClient;

struct IncomingOrdersBadge {
    int count = 0;
    bool operator==(const IncomingOrdersBadge&) const = default;
};

// One page of incoming orders, in the answer's order.
struct IncomingOrdersPage {
    QList<UserOrder> items;
    int lastPage = 1;
    bool operator==(const IncomingOrdersPage&) const = default;
};

// What the inbox lists. status is sent as it is: one status or several joined by ","; none: all.
struct OrdersInboxQuery {
    std::optional<QString> status = QStringLiteral("pending,accepted");
    int page = 1;
    bool operator==(const OrdersInboxQuery&) const = default;
};

class OrdersInboxRepository {
public:
    explicit OrdersInboxRepository(ApiClient& api) : api_(api) {}

    // "status" only when it is neither none nor empty, then "page".
    QCoro::Task<ApiResult<IncomingOrdersPage>> incoming(int page, qint64 shopId, std::optional<QString> status);
    QCoro::Task<ApiResult<IncomingOrdersBadge>> badge(qint64 shopId);
    // "payment_type" and "comment" only when given.
    QCoro::Task<ApiResult<UserOrder>> updateStatus(qint64 shopId, qint64 orderId, QString status,
                                                   std::optional<QString> paymentType, std::optional<QString> comment);
    // The sheet of the orders in the given order, as its bytes. An error answer is read for the
    // service's message whatever type it came as.
    QCoro::Task<ApiResult<QByteArray>> sheet(QString format, QString lang, QList<qint64> ids, qint64 shopId);
    QCoro::Task<ApiResult<CatalogOrderSettings>> catalogOrderSettings(qint64 shopId);
    // Sends only the fields given.
    QCoro::Task<ApiResult<CatalogOrderSettings>> updateCatalogOrderSettings(std::optional<QString> outOfStockDisplay,
                                                                            std::optional<bool> requireStock,
                                                                            qint64 shopId);

private:
    ApiClient& api_;
};

// "data" must be a list or absent; its elements that are objects become orders. The last page is
// "meta"."last_page" when it reads as an integer, else 1.
IncomingOrdersPage incomingOrdersPageFromJson(const Json& body);

extern const ServiceProvider<OrdersInboxRepository> ordersInboxRepositoryProvider;
