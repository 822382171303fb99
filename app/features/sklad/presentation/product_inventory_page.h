#pragma once
// One product's stock movements, goods receipts and sales on two tabs with the current stock
// on top, and the goods-receipt and returns buttons of the warehouse hooks.
#include "core/state/subscription.h"
#include "features/sklad/data/sklad_models.h"

#include <QtCore/QDateTime>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class ProviderContainer;
class QLabel;
class QStackedWidget;
class QTabBar;
class QToolButton;
class StockMovementsTab;

struct StockMovementEdit {
    QString field;
    std::optional<QString> oldValue;
    std::optional<QString> newValue;
    std::optional<QDateTime> editedAt;
};

struct StockMovementItem {
    double quantity = 0;
    std::optional<QString> note;
    std::optional<QDateTime> createdAt;
    std::optional<QString> clientName;
    std::optional<QString> clientPhone;
    std::optional<double> unitPrice;
    bool isCancelled = false;
    std::optional<double> profit;
    QList<StockMovementEdit> edits;

    // Throws ParseError for an entry the page cannot read (a non-number where one belongs).
    static StockMovementItem fromJson(const Json& o);
};

// "Foyda: 1 500" / "Zarar: 1 500" without the code; none without a profit or when cancelled.
std::optional<QString> stockMovementProfitText(const StockMovementItem& item, const SkladProduct& product);
// One line per edit: "Tahrirlangan <when>: miqdor <old> → <new>" (tan narx for the cost).
QString stockMovementEditLine(const StockMovementEdit& edit, const SkladProduct& product);

class ProductInventoryPage : public QWidget {
    Q_OBJECT
public:
    ProductInventoryPage(ProviderContainer& container, qint64 productId, std::optional<SkladProduct> product,
                         QWidget* parent = nullptr);
    ~ProductInventoryPage() override;

    StockMovementsTab* tab(int index) const;
    QTabBar* tabBar() const { return tabs_; }
    AppButton* kirimButton() const { return kirim_; }
    AppButton* returnsButton() const { return returns_; }
    int reloadCounter() const { return reloads_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void showProduct();
    void bumpReloads();
    QCoro::Task<> runKirim();
    QCoro::Task<> runReturns();

    ProviderContainer& container_;
    qint64 id_;
    std::optional<SkladProduct> passed_;
    std::optional<SkladProduct> product_;
    int reloads_ = 0;
    QToolButton* back_;
    QLabel* title_;
    QLabel* subtitle_;
    AppButton* returns_;
    AppButton* kirim_;
    QTabBar* tabs_;
    QStackedWidget* stack_;
    QList<StockMovementsTab*> movementTabs_;
    QWidget* productState_;
    Subscriptions subs_;
};

// One tab's movements, page by page as the list scrolls.
class StockMovementsTab : public QWidget {
    Q_OBJECT
public:
    StockMovementsTab(ProviderContainer& container, SkladProduct product, QString type, QWidget* parent = nullptr);
    void reload();
    int page() const { return page_; }
    int lastPage() const { return lastPage_; }
    bool isLoadingMore() const { return loadingMore_; }
    const QList<StockMovementItem>& items() const { return items_; }
    std::optional<double> currentStock() const { return stock_; }
    void checkScroll();

private:
    QCoro::Task<> load(bool fromStart);
    void present();
    QWidget* row(const StockMovementItem& item);

    ProviderContainer& container_;
    SkladProduct product_;
    QString type_;
    QList<StockMovementItem> items_;
    int page_ = 1;
    int lastPage_ = 1;
    bool loading_ = false;
    bool loadingMore_ = false;
    int seq_ = 0;
    std::optional<double> stock_;
    QString error_;
    QStackedWidget* stack_;
    class ErrorView* errorView_;
    class QScrollArea* scroll_;
    QWidget* rows_;
    class QVBoxLayout* rowsLayout_;
};
