/*
 * Shows one client's settings and sends each change as soon as a switch is moved, with no separate
 * save step. The client comes in as optional ClientInfo, render() and retranslate() fill the
 * widgets, and the public actions send the changes. Busy flags and the two optional notice
 * positions hold what the loaded client can't tell while a request is under way.
 * openClientSettingsDialog and showClientSettingsDialog take the same arguments and differ in what
 * the caller gets back.
 */
#pragma once
// One client's settings: how the balances are shown and sent, the linked-client transaction
// settings (owners), the business of the client's own account that entries go to, the SMS and
// Telegram notice switches with the shop's reminder settings, the client bot, and blocking.
// The switches only set the client's flags; the service sends the notices itself.
#include "core/state/provider.h"
#include "core/state/subscription.h"
#include "features/client_profile/data/client_profile_models.h"
#include "shared/widgets/dialog_plumbing.h"

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class AsyncStack;
class ErrorView;
class ProviderContainer;
class QAbstractButton;
class QLabel;
class TransactionSettingsSection;

// The service's Telegram bot for clients (BEXLORA_CLIENT_BOT_HANDLE, BEXLORA_CLIENT_BOT_URL).
struct ClientBotLink {
    QString handle;
    QString url;
    bool operator==(const ClientBotLink&) const = default;
};
extern const Provider<ClientBotLink> clientBotLinkProvider;

class ClientSettingsDialog : public DialogContent {
    Q_OBJECT
public:
    ClientSettingsDialog(ProviderContainer& container, qint64 clientId, QWidget* parent = nullptr);
    ~ClientSettingsDialog() override;

    // These getters hand out the live widgets, so a test can click them and read their state
    // directly.
    QAbstractButton* multiBalanceSwitch() const { return multiBalance_; }
    QAbstractButton* smsBalancesSwitch() const { return smsBalances_; }
    QAbstractButton* smsSwitch() const { return sms_; }
    QAbstractButton* telegramSwitch() const { return telegram_; }
    QLabel* reminderLine() const { return reminder_; }
    QWidget* businessRow() const { return businessRow_; }
    QLabel* businessName() const { return businessName_; }
    TransactionSettingsSection* transactionSection() const { return transactions_; }
    QWidget* transactionHolder() const { return transactionsHolder_; }
    AppButton* debtSettingsButton() const { return debtSettings_; }
    AppButton* botButton() const { return openBot_; }
    AppButton* blockButton() const { return block_; }
    ErrorView* errorView() const;
    bool isShowingContent() const;

    // One method serves both channels: telegram false means SMS, and value is the new position.
    void toggleNotification(bool telegram, bool value);
    // smsBalances picks which of the two display switches is saved. The SMS one also sends the
    // client's address and point, the other leaves them out.
    void saveDisplaySwitch(bool smsBalances, bool value);
    void pickTarget();
    // Asks for confirmation first; a dismissed question sends no request.
    void toggleBlock();

protected:
    void retranslate() override;

private:
    void render();
    // Empty when there is no client to show, so callers must check before reading it.
    std::optional<ClientInfo> info() const;
    QList<BexloraUserShop> businesses(const ClientInfo& info) const;

    // Held by reference, so the container must outlive the dialog.
    ProviderContainer& container_;
    qint64 clientId_;
    // Optional, so that holding no position differs from holding "off".
    std::optional<bool> smsShown_;
    std::optional<bool> telegramShown_;
    bool smsBusy_ = false;
    bool telegramBusy_ = false;
    // Shared by both display switches, while SMS and Telegram have a flag each.
    bool displayBusy_ = false;
    bool blockBusy_ = false;
    std::optional<ClientInfo> last_;

    QLabel* title_ = nullptr;
    AsyncStack* stack_ = nullptr;
    QLabel* multiBalanceTitle_ = nullptr;
    QLabel* multiBalanceText_ = nullptr;
    QAbstractButton* multiBalance_ = nullptr;
    QLabel* smsBalancesTitle_ = nullptr;
    QLabel* smsBalancesText_ = nullptr;
    QAbstractButton* smsBalances_ = nullptr;
    QWidget* transactionsHolder_ = nullptr;
    TransactionSettingsSection* transactions_ = nullptr;
    QWidget* businessRow_ = nullptr;
    QLabel* businessTitle_ = nullptr;
    QLabel* businessName_ = nullptr;
    QLabel* smsTitle_ = nullptr;
    QWidget* smsSpinner_ = nullptr;
    QAbstractButton* sms_ = nullptr;
    QLabel* reminder_ = nullptr;
    AppButton* debtSettings_ = nullptr;
    QLabel* telegramTitle_ = nullptr;
    QWidget* telegramSpinner_ = nullptr;
    QAbstractButton* telegram_ = nullptr;
    QLabel* telegramText_ = nullptr;
    QLabel* telegramNote_ = nullptr;
    QLabel* botHandle_ = nullptr;
    AppButton* openBot_ = nullptr;
    QLabel* hint_ = nullptr;
    AppButton* block_ = nullptr;
    AppButton* close_ = nullptr;
    // As the last member it is destroyed first, while the fields above still exist.
    Subscriptions subscriptions_;
};

ClientSettingsDialog* openClientSettingsDialog(QWidget* context, ProviderContainer& container, qint64 clientId);
QCoro::Task<void> showClientSettingsDialog(QWidget* context, ProviderContainer& container, qint64 clientId);
