/*
 * Shows a product's stock movements, purchases and sales, in two paged lists with buttons for
 * adding stock and for returns. The page first needs the product, passed in or read from the
 * provider, and builds the two tabs once it is known. Each tab then loads its own pages: reload()
 * starts over, checkScroll() asks for the next page near the end of the list, and both go through
 * load(), which ends in present(). A sequence number lets only the latest load change a tab. After
 * a stock or returns action the page reloads both tabs.
 */
#include "features/sklad/presentation/product_inventory_page.h"

#include "core/network/parse_error.h"
#include "core/permissions/capabilities.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/sklad/presentation/stock_movement_row_delegate.h"
#include "features/sklad/sklad_controller.h"
#include "features/sklad/sklad_hooks.h"
#include "features/sklad/sklad_routes.h"
#include "features/sklad/sklad_texts.h"
#include "router/navigator.h"
#include "shared/format/display_text.h"
#include "shared/format/trade_decimal.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

// ---- the tab ----

StockMovementsTab::StockMovementsTab(ProviderContainer& container, SkladProduct product, QString type, QWidget* parent)
    : QWidget(parent), container_(container), product_(std::move(product)), type_(std::move(type)) {
    // Uses the members from here on, as the parameters of the same meaning have been moved from.
    setObjectName(u"movements_"_s + type_);
    model_ = new StockMovementListModel(product_, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    layout->addWidget(stack_);
    auto* spinnerBox = new QWidget(stack_);
    (new QVBoxLayout(spinnerBox))->addWidget(new Spinner(32, 3.5, {}, spinnerBox), 0, Qt::AlignCenter);
    // Must be added first: present() shows the spinner by index 0.
    stack_->addWidget(spinnerBox);
    errorView_ = new ErrorView(
        QString(), [this] { reload(); }, stack_);
    stack_->addWidget(errorView_);

    content_ = new QWidget(stack_);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    stockBox_ = new QWidget(content_);
    stockBox_->setObjectName(u"currentStock"_s);
    stockBox_->setAttribute(Qt::WA_StyledBackground);
    auto* stockLine = new QHBoxLayout(stockBox_);
    stockLine->setContentsMargins(16, 12, 16, 12);
    stockLabel_ = plainLabel(u"strong"_s, stockBox_);
    stockValue_ = plainLabel(u"primaryStrong"_s, stockBox_);
    stockValue_->setObjectName(u"currentStockValue"_s);
    QFont f = stockValue_->font();
    f.setPixelSize(16);
    f.setWeight(QFont::ExtraBold);
    stockValue_->setFont(f);
    stockLine->addWidget(stockLabel_, 1);
    stockLine->addWidget(stockValue_);
    // Hidden until a reply has brought a stock figure; present() decides from then on.
    stockBox_->hide();
    column->addWidget(stockBox_);
    auto* card = new CardFrame(content_);
    card_ = card;
    card->body()->setSpacing(0);
    cardStack_ = new QStackedWidget(card);
    auto* emptyBox = new QWidget(cardStack_);
    auto* emptyLayout = new QVBoxLayout(emptyBox);
    emptyLayout->setContentsMargins(0, 60, 0, 0);
    empty_ = plainLabel(u"secondary"_s, emptyBox);
    empty_->setObjectName(u"movementsEmpty"_s);
    emptyLayout->addWidget(empty_, 0, Qt::AlignHCenter);
    emptyLayout->addStretch(1);
    // The empty text is index 0 and the list index 1, the order present() relies on.
    cardStack_->addWidget(emptyBox);
    list_ = new SkladPagedList(cardStack_);
    list_->setObjectName(u"movementsList"_s);
    list_->setModel(model_);
    delegate_ = new StockMovementRowDelegate(list_);
    list_->setItemDelegate(delegate_);
    cardStack_->addWidget(list_);
    card->body()->addWidget(cardStack_, 1);
    column->addWidget(card, 1);
    stack_->addWidget(content_);
    connect(list_, &SkladPagedList::nearEnd, this, [this] { checkScroll(); });
    // Loads last, when the widgets that present() writes to all exist.
    reload();
}

void StockMovementsTab::setCompact(bool compact) {
    stockBox_->layout()->setContentsMargins(16, compact ? 4 : 12, 16, compact ? 4 : 12);
    content_->layout()->setSpacing(compact ? 6 : 12);
    card_->body()->setContentsMargins(16, compact ? 4 : 16, 16, compact ? 4 : 16);
    delegate_->setCompact(compact);
    // Compact mode changes how the delegate draws its rows, so the view has to lay the items out
    // anew.
    list_->doItemsLayout();
}

// Starts over from page 1 behind the spinner. The page and the flags are set before load() is
// spawned, since it reads page_ and checkScroll() must already see that a load is running. An
// answer still on its way is dropped by its sequence number.
void StockMovementsTab::reload() {
    if (!selectedShopId(container_.read(selectedShopProvider))) return;
    page_ = 1;
    loading_ = true;
    error_.clear();
    present();
    spawn(load(true), this);
}

// Asks for the next page if no load is running, more pages exist, and the list is really on screen
// and near its end.
void StockMovementsTab::checkScroll() {
    if (loading_ || loadingMore_ || page_ >= lastPage_ || stack_->currentWidget() != content_ ||
        cardStack_->currentWidget() != list_ || !list_->isNearEnd())
        return;
    // Set before the load starts, so that further nearEnd signals don't skip ahead while this page
    // is on its way.
    loadingMore_ = true;
    ++page_;
    spawn(load(false), this);
}

// Fetches one page and applies it. Shop, page and sequence are taken before the wait, because a
// reload may change page_ meanwhile.
QCoro::Task<> StockMovementsTab::load(bool fromStart) {
    const std::optional<qint64> shopId = selectedShopId(container_.read(selectedShopProvider));
    if (!shopId) co_return;
    const int seq = ++seq_;
    const int page = page_;
    QPointer<StockMovementsTab> self(this);
    auto reading = fetchStockMovements(container_, page, product_.id, *shopId, type_);
    ApiResult<StockMovementPage> result = co_await std::move(reading);
    // Say page 3 is loading as number 4 and a reload starts number 5: the late answer finds 4
    // against 5 and leaves without touching rows or flags, which now belong to the newer load.
    if (!self || seq != seq_) co_return;
    std::optional<QString> failure;
    QList<StockMovementItem> received;
    if (result.isSuccess()) {
        // All rows are read before the model is touched, so one unreadable row fails the whole
        // page and never leaves half of it in the list.
        try {
            for (const std::shared_ptr<const Json>& e : result.data().items)
                received << StockMovementItem::fromJson(*e);
        } catch (const ParseError&) {
            failure = ApiFailure::genericMessage();  // an unreadable row, as the REST client names it
        }
    } else {
        failure = result.failure().message;
    }
    if (!failure) {
        lastPage_ = result.data().lastPage;
        // A reply without a stock figure keeps the one already known.
        if (result.data().currentStock) stock_ = result.data().currentStock;
        if (fromStart) {
            // The last argument tells the model whether more pages follow: true for page 1 of 3,
            // false for page 3 of 3.
            model_->replace(std::move(received), page_ < lastPage_);
            list_->scrollToTop();
        } else
            model_->append(received, page_ < lastPage_);
    } else if (fromStart) {
        // A failed first page replaces the whole tab with the error and its retry.
        error_ = *failure;
    } else {
        // A failed further page keeps the rows already shown and steps back: after page 3 fails,
        // page_ is 2 again, so the next scroll to the end asks for 3 once more.
        page_ = std::max(1, page - 1);
    }
    // Both flags are cleared whichever load this was. A reload may have overtaken a further page,
    // whose own run returned early and left loadingMore_ set.
    loading_ = false;
    loadingMore_ = false;
    present();
}

// Picks one view from the state, in this order: loading, error, content. The order matters, as
// rows from an earlier load may still be in the model during the first two.
void StockMovementsTab::present() {
    if (loading_) {
        stack_->setCurrentIndex(0);
        return;
    }
    if (!error_.isEmpty()) {
        errorView_->setMessage(error_);
        stack_->setCurrentWidget(errorView_);
        return;
    }
    stockBox_->setVisible(stock_.has_value());
    stockLabel_->setText(l10n::uzRu(u"Hozirgi qoldiq", u"Текущий остаток"));
    // The trim drops the joining space when the product has no unit label.
    if (stock_)
        stockValue_->setText(
            (format::formatTradeQuantity(format::TradeValue(*stock_)) + u' ' + product_.unitLabel()).trimmed());
    empty_->setText(l10n::uzRu(u"Harakatlar yo'q", u"Движений нет"));
    cardStack_->setCurrentIndex(model_->items().isEmpty() ? 0 : 1);
    stack_->setCurrentWidget(content_);
}

// ---- the page ----

ProductInventoryPage::ProductInventoryPage(ProviderContainer& container, qint64 productId,
                                           std::optional<SkladProduct> product, QWidget* parent)
    : QWidget(parent), container_(container), id_(productId), passed_(std::move(product)) {
    setObjectName(u"sklad-inventory-"_s + QString::number(productId));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(12);
    auto* header = new QHBoxLayout();
    header_ = header;
    back_ = iconButton(icons::arrowBack, u"backButton"_s, this);
    connect(back_, &QToolButton::clicked, this,
            [this] { container_.read(navigatorProvider).backOrReplace(SkladRoutes::product(id_)); });
    header->addWidget(back_, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout();
    titles_ = titles;
    title_ = plainLabel(u"largeTitle"_s, this);
    // A long product name gives way to the tabs and buttons beside it (its tooltip holds it).
    subtitle_ = elidedLabel(u"secondary"_s, this);
    subtitle_->setObjectName(u"inventorySubtitle"_s);
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    header->addLayout(titles, 1);
    returns_ = new AppButton(AppButton::Variant::Outlined, this);
    returns_->setObjectName(u"returnsButton"_s);
    returns_->setIcon(glyphIcon(0xe166, AppColors::primaryColor(), 18));
    kirim_ = new AppButton(AppButton::Variant::Filled, this);
    kirim_->setObjectName(u"kirimButton"_s);
    kirim_->setIcon(glyphIcon(0xe145, Qt::white, 18));
    header->addWidget(returns_, 0, Qt::AlignTop);
    header->addWidget(kirim_, 0, Qt::AlignTop);
    connect(returns_, &QPushButton::clicked, this, [this] { spawn(runReturns(), this); });
    connect(kirim_, &QPushButton::clicked, this, [this] { spawn(runKirim(), this); });
    column->addLayout(header);
    tabs_ = new QTabBar(this);
    tabs_->setObjectName(u"movementTabs"_s);
    // Added without texts, which retranslate() sets. The first is purchases and the second sales,
    // matching the order in which showProduct() creates the movement tabs.
    tabs_->addTab(QString());
    tabs_->addTab(QString());
    tabs_->setExpanding(false);
    column->addWidget(tabs_, 0, Qt::AlignLeft);
    stack_ = new QStackedWidget(this);
    column->addWidget(stack_, 1);
    productState_ = new QWidget(stack_);
    stack_->addWidget(productState_);
    connect(tabs_, &QTabBar::currentChanged, this, [this](int i) {
        // Until the product is known there are no movement tabs to switch to. The chosen index
        // stays in the tab bar and is applied when they are built.
        if (!movementTabs_.isEmpty()) stack_->setCurrentWidget(movementTabs_[i]);
    });
    // From here on showProduct() can be called by a listener, so the widgets it touches have been
    // created above.
    subs_ += container_.listen(currentCapabilitiesProvider, [this] { showProduct(); });
    // A passed product is used as it is, without a subscription. Otherwise the provider supplies
    // it, and updates it later.
    if (passed_) {
        product_ = passed_;
    } else {
        subs_ += container_.listen(skladProductProvider(id_),
                                   [this](const AsyncValue<SkladProduct>& v) {
                                       // Only a value replaces the product: a later loading or
                                       // failed state keeps the last known one on screen.
                                       if (const SkladProduct* p = v.valueIf()) product_ = *p;
                                       showProduct();
                                   },
                                   {.fireImmediately = true});
    }
    retranslate();
    showProduct();
}

// The listeners call into this page, so they are dropped before its members and child widgets go.
ProductInventoryPage::~ProductInventoryPage() { subs_.clear(); }

// Gives null for tabs not built yet. The index must not be negative.
StockMovementsTab* ProductInventoryPage::tab(int index) const {
    return index < movementTabs_.size() ? movementTabs_[index] : nullptr;
}

void ProductInventoryPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

void ProductInventoryPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    setCompact(height() < compactBelowHeight);
}

void ProductInventoryPage::setCompact(bool compact) {
    // Resizing calls this over and over; without the early return each call would move the tab bar
    // and restyle the buttons again.
    if (compact == compact_) return;
    compact_ = compact;
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->setContentsMargins(compact ? 16 : 24, compact ? 8 : 16, compact ? 16 : 24, compact ? 8 : 16);
    column->setSpacing(compact ? 6 : 12);
    for (AppButton* b : {returns_, kirim_}) {
        // An invalid variant removes the property. The repolish is needed because style rules that
        // depend on a property are not applied again by themselves.
        b->setProperty("role", compact ? QVariant(u"compactButton"_s) : QVariant());
        repolish(b);
    }
    // Folded, the tabs stand in the header between the title and the buttons.
    header_->setStretchFactor(titles_, compact ? 0 : 1);
    // Inserting the tab bar into one layout takes it out of the other. Unfolded, it goes to index
    // 1 of the column, between the header at 0 and the stack.
    if (compact)
        header_->insertWidget(header_->indexOf(returns_), tabs_, 1, Qt::AlignVCenter);
    else
        column->insertWidget(1, tabs_, 0, Qt::AlignLeft);
    for (StockMovementsTab* tab : movementTabs_) tab->setCompact(compact);
}

void ProductInventoryPage::retranslate() {
    title_->setText(l10n::uzRu(u"Ombor boshqaruvi", u"Управление запасами"));
    returns_->setText(l10n::uzRu(u"Qaytarish va hisobdan chiqarish", u"Возвраты и списания"));
    kirim_->setText(l10n::uzRu(u"Kirim qo'shish", u"Добавить приход"));
    tabs_->setTabText(0, l10n::uzRu(u"Kirim", u"Приход"));
    tabs_->setTabText(1, l10n::uzRu(u"Sotuv", u"Продажи"));
}

// Brings the page in line with the product and the user's rights. It runs on each change of
// either, so it must be repeatable: the tabs are built once, and later calls refresh the subtitle
// and the buttons.
void ProductInventoryPage::showProduct() {
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    const SkladHooks& hooks = container_.read(skladHooksProvider);
    subtitle_->setVisible(product_.has_value());
    if (product_) subtitle_->setText(format::displayText(product_->displayName()));
    const SellerPermissions& perm = caps.permissions;
    // Needs a known product, an installed hook and one of the rights. A seller who may only manage
    // write-offs sees this button but not the one for adding stock, which asks for manageStock.
    returns_->setVisible(product_ && hooks.returnProductHook &&
                         (caps.isOwner || perm.manageCustomerReturns || perm.manageSupplierReturns ||
                          perm.manageWriteOffs || perm.manageReturnRefunds));
    kirim_->setVisible(product_ && hooks.kirimProductHook && (caps.isOwner || perm.manageStock));
    if (product_ && movementTabs_.isEmpty()) {
        for (const QString& type : {u"purchase"_s, u"sale"_s}) {
            // Each tab gets its own copy of the product; later changes of product_ don't reach it.
            auto* tab = new StockMovementsTab(container_, *product_, type, stack_);
            tab->setCompact(compact_);
            movementTabs_ << tab;
            stack_->addWidget(tab);
        }
        // Follows the tab bar, where the user may have switched while the product was loading.
        stack_->setCurrentWidget(movementTabs_[tabs_->currentIndex()]);
        return;
    }
    if (product_) return;
    // Not known yet: a spinner, or the failure with a retry.
    delete productState_->layout();
    qDeleteAll(productState_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    auto* layout = new QVBoxLayout(productState_);
    const AsyncValue<SkladProduct> value = container_.read(skladProductProvider(id_));
    // An error that is being retried counts as loading, so the spinner replaces the message.
    if (value.hasError() && !value.isLoading())
        layout->addWidget(new ErrorView(
            value.error().message, [this] { container_.invalidate(skladProductProvider(id_)); }, productState_));
    else
        layout->addWidget(new Spinner(32, 3.5, {}, productState_), 0, Qt::AlignCenter);
    stack_->setCurrentWidget(productState_);
}

void ProductInventoryPage::bumpReloads() {
    ++reloads_;
    for (StockMovementsTab* tab : movementTabs_) tab->reload();
}

// Runs the hook for adding stock, then refreshes the tabs and the product data. The hook's outcome
// isn't looked at, so the refresh follows even if nothing was added.
QCoro::Task<> ProductInventoryPage::runKirim() {
    // A copy and not a reference, because the hook has to stay alive across the wait.
    const SkladHooks hooks = container_.read(skladHooksProvider);
    if (!product_ || !hooks.kirimProductHook) co_return;
    QPointer<ProductInventoryPage> self(this);
    co_await hooks.kirimProductHook(container_, this, *product_);
    // The page may be closed while the hook runs; its members are out of reach then.
    if (!self) co_return;
    bumpReloads();
    invalidateSkladProducts(container_, id_);
}

// Works like runKirim with the returns hook: the same check up front, the same guard after the
// wait, then both tabs start again from page 1.
QCoro::Task<> ProductInventoryPage::runReturns() {
    const SkladHooks hooks = container_.read(skladHooksProvider);
    if (!product_ || !hooks.returnProductHook) co_return;
    QPointer<ProductInventoryPage> self(this);
    co_await hooks.returnProductHook(container_, this, *product_);
    if (!self) co_return;
    bumpReloads();
}
