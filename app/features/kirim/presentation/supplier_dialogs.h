#pragma once
// The goods-receipt form's two supplier dialogs: choosing one of the shop's suppliers by name or
// phone, and inviting a supplier who does not use the service yet, so that its waybills reach
// the shop by themselves.
#include "features/kirim/data/kirim_models.h"
#include "features/suppliers/suppliers_controller.h"
#include "shared/widgets/debouncer.h"
#include "shared/widgets/dialog_plumbing.h"

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class EmptyState;
class SupplierPickListModel;
class ProviderContainer;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class RemoteImages;
class TextField;
template <class T>
class ApiResult;

// What the picker hands back for a row: no balances of other currencies.
MatchedSupplier matchedSupplierOf(const SupplierListItem& item);

class KirimSupplierPicker : public DialogContent {
    Q_OBJECT
public:
    static constexpr qint64 searchDebounceMs = 350;
    static constexpr int perPage = 30;
    static constexpr int contentWidth = 520;
    static constexpr int contentHeight = 440;

    explicit KirimSupplierPicker(ProviderContainer& container, QWidget* parent = nullptr);
    ~KirimSupplierPicker() override;

    // None before the first answer.
    const std::optional<QList<SupplierListItem>>& suppliers() const { return suppliers_; }
    const std::optional<QString>& error() const { return error_; }
    int requestSeq() const { return requestSeq_; }
    bool isSearchPending() const { return debouncer_.isActive(); }

    QLineEdit* searchEdit() const { return search_; }
    QStackedWidget* resultArea() const { return area_; }
    QLabel* errorLabel() const { return errorLabel_; }
    EmptyState* emptyState() const { return empty_; }
    QListView* listView() const { return list_; }
    SupplierPickListModel* model() const { return model_; }
    AppButton* cancelButton() const { return cancel_; }

    // Closes the dialog with that row's supplier.
    void choose(int row);

protected:
    void retranslate() override;
    void showEvent(QShowEvent* event) override;
    void dialogClosed() override;

private:
    void load(const QString& text);
    void arrived(int seq, const QString& text, ApiResult<Paged<SupplierListItem>> result);
    void showState();

    ProviderContainer& container_;
    Debouncer debouncer_;
    std::optional<QList<SupplierListItem>> suppliers_;
    std::optional<QString> error_;
    int requestSeq_ = 0;
    // The search the list shows the answer of.
    int shownSeq_ = 0;
    QString shownText_;
    bool started_ = false;
    bool closed_ = false;

    QLabel* title_;
    QLineEdit* search_;
    QStackedWidget* area_;
    QLabel* errorLabel_;
    QWidget* spinnerPage_;
    EmptyState* empty_;
    QListView* list_;
    SupplierPickListModel* model_;
    RemoteImages* images_;
    AppButton* cancel_;
};

// Opens the picker over context; null without an in-window layer.
KirimSupplierPicker* openKirimSupplierPicker(ProviderContainer& container, QWidget* context);
// The chosen supplier; none when the picker was cancelled or dismissed.
QCoro::Task<std::optional<MatchedSupplier>> showKirimSupplierPicker(ProviderContainer& container, QWidget* context);

class KirimInviteSupplierDialog : public DialogContent {
    Q_OBJECT
public:
    static constexpr int contentWidth = 440;

    // phone: as stored; the field shows its local part.
    KirimInviteSupplierDialog(ProviderContainer& container, const QString& name, const std::optional<QString>& phone,
                              QWidget* parent = nullptr);
    ~KirimInviteSupplierDialog() override;

    bool isSending() const { return sending_; }
    const std::optional<QString>& error() const { return error_; }

    TextField* nameField() const { return name_; }
    TextField* phoneField() const { return phone_; }
    QLabel* errorLabel() const { return errorLabel_; }
    AppButton* cancelButton() const { return cancel_; }
    AppButton* sendButton() const { return send_; }

    // Checks the name and phone and sends the invitation once.
    void send();

protected:
    void retranslate() override;
    void dialogClosed() override;

private:
    void sent(ApiResult<Unit> result);
    void setSending(bool sending);
    void setError(std::optional<QString> error);

    ProviderContainer& container_;
    bool sending_ = false;
    bool closed_ = false;
    std::optional<QString> error_;

    QLabel* title_;
    QLabel* note_;
    TextField* name_;
    TextField* phone_;
    QLabel* errorLabel_;
    AppButton* cancel_;
    AppButton* send_;
};

KirimInviteSupplierDialog* openInviteSupplierDialog(ProviderContainer& container, QWidget* context, const QString& name,
                                                    const std::optional<QString>& phone);
// Completes once the dialog closed; a sent invitation is told by a toast.
QCoro::Task<void> showInviteSupplierDialog(ProviderContainer& container, QWidget* context, QString name,
                                           std::optional<QString> phone);
