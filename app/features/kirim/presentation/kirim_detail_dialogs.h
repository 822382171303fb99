#pragma once
// What was received: one posted receipt, edited in place, and one delivery (the receipts posted
// together), revised in the form or cancelled. Each completes with true when it changed
// something, and the opener then reloads what it shows.
#include "core/state/subscription.h"
#include "features/kirim/data/kirim_detail_models.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QtGlobal>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class ProviderContainer;
class PrefixLineEdit;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class Spinner;
class TableHeaderRow;

namespace kirim {

// What both dialogs share: they know once they have closed, and hand their writes a guard that
// goes with the dialog, so that an answer arriving later reloads nothing.
class KirimDetailDialogBase : public DialogContent {
protected:
    explicit KirimDetailDialogBase(QWidget* parent);
    void dialogClosed() override;

    bool closed_ = false;
    // Lives while the dialog is open.
    QPointer<QObject> open_;

private:
};

// One posted receipt: its sums and lines, each line's quantity and cost editable in place by
// whoever may manage deliveries. A receipt that belongs to a delivery closes with the group's id
// once it has loaded, so that the delivery's dialog takes its place.
class KirimInvoiceDialog : public KirimDetailDialogBase {
    Q_OBJECT
public:
    static constexpr int contentWidth = 640;

    KirimInvoiceDialog(ProviderContainer& container, qint64 invoiceId, QWidget* parent = nullptr);
    ~KirimInvoiceDialog() override;

    qint64 invoiceId() const { return invoiceId_; }
    // Made the first time the line is shown; null before.
    PrefixLineEdit* quantityField(qint64 lineId) const { return quantity_.value(lineId); }
    PrefixLineEdit* costField(qint64 lineId) const { return cost_.value(lineId); }
    QLabel* titleLabel() const { return title_; }
    Spinner* titleSpinner() const { return titleSpinner_; }
    QLabel* errorLabel() const { return errorLabel_; }
    QLabel* loadErrorLabel() const { return loadError_; }
    QStackedWidget* stack() const { return stack_; }
    QWidget* body() const { return body_; }
    AppButton* closeButton() const { return close_; }
    AppButton* saveButton() const { return save_; }
    const std::optional<QString>& error() const { return error_; }
    bool isSaving() const { return saving_; }
    // Loaded, not cancelled, and the user may manage deliveries.
    bool isEditable() const;

    // Checks every line and sends them all.
    void save();

    QSize sizeHint() const override;

protected:
    void retranslate() override;

private:
    QCoro::Task<void> runSave();
    void refresh();
    void build(const SupplierInvoice& invoice);
    void setError(std::optional<QString> error);
    const SupplierInvoice* invoice() const;

    ProviderContainer& container_;
    qint64 invoiceId_;
    Subscriptions subscriptions_;
    QMap<qint64, PrefixLineEdit*> quantity_;
    QMap<qint64, PrefixLineEdit*> cost_;
    bool saving_ = false;
    bool handedOver_ = false;
    std::optional<QString> error_;
    std::optional<SupplierInvoice> built_;

    QLabel* title_;
    Spinner* titleSpinner_;
    QStackedWidget* stack_;
    QLabel* loadError_;
    QScrollArea* scroll_;
    QWidget* body_;
    QVBoxLayout* info_;
    TableHeaderRow* header_;
    QVBoxLayout* rows_;
    QLabel* errorLabel_;
    AppButton* close_;
    AppButton* save_;
};

// One delivery: its totals per currency and each receipt with its lines and payment; revised in
// the goods-receipt form or cancelled by whoever may manage deliveries.
class KirimDeliveryGroupDialog : public KirimDetailDialogBase {
    Q_OBJECT
public:
    static constexpr int contentWidth = 640;

    KirimDeliveryGroupDialog(ProviderContainer& container, qint64 groupId, QWidget* parent = nullptr);
    ~KirimDeliveryGroupDialog() override;

    qint64 groupId() const { return groupId_; }
    QLabel* titleLabel() const { return title_; }
    Spinner* titleSpinner() const { return titleSpinner_; }
    QStackedWidget* stack() const { return stack_; }
    QLabel* loadErrorLabel() const { return loadError_; }
    AppButton* retryButton() const { return retry_; }
    QWidget* body() const { return body_; }
    QLabel* errorLabel() const { return errorLabel_; }
    AppButton* closeButton() const { return close_; }
    AppButton* cancelButton() const { return cancel_; }
    AppButton* editButton() const { return edit_; }
    const std::optional<QString>& error() const { return error_; }
    bool isBusy() const { return busy_; }

    // Closes with false and opens the goods-receipt form on the delivery's lines.
    void edit();
    // Asks, then cancels the delivery.
    void cancelDelivery();

    QSize sizeHint() const override;

protected:
    void retranslate() override;

private:
    QCoro::Task<void> runCancel();
    void refresh();
    void build(const DeliveryGroup& group, bool owner);

    ProviderContainer& container_;
    qint64 groupId_;
    Subscriptions subscriptions_;
    bool busy_ = false;
    std::optional<QString> error_;
    std::optional<DeliveryGroup> built_;
    bool builtForOwner_ = false;

    QLabel* title_;
    Spinner* titleSpinner_;
    QStackedWidget* stack_;
    QLabel* loadError_;
    AppButton* retry_;
    QScrollArea* scroll_;
    QWidget* body_;
    QVBoxLayout* content_;
    QLabel* errorLabel_;
    AppButton* close_;
    AppButton* cancel_;
    AppButton* edit_;
};

// Open the dialogs over context and hand back their contents; null without an in-window layer.
KirimInvoiceDialog* openKirimInvoiceDialog(ProviderContainer& container, QWidget* context, qint64 invoiceId);
KirimDeliveryGroupDialog* openDeliveryGroupDialog(ProviderContainer& container, QWidget* context, qint64 groupId);

// A receipt that belongs to a delivery gives way to the delivery's dialog once it has loaded;
// the result is then that dialog's.
QCoro::Task<bool> showKirimInvoiceDialog(ProviderContainer& container, QWidget* context, qint64 invoiceId);
QCoro::Task<bool> showDeliveryGroupDialog(ProviderContainer& container, QWidget* context, qint64 groupId);
// The delivery when there is one, else the receipt; false at once with neither.
QCoro::Task<bool> openKirimDetail(ProviderContainer& container, QWidget* context, std::optional<qint64> groupId,
                                  std::optional<qint64> invoiceId);

}  // namespace kirim
