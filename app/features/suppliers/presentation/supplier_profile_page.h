#pragma once
// One supplier's page at "/suppliers/:id": the header with the contact and the actions, the
// entry-request banner, the balance card and the History, Reports and (for a supplier that is
// itself a business on the service) My orders tabs. Once shown it tells the service that this
// shop has seen the supplier's new records.
#include "core/state/subscription.h"
#include "core/time/clock.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class ElidedLabel;
class FlowLayout;
class ProviderContainer;
class QHBoxLayout;
class QLabel;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolButton;
class Spinner;
class SupplierAvatar;
class SupplierEntryRequestBanner;
class SupplierHistoryTab;
class SupplierProfileBalanceCard;

// Opens the income or the expense dialog for a supplier.
using SupplierRecordOpener = std::function<QCoro::Task<void>(QWidget* context, ProviderContainer&, qint64 supplierId)>;

class SupplierProfilePage : public QWidget {
    Q_OBJECT
public:
    SupplierProfilePage(ProviderContainer& container, qint64 supplierId, std::optional<QString> name = std::nullopt,
                        QWidget* parent = nullptr);
    ~SupplierProfilePage() override;

    // The income and expense dialogs by default; a test may open its own.
    void setIncomeDialog(SupplierRecordOpener open) { incomeDialog_ = std::move(open); }
    void setExpenseDialog(SupplierRecordOpener open) { expenseDialog_ = std::move(open); }

    qint64 supplierId() const { return supplierId_; }
    QString shownName() const;
    QLabel* contactLine() const { return contact_; }
    QLabel* addressLabel() const { return address_; }
    AppButton* retryButton() const { return retry_; }
    SupplierAvatar* avatar() const { return avatar_; }
    AppButton* incomeButton() const { return income_; }
    AppButton* expenseButton() const { return expense_; }
    AppButton* catalogButton() const { return catalog_; }
    QToolButton* syncButton() const { return sync_; }
    QWidget* chatChip() const { return chatChip_; }
    AppButton* settingsButton() const { return settings_; }
    QToolButton* menuButton() const { return menuButton_; }
    // The more-menu as it is when opened: (value, text) of each item.
    QList<std::pair<QString, QString>> menuItems();
    void chooseMenuItem(const QString& value);
    QTabBar* tabs() const { return tabs_; }
    QStackedWidget* tabViews() const { return tabViews_; }
    SupplierHistoryTab* history() const { return history_; }
    SupplierEntryRequestBanner* banner() const { return banner_; }
    SupplierProfileBalanceCard* balanceCard() const { return balance_; }
    bool isSyncing() const { return syncing_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildHeader(QHBoxLayout* header);
    void buildActions(FlowLayout* row);
    void rebuildTabs(int count);
    void render();
    void retranslate();
    void markSeen();
    QCoro::Task<void> openRecord(bool income);
    void openCatalog();
    void openSettings();
    void runSync();
    void runDelete();
    void refresh();

    ProviderContainer& container_;
    qint64 supplierId_;
    std::optional<QString> routeName_;
    SupplierRecordOpener incomeDialog_;
    SupplierRecordOpener expenseDialog_;
    QToolButton* back_ = nullptr;
    QHBoxLayout* avatarSlot_ = nullptr;
    SupplierAvatar* avatar_ = nullptr;
    ElidedLabel* name_ = nullptr;
    Spinner* loading_ = nullptr;
    QLabel* contact_ = nullptr;  // the phones
    QLabel* placeIcon_ = nullptr;
    QLabel* address_ = nullptr;
    AppButton* retry_ = nullptr;
    AppButton* income_ = nullptr;
    AppButton* expense_ = nullptr;
    AppButton* catalog_ = nullptr;
    QToolButton* sync_ = nullptr;
    QWidget* chatChip_ = nullptr;
    Spinner* syncSpinner_ = nullptr;
    AppButton* settings_ = nullptr;
    QToolButton* menuButton_ = nullptr;
    QMenu* menu_ = nullptr;
    SupplierEntryRequestBanner* banner_ = nullptr;
    SupplierProfileBalanceCard* balance_ = nullptr;
    QWidget* tabsBox_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QStackedWidget* tabViews_ = nullptr;
    SupplierHistoryTab* history_ = nullptr;
    bool syncing_ = false;
    Timer firstFrame_;
    Subscriptions subscriptions_;
};
