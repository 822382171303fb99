#pragma once
// One supplier record in full, with what may be done to it. Other features open it too (the
// shop chat; the transactions feed with supplier id 0 when its row names none).
#include "core/state/subscription.h"
#include "features/suppliers/data/supplier_models.h"
#include "features/suppliers/suppliers_feature.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class ErrorView;
class ProviderContainer;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class QWidget;
class Spinner;
template <class T>
class AsyncValue;

class SupplierTransactionDetailDialog : public DialogContent {
    Q_OBJECT
public:
    SupplierTransactionDetailDialog(ProviderContainer& container, qint64 supplierId, qint64 transactionId,
                                    QWidget* parent = nullptr);
    ~SupplierTransactionDetailDialog() override;
    QSize sizeHint() const override;

    // "cancel", "edit", "delete", "receipt", "group", "voice", "close": the visible ones, in order.
    QStringList visibleButtons() const;
    AppButton* button(const QString& name) const { return buttons_.value(name); }
    // The body's lines as "label: value", top to bottom; empty without a loaded record.
    QStringList rows() const { return rows_; }
    ErrorView* errorView() const { return error_; }
    QWidget* photo() const { return photo_; }
    Spinner* titleSpinner() const { return titleSpinner_; }
    bool isBusy() const { return busy_; }
    bool hasChanged() const { return changed_; }
    std::optional<qint64> deliveryGroupId() const { return groupId_; }
    bool isGroupResolved() const { return groupResolved_; }

    void cancelRecord();
    void deleteRecord();
    void editRecord();
    void openReceipt();
    void openGroup();

protected:
    void retranslate() override;

private:
    void render();
    void renderBody(const SupplierTransactionDetail& record);
    void renderActions();
    void lookUpGroup(const SupplierTransactionDetail& record);
    void takeBack(bool remove);
    void afterChange(bool close);
    bool isOpen() const;
    const SupplierTransactionDetail* record() const;

    ProviderContainer& container_;
    qint64 supplierId_;
    qint64 transactionId_;
    // The goods receipt whose delivery was last looked up; -1 asks again.
    std::optional<qint64> resolvedInvoiceId_;
    bool groupResolved_ = true;
    std::optional<qint64> groupId_;
    bool changed_ = false;
    bool busy_ = false;

    QLabel* title_ = nullptr;
    Spinner* titleSpinner_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    ErrorView* error_ = nullptr;
    QVBoxLayout* bodySlot_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* photo_ = nullptr;
    QHash<QString, AppButton*> buttons_;
    QStringList rows_;
    std::optional<SupplierTransactionDetail> shown_;
    Subscriptions subscriptions_;
};

// Opens the detail over context's window and gives it back (null without a window layer).
SupplierTransactionDetailDialog* openSupplierTransactionDetail(QWidget* context, ProviderContainer& container,
                                                               qint64 supplierId, qint64 transactionId);

// The question before a cancel or a deletion: none when declined or dismissed; else whether the
// linked goods receipt goes too (its box starts ticked; false when the box is not offered).
struct SupplierRecordQuestion {
    QString title;
    QString body;
    QString checkbox;
    QString confirmLabel;
    bool offerCheckbox = false;
};
QCoro::Task<std::optional<bool>> askSupplierRecordQuestion(QWidget* context, SupplierRecordQuestion question);
