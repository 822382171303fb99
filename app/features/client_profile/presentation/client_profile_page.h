#pragma once
// One client's page: the header with the contact and page actions, the balance card, and the
// settlement, reports and notifications tabs. It takes over a pending add-debt request of a
// scanned client QR once, after its first frame.
#include "core/state/subscription.h"
#include "core/time/clock.h"
#include "features/client_profile/data/client_profile_models.h"

#include <QtWidgets/QWidget>

#include <optional>

class AppButton;
class HistoryTab;
class ProviderContainer;
class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;

// The SMS and Telegram switches of the balance card. A switch moves at once; a refused change
// puts it back.
class NotificationToggles : public QWidget {
    Q_OBJECT
public:
    NotificationToggles(ProviderContainer& container, qint64 clientId, QWidget* parent = nullptr);
    void setInfo(const ClientInfo& info);
    QAbstractButton* smsSwitch() const { return sms_; }
    QAbstractButton* telegramSwitch() const { return telegram_; }
    bool isBusy() const { return busy_; }

private:
    void toggle(bool telegram, bool value);
    void render();

    ProviderContainer& container_;
    qint64 clientId_;
    std::optional<ClientInfo> info_;
    std::optional<bool> smsOverride_;
    std::optional<bool> telegramOverride_;
    bool busy_ = false;
    QAbstractButton* sms_ = nullptr;
    QAbstractButton* telegram_ = nullptr;
};

// The client's standing: one currency's summary with the currency chips, or every currency
// side by side.
class BalanceCard : public QWidget {
    Q_OBJECT
public:
    BalanceCard(ProviderContainer& container, qint64 clientId, QWidget* parent = nullptr);
    ~BalanceCard() override;
    QStringList summaryTexts() const;
    QList<QAbstractButton*> currencyChips() const { return chips_; }
    NotificationToggles* toggles() const { return toggles_; }
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void render();
    void placeToggles();
    int togglesWidth() const;
    int oneRowWidth() const;

    ProviderContainer& container_;
    qint64 clientId_;
    QHBoxLayout* row_ = nullptr;
    QHBoxLayout* below_ = nullptr;  // the toggles' place when the row is too narrow for them
    bool togglesInRow_ = true;
    QHBoxLayout* chipRow_ = nullptr;
    QList<QAbstractButton*> chips_;
    QWidget* main_ = nullptr;
    QHBoxLayout* mainLayout_ = nullptr;
    NotificationToggles* toggles_ = nullptr;
    Subscriptions subscriptions_;
    Subscriptions summarySubscriptions_;
};

class ClientProfilePage : public QWidget {
    Q_OBJECT
public:
    ClientProfilePage(ProviderContainer& container, qint64 clientId, std::optional<QString> name = std::nullopt,
                      std::optional<QString> phone = std::nullopt, QWidget* parent = nullptr);
    ~ClientProfilePage() override;

    qint64 clientId() const { return clientId_; }
    QString shownName() const;
    QString shownPhone() const;
    QTabBar* tabs() const { return tabs_; }
    HistoryTab* history() const { return history_; }
    BalanceCard* balanceCard() const { return balance_; }
    AppButton* debtButton() const { return debtButton_; }
    AppButton* repaymentButton() const { return repaymentButton_; }
    AppButton* saleButton() const { return saleButton_; }
    QWidget* blockedNote() const { return blockedNote_; }
    QWidget* limitNote() const { return limitNote_; }
    // Holds the rentals mode's section once that mode was shown.
    QWidget* rentalsSlot() const { return rentalsSlot_; }
    QWidget* chatChip() const { return chatChip_; }
    QStringList contactActions() const;
    // Picks a picture and uploads it as the client's photo.
    void changePhoto();

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildHeader(QVBoxLayout* column);
    QWidget* buildSettlementTab();
    QWidget* buildReportsTab();
    QWidget* buildNotificationsTab();
    void render();
    void renderInstalments();
    void retranslate();
    void takePendingDebt();
    // The rentals mode's section, built on its first showing.
    void showRentalsSection();
    void copyPhone();
    void shareInvitation();
    void refreshAll();
    void deleteClient();

    ProviderContainer& container_;
    qint64 clientId_;
    std::optional<QString> routeName_;
    std::optional<QString> routePhone_;
    QToolButton* back_ = nullptr;
    QToolButton* avatar_ = nullptr;
    QWidget* avatarPicture_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* verified_ = nullptr;
    QWidget* blockedChip_ = nullptr;
    QWidget* chatChip_ = nullptr;
    QWidget* loadingMark_ = nullptr;
    QLabel* info_ = nullptr;
    AppButton* retryInfo_ = nullptr;
    QWidget* contacts_ = nullptr;
    QHBoxLayout* contactsLayout_ = nullptr;
    AppButton* limitButton_ = nullptr;
    AppButton* qrButton_ = nullptr;
    AppButton* settingsButton_ = nullptr;
    QToolButton* menuButton_ = nullptr;
    QLabel* about_ = nullptr;
    BalanceCard* balance_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QStackedWidget* tabViews_ = nullptr;
    QList<AppButton*> subButtons_;
    int sub_ = 0;
    QStackedWidget* subViews_ = nullptr;
    QWidget* ordinaryActions_ = nullptr;
    AppButton* saleButton_ = nullptr;
    AppButton* repaymentButton_ = nullptr;
    AppButton* debtButton_ = nullptr;
    QWidget* blockedNote_ = nullptr;
    QWidget* limitNote_ = nullptr;
    HistoryTab* history_ = nullptr;
    QWidget* instalmentsSection_ = nullptr;
    QList<QLabel*> sideHeadings_;
    QList<QLabel*> sideTexts_;
    QWidget* rentalsSlot_ = nullptr;
    Timer firstFrame_;
    Subscriptions subscriptions_;
};
