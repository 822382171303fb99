#pragma once
// The shop form in create mode: a name (required), an address and the shop's main currency from
// the service's list. Creating selects the new shop; the service's refusal is shown in the form.
#include "core/state/subscription.h"
#include "features/shop/shop_feature.h"
#include "shared/widgets/dialog_plumbing.h"

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class ProviderContainer;
class QComboBox;
class QLabel;
class QLineEdit;

class ShopFormDialog : public DialogContent {
    Q_OBJECT
public:
    explicit ShopFormDialog(ProviderContainer& container, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return name_; }
    QLineEdit* addressField() const { return address_; }
    QComboBox* currencyBox() const { return currency_; }
    QLabel* currencyNote() const { return currencyNote_; }
    AppButton* currencyRetryButton() const { return currencyRetry_; }
    QLabel* errorLine() const { return error_; }
    AppButton* createButton() const { return create_; }
    AppButton* cancelButton() const { return cancel_; }
    bool isSaving() const { return saving_; }
    // The chosen currency's id; none while the list is not there.
    std::optional<qint64> currencyId() const;

    void submit();

protected:
    void retranslate() override;
    void dialogClosed() override;

private:
    void renderCurrencies();
    void render();

    ProviderContainer& container_;
    bool saving_ = false;
    std::optional<qint64> chosenCurrency_;
    Subscriptions subscriptions_;

    QLabel* title_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLabel* addressLabel_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLabel* currencyLabel_ = nullptr;
    QComboBox* currency_ = nullptr;
    QLabel* currencyNote_ = nullptr;
    AppButton* currencyRetry_ = nullptr;
    QLabel* error_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* create_ = nullptr;
};

// Opens the form over context; null without an in-window layer there.
ShopFormDialog* openCreateShopDialog(QWidget* context, ProviderContainer& container);
