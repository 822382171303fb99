#pragma once
// The products tab's stock view: what the stock is worth, three tiles (out of stock, running
// low, dead stock) of which the chosen one lists its products, and beside them the products sold
// at a loss, how long the stock lasts and the stock by supplier. Long blocks are model/view.
#include "core/state/subscription.h"
#include "features/statistics/data/product_statistics_models.h"
#include "features/statistics/presentation/product_stat_rows_model.h"

#include <QtWidgets/QFrame>

#include <optional>

class ProviderContainer;
class QLabel;
class QVBoxLayout;

namespace stats {

class StatsErrorView;
class StatsSection;
class StatsTwoColumns;

enum class StockFilter { outOfStock, lowStock, deadStock };

// "25" for a whole percent, else one decimal ("12.3"); then "%".
QString marginPercentText(double percent);
// Two decimals without group separators; above 0 and below 0.01 "<0.01".
QString coverageAverageText(double dailyAverage);
// "≈ 13 kun": the days rounded up when above 0, else 0.
QString coverageDaysText(double estimatedDays);

QList<ProductStatRow> stockFilterRows(const ProductStatistics& stats, StockFilter filter,
                                      const std::optional<QString>& code);
QList<ProductStatRow> negativeMarginRows(const ProductBlock& block, const std::optional<QString>& code);
QList<ProductStatRow> coverageRows(const StockCoverage& coverage);
// A group with a supplier id is tappable; one without a name reads "Boshqa".
QList<ProductStatRow> supplierGroupRows(const QList<SupplierStockGroup>& groups, const std::optional<QString>& code);

class ProductStatTile : public QFrame {
    Q_OBJECT
public:
    ProductStatTile(QString title, int count, std::optional<QColor> accent, std::optional<QString> subtitle,
                    QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    QString countText() const;
    QString subtitleText() const;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QColor accent() const;
    std::optional<QColor> accent_;
    bool selected_ = false;
    QLabel* count_ = nullptr;
    QLabel* subtitle_ = nullptr;
};

class StockView : public QWidget {
    Q_OBJECT
public:
    explicit StockView(ProviderContainer& container, QWidget* parent = nullptr);
    ~StockView() override;

    StockFilter selected() const { return selected_; }
    void select(StockFilter filter);
    ProductStatTile* tile(StockFilter filter) const { return tiles_[int(filter)]; }
    StatsSection* selectedSection() const { return selectedSection_; }
    StatsSection* negativeMarginSection() const { return negativeSection_; }
    StatsSection* coverageSection() const { return coverageSection_; }
    StatsSection* supplierSection() const { return supplierSection_; }
    StatsTwoColumns* columns() const { return columns_; }
    StatsErrorView* errorView() const { return error_; }
    bool showsSpinner() const;
    QWidget* stockValueCard() const { return valueCard_; }

private:
    void render();
    void renderSelected();
    void openSupplier(int row);

    ProviderContainer& container_;
    StockFilter selected_ = StockFilter::outOfStock;
    std::optional<ProductStatistics> shown_;
    std::optional<QString> code_;
    QVBoxLayout* layout_ = nullptr;
    QWidget* progress_ = nullptr;
    QWidget* spinner_ = nullptr;
    StatsErrorView* error_ = nullptr;
    QWidget* content_ = nullptr;
    StatsTwoColumns* columns_ = nullptr;
    QWidget* valueCard_ = nullptr;
    ProductStatTile* tiles_[3] = {};
    StatsSection* selectedSection_ = nullptr;
    ProductStatRowsModel* selectedRows_ = nullptr;
    StatsSection* negativeSection_ = nullptr;
    StatsSection* coverageSection_ = nullptr;
    StatsSection* supplierSection_ = nullptr;
    ProductStatRowsModel* supplierRows_ = nullptr;
    Subscriptions subscriptions_;
};

}  // namespace stats
