#pragma once
// The profile section's pieces. The wallet strip: the main balance and, for an owner, the
// referral balance, each a tile that leads to its section. The two account actions at the foot
// of the settings menu: leaving a business the user sells in, and deleting the account; both
// ask first and run under the modal loader.
#include "core/shop/shop_models.h"
#include "core/state/subscription.h"
#include "features/settings/data/profile_models.h"
#include "features/settings/settings_routes.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class AsyncStack;
class IconWidget;
class NetworkPicture;
class ProviderContainer;
class QLabel;
class QToolButton;
class QVBoxLayout;
class TextField;

namespace settings {

class BalanceTile : public QWidget {
    Q_OBJECT
public:
    BalanceTile(char16_t icon, QWidget* button = nullptr, QWidget* parent = nullptr);
    void setTexts(const QString& label, const QString& value);
    void setTappable(bool tappable);
    bool isTappable() const { return tappable_; }
    QLabel* valueLabel() const { return value_; }

signals:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* label_;
    QLabel* value_;
    bool tappable_ = false;
};

class WalletStrip : public QWidget {
    Q_OBJECT
public:
    WalletStrip(ProviderContainer& container, bool isSeller, std::function<void(SettingsSection)> onOpenSection,
                QWidget* parent = nullptr);
    ~WalletStrip() override;

    QList<BalanceTile*> tiles() const { return tiles_; }
    QToolButton* topUpButton() const { return topUp_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refreshTiles();

    ProviderContainer& container_;
    bool seller_;
    std::function<void(SettingsSection)> open_;
    QList<BalanceTile*> tiles_;
    QToolButton* topUp_ = nullptr;
    Subscriptions subscriptions_;
};

class StatusPill;
class NoticeBar;

// The round picture of the user: the photo over the initial ("?" for no name), inside a ring
// for an owner.
class AccountAvatar : public QWidget {
    Q_OBJECT
public:
    AccountAvatar(ProviderContainer& container, const UserInfo& info, QWidget* parent = nullptr);
    QString initial() const { return initial_; }
    bool hasRing() const { return ring_; }
    NetworkPicture* photo() const { return photo_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString initial_;
    bool ring_;
    NetworkPicture* photo_ = nullptr;
};

// Who is signed in: the avatar, the name, the phone with its verified mark, the role pill.
class AccountCard : public QWidget {
    Q_OBJECT
public:
    AccountCard(ProviderContainer& container, const UserInfo& info, QWidget* parent = nullptr);
    AccountAvatar* avatar() const { return avatar_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* phoneLabel() const { return phone_; }
    // Null for no phone.
    IconWidget* phoneMark() const { return mark_; }
    // Null for no user type.
    StatusPill* rolePill() const { return pill_; }

private:
    AccountAvatar* avatar_;
    QLabel* name_;
    QLabel* phone_;
    IconWidget* mark_ = nullptr;
    StatusPill* pill_ = nullptr;
};

// Who invited the user: initial, the caption, the name, the phone and business.
class InviterTile : public QWidget {
    Q_OBJECT
public:
    explicit InviterTile(const Inviter& inviter, QWidget* parent = nullptr);
    QString initial() const { return initial_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* detailLabel() const { return detail_; }

private:
    QString initial_;
    QLabel* name_;
    QLabel* detail_;
};

// The name, phone and photo form. A new number is told that an SMS code follows, and saving it
// asks for that code.
class ProfileForm : public QWidget {
    Q_OBJECT
public:
    ProfileForm(ProviderContainer& container, const UserInfo& info, QWidget* parent = nullptr);

    // The id, name, phone and verified flag joined with "-": a reload that changes one of them
    // builds a fresh form.
    static QString keyOf(const UserInfo& info);

    TextField* nameField() const { return name_; }
    TextField* phoneField() const { return phone_; }
    AppButton* photoButton() const { return photo_; }
    AppButton* saveButton() const { return save_; }
    // Null unless the saved number waits for its verification.
    NoticeBar* verifyNotice() const { return notice_; }
    AppButton* verifyButton() const { return verify_; }
    QString changeLine() const;
    bool isPhoneChanged() const;
    bool isSaving() const { return saving_; }

    void save(std::optional<QString> photoPath = std::nullopt);
    void pickPhoto();
    void verifyExisting();

protected:
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<void> run(std::optional<QString> photoPath);
    QCoro::Task<void> choosePhoto();
    QCoro::Task<void> askCode();
    void follow();
    void retranslate();
    void setSaving(bool saving);

    ProviderContainer& container_;
    UserInfo info_;
    QString savedPhone_;
    bool saving_ = false;
    QLabel* title_ = nullptr;
    AppButton* photo_ = nullptr;
    TextField* name_ = nullptr;
    TextField* phone_ = nullptr;
    NoticeBar* notice_ = nullptr;
    AppButton* verify_ = nullptr;
    AppButton* save_ = nullptr;
};

// The Google account and, for all but sellers, the owners' bot.
class LinkedAccountsCard : public QWidget {
    Q_OBJECT
public:
    LinkedAccountsCard(ProviderContainer& container, const UserInfo& info, bool isSeller, QWidget* parent = nullptr);
    QLabel* googleLine() const { return google_; }
    // Null for a seller.
    AppButton* botButton() const { return bot_; }
    QLabel* botLine() const { return botLine_; }

private:
    QCoro::Task<void> openBot();

    ProviderContainer& container_;
    bool connected_;
    QLabel* google_ = nullptr;
    QLabel* botLine_ = nullptr;
    AppButton* bot_ = nullptr;
};

// The first section: account card, inviter, wallet strip, form, linked services.
class ProfileSection : public QWidget {
    Q_OBJECT
public:
    ProfileSection(ProviderContainer& container, std::function<void(SettingsSection)> onOpenSection,
                   QWidget* parent = nullptr);
    ~ProfileSection() override;

    QToolButton* refreshButton() const { return refresh_; }
    AsyncStack* stack() const { return stack_; }
    AccountCard* accountCard() const { return account_; }
    InviterTile* inviterTile() const { return inviter_; }
    WalletStrip* walletStrip() const { return strip_; }
    ProfileForm* form() const { return form_; }
    LinkedAccountsCard* linkedCard() const { return linked_; }

    void refresh();

protected:
    void changeEvent(QEvent* event) override;

private:
    void showInfo(const UserInfo& info);
    void follow();

    ProviderContainer& container_;
    std::function<void(SettingsSection)> open_;
    QWidget* scaffold_ = nullptr;
    QToolButton* refresh_ = nullptr;
    AsyncStack* stack_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    AccountCard* account_ = nullptr;
    InviterTile* inviter_ = nullptr;
    WalletStrip* strip_ = nullptr;
    ProfileForm* form_ = nullptr;
    QString formKey_;
    LinkedAccountsCard* linked_ = nullptr;
    bool seller_ = false;
    Subscriptions subscriptions_;
};

// A seller of the selected shop with somewhere else to go.
bool mayLeaveBusiness(const std::optional<UserShop>& selected, const QList<UserShop>& shops);
// On success the first other shop of shops is selected and the shops reload.
QCoro::Task<void> leaveBusiness(QWidget* context, ProviderContainer& container, UserShop shop, QList<UserShop> shops);
// On success the user is signed out; a refusal keeps them signed in.
QCoro::Task<void> deleteAccount(QWidget* context, ProviderContainer& container);

}  // namespace settings
