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

const ProductBlock& stockFilterBlock(const ProductStatistics& stats, StockFilter filter);
ProductStatRow stockFilterRow(const ProductStatItem& item, StockFilter filter, const std::optional<QString>& code);
QList<ProductStatRow> stockFilterRows(const ProductStatistics& stats, StockFilter filter,
                                      const std::optional<QString>& code);
ProductStatRow negativeMarginRow(const ProductStatItem& item, const std::optional<QString>& code);
QList<ProductStatRow> negativeMarginRows(const ProductBlock& block, const std::optional<QString>& code);
ProductStatRow coverageRow(const StockCoverageItem& item);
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

// One answer laid out: the value card, the tiles over the chosen tile's list, and beside them
// the losses, the coverage and the suppliers. Built anew for each answer.
class StockContent : public QWidget {
    Q_OBJECT
public:
    StockContent(ProductStatistics stats, std::optional<QString> code, StockFilter selected, QWidget* parent = nullptr);

    StockFilter selected() const { return selected_; }
    void select(StockFilter filter);
    ProductStatTile* tile(StockFilter filter) const { return tiles_[int(filter)]; }
    StatsSection* selectedSection() const { return selectedSection_; }
    StatsSection* negativeMarginSection() const { return negativeSection_; }
    StatsSection* coverageSection() const { return coverageSection_; }
    StatsSection* supplierSection() const { return supplierSection_; }
    StatsTwoColumns* columns() const { return columns_; }
    QWidget* stockValueCard() const { return valueCard_; }

signals:
    void selectedChanged(StockFilter filter);
    // A supplier's group with an id was tapped.
    void supplierActivated(qint64 supplierId);

private:
    void renderSelected();

    const ProductStatistics stats_;
    const std::optional<QString> code_;
    StockFilter selected_;
    StatsTwoColumns* columns_ = nullptr;
    QWidget* valueCard_ = nullptr;
    ProductStatTile* tiles_[3] = {};
    StatsSection* selectedSection_ = nullptr;
    ProductStatRowsModel* selectedRows_ = nullptr;
    StatsSection* negativeSection_ = nullptr;
    StatsSection* coverageSection_ = nullptr;
    StatsSection* supplierSection_ = nullptr;
};

class StockView : public QWidget {
    Q_OBJECT
public:
    explicit StockView(ProviderContainer& container, QWidget* parent = nullptr);
    ~StockView() override;

    StockFilter selected() const { return selected_; }
    void select(StockFilter filter);
    // The shown answer's parts; none before one arrived.
    StockContent* content() const { return content_; }
    ProductStatTile* tile(StockFilter filter) const { return content_ ? content_->tile(filter) : nullptr; }
    StatsSection* selectedSection() const { return content_ ? content_->selectedSection() : nullptr; }
    StatsSection* negativeMarginSection() const { return content_ ? content_->negativeMarginSection() : nullptr; }
    StatsSection* coverageSection() const { return content_ ? content_->coverageSection() : nullptr; }
    StatsSection* supplierSection() const { return content_ ? content_->supplierSection() : nullptr; }
    StatsTwoColumns* columns() const { return content_ ? content_->columns() : nullptr; }
    QWidget* stockValueCard() const { return content_ ? content_->stockValueCard() : nullptr; }
    StatsErrorView* errorView() const { return error_; }
    bool showsSpinner() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();

    ProviderContainer& container_;
    StockFilter selected_ = StockFilter::outOfStock;
    std::optional<ProductStatistics> shown_;
    std::optional<QString> code_;
    QVBoxLayout* layout_ = nullptr;
    QWidget* progress_ = nullptr;
    QWidget* spinner_ = nullptr;
    StatsErrorView* error_ = nullptr;
    StockContent* content_ = nullptr;
    Subscriptions subscriptions_;
};

}  // namespace stats
