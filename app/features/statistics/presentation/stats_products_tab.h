#pragma once
// The statistics' products tab: a toolbar choosing the view (sales, stock, goods received), the
// period (not for the stock, which is the present moment), the currency and a refresh, then the
// chosen view. The query it shows outlives the tab. Without the right only the lock shows and
// nothing is asked.
#include "core/state/subscription.h"
#include "features/statistics/product_statistics_controller.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class CurrencyDropdown;
class ProviderContainer;
class QStackedWidget;
class QToolButton;
class QHBoxLayout;
class QVBoxLayout;

namespace stats {

class StatsNoAccess;
class StatsPeriodButton;

class StatsProductsTab : public QWidget {
    Q_OBJECT
public:
    explicit StatsProductsTab(ProviderContainer& container, QWidget* parent = nullptr);
    ~StatsProductsTab() override;

    bool showsContent() const;
    StatsNoAccess* noAccess() const { return noAccess_; }
    AppButton* viewButton(ProductStatsView view) const { return viewButtons_[int(view)]; }
    StatsPeriodButton* periodButton() const { return period_; }
    CurrencyDropdown* currencyDropdown() const { return currency_; }
    QToolButton* refreshButton() const { return refresh_; }
    // The filter chips, supplier, product and (in the sales view) client; each with its clear mark.
    QList<AppButton*> chips() const { return chips_; }
    QList<QToolButton*> chipClears() const { return chipClears_; }
    // Opens the chip's search and applies the option chosen there.
    static QCoro::Task<void> pickFilter(QPointer<StatsProductsTab> self, ProductFilterKind kind, QString title);
    // The view shown below the toolbar; rebuilt when the query's view changes.
    QWidget* view() const { return view_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void renderAccess();
    void build();
    void render();
    void retranslate();
    void renderFilters(const ProductStatsQuery& query);
    void applyFilter(ProductFilterKind kind, std::optional<ProductFilterOption> option);

    ProviderContainer& container_;
    bool built_ = false;
    std::optional<ProductStatsView> shownView_;
    QStackedWidget* stack_ = nullptr;
    StatsNoAccess* noAccess_ = nullptr;
    QWidget* page_ = nullptr;
    QVBoxLayout* viewHost_ = nullptr;
    AppButton* viewButtons_[3] = {};
    StatsPeriodButton* period_ = nullptr;
    CurrencyDropdown* currency_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QWidget* view_ = nullptr;
    QHBoxLayout* filters_ = nullptr;
    QList<AppButton*> chips_;
    QList<QToolButton*> chipClears_;
    Subscriptions subscriptions_;
    Subscriptions data_;
};

}  // namespace stats
