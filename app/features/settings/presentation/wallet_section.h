#pragma once
// The wallet section: the balance with its two ways to top up, what the wallet paid for in a
// period by feature, and the paged history of its movements.
#include "core/state/subscription.h"
#include "features/settings/data/profile_models.h"
#include "features/settings/presentation/settings_common.h"

#include <QtCore/QList>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class ErrorView;
class ProgressLine;
class ProviderContainer;
class QBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace settings {

class SectionScaffold;

// The label of what a movement paid for; exact types only, anything else "Tranzaksiya".
QString walletFeatureLabel(const std::optional<QString>& featureType);
char16_t walletFeatureIcon(const std::optional<QString>& featureType);

struct FeatureGroup {
    QString label;
    std::optional<QString> featureType;  // of its first line, for the icon
    double sum = 0;
    bool operator==(const FeatureGroup&) const = default;
};
// The lines by label, largest sum first, at most six.
QList<FeatureGroup> walletFeatureGroups(const WalletSummary& summary);

// One movement: date, feature, what it was for, the signed amount.
class WalletRow : public QWidget {
    Q_OBJECT
public:
    explicit WalletRow(const WalletEntry& entry, QWidget* parent = nullptr);
    QLabel* amountLabel() const { return amount_; }
    QLabel* detailLabel() const { return detail_; }
    QColor amountColor() const { return color_; }

private:
    QLabel* amount_;
    QLabel* detail_;
    QColor color_;
};

class WalletSection : public QWidget {
    Q_OBJECT
public:
    explicit WalletSection(ProviderContainer& container, QWidget* parent = nullptr);
    ~WalletSection() override;

    SectionScaffold* scaffold() const { return scaffold_; }
    QToolButton* refreshButton() const { return refresh_; }
    QLabel* balanceLabel() const { return balance_; }
    AppButton* topUpButton() const { return topUp_; }
    AppButton* botButton() const { return bot_; }
    PeriodChips* periodChips() const { return chips_; }
    SummaryPeriod period() const { return period_; }
    // The summary's lines as "label|sum", then the total spent.
    QStringList summaryLines() const;
    QString totalSpentText() const;
    QList<WalletRow*> rows() const;
    PagerBar* pager() const { return pager_; }
    ErrorView* errorView() const { return error_; }
    int page() const { return page_; }
    bool isLoadingPage() const { return loading_; }

    void loadPage(int page);
    void refresh();
    QCoro::Task<void> topUp();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Balance and summary side by side where both have the width their texts need, else one
    // under the other.
    void arrangeTop();
    void setPeriod(SummaryPeriod period);
    void showBalance();
    void showSummary();
    void showHistory();
    void watchSummary();
    void retranslate();
    std::optional<WalletHistory> shownHistory() const;

    ProviderContainer& container_;
    SummaryPeriod period_ = SummaryPeriod::currentMonth;
    int page_ = 1;
    std::optional<WalletHistory> pageData_;
    bool loading_ = false;
    quint64 request_ = 0;  // the latest page request; a reply to an earlier one is dropped

    SectionScaffold* scaffold_ = nullptr;
    QWidget* body_ = nullptr;
    QBoxLayout* top_ = nullptr;
    QWidget* balanceCard_ = nullptr;
    QWidget* summaryCard_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QLabel* balanceTitle_ = nullptr;
    QLabel* balance_ = nullptr;
    AppButton* topUp_ = nullptr;
    AppButton* bot_ = nullptr;
    QLabel* summaryTitle_ = nullptr;
    PeriodChips* chips_ = nullptr;
    QWidget* summaryBody_ = nullptr;
    QVBoxLayout* summaryColumn_ = nullptr;
    QLabel* totalSpent_ = nullptr;
    QWidget* historyCard_ = nullptr;
    QVBoxLayout* historyColumn_ = nullptr;
    QWidget* historyBody_ = nullptr;
    ProgressLine* progress_ = nullptr;
    ErrorView* error_ = nullptr;
    PagerBar* pager_ = nullptr;
    QWidget* header_ = nullptr;
    Subscriptions subscriptions_;
    Subscription summaryWatch_;
};

}  // namespace settings
