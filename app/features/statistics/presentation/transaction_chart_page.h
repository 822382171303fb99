#pragma once
// The debt and repayment chart at "/statistics/transactions": for the selected shop and the
// statistics currency, the chosen period as a chart, two totals and a table of the points, last
// point first. Bars or lines is the page's own choice and starts as bars on every visit. Without
// the right to see charts only the back button and the no-access notice show, and nothing is
// asked.
#include "core/state/subscription.h"

#include <QtWidgets/QWidget>

#include <functional>

class AppButton;
class ProviderContainer;
class QLabel;
class QListView;
class QStackedWidget;
class QToolButton;
class TableHeaderRow;

namespace stats {

class ChartPeriodToolbar;
class ChartPointsModel;
class StatsChartBody;
class StatsCurrencySelector;
class StatsNoAccess;

// A total's chip: its label muted, ": " and the amount semibold in the chip's colour, on that
// colour at 10 %.
class StatsTotalChip : public QWidget {
    Q_OBJECT
public:
    // color is read at each paint, so a change of theme shows.
    StatsTotalChip(std::function<QColor()> color, QWidget* parent = nullptr);
    void setTexts(const QString& label, const QString& amount);
    QString label() const { return label_; }
    QString amount() const { return amount_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<QColor()> color_;
    QString label_;
    QString amount_;
};

class TransactionChartPage : public QWidget {
    Q_OBJECT
public:
    explicit TransactionChartPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~TransactionChartPage() override;

    bool lines() const { return lines_; }
    void setLines(bool lines);
    bool hasAccess() const { return allowed_; }

    QToolButton* backButton() const { return back_; }
    QToolButton* refreshButton() const { return refresh_; }
    AppButton* barsButton() const { return bars_; }
    AppButton* linesButton() const { return linesButton_; }
    ChartPeriodToolbar* toolbar() const { return toolbar_; }
    StatsCurrencySelector* currencySelector() const { return currency_; }
    StatsChartBody* body() const { return body_; }
    QWidget* totalsRow() const { return totals_; }
    StatsTotalChip* debtChip() const { return debtChip_; }
    StatsTotalChip* repaymentChip() const { return repaymentChip_; }
    QListView* pointsList() const { return points_; }
    ChartPointsModel* pointsModel() const { return model_; }
    QLabel* pointsEmpty() const { return pointsEmpty_; }
    StatsNoAccess* noAccess() const { return noAccess_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void renderAccess();
    void renderData();
    void retranslate();

    ProviderContainer& container_;
    bool lines_ = false;
    bool allowed_ = false;
    QToolButton* back_ = nullptr;
    QLabel* title_ = nullptr;
    StatsCurrencySelector* currency_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* content_ = nullptr;
    StatsNoAccess* noAccess_ = nullptr;
    ChartPeriodToolbar* toolbar_ = nullptr;
    AppButton* bars_ = nullptr;
    AppButton* linesButton_ = nullptr;
    QWidget* totals_ = nullptr;
    StatsTotalChip* debtChip_ = nullptr;
    StatsTotalChip* repaymentChip_ = nullptr;
    StatsChartBody* body_ = nullptr;
    TableHeaderRow* pointsHeader_ = nullptr;
    QStackedWidget* pointsStack_ = nullptr;
    QListView* points_ = nullptr;
    ChartPointsModel* model_ = nullptr;
    QLabel* pointsEmpty_ = nullptr;
    Subscriptions subscriptions_;
    Subscription chartData_;
};

}  // namespace stats
