/*
 * Declares the dialog content and two ways to open it: one hands back the live dialog, the other
 * awaits its closing. Accessors expose the widgets, and save() is the same path the save button
 * takes.
 */
#pragma once
// The small edit of a supplier record: amount, payment method, description and day. Only what
// changed is sent.
#include "features/suppliers/data/supplier_models.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtCore/QDate>

#include <qcoro/qcorotask.h>

class AppButton;
class DateField;
class ProviderContainer;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The method and day are kept in members, while the amount and description live only in their
// widgets until save() reads them.
class SupplierTransactionEditDialog : public DialogContent {
    Q_OBJECT
public:
    SupplierTransactionEditDialog(ProviderContainer& container, qint64 supplierId, SupplierTransactionDetail record,
                                  QWidget* parent = nullptr);
    ~SupplierTransactionEditDialog() override;

    QLineEdit* amountField() const { return amount_; }
    QPlainTextEdit* descriptionField() const { return description_; }
    DateField* dateField() const { return date_; }
    QList<AppButton*> methodChips() const { return chips_; }
    QString method() const { return method_; }
    void setMethod(const QString& method);
    void setDate(QDate date);
    AppButton* saveButton() const { return save_; }
    AppButton* cancelButton() const { return cancel_; }
    QLabel* errorLine() const { return error_; }
    bool isBusy() const { return busy_; }

    // Does nothing while an earlier save is still running.
    void save();

protected:
    void retranslate() override;

private:
    void setBusy(bool busy);

    // Must outlive the dialog and a save in progress, which holds a pointer to it.
    ProviderContainer& container_;
    qint64 supplierId_;
    // The record as opened, the baseline that each save compares with; a failed save leaves it
    // unchanged.
    SupplierTransactionDetail record_;
    QString method_;
    QDate day_;
    bool busy_ = false;

    QLabel* title_ = nullptr;
    QLabel* amountLabel_ = nullptr;
    QLineEdit* amount_ = nullptr;
    QLabel* suffix_ = nullptr;
    QLabel* methodHeading_ = nullptr;
    QList<AppButton*> chips_;
    QLabel* descriptionLabel_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QLabel* dateLabel_ = nullptr;
    DateField* date_ = nullptr;
    QLabel* error_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* save_ = nullptr;
};

// Null when the context has no overlay host. The record is copied, so it need not outlive the
// call.
SupplierTransactionEditDialog* openSupplierTransactionEdit(QWidget* context, ProviderContainer& container,
                                                           qint64 supplierId, const SupplierTransactionDetail& record);
// True when a change was saved.
QCoro::Task<bool> showSupplierTransactionEditDialog(QWidget* context, ProviderContainer& container, qint64 supplierId,
                                                    SupplierTransactionDetail record);
