#pragma once
// The point-of-sale page: walk-in (no client) or bound to a client. Products on the left
// (search, scanning, the list), the client's cart on the right, and a keyboard model that lets
// a cashier work without the mouse: type or scan to add, Tab between search and cart, digits
// and Num+/Num− for quantities, Delete, Shift+Delete with undo.
#include "core/state/provider.h"
#include "core/state/subscription.h"
#include "core/time/clock.h"
#include "features/sales/data/pos_cart.h"
#include "features/sales/data/pos_product.h"
#include "features/sales/presentation/checkout_dialog.h"
#include "shared/widgets/no_access_view.h"

#include <QtCore/QFuture>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class BarcodeScannerListener;
class FlowLayout;
class ProgressLine;
class ProviderContainer;
class QLabel;
class QLineEdit;
class QListView;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace sales {

class FitLabel;
class FlashHint;
class PosCartNotifier;
class PosCartRow;
class PosProductListModel;
class PosProductRowDelegate;
class PriceTierSwitch;
class UncertainSalesBanner;
struct PosProductsState;

struct SalesPageArgs {
    std::optional<qint64> clientId;
    std::optional<QString> clientName;
    std::optional<QString> clientPhone;
};

QWidget* makeSalesPage(ProviderContainer& container, SalesPageArgs args);

// Opens the checkout of a sale the page prepared; tests put their own in the container.
using SaleCheckoutLauncher = std::function<QCoro::Task<std::optional<qint64>>(
    ProviderContainer& container, QWidget* context, SalesCalcSaveDebtArgs args, SaleCheckoutOptions options)>;
extern const Provider<SaleCheckoutLauncher> saleCheckoutLauncherProvider;

// Sellable products matching the query, best matches first: those whose label, a word of it,
// code or barcode starts with it, then those that only contain it.
QList<PosProduct> posVisibleProducts(const QList<PosProduct>& items, const QString& query);
// Whether any of the product's prices is above 0.
bool posHasPrice(const PosProduct& product);
// The client's last price for the product, when it was in the product's own currency and unit.
std::optional<QString> posLastPrice(const std::optional<ClientProductStat>& stat, const PosProduct& product);

class SalesPage : public QWidget {
    Q_OBJECT
public:
    SalesPage(ProviderContainer& container, SalesPageArgs args, QWidget* parent = nullptr);
    ~SalesPage() override;

    // What tests, the benchmark and the demo look at.
    QLineEdit* searchField() const { return search_; }
    QListView* productList() const { return list_; }
    PosProductListModel* productModel() const { return model_; }
    QWidget* cartList() const { return cartList_; }
    QList<PosCartRow*> cartRows() const { return rows_; }
    // Null until access is first refused.
    QWidget* noPermissionView() const { return noPermission_; }
    QStackedWidget* content() const { return stack_; }
    QLabel* cartTitle() const { return cartTitle_; }
    QStringList totalLines() const;
    AppButton* sellButton() const { return sell_; }
    AppButton* clearButton() const { return clear_; }
    QToolButton* stockWarning() const { return stockWarn_; }
    FlashHint* stockHint() const { return stockHint_; }
    // The one-line footer shown while the on-screen keyboard is docked.
    QWidget* compactFooter() const { return compactFooter_; }
    FitLabel* compactTotal() const { return compactTotal_; }
    AppButton* compactSellButton() const { return compactSell_; }
    PriceTierSwitch* tierSwitch() const { return tier_; }
    QLabel* helpLine() const { return help_; }
    // What the product list says when it shows no product.
    QLabel* listMessage() const { return listMessage_; }
    int highlight() const { return highlight_; }
    std::optional<PosLineKey> selectedLine() const { return selected_; }
    QList<PosProduct> visibleProducts() const;
    qint64 cartKey() const { return cartKey_; }
    UncertainSalesBanner* uncertainSales() const { return uncertain_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildProducts();
    QWidget* buildCart();
    void retranslate();
    void refresh();
    void refreshProducts();
    void placeListHead();
    void refreshCart();
    void refreshHeader();

    PosCartNotifier& cart() const;
    PosCartState cartNow() const;
    qint64 shopId() const;
    bool mayOversell() const;
    bool canEditPrice() const;
    bool canScan() const;

    bool onSearchKey(QKeyEvent* key);
    bool onCartKey(QKeyEvent* key);
    void onSearchChanged();
    QCoro::Task<> onSearchSubmitted();
    void resetSearch();
    QCoro::Task<bool> lookupAndAdd(QString code);
    QCoro::Task<> onScan(QString code);
    QCoro::Task<std::optional<ProductTradeCatalog>> catalogFor(PosProduct product);

    void focusSearch();
    void focusCart();
    void selectLine(qsizetype index);
    void revealSelected();
    void revealHighlight();
    QCoro::Task<bool> add(PosProduct product);
    void addFromRow(const PosProduct& product);
    void setQty(PosLineKey key, double quantity);
    void warnOutOfStock();
    QCoro::Task<> editLine(PosLineKey key);
    QCoro::Task<> updateCatalogPrice(qint64 productId, double price);
    QCoro::Task<bool> pickTrade(PosProduct product, ProductTradeCatalog catalog, std::optional<PosLineKey> line);
    void clearCart();
    void setWholesale(bool on);
    void flashStockHint();
    // The sale: the cart to its sheet, the checkout, then the receipt. Nothing while the cart
    // is empty or a sale is being prepared.
    void sell();
    QCoro::Task<> runSale();
    SaleCheckoutOptions checkoutOptions(qint64 listId);
    std::optional<double> preDiscountTotal() const;
    // The callbacks the checkout calls while it is open; the page may be gone by then.
    static QCoro::Task<std::optional<SaleResync>> editUnitPrice(QPointer<SalesPage> page, qint64 listId,
                                                                qint64 productId, double price, bool updateCatalog);
    static QCoro::Task<std::optional<SaleResync>> editStructuredPrice(QPointer<SalesPage> page, qint64 listId,
                                                                      qint64 productId);
    static QCoro::Task<SaleDiscountAnswer> applySaleDiscount(QPointer<SalesPage> page, qint64 listId,
                                                             std::optional<double> amount,
                                                             std::optional<double> percent);

    void typedDigit(QChar digit);
    void typedBackspace();
    void flushDigits();
    qsizetype selectedIndex(const PosCartState& state) const;

    ProviderContainer& container_;
    SalesPageArgs args_;
    qint64 cartKey_ = 0;
    Subscriptions subs_;
    Subscriptions statsSub_;
    QMap<qint64, ClientProductStat> stats_;
    QList<PosProduct> frequent_;
    QList<PosProduct> lastItems_;

    int highlight_ = 0;
    std::optional<PosLineKey> selected_;
    QString typedDigits_;
    // Digits held for a key gap, so that those of a scanner burst never become a quantity.
    QString heldDigits_;
    bool heldBurst_ = false;
    qint64 lastCartKeyMs_ = -1;
    Timer digitTimer_;
    Timer searchTimer_;
    Timer stockHintTimer_;
    bool lookupBusy_ = false;
    bool focusedOnce_ = false;
    QHash<qint64, QFuture<std::optional<ProductTradeCatalog>>> catalogCache_;
    // Each line's unit price before the sale discount, so that a new discount starts from them.
    QHash<PosLineKey, double> preDiscount_;

    QStackedWidget* stack_ = nullptr;
    UncertainSalesBanner* uncertain_ = nullptr;
    NoAccessView* noPermission_ = nullptr;
    QToolButton* back_ = nullptr;
    QLabel* title_ = nullptr;
    PriceTierSwitch* tier_ = nullptr;
    QToolButton* stockWarn_ = nullptr;
    FlashHint* stockHint_ = nullptr;
    QLineEdit* search_ = nullptr;
    QAction* searchClear_ = nullptr;
    AppButton* inStock_ = nullptr;
    QWidget* frequentBox_ = nullptr;
    QLabel* frequentLabel_ = nullptr;
    FlowLayout* frequentFlow_ = nullptr;
    QLabel* headProduct_ = nullptr;
    QLabel* headStock_ = nullptr;
    QLabel* headPrice_ = nullptr;
    QLabel* headQty_ = nullptr;
    ProgressLine* progress_ = nullptr;
    QStackedWidget* listStack_ = nullptr;
    QListView* list_ = nullptr;
    PosProductListModel* model_ = nullptr;
    PosProductRowDelegate* delegate_ = nullptr;
    AppButton* loadMore_ = nullptr;
    QLabel* listError_ = nullptr;
    AppButton* sync_ = nullptr;
    QLabel* listMessage_ = nullptr;
    AppButton* showAll_ = nullptr;
    QLabel* cartTitle_ = nullptr;
    AppButton* clear_ = nullptr;
    QStackedWidget* cartStack_ = nullptr;
    QScrollArea* cartScroll_ = nullptr;
    QWidget* cartList_ = nullptr;
    QVBoxLayout* cartRowsLayout_ = nullptr;
    QList<PosCartRow*> rows_;
    QWidget* cartEmpty_ = nullptr;
    QLabel* cartEmptyText_ = nullptr;
    QLabel* scanHint_ = nullptr;
    QWidget* cartEmptyIcon_ = nullptr;
    QLabel* totalLabel_ = nullptr;
    QWidget* totalsBox_ = nullptr;
    QVBoxLayout* totalsLayout_ = nullptr;
    QList<QLabel*> totals_;
    AppButton* sell_ = nullptr;
    QWidget* fullFooter_ = nullptr;
    QWidget* compactFooter_ = nullptr;
    FitLabel* compactTotal_ = nullptr;
    AppButton* compactSell_ = nullptr;
    QLabel* help_ = nullptr;
    BarcodeScannerListener* scanner_ = nullptr;
};

}  // namespace sales
