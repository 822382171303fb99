#pragma once
// The profile section's pieces. The wallet strip: the main balance and, for an owner, the
// referral balance, each a tile that leads to its section. The two account actions at the foot
// of the settings menu: leaving a business the user sells in, and deleting the account; both
// ask first and run under the modal loader.
#include "core/shop/shop_models.h"
#include "core/state/subscription.h"
#include "features/settings/settings_routes.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ProviderContainer;
class QLabel;
class QToolButton;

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

// A seller of the selected shop with somewhere else to go.
bool mayLeaveBusiness(const std::optional<UserShop>& selected, const QList<UserShop>& shops);
// On success the first other shop of shops is selected and the shops reload.
QCoro::Task<void> leaveBusiness(QWidget* context, ProviderContainer& container, UserShop shop, QList<UserShop> shops);
// On success the user is signed out; a refusal keeps them signed in.
QCoro::Task<void> deleteAccount(QWidget* context, ProviderContainer& container);

}  // namespace settings
