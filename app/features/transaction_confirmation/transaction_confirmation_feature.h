#pragma once
// Transaction confirmations: the page, and the card, banner and detail dialog other screens
// show (the debtors and suppliers pages, a supplier's profile, the notifications). The value
// types are in transaction_confirmation_controller.h.
#include "features/transaction_confirmation/transaction_confirmation_routes.h"
#include "router/feature.h"

#include <qcoro/qcorotask.h>

#include <functional>

class ProviderContainer;
class QWidget;
struct TransactionConfirmation;

Feature transactionConfirmationFeature();

// A bar with the number of confirmations waiting for the user, nothing while none wait; a click
// opens the confirmations. pill: the count alone, as a small pill among a header's buttons.
QWidget* makePendingConfirmationsBanner(ProviderContainer& container, bool pill, QWidget* parent);
// Hidden whatever the count: the page shows the banner's other form.
void setPendingConfirmationsFolded(QWidget* banner, bool folded);

// One confirmation as a card that opens its detail dialog; onChanged: after it was accepted or
// rejected there.
QWidget* makeConfirmationItemCard(ProviderContainer& container, TransactionConfirmation confirmation, bool showStatus,
                                  std::function<void()> onChanged, QWidget* parent);

// Opens the dialog over context's window; true when the confirmation was accepted or rejected
// in it, false when it was closed any other way (or there is no window layer).
QCoro::Task<bool> showConfirmationDetailDialog(QWidget* context, ProviderContainer& container,
                                               TransactionConfirmation confirmation);
