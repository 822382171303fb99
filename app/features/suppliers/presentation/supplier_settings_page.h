#pragma once
// One supplier's settings at "/suppliers/:id/settings": balances per currency, the shop-wide
// switch that books every payment to a supplier in the cash register (owner only), the SMS and
// push notices, and for a supplier that is itself a user of the service the automatic acceptance
// of what it records. Every switch shows the loaded state; a save reloads it. While one setting
// of the supplier is saved the others wait; the cash register switch has its own save.
#include "core/state/subscription.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class AsyncStack;
class CardFrame;
class ProviderContainer;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;
class SectionCard;
class Spinner;
class SupplierAvatar;
class SwitchRow;
struct SupplierDetail;
struct SupplierProfileOutcome;

class SupplierSettingsPage : public QWidget {
    Q_OBJECT
public:
    SupplierSettingsPage(ProviderContainer& container, qint64 supplierId, std::optional<QString> name = std::nullopt,
                         QWidget* parent = nullptr);
    ~SupplierSettingsPage() override;

    qint64 supplierId() const { return supplierId_; }
    bool isBusy() const { return busy_; }
    bool isKassaSaving() const { return kassaSaving_; }

    QToolButton* backButton() const { return back_; }
    Spinner* headerSpinner() const { return spinner_; }
    AsyncStack* body() const { return body_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* phoneLabel() const { return phone_; }
    SupplierAvatar* avatar() const { return avatar_; }
    SwitchRow* multiBalanceSwitch() const { return multiBalance_; }
    CardFrame* kassaCard() const { return kassaCard_; }
    SwitchRow* kassaSwitch() const { return kassa_; }
    SwitchRow* smsSwitch() const { return sms_; }
    SwitchRow* pushSwitch() const { return push_; }
    SectionCard* autoAcceptCard() const { return autoCard_; }
    SwitchRow* autoDebtsSwitch() const { return autoDebts_; }
    SwitchRow* autoRepaymentsSwitch() const { return autoRepayments_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildHeader(QVBoxLayout* column);
    QWidget* buildList();
    void render();
    void retranslate();
    // The per-supplier save: the others wait until it ends.
    void runSave(std::function<QCoro::Task<SupplierProfileOutcome>()> save);
    void setKassa(bool on);

    ProviderContainer& container_;
    qint64 supplierId_;
    std::optional<QString> routeName_;
    bool busy_ = false;
    bool kassaSaving_ = false;

    QToolButton* back_ = nullptr;
    QLabel* title_ = nullptr;
    Spinner* spinner_ = nullptr;
    AsyncStack* body_ = nullptr;
    QHBoxLayout* avatarSlot_ = nullptr;
    SupplierAvatar* avatar_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* phone_ = nullptr;
    SwitchRow* multiBalance_ = nullptr;
    CardFrame* kassaCard_ = nullptr;
    QLabel* kassaIcon_ = nullptr;
    Spinner* kassaSpinner_ = nullptr;
    SwitchRow* kassa_ = nullptr;
    SwitchRow* sms_ = nullptr;
    SwitchRow* push_ = nullptr;
    SectionCard* autoCard_ = nullptr;
    SwitchRow* autoDebts_ = nullptr;
    SwitchRow* autoRepayments_ = nullptr;
    Subscriptions subscriptions_;
};
