#pragma once
// The balance chart at "/kassa/balance-chart": for the filter's currency a week, a month or a
// year of the cash register as time buckets, three totals that switch their series, and a help
// dialog on reading the chart. The period and the switches last as long as the page.
#include "core/state/subscription.h"
#include "features/cash_register/cash_register_controller.h"
#include "features/cash_register/presentation/widgets/kassa_balance_chart.h"
#include "features/cash_register/presentation/widgets/kassa_period_bar.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

class ErrorView;
class KassaCurrencySelector;
class KassaKpiCard;
class KassaNoAccess;
class KassaPageHeader;
class ProviderContainer;
class QLabel;
class QStackedWidget;
class QToolButton;

// The help dialog; completes when it closes.
QCoro::Task<void> showKassaChartHelp(QWidget* context);

class KassaBalanceChartPage : public QWidget {
    Q_OBJECT
public:
    enum class Body { Loading, Error, Empty, Chart };
    enum Card { incomesCard = 0, balanceCard = 1, expensesCard = 2 };

    explicit KassaBalanceChartPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~KassaBalanceChartPage() override;

    KassaGranularity granularity() const { return granularity_; }
    const QDate& anchor() const { return anchor_; }
    KassaTimelineKey key() const;
    const KassaBalanceChart::Shown& shown() const { return shown_; }
    void chooseGranularity(KassaGranularity granularity);
    void shift(int n);
    // Flips the series of a card.
    void toggle(Card card);

    Body bodyState() const;
    KassaNoAccess* noAccess() const { return noAccess_; }
    QWidget* content() const { return content_; }
    KassaPageHeader* header() const { return header_; }
    QToolButton* helpButton() const { return help_; }
    QToolButton* refreshButton() const { return refresh_; }
    KassaPeriodBar* periodBar() const { return periodBar_; }
    QWidget* summaryRow() const { return summaryRow_; }
    KassaKpiCard* card(Card card) const { return cards_[card]; }
    // The card's opacity: 1 while its series is shown.
    qreal cardOpacity(Card card) const;
    KassaBalanceChart* chart() const { return chart_; }
    ErrorView* errorView() const { return errorView_; }
    QLabel* emptyLabel() const { return empty_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    static QCoro::Task<void> runPick(QPointer<KassaBalanceChartPage> self);
    void listenTimeline();
    void render();
    void retranslate();

    ProviderContainer& container_;
    KassaGranularity granularity_ = KassaGranularity::month;
    QDate anchor_;
    KassaBalanceChart::Shown shown_;
    bool picking_ = false;

    QStackedWidget* root_ = nullptr;
    KassaNoAccess* noAccess_ = nullptr;
    QWidget* content_ = nullptr;
    KassaPageHeader* header_ = nullptr;
    KassaCurrencySelector* currency_ = nullptr;
    QToolButton* help_ = nullptr;
    QToolButton* refresh_ = nullptr;
    KassaPeriodBar* periodBar_ = nullptr;
    QWidget* summaryRow_ = nullptr;
    KassaKpiCard* cards_[3] = {};
    QStackedWidget* body_ = nullptr;
    QWidget* loading_ = nullptr;
    ErrorView* errorView_ = nullptr;
    QLabel* empty_ = nullptr;
    KassaBalanceChart* chart_ = nullptr;
    Subscriptions subscriptions_;
    Subscription timeline_;
};
