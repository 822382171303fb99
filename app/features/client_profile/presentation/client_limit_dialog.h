/*
 * Declares a dialog that edits one limit at a time, for the client fixed at construction and the
 * currency selected at the moment. One free function opens it and returns it; the other waits
 * until it is closed.
 */
#pragma once
// Sets or removes the most a client may owe in one currency.
#include "core/state/subscription.h"
#include "shared/widgets/dialog_plumbing.h"

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class CurrencyDropdown;
class ProviderContainer;
class QLabel;
class QLineEdit;

class ClientLimitDialog : public DialogContent {
    Q_OBJECT
public:
    ClientLimitDialog(ProviderContainer& container, qint64 clientId, QWidget* parent = nullptr);

    QLineEdit* amountField() const { return amount_; }
    CurrencyDropdown* currencyDropdown() const { return currency_; }
    qint64 currencyId() const { return currencyId_; }
    QLabel* errorLine() const { return error_; }
    AppButton* saveButton() const { return save_; }
    void selectCurrency(qint64 currencyId);
    void save();

protected:
    void retranslate() override;

private:
    void fill();
    void setSaving(bool saving);

    // Held by reference and read after construction too, so the container must outlive the dialog.
    ProviderContainer& container_;
    qint64 clientId_;
    // The constructor replaces this with the client's effective currency.
    qint64 currencyId_ = 1;
    // True from a valid save until it fails; a successful one closes the dialog without resetting
    // it.
    bool saving_ = false;
    QLabel* title_ = nullptr;
    QLabel* client_ = nullptr;
    QLabel* amountLabel_ = nullptr;
    QLineEdit* amount_ = nullptr;
    CurrencyDropdown* currency_ = nullptr;
    QLabel* note_ = nullptr;
    QLabel* error_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* save_ = nullptr;
    Subscriptions subscriptions_;
};

ClientLimitDialog* openClientLimitDialog(QWidget* context, ProviderContainer& container, qint64 clientId);
QCoro::Task<void> showClientLimitDialog(QWidget* context, ProviderContainer& container, qint64 clientId);
