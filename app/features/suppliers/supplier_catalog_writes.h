#pragma once
// Sending an order from a supplier's catalog, in the selected shop (0 without one). A sent
// order reloads the supplier's orders; an answer that a product ran out reloads its catalog, so
// that the page's cart follows the new stock.
#include "core/network/api_result.h"
#include "features/suppliers/data/suppliers_repository.h"
#include "features/suppliers/data/user_order_models.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderContainer;

// The service's "not enough of a product": a 422 whose "error" object has the code
// "out_of_stock", naming the product when it can.
struct SupplierOutOfStock {
    std::optional<qint64> productId;
    bool operator==(const SupplierOutOfStock&) const = default;
};
std::optional<SupplierOutOfStock> outOfStockOf(const ApiFailure& failure);

struct SupplierOrderDraft {
    qint64 supplierId = 0;
    QList<SupplierOrderLine> lines;
    QString note;  // as typed: blanks alone send none
    std::optional<QDateTime> deliveryAt;
};

struct SupplierOrderOutcome {
    enum class Status { sent, refused };
    Status status = Status::sent;
    std::optional<UserOrder> order;     // sent
    std::optional<ApiFailure> failure;  // refused: the service's answer
    std::optional<SupplierOutOfStock> outOfStock;
    bool sent() const { return status == Status::sent; }
};

QCoro::Task<SupplierOrderOutcome> placeSupplierOrder(ProviderContainer& container, SupplierOrderDraft draft);
