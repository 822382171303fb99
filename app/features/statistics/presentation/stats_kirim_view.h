#pragma once
// The products tab's goods-receipt view: what came in over the period, per product, and beside it
// the latest receipts and the suppliers that brought the most. The history and the suppliers
// show only with an answer and no error; a failure says in one line whether the service does
// not offer it, the connection is gone, or it simply failed.
#include "core/state/subscription.h"
#include "features/statistics/data/product_statistics_models.h"
#include "features/statistics/presentation/product_stat_rows_model.h"
#include "features/statistics/presentation/stats_blocks.h"
#include "features/statistics/product_statistics_controller.h"

#include <QtCore/QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class ProviderContainer;
class QLabel;
class QVBoxLayout;

namespace stats {

QString kirimErrorText(ProductKirimsError error);
QList<ProductStatRow> kirimItemRows(const ProductKirims& kirims, const std::optional<QString>& code);
// The products counted by the totals, or the rows listed when the totals count none.
ProductStatRow kirimTotalRow(const ProductKirims& kirims, const std::optional<QString>& code);
// A receipt with a delivery, an invoice or a supplier to open has a chevron.
QList<ProductStatRow> kirimHistoryRows(const QList<KirimHistoryEntry>& history, const std::optional<QString>& code);
QList<ProductStatRow> kirimTopSupplierRows(const QList<KirimTopSupplier>& suppliers,
                                           const std::optional<QString>& code);

class KirimPeriodCard : public StatsSection {
    Q_OBJECT
public:
    struct State {
        std::optional<ProductKirims> value;
        bool loading = false;
        std::optional<ProductKirimsException> error;
        std::optional<QString> code;
    };
    KirimPeriodCard(const State& state, std::function<void()> retry, QWidget* parent = nullptr);

    StatsHeadlineCard* headline() const { return headline_; }
    QLabel* errorLabel() const { return errorText_; }
    AppButton* refreshButton() const { return refresh_; }
    QWidget* spinner() const { return spinner_; }
    bool titleSpinnerShown() const { return trailing() != nullptr; }
    ProductStatRowsModel* itemRows() const { return rows_; }
    const std::optional<ProductStatRow>& totalRow() const { return total_; }

private:
    StatsHeadlineCard* headline_ = nullptr;
    QLabel* errorText_ = nullptr;
    AppButton* refresh_ = nullptr;
    QWidget* spinner_ = nullptr;
    ProductStatRowsModel* rows_ = nullptr;
    std::optional<ProductStatRow> total_;
};

class KirimView : public QWidget {
    Q_OBJECT
public:
    explicit KirimView(ProviderContainer& container, QWidget* parent = nullptr);
    ~KirimView() override;

    // None while nothing is asked (no shop).
    KirimPeriodCard* periodCard() const { return period_; }
    StatsSection* historySection() const { return history_; }
    StatsSection* topSuppliersSection() const { return topSuppliers_; }
    StatsTwoColumns* columns() const { return columns_; }
    // What a history row does when tapped; the receipt's dialogs answer whether they changed it.
    static QCoro::Task<void> openEntry(QPointer<KirimView> self, KirimHistoryEntry entry);

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();
    void openSupplier(std::optional<qint64> supplierId);

    ProviderContainer& container_;
    std::optional<ProductKirims> shown_;
    QVBoxLayout* layout_ = nullptr;
    StatsTwoColumns* columns_ = nullptr;
    KirimPeriodCard* period_ = nullptr;
    StatsSection* history_ = nullptr;
    StatsSection* topSuppliers_ = nullptr;
    Subscriptions subscriptions_;
};

}  // namespace stats
