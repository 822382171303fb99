#pragma once
// One product's stock movements, goods receipts and sales on two tabs with the current stock
// on top, and the goods-receipt and returns buttons of the warehouse hooks.
#include "core/state/subscription.h"
#include "features/sklad/data/sklad_models.h"
#include "features/sklad/presentation/stock_movement_list_model.h"

#include <QtCore/QDateTime>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class CardFrame;
class QHBoxLayout;
class QVBoxLayout;
class StockMovementRowDelegate;
class ProviderContainer;
class QLabel;
class SkladPagedList;
class QStackedWidget;
class QTabBar;
class QToolButton;
class StockMovementsTab;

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
    // Below this height (a short window) the page folds so that its movements keep eight rows:
    // thinner margins, the tabs beside the title, lower buttons, stock line and rows.
    static constexpr int compactBelowHeight = 600;
    bool isCompact() const { return compact_; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setCompact(bool compact);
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
    bool compact_ = false;
    QHBoxLayout* header_;
    QVBoxLayout* titles_;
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
    const QList<StockMovementItem>& items() const { return model_->items(); }
    std::optional<double> currentStock() const { return stock_; }
    StockMovementListModel* model() const { return model_; }
    SkladPagedList* list() const { return list_; }
    void checkScroll();
    // A thinner stock line and lower rows, for a short window.
    void setCompact(bool compact);

private:
    QCoro::Task<> load(bool fromStart);
    void present();

    ProviderContainer& container_;
    SkladProduct product_;
    QString type_;
    StockMovementListModel* model_;
    int page_ = 1;
    int lastPage_ = 1;
    bool loading_ = false;
    bool loadingMore_ = false;
    int seq_ = 0;
    std::optional<double> stock_;
    QString error_;
    QStackedWidget* stack_;
    class ErrorView* errorView_;
    QWidget* content_;
    QWidget* stockBox_;
    QLabel* stockValue_;
    QLabel* stockLabel_;
    QStackedWidget* cardStack_;
    CardFrame* card_;
    StockMovementRowDelegate* delegate_;
    QLabel* empty_;
    SkladPagedList* list_;
};
