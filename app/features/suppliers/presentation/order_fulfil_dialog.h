#pragma once
// The fulfilment dialog of an order (the inbox's and the client page's): how it was paid ("cash" at first) and an optional
// comment of at most 1000 characters.
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class OverlayDialog;

struct OrderFulfilChoice {
    QString paymentType;             // "cash", "card", "terminal", "bank_account" or "nasiya"
    std::optional<QString> comment;  // trimmed; none when blank
    bool operator==(const OrderFulfilChoice&) const = default;
};

inline constexpr int orderFulfilCommentLimit = 1000;

// The open dialog (null without an in-window layer); it closes with a QVariantMap of "payment"
// and, when given, "comment", or dismissed.
OverlayDialog* openOrderFulfilDialog(QWidget* context);
// Nothing when cancelled or dismissed.
QCoro::Task<std::optional<OrderFulfilChoice>> showOrderFulfilDialog(QWidget* context);
