#pragma once
// A supplier shop's catalog: search and folder chips over a grid of product tiles, a cart of
// quantities held while the page is open, and the checkout that sends the cart as an order.
// Every newly delivered catalog brings the cart in line with it (products gone or unavailable
// leave, quantities come down to the stock).
#include "core/state/async_value.h"
#include "core/state/subscription.h"
#include "features/suppliers/data/supplier_catalog_models.h"
#include "features/suppliers/presentation/supplier_catalog_cart.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class EmptyState;
class ErrorView;
class ProviderContainer;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;
class Spinner;
class SupplierCatalogCartBar;
class SupplierCatalogFilterModel;
class SupplierCatalogListModel;
class SupplierCatalogStepper;
class SupplierCatalogTileDelegate;

class SupplierCatalogPage : public QWidget {
    Q_OBJECT
public:
    SupplierCatalogPage(ProviderContainer& container, qint64 supplierId, std::optional<QString> name,
                        QWidget* parent = nullptr);
    ~SupplierCatalogPage() override;

    // From a tile or its stepper: the page caps it to the stock; 0 or less removes the product.
    void setQuantity(qint64 productId, double quantity);
    void clearCart();
    void checkout();
    void selectFolder(std::optional<qint64> folderId);

    qint64 supplierId() const { return supplierId_; }
    const SupplierCatalogCart& cart() const { return cart_; }
    bool isSubmitting() const { return submitting_; }

    QToolButton* backButton() const { return back_; }
    QToolButton* reloadButton() const { return reload_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* nameLabel() const { return name_; }
    QLineEdit* searchField() const { return search_; }
    QList<AppButton*> folderChips() const { return chips_; }
    QListView* grid() const { return grid_; }
    SupplierCatalogListModel* model() const { return model_; }
    SupplierCatalogFilterModel* filter() const { return filter_; }
    SupplierCatalogTileDelegate* delegate() const { return delegate_; }
    SupplierCatalogCartBar* cartBar() const { return cartBar_; }
    ErrorView* errorView() const { return errorView_; }
    EmptyState* emptyState() const { return empty_; }
    QWidget* shownBody() const;
    // The stepper of a product's tile while it is in the cart and shown.
    SupplierCatalogStepper* stepperOf(qint64 productId) const;

    // Below this height (a short window) the page folds so that two rows of tiles show:
    // thinner margins and gaps, low tiles with a thumbnail.
    static constexpr int compactBelowHeight = 600;
    bool isCompact() const { return compact_; }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setCompact(bool compact);
    void fitGrid();
    static QCoro::Task<void> runCheckout(QPointer<SupplierCatalogPage> self);
    void reloadCatalog();
    void render();
    void renderFolders();
    void renderCart();
    // Opens the steppers of the cart's shown products and closes those that left the cart.
    void syncEditors(const SupplierCatalogCart& before);
    void changeCart(SupplierCatalogCart cart);
    void addAt(int sourceRow);
    void retranslate();

    ProviderContainer& container_;
    qint64 supplierId_;
    std::optional<QString> supplierName_;
    SupplierCatalogCart cart_;
    bool submitting_ = false;
    bool compact_ = false;
    AsyncValue<SupplierCatalog> shown_;

    QToolButton* back_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* name_ = nullptr;
    QLineEdit* search_ = nullptr;
    QToolButton* reload_ = nullptr;
    QWidget* chipBox_ = nullptr;
    QList<AppButton*> chips_;
    QList<CatalogFolder> folders_;
    QStackedWidget* body_ = nullptr;
    Spinner* loading_ = nullptr;
    ErrorView* errorView_ = nullptr;
    QWidget* emptyBox_ = nullptr;
    EmptyState* empty_ = nullptr;
    QListView* grid_ = nullptr;
    SupplierCatalogListModel* model_ = nullptr;
    SupplierCatalogFilterModel* filter_ = nullptr;
    SupplierCatalogTileDelegate* delegate_ = nullptr;
    SupplierCatalogCartBar* cartBar_ = nullptr;
    Subscriptions subscriptions_;
};
