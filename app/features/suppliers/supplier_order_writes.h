#pragma once
// Receiving a fulfilled order to a supplier shop into the warehouse: the service turns it into
// a waybill, and the goods-receipt form opens filled from it. The orders to the supplier load
// again once the service says it was received, whether here or earlier.
#include "features/suppliers/data/user_order_models.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderContainer;
class QWidget;

struct OrderReceiveOutcome {
    enum class Status {
        skipped,          // the order has no id: nothing was sent
        alreadyReceived,  // the service had it received already; the orders reload
        failed,           // message holds the service's words, when it gave any; nothing reloads
        handedOver,       // the waybill went to goods receipt and its form has closed (or the waybill
                          // failed to load, which goods receipt showed); the orders reload
        gone,             // the calling screen went while it ran: nothing is shown or reloaded
    };
    Status status = Status::skipped;
    std::optional<QString> message;
    bool posted = false;  // handedOver: the form posted the receipt

    bool operator==(const OrderReceiveOutcome&) const = default;
};

// In the selected shop (0 without one). context is the calling screen: the waybill loads under
// its spinner and the form's own failures show over it. Completes once the form has closed.
QCoro::Task<OrderReceiveOutcome> receiveOrderIntoWarehouse(ProviderContainer& container, QWidget* context,
                                                           UserOrder order, qint64 supplierId);
