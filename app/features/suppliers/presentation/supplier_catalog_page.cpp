/*
 * Ties the catalog provider, the product grid and the cart into one page. A new provider state
 * goes through render, which fills the model, fits the cart to the new catalog and picks the body
 * to show. Cart edits from tiles, steppers and keys meet in changeCart, which updates the model,
 * then the steppers, then the bar, always in that order. cart_ is the source; model, steppers and
 * bar only mirror it. Checkout runs as a coroutine that may outlive the page, so it holds a
 * guarded pointer.
 */
#include "features/suppliers/presentation/supplier_catalog_page.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/suppliers/presentation/supplier_catalog_cart_bar.h"
#include "features/suppliers/presentation/supplier_catalog_confirm_dialog.h"
#include "features/suppliers/presentation/supplier_catalog_filter_model.h"
#include "features/suppliers/presentation/supplier_catalog_list_model.h"
#include "features/suppliers/presentation/supplier_catalog_stepper.h"
#include "features/suppliers/presentation/supplier_catalog_tile_delegate.h"
#include "features/suppliers/supplier_catalog_writes.h"
#include "features/suppliers/suppliers_controller.h"
#include "features/suppliers/suppliers_routes.h"
#include "features/suppliers/suppliers_texts.h"
#include "router/navigator.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/spinner.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

SupplierCatalogPage::SupplierCatalogPage(ProviderContainer& container, qint64 supplierId, std::optional<QString> name,
                                         QWidget* parent)
    : QWidget(parent), container_(container), supplierId_(supplierId), supplierName_(std::move(name)) {
    setObjectName(u"supplierCatalogPage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    back_ = new QToolButton(this);
    back_->setObjectName(u"catalogBack"_s);
    back_->setFont(theme::iconFont(22));
    back_->setText(QString(QChar(icons::arrowBack)));
    back_->setAutoRaise(true);
    connect(back_, &QToolButton::clicked, this,
            [this] { container_.read(navigatorProvider).backOrReplace(SupplierRoutes::profile(supplierId_)); });
    header->addWidget(back_);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    title_ = plainLabel(u"largeTitle"_s, this);
    titles->addWidget(title_);
    name_ = elidedLabel(u"hint"_s, this);
    name_->setObjectName(u"catalogSupplierName"_s);
    name_->setText(supplierName_.value_or(QString()));
    name_->setVisible(supplierName_ && !supplierName_->isEmpty());
    titles->addWidget(name_);
    header->addLayout(titles, 1);
    search_ = new QLineEdit(this);
    search_->setObjectName(u"catalogSearch"_s);
    search_->setProperty("role", u"compact"_s);
    search_->setClearButtonEnabled(true);
    search_->setMinimumWidth(200);
    search_->setMaximumWidth(340);
    search_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    search_->addAction(glyphIcon(icons::search, AppTheme::colors().secondaryText, 18), QLineEdit::LeadingPosition);
    // filter_ is created further down; the lambda reads it when text is typed, after the
    // constructor is done.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (filter_->setQuery(text)) syncEditors(cart_);
    });
    header->addWidget(search_, 1);
    reload_ = iconButton(icons::refresh, u"catalogReload"_s, this);
    connect(reload_, &QToolButton::clicked, this, [this] { reloadCatalog(); });
    header->addWidget(reload_);
    column->addLayout(header);

    chipBox_ = new QWidget(this);
    chipBox_->setObjectName(u"catalogFolders"_s);
    auto* chipFlow = new FlowLayout(chipBox_, 8, 8);
    chipFlow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(chipBox_);

    body_ = new QStackedWidget(this);
    auto* loadingBox = new QWidget(body_);
    auto* loadingColumn = new QVBoxLayout(loadingBox);
    loading_ = new Spinner(36, 4, {}, loadingBox);
    loadingColumn->addWidget(loading_, 0, Qt::AlignCenter);
    // Has to be added first: render shows the loading state by index 0.
    body_->addWidget(loadingBox);
    errorView_ = new ErrorView(
        QString(), [this] { reloadCatalog(); }, body_);
    body_->addWidget(errorView_);
    emptyBox_ = new QWidget(body_);
    empty_ = new EmptyState(icons::storefront, QString(), QString(), emptyBox_);
    auto* emptyColumn = new QVBoxLayout(emptyBox_);
    emptyColumn->addStretch(1);
    emptyColumn->addLayout(centredRow(empty_, 460));
    emptyColumn->addStretch(1);
    body_->addWidget(emptyBox_);

    grid_ = new QListView(body_);
    grid_->setObjectName(u"catalogGrid"_s);
    setUpSupplierCatalogGrid(grid_);
    model_ = new SupplierCatalogListModel(grid_);
    filter_ = new SupplierCatalogFilterModel(model_, grid_);
    grid_->setModel(filter_);
    delegate_ = new SupplierCatalogTileDelegate(model_, OverlayHost::clockFor(this), grid_);
    grid_->setItemDelegate(delegate_);
    // Both are watched because key presses arrive at the view and its size changes at the
    // viewport. The filters go in after the delegate exists, since a resize runs fitGrid, which
    // asks the delegate for the tile height.
    grid_->installEventFilter(this);
    grid_->viewport()->installEventFilter(this);
    connect(delegate_, &SupplierCatalogTileDelegate::addPressed, this, [this](int row) { addAt(row); });
    connect(delegate_, &SupplierCatalogTileDelegate::quantityEdited, this,
            [this](qint64 id, double quantity) { setQuantity(id, quantity); });
    body_->addWidget(grid_);
    column->addWidget(body_, 1);

    cartBar_ = new SupplierCatalogCartBar(this);
    connect(cartBar_, &SupplierCatalogCartBar::clearPressed, this, [this] { clearCart(); });
    connect(cartBar_, &SupplierCatalogCartBar::orderPressed, this, [this] { checkout(); });
    column->addWidget(cartBar_);

    // Later states arrive through the listener; the direct call to render below shows the one that
    // is already there.
    subscriptions_ += container_.listen(supplierCatalogProvider(supplierId_), [this] { render(); });
    retranslate();
    render();
}

SupplierCatalogPage::~SupplierCatalogPage() = default;

void SupplierCatalogPage::retranslate() {
    title_->setText(suppliers_texts::catalogTitle());
    back_->setToolTip(suppliers_texts::catalogBack());
    reload_->setToolTip(suppliers_texts::catalogReload());
    search_->setPlaceholderText(suppliers_texts::catalogSearchHint());
    empty_->setTitle(suppliers_texts::catalogEmptyTitle());
    empty_->setMessage(suppliers_texts::catalogEmptySubtitle());
    // The first chip is the one for all folders. The others carry folder names from the catalog
    // and have nothing to translate.
    if (!chips_.isEmpty()) chips_.first()->setText(suppliers_texts::catalogAllFolders());
    renderCart();
    // The tiles are painted by the delegate, so they take up the new language only when repainted.
    grid_->viewport()->update();
}

void SupplierCatalogPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

bool SupplierCatalogPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_->viewport() && event->type() == QEvent::Resize) fitGrid();
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex current = grid_->currentIndex();
        const bool press = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
        // A key with a modifier, or one pressed with no current tile, goes on to the view
        // unchanged.
        if (current.isValid() && press && key->modifiers() == Qt::NoModifier) {
            const int row = current.data(SupplierCatalogListModel::SourceRowRole).toInt();
            const qint64 id = model_->at(row).id;
            // Enter or Space on a product outside the cart adds it first; for one already in the
            // cart it only moves into the field.
            if (!(model_->quantityAt(row) > 0)) addAt(row);
            // Looked up after addAt, because adding is what opens the stepper. It is null when the
            // product could not be added, for example because it is unavailable.
            if (SupplierCatalogStepper* stepper = stepperOf(id)) {
                stepper->field()->setFocus(Qt::TabFocusReason);
                stepper->field()->selectAll();
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// As many whole tiles as fit, widened to fill the row.
void SupplierCatalogPage::fitGrid() {
    // Take a minimum of 200 and a viewport of 1050: 1050 / 200 gives 5 columns, and (1050 - 1) / 5
    // gives cells 209 wide, 1045 in all. A viewport narrower than one tile still gets one column
    // of the minimum width.
    const int minimum = SupplierCatalogTileDelegate::tileWidth + SupplierCatalogTileDelegate::tileGap;
    const int width = grid_->viewport()->width();
    const int columns = std::max(1, width / minimum);
    // A pixel short of the width: the view wraps a row that reaches its edge.
    const QSize cell(std::max(minimum, (width - 1) / columns),
                     delegate_->tileHeightNow() + SupplierCatalogTileDelegate::tileGap);
    // Setting the grid size makes the view lay out its items again, so an unchanged size is
    // skipped.
    if (grid_->gridSize() != cell) grid_->setGridSize(cell);
}

void SupplierCatalogPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    setCompact(height() < compactBelowHeight);
}

// Returns early when nothing changes, as it is called on every resize of the page. The delegate
// must switch before fitGrid, which takes the tile height from it.
void SupplierCatalogPage::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    // The constructor installs a QVBoxLayout on the page; the cast depends on that.
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->setContentsMargins(compact ? 16 : 24, compact ? 8 : 16, compact ? 16 : 24, compact ? 8 : 16);
    column->setSpacing(compact ? 6 : 12);
    delegate_->setCompact(compact);
    fitGrid();
}

QWidget* SupplierCatalogPage::shownBody() const { return body_->currentWidget(); }

// Null when the product is not in the catalog, when the filter hides its row, or when no stepper
// is open on it. Callers have to expect all three.
SupplierCatalogStepper* SupplierCatalogPage::stepperOf(qint64 productId) const {
    const int row = model_->rowOf(productId);
    if (row < 0) return nullptr;
    const QModelIndex index = filter_->mapFromSource(model_->index(row));
    return index.isValid() ? qobject_cast<SupplierCatalogStepper*>(grid_->indexWidget(index)) : nullptr;
}

// Only marks the provider's value as outdated; the new state comes back through the subscription
// to render.
void SupplierCatalogPage::reloadCatalog() { container_.invalidate(supplierCatalogProvider(supplierId_)); }

// Runs on each provider state and may run again with the same catalog, so the costly part is kept
// behind the comparison with shown_. The body, the chips' visibility and the cart bar are settled
// every time.
void SupplierCatalogPage::render() {
    const AsyncValue<SupplierCatalog> state = container_.read(supplierCatalogProvider(supplierId_));
    const SupplierCatalog* catalog = state.valueIf();
    // Compares addresses, not contents: the model is reset only for a catalog object other than
    // the one held in shown_. That is why shown_ is replaced after this block and not before.
    if (catalog && catalog != shown_.valueIf()) {
        model_->setCatalog(*catalog);
        SupplierCatalogCart cart = cart_;
        suppliercatalog::syncCart(cart, *catalog);
        // The reset closed every stepper: none is open before.
        cart_ = cart;
        // After setCatalog, because the changed rows are looked up in the new catalog.
        model_->setCart(cart_);
        // An empty cart as the earlier state means there is nothing to close, only steppers to
        // open.
        syncEditors({});
        if (catalog->folders != folders_) {
            folders_ = catalog->folders;
            renderFolders();
        }
    }
    shown_ = state;
    // A catalog at hand wins over loading and errors: the spinner and the error view appear only
    // while there is none to show.
    if (!catalog && !state.hasError()) {
        body_->setCurrentIndex(0);
    } else if (!catalog) {
        errorView_->setMessage(state.error().message);
        body_->setCurrentWidget(errorView_);
    } else if (catalog->products.isEmpty()) {
        body_->setCurrentWidget(emptyBox_);
    } else {
        body_->setCurrentWidget(grid_);
    }
    chipBox_->setVisible(catalog && !folders_.isEmpty());
    renderCart();
}

void SupplierCatalogPage::renderFolders() {
    qDeleteAll(chips_);
    chips_.clear();
    if (folders_.isEmpty()) return;
    // A folder gone from the catalog selects all again.
    if (filter_->folder() && std::none_of(folders_.begin(), folders_.end(),
                                          [this](const CatalogFolder& f) { return f.id == *filter_->folder(); }))
        selectFolder(std::nullopt);
    // Each chip reads its checked state from the filter, so a vanished folder has to be dropped
    // from the filter before the chips are made.
    const auto addChip = [this](const QString& name, const QString& text, std::optional<qint64> folderId) {
        auto* chip = new AppButton(text, AppButton::Variant::Chip, chipBox_);
        chip->setObjectName(name);
        chip->setCheckable(true);
        // Two empty optionals compare equal, so the chip for all folders is checked when no folder
        // is set.
        chip->setChecked(filter_->folder() == folderId);
        connect(chip, &QPushButton::clicked, this, [this, folderId] { selectFolder(folderId); });
        chipBox_->layout()->addWidget(chip);
        chips_ << chip;
    };
    addChip(u"folder_all"_s, suppliers_texts::catalogAllFolders(), std::nullopt);
    for (const CatalogFolder& f : folders_)
        addChip(u"folder_"_s + QString::number(f.id), f.name + u" ("_s + QString::number(f.productsCount) + u')', f.id);
}

// Clicking a checkable chip toggles it, so every chip is set anew: a click on the selected one
// leaves it selected although the filter does not change.
void SupplierCatalogPage::selectFolder(std::optional<qint64> folderId) {
    const bool changed = filter_->setFolder(folderId);
    // Chip 0 stands for all folders and chip i for folder i - 1, the order in which renderFolders
    // adds them.
    for (qsizetype i = 0; i < chips_.size(); ++i)
        chips_[i]->setChecked(i == 0 ? !folderId : folders_.value(i - 1).id == folderId);
    // Rows the filter lets back in need their steppers opened again. Passing the current cart as
    // the earlier one closes nothing.
    if (changed) syncEditors(cart_);
}

// An empty cart hides the bar and leaves its old texts, which are rewritten before it matters, the
// next time the cart holds something.
void SupplierCatalogPage::renderCart() {
    const bool any = !cart_.isEmpty();
    cartBar_->setVisible(any);
    if (!any) return;
    // Counts products, not pieces: 2 of one and 3 of another give 2.
    cartBar_->setCart(int(cart_.size()), suppliercatalog::cartTotalsText(model_->catalog(), cart_), submitting_);
}

// Brings the open steppers in line with cart_: the first loop closes those of products that left
// since the earlier cart, the second opens the missing ones. Products hidden by the filter have no
// index and are passed over until a filter change calls this again. Steppers already open are left
// alone, so a field being edited is not replaced.
void SupplierCatalogPage::syncEditors(const SupplierCatalogCart& before) {
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (cart_.contains(it.key())) continue;
        const int row = model_->rowOf(it.key());
        const QModelIndex index = row < 0 ? QModelIndex() : filter_->mapFromSource(model_->index(row));
        if (index.isValid() && grid_->isPersistentEditorOpen(index)) grid_->closePersistentEditor(index);
    }
    for (auto it = cart_.begin(); it != cart_.end(); ++it) {
        const int row = model_->rowOf(it.key());
        const QModelIndex index = row < 0 ? QModelIndex() : filter_->mapFromSource(model_->index(row));
        if (!index.isValid() || grid_->isPersistentEditorOpen(index)) continue;
        grid_->openPersistentEditor(index);
        // The view selects a new editor's text as if it were being edited.
        if (auto* stepper = qobject_cast<SupplierCatalogStepper*>(grid_->indexWidget(index)))
            stepper->field()->deselect();
    }
}

// All cart edits after loading pass through here. The model comes first, so that whatever reads
// the quantity while a stepper opens finds the new value; the old cart is kept just long enough to
// know which steppers to close.
void SupplierCatalogPage::changeCart(SupplierCatalogCart cart) {
    const SupplierCatalogCart before = std::exchange(cart_, std::move(cart));
    model_->setCart(cart_);
    syncEditors(before);
    renderCart();
}

void SupplierCatalogPage::setQuantity(qint64 productId, double quantity) {
    const int row = model_->rowOf(productId);
    // An id the current catalog does not hold is ignored.
    if (row < 0) return;
    // The reference stays valid through changeCart, which replaces the model's cart but not its
    // catalog.
    const CatalogProduct& product = model_->at(row);
    SupplierCatalogCart cart = cart_;
    // Works on a copy and applies the limits: with a stock of 20, a typed 100 is stored as 20, and
    // 0 removes the product, whose stepper changeCart then closes.
    suppliercatalog::setCartQuantity(cart, product, quantity);
    changeCart(std::move(cart));
    // A capped value the cart already held changes no row: the field still shows what was typed.
    if (SupplierCatalogStepper* stepper = stepperOf(productId))
        stepper->setValue(cart_.value(productId), product.stockCap());
}

// Takes a row of the list model, not of the filtered grid. The first quantity is set, not added to
// what the cart holds.
void SupplierCatalogPage::addAt(int sourceRow) {
    const CatalogProduct& product = model_->at(sourceRow);
    setQuantity(product.id, suppliercatalog::firstQuantity(product));
}

void SupplierCatalogPage::clearCart() { changeCart({}); }

void SupplierCatalogPage::checkout() {
    // The order button can be pressed only with a cart to send, but the check also holds off a new
    // checkout while an order is under way.
    if (submitting_ || cart_.isEmpty()) return;
    spawn(runCheckout(this), this);
}

// Asks, sends and then settles the cart. The page may be closed during either wait, so self is
// checked after both before it is used.
QCoro::Task<void> SupplierCatalogPage::runCheckout(QPointer<SupplierCatalogPage> self) {
    // Catalog, products and lines are copied before the dialog opens, so the order sent is the one
    // the user confirmed, even if a reload changes the page's cart meanwhile.
    const SupplierCatalog catalog = self->model_->catalog();
    const QList<CatalogProduct> products = suppliercatalog::cartProducts(catalog, self->cart_);
    QList<SupplierOrderLine> lines = suppliercatalog::cartLines(catalog, self->cart_);
    if (lines.isEmpty()) co_return;
    auto asking = showSupplierCatalogConfirmDialog(self, products, self->cart_,
                                                   suppliercatalog::cartTotalsText(catalog, self->cart_));
    const std::optional<SupplierCatalogOrderChoice> choice = co_await std::move(asking);
    // Stops when the dialog was dismissed, the page is gone, or another checkout began sending
    // while this dialog was open: submitting_ is set only after confirming, so it cannot rule out
    // a second dialog.
    if (!choice || !self || self->submitting_) co_return;
    self->submitting_ = true;
    // Passes the new flag to the bar, which turns the order button busy.
    self->renderCart();
    ProviderContainer& container = self->container_;
    SupplierOrderDraft draft{.supplierId = self->supplierId_,
                             .lines = std::move(lines),
                             .note = choice->note,
                             .deliveryAt = choice->deliveryAt};
    auto sending = placeSupplierOrder(container, std::move(draft));
    const SupplierOrderOutcome outcome = co_await std::move(sending);
    if (!self) co_return;
    // Reset ahead of both outcomes, because each of them draws the bar again from this flag.
    self->submitting_ = false;
    if (outcome.sent()) {
        showSuccess(self, suppliers_texts::catalogOrderSent());
        self->clearCart();
        Navigator& navigator = container.read(navigatorProvider);
        // With no page beneath, this one stays open with its emptied cart.
        if (navigator.canPop()) navigator.pop();
        co_return;
    }
    showError(self, outcome.failure->message);
    // When the failure names the product that ran out, it is taken out so that the rest can be
    // ordered again. The current cart is used, not the copy that was sent, and removing a product
    // it no longer holds does nothing.
    if (outcome.outOfStock && outcome.outOfStock->productId) {
        SupplierCatalogCart cart = self->cart_;
        cart.remove(*outcome.outOfStock->productId);
        self->changeCart(std::move(cart));
    }
    // Other failures leave the cart as it is and skip changeCart, so the bar has to be drawn here
    // for the button to stop spinning.
    self->renderCart();
}
