#pragma once
// The products tab's sales view: the chosen day's or period's sales per product, beside it the
// latest sales (not while a filter narrows the figures: the feed knows no such filters) and the
// best sellers. The cards are rebuilt from the loaders' values; they hold no state of their own.
#include "core/state/subscription.h"
#include "features/statistics/data/product_statistics_models.h"
#include "features/statistics/presentation/product_stat_rows_model.h"
#include "features/statistics/presentation/stats_blocks.h"
#include "features/statistics/presentation/stats_panels.h"
#include "features/statistics/product_statistics_controller.h"

#include <functional>
#include <optional>

class AppButton;
class ProviderContainer;
class QLabel;
class QVBoxLayout;

namespace stats {

// The rows of the daily sales and their total row.
QList<ProductStatRow> dailySaleRows(const DailyProductSales& sales, const std::optional<QString>& code);
ProductStatRow dailySalesTotalRow(const DailySalesTotals& totals, const std::optional<QString>& code);
// One row per sale: the client ("—" without), the local date and time ("—" when unreadable), the
// absolute amount and the profit.
QList<ProductStatRow> salesHistoryRows(const QList<feed::FeedItem>& sales, const std::optional<QString>& code);
QList<ProductStatRow> topSellingRows(const QList<ProductStatItem>& items, const std::optional<QString>& code);

// A section's rows that never scroll, for one total under a list.
QWidget* productStatRowLine(ProductStatRow row, QWidget* parent = nullptr);
// A centred spinner, 16 or 36 across.
QWidget* centredSpinner(int diameter, QWidget* parent = nullptr);

class DailySalesCard : public StatsSection {
    Q_OBJECT
public:
    struct State {
        std::optional<DailyProductSales> value;
        bool loading = false;
        std::optional<StatsError> error;
        bool singleDay = true;
        std::optional<QString> code;
    };
    DailySalesCard(const State& state, std::function<void()> retry, QWidget* parent = nullptr);

    StatsHeadlineCard* headline() const { return headline_; }
    StatsErrorView* errorView() const { return error_; }
    QWidget* spinner() const { return spinner_; }
    bool titleSpinnerShown() const { return trailing() != nullptr; }
    ProductStatRowsModel* itemRows() const { return rows_; }
    const std::optional<ProductStatRow>& totalRow() const { return total_; }

private:
    StatsHeadlineCard* headline_ = nullptr;
    StatsErrorView* error_ = nullptr;
    QWidget* spinner_ = nullptr;
    ProductStatRowsModel* rows_ = nullptr;
    std::optional<ProductStatRow> total_;
};

class SalesHistoryCard : public StatsSection {
    Q_OBJECT
public:
    SalesHistoryCard(const std::optional<QList<feed::FeedItem>>& sales, bool loading,
                     const std::optional<QString>& code, QWidget* parent = nullptr);

    AppButton* viewAllButton() const { return viewAll_; }
    QWidget* spinner() const { return spinner_; }
    ProductStatRowsModel* rows() const { return rows_; }

signals:
    void viewAllClicked();
    void saleActivated(qint64 saleId);

private:
    QList<qint64> ids_;
    AppButton* viewAll_ = nullptr;
    QWidget* spinner_ = nullptr;
    ProductStatRowsModel* rows_ = nullptr;
};

class SalesView : public QWidget {
    Q_OBJECT
public:
    explicit SalesView(ProviderContainer& container, QWidget* parent = nullptr);
    ~SalesView() override;

    DailySalesCard* dailyCard() const { return daily_; }
    SalesHistoryCard* historyCard() const { return history_; }
    // The note that stands in for the history while a filter is set.
    QLabel* scopedNote() const { return scopedNote_; }
    StatsSection* topSellingSection() const { return topSelling_; }
    StatsErrorView* topSellingError() const { return topError_; }
    QWidget* topSellingSpinner() const { return topSpinner_; }
    StatsTwoColumns* columns() const { return columns_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();

    ProviderContainer& container_;
    QVBoxLayout* layout_ = nullptr;
    StatsTwoColumns* columns_ = nullptr;
    DailySalesCard* daily_ = nullptr;
    SalesHistoryCard* history_ = nullptr;
    QLabel* scopedNote_ = nullptr;
    StatsSection* topSelling_ = nullptr;
    StatsErrorView* topError_ = nullptr;
    QWidget* topSpinner_ = nullptr;
    Subscriptions subscriptions_;
};

}  // namespace stats
