/*
 * Receives an order in two waits: first for the service to start the receipt and give a token,
 * then for the form opened with that token to be left. The screen may be destroyed during either
 * wait, so it is checked after each one, before anything is shown or invalidated.
 */
#include "features/suppliers/supplier_order_writes.h"

#include "core/state/container.h"
#include "features/kirim/kirim_feature.h"
#include "features/suppliers/suppliers_controller.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <variant>

QCoro::Task<OrderReceiveOutcome> receiveOrderIntoWarehouse(ProviderContainer& container, QWidget* context,
                                                           UserOrder order, qint64 supplierId) {
    using Status = OrderReceiveOutcome::Status;
    if (!order.id) co_return OrderReceiveOutcome{};
    // QPointer becomes null when the widget is destroyed, whereas the raw pointer would dangle
    // after a wait.
    QPointer<QWidget> screen(context);
    const qint64 shopId = container.read(supplierShopIdProvider);
    SuppliersRepository& repository = container.read(suppliersRepositoryProvider);
    auto starting = repository.startOrderKirim(shopId, *order.id);
    const OrderKirimStart start = co_await std::move(starting);
    if (!screen) co_return OrderReceiveOutcome{.status = Status::gone};
    if (std::holds_alternative<OrderKirimAlreadyReceived>(start)) {
        container.invalidate(supplierOrdersProvider(supplierId));
        co_return OrderReceiveOutcome{.status = Status::alreadyReceived};
    }
    if (const auto* failed = std::get_if<OrderKirimFailed>(&start))
        co_return OrderReceiveOutcome{.status = Status::failed, .message = failed->message};
    // The other two alternatives have returned above, so this get cannot throw.
    const QString token = std::get<OrderKirimReady>(start).token;
    // Returns once the form has been left, posted or not.
    auto importing = kirim::openNakladnoyKirim(container, screen.data(), token);
    const bool posted = co_await std::move(importing);
    if (!screen) co_return OrderReceiveOutcome{.status = Status::gone, .posted = posted};
    // Reached even when the form was left without posting, so posted does not decide the reload.
    container.invalidate(supplierOrdersProvider(supplierId));
    co_return OrderReceiveOutcome{.status = Status::handedOver, .posted = posted};
}
