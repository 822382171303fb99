#pragma once
// The quick transaction: its dialog, and the client picker the point of sale uses. The recent
// clients and their repository come with quick_transaction_controller.h.
#include "router/feature.h"

#include <qcoro/qcorotask.h>

#include <functional>

class ProviderContainer;
class QLineEdit;
class QWidget;
struct RecentClient;

Feature quickTransactionFeature();

// True when a transaction was saved; false when the dialog was closed without one.
QCoro::Task<bool> showQuickTransactionDialog(QWidget* context, ProviderContainer& container);

// Choosing one client of the selected shop: the shop's recent clients with their balances, a
// search over all its clients as the user types, and a client made in place; onPicked decides
// what a pick leads to.
struct ClientPicker {
    QWidget* view;
    QLineEdit* search;
};
ClientPicker makeClientPicker(ProviderContainer& container, std::function<void(const RecentClient&)> onPicked,
                              bool autofocus, int height, QWidget* parent = nullptr);

// A client made in place, its fields prefilled from a typed query; onCreated with the new
// client, onCancel when it is given up.
struct InlineClientForm {
    QWidget* view;
    QLineEdit* name;
};
InlineClientForm makeInlineClientForm(ProviderContainer& container, QString initialQuery,
                                      std::function<void(const RecentClient&)> onCreated,
                                      std::function<void()> onCancel, QWidget* parent = nullptr);
