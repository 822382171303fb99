/*
 * Builds the point-of-sale page and runs it: a searchable product list on the left, the cart on
 * the right, and the way from a key, click or scan to a finished sale. The cart and the product
 * list live in providers; the page changes them through their notifiers, and the refresh methods
 * redraw the widgets from that state. Each way of adding a product ends in add(), and each way of
 * selling in sell(). Work that waits for a server or a dialog is a coroutine, which checks a
 * QPointer to the page after each wait.
 */
#include "features/sales/presentation/pos_page.h"

#include "core/desktop/barcode_scanner_listener.h"
#include "core/permissions/capabilities.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/sales/presentation/pos_product_list_model.h"
#include "features/sales/presentation/pos_product_row_delegate.h"
#include "features/sales/presentation/pos_widgets.h"
#include "features/sales/presentation/receipt_page.h"
#include "features/sales/presentation/sales_common.h"
#include "features/sales/presentation/trade_picker_dialog.h"
#include "features/sales/presentation/uncertain_sales_banner.h"
#include "features/sales/sales_controller.h"
#include "features/sales/sales_texts.h"
#include "router/navigator.h"
#include "shared/format/display_text.h"
#include "shared/format/number_text.h"
#include "shared/format/trade_decimal.h"
#include "shared/virtual_keyboard/vk_settings.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/qty_input.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPromise>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtGui/QShortcut>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QVBoxLayout>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace sales {

namespace {
constexpr char16_t posCartGlyph = 0xe8cc;
// A scanner types its keys at most this far apart; typed digits wait as long before they count.
constexpr qint64 posKeyGapMs = 80;
// Delays just the search sent to the product notifier; the products already loaded are filtered on
// every change without waiting.
constexpr qint64 posSearchDebounceMs = 350;
constexpr qint64 posUndoMs = 5000;
constexpr qint64 posStockHintMs = 4000;

// Qt marks keys of the numeric pad with this modifier. It separates the pad's plus and minus,
// which change quantities, from the same characters typed into the search.
bool posIsNumpad(const QKeyEvent* key) { return key->modifiers() & Qt::KeypadModifier; }

// "0".."9" of the main row or the numeric pad; none for any other key.
std::optional<QChar> posDigitOf(const QKeyEvent* key) {
    // Qt numbers Key_0 to Key_9 consecutively, so Key_7 gives u'0' + 7 = '7'. Pad digits have the
    // same key codes and differ by their modifier alone, so they pass here too.
    if (key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9) return QChar(u'0' + (key->key() - Qt::Key_0));
    return std::nullopt;
}

// A missing code or barcode becomes an empty text, which cannot start with or contain the
// non-empty query it is compared with.
QString posLower(const std::optional<QString>& s) { return s ? s->toLower() : QString(); }

double posAmount(const QString& text) {
    // Text that is no number, or not a finite one, counts as 0, so posHasPrice() treats such a
    // price as absent.
    const std::optional<double> v = format::parseNumberLiteral(text.trimmed());
    return v && std::isfinite(*v) ? *v : 0;
}

// A whole quantity in digits without separators; a fraction keeps its two decimals as digits.
QString posQuantityDigits(double quantity) {
    QString out;
    // Keeps the digits and drops grouping and decimal marks, so that typedBackspace() can take off
    // the last digit of what the cashier sees.
    for (QChar c : format::formatTradeQuantity(format::TradeValue(quantity)))
        if (c.isDigit()) out += c;
    return out;
}

// The price as the edit dialog starts with it: no decimals when whole.
QString posPlainPrice(double price) {
    // Below 1e15 a whole double is exact and fits into qint64, so 12000.0 becomes an integer text.
    // Larger values, fractions and infinity take the other branch, as the cast could not hold them
    // faithfully.
    if (price == std::floor(price) && std::fabs(price) < 1e15) return format::integerText(qint64(price));
    return format::doubleText(price);
}
}  // namespace

bool posHasPrice(const PosProduct& product) {
    // One positive price is enough, be it the sale price, the wholesale price or one of the listed
    // options; zero or absent prices do not count. A product that fails this is left out of the
    // product list.
    if (product.price.value_or(0) > 0 || product.wholesalePrice.value_or(0) > 0) return true;
    for (const ProductPriceOption& p : product.prices)
        if (posAmount(p.amount) > 0) return true;
    return false;
}

namespace {
// Whether a word of label starts with query; words are split at the blanks of \s (tab, line
// breaks, space). Runs on every key typed, for every product: no splitting, no regex.
bool posWordStartsWith(QStringView label, QStringView query) {
    const auto blank = [](QChar c) { return c == u' ' || (c.unicode() >= 9 && c.unicode() <= 13); };
    // A query with a blank in it cannot lie within one word. The caller has already compared it
    // with the start of the whole label, so nothing is missed there.
    if (std::any_of(query.begin(), query.end(), blank)) return false;
    // A word begins at a non-blank that is first or follows a blank. For "coca cola" and the query
    // "col" that holds at 0 and 5, and the match is at 5. Both texts must already be in lower
    // case.
    for (qsizetype at = 0; at < label.size(); ++at)
        if (!blank(label[at]) && (at == 0 || blank(label[at - 1])) && label.sliced(at).startsWith(query)) return true;
    return false;
}
}  // namespace

// Filters and ranks in one pass: products where the query starts the label, a word of it, the code
// or the barcode go first, those that merely contain it follow. Within each group the given order
// is kept.
QList<PosProduct> posVisibleProducts(const QList<PosProduct>& items, const QString& search) {
    const QString query = search.trimmed().toLower();
    QList<PosProduct> starts, contains;
    for (const PosProduct& p : items) {
        if (!posHasPrice(p)) continue;
        // Without a query each product that has a price is kept in its given order, so the ranking
        // below has no effect on the plain list.
        if (query.isEmpty()) {
            starts << p;
            continue;
        }
        const QString label = p.label().toLower();
        const QString code = posLower(p.code);
        const QString barcode = posLower(p.barcode);
        const bool first = label.startsWith(query) || code.startsWith(query) || barcode.startsWith(query) ||
                           posWordStartsWith(label, query);
        if (first)
            starts << p;
        else if (label.contains(query) || code.contains(query) || barcode.contains(query))
            contains << p;
    }
    // For "cola", a "Coca Cola" goes to the first group and a "Pepsicola" to the second, wherever
    // they stood in the input.
    return starts + contains;
}

// Gives the client's last price as text, but just when it can be compared with the price in the
// row: same currency and the product's own unit. In other cases it gives nothing, as a box price
// beside a piece price would mislead.
std::optional<QString> posLastPrice(const std::optional<ClientProductStat>& stat, const PosProduct& product) {
    if (!stat || !stat->lastUnitPrice || stat->lastUnitPrice->trimmed().isEmpty()) return std::nullopt;
    // A record without a currency is taken to be in the product's currency, so it passes the
    // comparison below.
    const std::optional<qint64> currency = stat->lastCurrencyId ? stat->lastCurrencyId : product.currencyId;
    if (currency != product.currencyId) return std::nullopt;
    // The product names its unit by unitId, while the record names the unit option by its own id.
    // The loop translates the first into the second, so that like is compared with like.
    std::optional<qint64> ownUnit;
    for (const ProductUnitOption& u : product.units)
        if (product.unitId && u.unitId == *product.unitId) {
            ownUnit = u.id;
            break;
        }
    // A record without a unit is taken as sold in the product's own unit.
    const std::optional<qint64> unit = stat->lastProductUnitId ? stat->lastProductUnitId : ownUnit;
    if (unit != ownUnit) return std::nullopt;
    const std::optional<double> v = format::parseNumberLiteral(stat->lastUnitPrice->trimmed());
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return format::formatTradeMoney(format::TradeValue(*v), product.currencyCode.value_or(QString()));
}

// The checkout dialog is reached through a provider, so an override can put another launcher in
// its place without touching runSale().
const Provider<SaleCheckoutLauncher> saleCheckoutLauncherProvider([](Ref) {
    return SaleCheckoutLauncher(
        [](ProviderContainer& container, QWidget* context, SalesCalcSaveDebtArgs args, SaleCheckoutOptions options) {
            return showSaleCheckoutDialog(container, context, std::move(args), std::move(options));
        });
});

QWidget* makeSalesPage(ProviderContainer& container, SalesPageArgs args) {
    return new SalesPage(container, std::move(args));
}

// The cart is keyed by the client, with 0 for a sale without one, so each client has a cart apart
// from the general one. cartKey_ is read from args_ after the move, so args_ must be initialised
// before it.
SalesPage::SalesPage(ProviderContainer& container, SalesPageArgs args, QWidget* parent)
    : QWidget(parent), container_(container), args_(std::move(args)), cartKey_(args_.clientId.value_or(0)) {
    setObjectName(u"salesPage"_s);
    // The page's own focus is never a Tab stop: Tab moves between search and cart only.
    setFocusPolicy(Qt::ClickFocus);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Index 0 is the working page; refresh() adds the refusal view as index 1 and switches between
    // them.
    stack_ = new QStackedWidget(this);
    outer->addWidget(stack_);

    auto* page = new QWidget(stack_);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 20, 24, 12);
    column->setSpacing(12);
    column->addWidget(buildHeader());
    uncertain_ = new UncertainSalesBanner(container_, page);
    column->addWidget(uncertain_);
    auto* panels = new QHBoxLayout();
    panels->setSpacing(16);
    // The stretches 11 and 9 give the cart 9/20 of the width; refreshCart() uses the same fraction
    // to estimate whether the long button text fits.
    panels->addWidget(buildProducts(), 11);
    panels->addWidget(buildCart(), 9);
    column->addLayout(panels, 1);
    help_ = new WrapLabel(u"caption"_s, page);
    help_->setObjectName(u"posHelp"_s);
    column->addWidget(help_);
    stack_->addWidget(page);
    // The refusal page is built when access is first refused (refresh()): as a hidden page of
    // the stack its wrapped texts would be measured again on every layout pass of the page.
    stockHint_ = new FlashHint(this);

    const auto shortcut = [this](QKeySequence seq, auto fn) {
        // The shortcuts are direct children of the page because refresh() finds them that way to
        // switch them off. They work while the focus is anywhere inside the page.
        auto* s = new QShortcut(seq, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, fn);
    };
    shortcut(QKeySequence(Qt::Key_F2), [this] { focusSearch(); });
    shortcut(QKeySequence(Qt::Key_F9), [this] { sell(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), [this] { sell(); });
    // Qt reports Enter of the numeric pad as Key_Enter and the main one as Key_Return, so both
    // need their own shortcut.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), [this] { sell(); });

    ScannerOptions options;
    // Codes under four characters are not taken as scans, the same limit onSearchSubmitted() uses
    // for typed codes.
    options.minLength = 4;
    options.maxKeyGapMs = int(posKeyGapMs);
    // The search field has the focus most of the time here, so scans must be heard while a field
    // is being edited. onScan() then cleans up what the scanner typed into it.
    options.ignoreWhileEditing = false;
    scanner_ = new BarcodeScannerListener(
        this, [this](const QString& code) { spawn(onScan(code), this); }, options);

    // Used for state that can change access, permissions or the layout for the on-screen keyboard;
    // these touch several parts of the page, so the whole of it is refreshed.
    const auto again = [this] { refresh(); };
    subs_ += container_.listen(capabilitiesProvider, again);
    subs_ += container_.listen(currentCapabilitiesProvider, again);
    subs_ += container_.listen(currentShopInfoProvider, [this] {
        const AsyncValue<std::optional<ShopInfo>> info = container_.read(currentShopInfoProvider);
        const std::optional<ShopInfo>* known = info.valueIf();
        // If the shop turns wholesale pricing off while the cart is in that mode, the cart goes
        // back to retail, since refreshHeader() then hides the switch. Unknown shop info changes
        // nothing.
        if (known && *known && !(*known)->wholesalePricingEnabled && cartNow().wholesale) setWholesale(false);
        refresh();
    });
    subs_ += container_.listen(vkOpenProvider, again);
    subs_ += container_.listen(vkDockedShownProvider, again);
    subs_ += container_.listen(posProductsProvider, [this](const PosProductsState& s) {
        // The provider also reports changes such as loading or the filter. The cart's products are
        // renewed just when the items themselves differ, while the list is redrawn each time.
        if (s.items != lastItems_) {
            lastItems_ = s.items;
            cart().refreshProducts(s.items);
        }
        refreshProducts();
    });
    // A cart change shows in three places: the cart rows and totals, the in-cart quantities of the
    // product list, and the stock warning in the header.
    subs_ += container_.listen(posCartProvider(cartKey_), [this] {
        refreshCart();
        refreshProducts();
        refreshHeader();
    });
    if (args_.clientId) {
        const qint64 id = *args_.clientId;
        subs_ +=
            container_.listen(clientProductStatsProvider(id), [this](const AsyncValue<QList<ClientProductStat>>& v) {
                // Cleared before the answer is looked at, so a loading or failed answer leaves no
                // last prices from before in the rows.
                stats_.clear();
                if (const QList<ClientProductStat>* list = v.valueIf())
                    for (const ClientProductStat& s : *list) stats_.insert(s.productId, s);
                refreshProducts();
            });
        subs_ += container_.listen(clientFrequentProductsProvider(id), [this](const AsyncValue<QList<PosProduct>>& v) {
            frequent_ = v.valueIf() ? *v.valueIf() : QList<PosProduct>();
            refreshProducts();
        });
    }
    // The items present now count as known to the cart; a later report with the same items will
    // not renew its lines.
    lastItems_ = container_.read(posProductsProvider).items;
    // Gives each widget its text and ends in refresh(), which also fills the page for the first
    // time. It must come last, since it uses widgets made above.
    retranslate();
}

SalesPage::~SalesPage() = default;

PosCartNotifier& SalesPage::cart() const { return container_.notifier(posCartProvider(cartKey_)); }
// Returns a copy. A state taken before a change or a co_await does not follow the cart, so the
// methods read it again where the present lines matter.
PosCartState SalesPage::cartNow() const { return container_.read(posCartProvider(cartKey_)); }
qint64 SalesPage::shopId() const { return container_.read(salesShopIdProvider); }

bool SalesPage::mayOversell() const {
    const AsyncValue<std::optional<ShopInfo>> info = container_.read(currentShopInfoProvider);
    const std::optional<ShopInfo>* known = info.valueIf();
    // Until the shop's info is known the answer is yes, so the stock check in add() and setQty()
    // refuses nothing while the info is still loading.
    return !known || !*known || (*known)->allowNegativeStock;
}

// The owner may always edit prices; for others the shop's setting decides, with yes as the answer
// until it is known. It steers the cart rows, the trade picker and the options of the checkout.
bool SalesPage::canEditPrice() const {
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    if (caps.isOwner) return true;
    const AsyncValue<std::optional<ShopInfo>> info = container_.read(currentShopInfoProvider);
    const std::optional<ShopInfo>* known = info.valueIf();
    return !known || !*known || (*known)->sellerCanEditProductPrice;
}

bool SalesPage::canScan() const {
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    return caps.isOwner || caps.permissions.scanToSell;
}

// The tier switch and the stock warning are made here but get their visibility in refreshHeader();
// the back button is fixed by whether the page was opened for a client.
QWidget* SalesPage::buildHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    back_ = iconButton(icons::arrowBack, u"posBack"_s, header);
    back_->setVisible(args_.clientId.has_value());
    connect(back_, &QToolButton::clicked, this, [this] { container_.read(navigatorProvider).pop(); });
    row->addWidget(back_);
    // Cut at its laid-out width, not at the width it had when the text came (before the first
    // layout that is its minimum, which cut "Продажа").
    title_ = elidedLabel(u"largeTitle"_s, header);
    title_->setObjectName(u"posTitle"_s);
    title_->setMinimumWidth(80);
    row->addWidget(title_, 1);
    tier_ = new PriceTierSwitch(header);
    connect(tier_, &PriceTierSwitch::changed, this, [this](bool on) { setWholesale(on); });
    row->addWidget(tier_);
    stockWarn_ = iconButton(icons::warning, u"posStockWarning"_s, header);
    stockWarn_->setStyleSheet(QString());
    stockWarn_->setProperty("tone", u"warning"_s);
    connect(stockWarn_, &QToolButton::pressed, this, [this] { flashStockHint(); });
    row->addWidget(stockWarn_);
    return header;
}

QWidget* SalesPage::buildProducts() {
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* searchRow = new QHBoxLayout();
    search_ = new QLineEdit(panel);
    search_->setObjectName(u"posSearch"_s);
    search_->addAction(glyphIcon(icons::search, AppColors::muted(), 18), QLineEdit::LeadingPosition);
    searchClear_ = search_->addAction(glyphIcon(icons::qrScanner, AppColors::muted(), 18), QLineEdit::TrailingPosition);
    connect(searchClear_, &QAction::triggered, this, [this] {
        // With an empty field the icon is the scanner sign and a click does nothing; with text it
        // is the clearing cross. onSearchChanged() and resetSearch() swap the icon.
        if (!search_->text().isEmpty()) resetSearch();
    });
    // The filter sees the keys before the line edit does, so onSearchKey() can use arrows, Tab and
    // the pad's plus and minus instead of letting them move the caret or be typed.
    search_->installEventFilter(this);
    connect(search_, &QLineEdit::textChanged, this, [this] { onSearchChanged(); });
    connect(search_, &QLineEdit::returnPressed, this, [this] { spawn(onSearchSubmitted(), this); });
    searchRow->addWidget(search_, 1);
    inStock_ = new AppButton(AppButton::Variant::Chip, panel);
    inStock_->setObjectName(u"posInStock"_s);
    inStock_->setCheckable(true);
    // A click leaves the focus in the search or the cart, so the cashier can go on typing without
    // clicking back.
    inStock_->setFocusPolicy(Qt::NoFocus);
    connect(inStock_, &QPushButton::clicked, this, [this] {
        container_.notifier(posProductsProvider).toggleInStock();
        refreshProducts();
    });
    searchRow->addWidget(inStock_);
    column->addLayout(searchRow);

    frequentBox_ = new QWidget(panel);
    frequentFlow_ = new FlowLayout(frequentBox_, 6, 6);
    frequentFlow_->setContentsMargins(0, 0, 0, 0);
    frequentLabel_ = plainLabel(u"secondary"_s, frequentBox_);
    frequentFlow_->addWidget(frequentLabel_);
    frequentBox_->hide();
    column->addWidget(frequentBox_);

    auto* card = new CardFrame(panel);
    card->setPadding(0);
    QVBoxLayout* cardColumn = card->body();
    cardColumn->setContentsMargins(0, 8, 0, 0);
    cardColumn->setSpacing(0);
    auto* head = new QWidget(card);
    // The heads follow the list's width (placeListHead): they must not hold the list at the
    // width they were last placed for.
    head->setMinimumWidth(1);
    auto* headRow = new QHBoxLayout(head);
    // The left margin leaves room for the part of a row before the name: 8 + 36 + 12 = 56.
    // placeListHead() reads this margin back to line up the heads, so the two stay in step.
    headRow->setContentsMargins(8 + 36 + 12, 0, 8, 6);
    headRow->setSpacing(0);
    headProduct_ = plainLabel(u"caption"_s, head);
    headStock_ = plainLabel(u"caption"_s, head);
    headPrice_ = plainLabel(u"caption"_s, head);
    headPrice_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    headQty_ = plainLabel(u"caption"_s, head);
    headQty_->setAlignment(Qt::AlignCenter);
    headRow->addWidget(headProduct_, 5);
    headRow->addWidget(headStock_, 2);
    headRow->addWidget(headPrice_, 3);
    headRow->addSpacing(8);
    headRow->addWidget(headQty_);
    cardColumn->addWidget(head);
    progress_ = new ProgressLine(2, card);
    cardColumn->addWidget(progress_);

    // The order of the pages matters, because refreshProducts() selects them by number: 0 the
    // list, 1 the error, 2 the message, 3 an empty page while loading.
    listStack_ = new QStackedWidget(card);
    auto* listBox = new QWidget(listStack_);
    auto* listColumn = new QVBoxLayout(listBox);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    model_ = new PosProductListModel(this);
    list_ = new QListView(listBox);
    list_->setObjectName(u"posProducts"_s);
    list_->setModel(model_);
    delegate_ = new PosProductRowDelegate(list_, container_.read(clockProvider));
    list_->setItemDelegate(delegate_);
    // The list itself takes no focus. Its highlight is a number kept by the page and moved by keys
    // typed in the search field.
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setFrameShape(QFrame::NoFrame);
    // Tells the view that rows share one height, so it need not measure each of them; a delegate
    // with varying heights would be laid out wrongly.
    list_->setUniformItemSizes(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setMouseTracking(true);
    // Watches the viewport's size, which decides where the painted columns fall; eventFilter()
    // then moves the heads along.
    list_->viewport()->installEventFilter(this);
    connect(delegate_, &PosProductRowDelegate::addRequested, this, [this](int row) {
        // The row number is looked up when the signal arrives, and a row that no longer exists is
        // ignored.
        if (const PosProductRowData* r = model_->rowAt(row)) addFromRow(r->product);
    });
    connect(delegate_, &PosProductRowDelegate::quantityRequested, this, [this](int row, double q) {
        const PosProductRowData* r = model_->rowAt(row);
        if (!r) return;
        const qint64 id = r->product.id;
        // The row knows the product and the cart knows lines, so the first line with that product
        // is used. That is unambiguous because refreshProducts() makes the quantity editable just
        // for products with exactly one line.
        for (const auto& [key, line] : cartNow().lines)
            if (line.product.id == id) {
                setQty(key, q);
                return;
            }
    });
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Within 200 points of the end: the next page.
        if (list_->verticalScrollBar()->maximum() - value <= 200 && model_->rowCount() > 0)
            spawn(container_.notifier(posProductsProvider).load(false), this);
    });
    listColumn->addWidget(list_, 1);
    loadMore_ = new AppButton(AppButton::Variant::Text, listBox);
    loadMore_->setObjectName(u"posLoadMore"_s);
    connect(loadMore_, &QPushButton::clicked, this,
            [this] { spawn(container_.notifier(posProductsProvider).load(false), this); });
    listColumn->addWidget(loadMore_, 0, Qt::AlignHCenter);
    listStack_->addWidget(listBox);

    auto* errorBox = new QWidget(listStack_);
    auto* errorColumn = new QVBoxLayout(errorBox);
    errorColumn->addStretch(1);
    listError_ = new WrapLabel(u"error"_s, errorBox);
    listError_->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(listError_);
    sync_ = new AppButton(AppButton::Variant::Outlined, errorBox);
    sync_->setObjectName(u"posSync"_s);
    // Asks for the list anew, unlike the load(false) of the button and the scroll bar, which
    // continue with the next page.
    connect(sync_, &QPushButton::clicked, this,
            [this] { spawn(container_.notifier(posProductsProvider).load(), this); });
    errorColumn->addWidget(sync_, 0, Qt::AlignHCenter);
    errorColumn->addStretch(1);
    listStack_->addWidget(errorBox);

    auto* messageBox = new QWidget(listStack_);
    auto* messageColumn = new QVBoxLayout(messageBox);
    messageColumn->addStretch(1);
    listMessage_ = new WrapLabel(u"secondaryBody"_s, messageBox);
    listMessage_->setObjectName(u"posListMessage"_s);
    listMessage_->setAlignment(Qt::AlignCenter);
    messageColumn->addWidget(listMessage_);
    showAll_ = new AppButton(AppButton::Variant::Outlined, messageBox);
    showAll_->setObjectName(u"posShowAll"_s);
    // refreshProducts() shows this button just while the in-stock filter is on, so the toggle
    // turns the filter off.
    connect(showAll_, &QPushButton::clicked, this,
            [this] { container_.notifier(posProductsProvider).toggleInStock(); });
    messageColumn->addWidget(showAll_, 0, Qt::AlignHCenter);
    messageColumn->addStretch(1);
    listStack_->addWidget(messageBox);
    listStack_->addWidget(new QWidget(listStack_));  // loading: nothing
    cardColumn->addWidget(listStack_, 1);
    column->addWidget(card, 1);
    return panel;
}

QWidget* SalesPage::buildCart() {
    auto* card = new CardFrame(this);
    card->setObjectName(u"posCartPanel"_s);
    card->setPadding(0);
    QVBoxLayout* column = card->body();
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(8);

    auto* head = new QHBoxLayout();
    head->setContentsMargins(16, 0, 12, 0);
    head->addWidget(new IconWidget(posCartGlyph, 22, card));
    cartTitle_ = plainLabel(u"heading"_s, card);
    cartTitle_->setObjectName(u"posCartTitle"_s);
    head->addWidget(cartTitle_, 1);
    clear_ = new AppButton(AppButton::Variant::Text, card);
    clear_->setObjectName(u"posClearCart"_s);
    clear_->setFocusPolicy(Qt::NoFocus);
    connect(clear_, &QPushButton::clicked, this, [this] { clearCart(); });
    head->addWidget(clear_);
    column->addLayout(head);

    // Page 0 holds the rows and page 1 the empty text; refreshCart() chooses by number.
    cartStack_ = new QStackedWidget(card);
    cartScroll_ = new QScrollArea(cartStack_);
    cartScroll_->setFrameShape(QFrame::NoFrame);
    cartScroll_->setWidgetResizable(true);
    cartScroll_->setFocusPolicy(Qt::NoFocus);
    cartList_ = new QWidget(cartScroll_);
    cartList_->setObjectName(u"posCartList"_s);
    // The container of the rows takes the focus, not the scroll area around it. Its focus is what
    // sends keys to onCartKey(), and its FocusIn and FocusOut redraw the selection.
    cartList_->setFocusPolicy(Qt::StrongFocus);
    cartList_->installEventFilter(this);
    cartRowsLayout_ = new QVBoxLayout(cartList_);
    cartRowsLayout_->setContentsMargins(0, 0, 0, 0);
    cartRowsLayout_->setSpacing(0);
    // The stretch stays last and pushes the rows to the top. New rows are inserted at their index,
    // and so before it.
    cartRowsLayout_->addStretch(1);
    cartScroll_->setWidget(cartList_);
    cartStack_->addWidget(cartScroll_);

    cartEmpty_ = new QWidget(cartStack_);
    auto* emptyColumn = new QVBoxLayout(cartEmpty_);
    emptyColumn->addStretch(1);
    cartEmptyIcon_ = new IconWidget(icons::qrScanner, 48, cartEmpty_);
    emptyColumn->addWidget(cartEmptyIcon_, 0, Qt::AlignHCenter);
    cartEmptyText_ = new WrapLabel(u"secondaryBody"_s, cartEmpty_);
    cartEmptyText_->setObjectName(u"posCartEmpty"_s);
    cartEmptyText_->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(cartEmptyText_);
    scanHint_ = new WrapLabel(u"caption"_s, cartEmpty_);
    scanHint_->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(scanHint_);
    emptyColumn->addStretch(1);
    cartStack_->addWidget(cartEmpty_);
    column->addWidget(cartStack_, 1);

    auto* divider = new QFrame(card);
    divider->setProperty("role", u"divider"_s);
    column->addWidget(divider);
    // Two footers show the same totals and sell button. refreshCart() shows one of them: the
    // compact one while the docked on-screen keyboard takes up height, this one otherwise.
    fullFooter_ = new QWidget(card);
    auto* fullColumn = new QVBoxLayout(fullFooter_);
    fullColumn->setContentsMargins(16, 4, 16, 0);
    fullColumn->setSpacing(8);
    auto* foot = new QHBoxLayout();
    totalLabel_ = plainLabel(u"heading"_s, fullFooter_);
    foot->addWidget(totalLabel_, 0, Qt::AlignTop);
    totalsBox_ = new QWidget(fullFooter_);
    totalsLayout_ = new QVBoxLayout(totalsBox_);
    totalsLayout_->setContentsMargins(0, 0, 0, 0);
    totalsLayout_->setSpacing(2);
    foot->addWidget(totalsBox_, 1);
    fullColumn->addLayout(foot);
    sell_ = new AppButton(AppButton::Variant::Filled, fullFooter_);
    sell_->setObjectName(u"posSell"_s);
    sell_->setFocusPolicy(Qt::NoFocus);
    sell_->setMinimumHeight(44);
    connect(sell_, &QPushButton::clicked, this, [this] { sell(); });
    fullColumn->addWidget(sell_);
    column->addWidget(fullFooter_);

    compactFooter_ = new QWidget(card);
    compactFooter_->setObjectName(u"posCompactFooter"_s);
    auto* compactRow = new QHBoxLayout(compactFooter_);
    compactRow->setContentsMargins(16, 0, 12, 0);
    compactRow->setSpacing(10);
    compactTotal_ = new FitLabel(compactFooter_);
    compactTotal_->setObjectName(u"posCompactTotal"_s);
    compactTotal_->setProperty("role", u"heading"_s);
    compactRow->addWidget(compactTotal_, 1);
    compactSell_ = new AppButton(AppButton::Variant::Filled, compactFooter_);
    compactSell_->setObjectName(u"posCompactSell"_s);
    compactSell_->setFocusPolicy(Qt::NoFocus);
    connect(compactSell_, &QPushButton::clicked, this, [this] { sell(); });
    compactRow->addWidget(compactSell_);
    compactFooter_->hide();
    column->addWidget(compactFooter_);
    return card;
}

// Runs once from the constructor and again on each language change. The texts set here do not
// depend on state; those that do, such as counts and totals, are rewritten by the refresh() at the
// end.
void SalesPage::retranslate() {
    // The refusal view exists just after access has been refused once, so it may still be null.
    if (noPermission_) noPermission_->setTexts(sales_texts::noPermission(), sales_texts::askOwner());
    search_->setPlaceholderText(sales_texts::searchProducts() + u"  (F2)"_s);
    inStock_->setText(sales_texts::inStockOnly());
    frequentLabel_->setText(sales_texts::frequent() + u':');
    headStock_->setText(sales_texts::stock());
    headPrice_->setText(sales_texts::price());
    headQty_->setText(sales_texts::quantity());
    loadMore_->setText(sales_texts::loadMore());
    sync_->setText(sales_texts::sync());
    showAll_->setText(sales_texts::showAll());
    cartEmptyText_->setText(sales_texts::cartEmpty());
    scanHint_->setText(sales_texts::scanHint());
    totalLabel_->setText(sales_texts::total());
    help_->setText(sales_texts::shortcuts());
    tier_->retranslate();
    for (PosCartRow* r : rows_) r->retranslate();
    refresh();
}

// Decides between the page and the refusal view, switches scanner and shortcuts accordingly, then
// redraws header, products and cart.
void SalesPage::refresh() {
    const AsyncValue<Capabilities> loaded = container_.read(capabilitiesProvider);
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    // While the capabilities are still loading the page counts as allowed, so a permitted seller
    // does not see the refusal flash up first.
    const bool allowed = !loaded.hasValue() || caps.isOwner || caps.permissions.sellFromStock;
    if (!allowed && !noPermission_) {
        noPermission_ = new NoAccessView(stack_);
        noPermission_->setObjectName(u"posNoPermission"_s);
        noPermission_->setTexts(sales_texts::noPermission(), sales_texts::askOwner());
        stack_->addWidget(noPermission_);
    }
    // Index 1 exists whenever it is chosen here, because a refusal has built the view just above.
    stack_->setCurrentIndex(allowed ? 0 : 1);
    scanner_->setEnabled(allowed && canScan());
    // The shortcuts belong to the page around the stack, so F9 would still sell behind the refusal
    // view. The search stays at direct children, which leaves shortcuts of nested widgets alone.
    for (QShortcut* s : findChildren<QShortcut*>(QString(), Qt::FindDirectChildrenOnly)) s->setEnabled(allowed);
    const bool vk = container_.read(vkOpenProvider) || container_.read(vkDockedShownProvider);
    help_->setVisible(!vk);
    refreshHeader();
    refreshProducts();
    refreshCart();
}

void SalesPage::refreshHeader() {
    const PosCartState state = cartNow();
    QString title = sales_texts::sales();
    const QString name = args_.clientName.value_or(QString()).trimmed();
    if (!name.isEmpty()) title += u" · "_s + format::displayText(name);
    const bool compact = container_.read(vkDockedShownProvider);
    title_->setProperty("role", compact ? u"boldTitle"_s : u"largeTitle"_s);
    // A changed dynamic property does not restyle a widget by itself; it must be polished again
    // before the new role's font applies.
    repolish(title_);
    title_->setText(title);
    const AsyncValue<std::optional<ShopInfo>> info = container_.read(currentShopInfoProvider);
    const std::optional<ShopInfo>* known = info.valueIf();
    // The switch is shown while the shop's info is unknown and disappears if the shop turns out
    // not to use wholesale prices.
    tier_->setVisible(!known || !*known || (*known)->wholesalePricingEnabled);
    tier_->setWholesale(state.wholesale);
    stockWarn_->setVisible(state.hasNegativeForecast());
    // Not a hover tooltip: the hint opens when the icon is pressed.
    stockWarn_->setAccessibleName(sales_texts::negativeStockBanner());
    // The hint hangs under the warning icon, so it must go together with it when the cart no
    // longer runs below stock.
    if (!state.hasNegativeForecast()) stockHint_->hide();
}

QList<PosProduct> SalesPage::visibleProducts() const {
    // Uses the text in the field at this moment, not the delayed search held by the provider, so
    // keys act on the same list the cashier sees.
    return posVisibleProducts(container_.read(posProductsProvider).items, search_->text());
}

// Rebuilds the product side from the provider, the cart and the search text: first the widths and
// heads, then the rows, then which page of the stack to show and the client's frequent products.
void SalesPage::refreshProducts() {
    if (!model_) return;
    const PosProductsState s = container_.read(posProductsProvider);
    const PosCartState cartState = cartNow();
    const QList<PosProduct> visible = posVisibleProducts(s.items, search_->text());
    inStock_->setChecked(s.inStockOnly);
    headProduct_->setText(sales_texts::product() + u" ("_s + QString::number(visible.size()) + u')');
    // Once the cart has a line the quantity column widens from 48 to 168 for the controls in the
    // rows. The delegate gets the same flag through wideControls, so heads and rows change
    // together.
    const bool wide = !cartState.lines.isEmpty();
    headQty_->setFixedWidth(wide ? 168 : 48);
    headQty_->setVisible(true);
    headQty_->setText(wide ? sales_texts::quantity() : QString());
    // Rounded up: the eliding measures the fraction a whole-pixel advance drops.
    const QFontMetricsF stockMetrics(PosProductRowDelegate::stockFont());
    // The stock column is as wide as its longest visible text. It must be handed to the delegate
    // before placeListHead(), which reads it back.
    int stockWidth = 0;
    for (const PosProduct& p : visible)
        stockWidth = std::max(stockWidth, int(std::ceil(stockMetrics.horizontalAdvance(posStockText(p)))));
    delegate_->setStockTextWidth(stockWidth);
    placeListHead();
    progress_->setVisible(s.loading);
    // The list may have become shorter: with a highlight of 9 and four rows left it moves to 3,
    // and to 0 on an empty list.
    highlight_ = visible.isEmpty() ? 0 : std::clamp(highlight_, 0, int(visible.size()) - 1);
    const bool searchFocused = search_->hasFocus();

    // A product can stand in several lines, for instance in different units, so quantities are
    // summed and lines counted per product in one pass over the cart.
    QHash<qint64, double> inCart;
    QHash<qint64, int> lineCount;
    for (const auto& [key, line] : cartState.lines) {
        inCart[line.product.id] += line.quantity;
        lineCount[line.product.id] += 1;
    }
    QList<PosProductRowData> rows;
    rows.reserve(visible.size());
    for (int i = 0; i < visible.size(); ++i) {
        const PosProduct& p = visible[i];
        PosProductRowData r;
        r.product = p;
        r.inCartQuantity = inCart.value(p.id);
        // The highlight is marked just while the search has the focus, because the keys that use
        // it work there and nowhere else.
        r.selected = i == highlight_ && searchFocused;
        r.wideControls = wide;
        // With two lines of a product one number could not say which line it changes, so its
        // quantity can then be changed in the cart but not here.
        r.quantityEditable = lineCount.value(p.id) == 1;
        // In wholesale mode the row gets the wholesale price where the product has one; otherwise
        // the text stays unset.
        if (cartState.wholesale && p.wholesalePrice) r.priceText = cartMoney(*p.wholesalePrice, p.currencyCode);
        r.lastPriceText = posLastPrice(stats_.contains(p.id) ? std::optional(stats_.value(p.id)) : std::nullopt, p);
        rows << std::move(r);
    }
    model_->setRows(std::move(rows));
    loadMore_->setVisible(s.page < s.lastPage && !visible.isEmpty());
    loadMore_->setEnabled(!s.loading);

    // An error takes over the panel just when there is nothing to show. Products already loaded
    // stay usable even if a later page failed.
    if (s.error && visible.isEmpty()) {
        listError_->setText(*s.error);
        listStack_->setCurrentIndex(1);
    } else if (!visible.isEmpty()) {
        listStack_->setCurrentIndex(0);
    } else if (s.loading) {
        listStack_->setCurrentIndex(3);
    } else {
        listStack_->setCurrentIndex(2);
        showAll_->setVisible(s.inStockOnly);
        // An empty warehouse only when nothing was asked for: a search that finds nothing is "not found".
        const bool noneAtAll = s.items.isEmpty() && search_->text().trimmed().isEmpty();
        listMessage_->setText(s.inStockOnly ? sales_texts::filterInStockHint()
                                            : (noneAtAll ? sales_texts::noProducts() : sales_texts::notFound()));
    }

    // The client's frequent products, as chips.
    const bool showFrequent = args_.clientId && !frequent_.isEmpty();
    frequentBox_->setVisible(showFrequent);
    // The chips carry their product id as a property. They are rebuilt when the ids or their order
    // differ, because this method runs on each key typed and would otherwise replace them each
    // time.
    const QList<AppButton*> chips = frequentBox_->findChildren<AppButton*>();
    QList<qint64> shown;
    for (AppButton* c : chips) shown << c->property("productId").toLongLong();
    QList<qint64> wanted;
    for (const PosProduct& p : frequent_) wanted << p.id;
    if (shown != wanted) {
        for (AppButton* c : chips) {
            frequentFlow_->removeWidget(c);
            c->deleteLater();
        }
        for (const PosProduct& p : frequent_) {
            auto* chip = new AppButton(AppButton::Variant::Chip, frequentBox_);
            chip->setFocusPolicy(Qt::NoFocus);
            chip->setText(format::displayText(p.label()));
            chip->setProperty("productId", p.id);
            // The product is copied into the handler, so the chip still works after frequent_ has
            // been replaced.
            connect(chip, &QPushButton::clicked, this, [this, p] { addFromRow(p); });
            frequentFlow_->addWidget(chip);
        }
    }
}

qsizetype SalesPage::selectedIndex(const PosCartState& state) const {
    if (state.lines.isEmpty()) return -1;
    // With no selection, or one whose line is gone, the first line stands in. Cart keys therefore
    // have a target in every non-empty cart; -1 means an empty one.
    const qsizetype at = selected_ ? state.lines.indexOf(*selected_) : -1;
    return at >= 0 ? at : 0;
}

// Redraws rows, empty page, totals and buttons from the cart's state. It also runs after changes
// that leave the cart alone, such as a new selection or a move of the focus.
void SalesPage::refreshCart() {
    if (!cartList_) return;
    const PosCartState state = cartNow();
    const bool compact = container_.read(vkDockedShownProvider);
    const bool vk = container_.read(vkOpenProvider) || compact;
    cartTitle_->setText(sales_texts::cart() + u" ("_s + QString::number(state.count()) + u')');
    clear_->setVisible(!state.lines.isEmpty());
    clear_->setEnabled(!state.preparing);
    clear_->setToolTip(sales_texts::clearCart() + u" (Shift+Del)"_s);
    // width() * 9 / 20 estimates the cart panel from the layout's stretches. A page 1000 wide
    // gives 450, too little for the shortcut text; 1100 gives 495, which is enough.
    clear_->setText(compact || vk || width() * 9 / 20 < 460 ? sales_texts::clearCart()
                                                            : sales_texts::clearCart() + u"  (Shift+Del)"_s);

    // Rows are kept by line key, so a quantity field being typed into survives a change.
    const bool cartFocused = cartList_->hasFocus();
    const qsizetype selectedAt = selectedIndex(state);
    const bool editable = canEditPrice();
    // Surplus rows go from the end, and the loop below gives the remaining ones the line at their
    // position.
    while (rows_.size() > state.lines.size()) {
        PosCartRow* r = rows_.takeLast();
        cartRowsLayout_->removeWidget(r);
        // Hidden at once: until it is deleted, the list's next show or paint would take it along.
        r->hide();
        r->deleteLater();
    }
    for (qsizetype i = 0; i < state.lines.size(); ++i) {
        if (i >= rows_.size()) {
            auto* row = new PosCartRow(cartList_);
            cartRowsLayout_->insertWidget(int(i), row);
            connect(row, &PosCartRow::tapped, this, [this, row] {
                // The position is looked up at the click, since lines may have come or gone after
                // the row was made; a row already taken out gives -1.
                const qsizetype at = rows_.indexOf(row);
                if (at < 0) return;
                selectLine(at);
                focusCart();
            });
            // The handlers ask the row for its line when the signal comes. A captured key could
            // belong to another line by then, because rows are reused.
            connect(row, &PosCartRow::quantityChanged, this,
                    [this, row](double q) { setQty(row->line().lineKey(), q); });
            connect(row, &PosCartRow::removeRequested, this, [this, row] { cart().removeLine(row->line().lineKey()); });
            connect(row, &PosCartRow::editRequested, this,
                    [this, row] { spawn(editLine(row->line().lineKey()), this); });
            rows_ << row;
        }
        const auto& [key, line] = state.lines.at(i);
        // selectedIndex() falls back to the first line, but a row is marked just when its key was
        // really selected; before that no line looks chosen.
        const bool selected = i == selectedAt && selected_.has_value() && *selected_ == key;
        // A structured line can be opened for editing even without the right to change prices,
        // because its unit and quantity are edited there too; pickTrade() passes that right on
        // separately.
        rows_[i]->setLine(line, selected, selected && cartFocused, editable || line.isStructured());
    }
    cartStack_->setCurrentIndex(state.lines.isEmpty() ? 1 : 0);
    cartEmptyIcon_->setVisible(!compact);
    scanHint_->setVisible(!compact && canScan());

    // One total per currency, in the order the currencies first appear.
    QStringList lines;
    const QMap<qint64, QString> codes = state.currencyCodes();
    for (const auto& [currency, amount] : state.totalsByCurrency()) lines << cartMoney(amount, codes.value(currency));
    // An empty cart still shows one line, "0", so the footer keeps its total label.
    if (lines.isEmpty()) lines << u"0"_s;
    fullFooter_->setVisible(!compact);
    compactFooter_->setVisible(compact);
    compactTotal_->setText(sales_texts::total() + u": "_s + lines.join(u"  ·  "_s));
    compactSell_->setText(sales_texts::sell());
    compactSell_->setEnabled(!state.lines.isEmpty() && !state.preparing);
    while (totals_.size() > lines.size()) delete totals_.takeLast();
    // Labels are reused and added or deleted until they match the number of currencies, so a cart
    // in UZS and USD has two.
    while (totals_.size() < lines.size()) {
        auto* l = plainLabel(u"boldTitle"_s, totalsBox_);
        l->setObjectName(u"posTotal"_s);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        totalsLayout_->addWidget(l);
        totals_ << l;
    }
    for (qsizetype i = 0; i < lines.size(); ++i) totals_[i]->setText(lines[i]);
    sell_->setText(vk ? sales_texts::sell() : sales_texts::sell() + u"  (Ctrl+Enter)"_s);
    sell_->setIcon(glyphIcon(icons::shoppingBag, Qt::white, 20));
    sell_->setBusy(state.preparing);
    // During preparation the button is busy and disabled, and sell() checks the same flag for the
    // shortcuts, which do not go through the button.
    sell_->setEnabled(!state.lines.isEmpty() && !state.preparing);
}

QStringList SalesPage::totalLines() const {
    QStringList out;
    for (QLabel* l : totals_) out << l->text();
    return out;
}

// ---- search and scanning -------------------------------------------------------------------

void SalesPage::onSearchChanged() {
    // A new text gives a new ranking, so the highlight returns to the best match at the top.
    highlight_ = 0;
    searchClear_->setIcon(
        glyphIcon(search_->text().isEmpty() ? icons::qrScanner : icons::close, AppColors::muted(), 18));
    searchTimer_.cancel();
    // Each change restarts the wait, so a word typed quickly leads to one request for its final
    // text. The clock is the window's own, so a test can advance it.
    searchTimer_ = OverlayHost::clockFor(this).after(
        posSearchDebounceMs, this, [this] { container_.notifier(posProductsProvider).setSearch(search_->text()); });
    refreshProducts();
}

void SalesPage::resetSearch() {
    // clear() would otherwise call onSearchChanged() and start the delayed search. The same steps
    // are done here by hand, with the provider told at once.
    const QSignalBlocker block(search_);
    search_->clear();
    searchTimer_.cancel();
    highlight_ = 0;
    searchClear_->setIcon(glyphIcon(icons::qrScanner, AppColors::muted(), 18));
    container_.notifier(posProductsProvider).setSearch(QString());
    search_->setFocus(Qt::OtherFocusReason);
    refreshProducts();
}

// Returns true when the key is used up. False lets the line edit have it, which is how ordinary
// letters and digits get into the field.
bool SalesPage::onSearchKey(QKeyEvent* key) {
    const int k = key->key();
    // Only the list's own keys need the list: every key typed or scanned passes through here.
    const bool listKey =
        k == Qt::Key_Down || k == Qt::Key_Up || ((k == Qt::Key_Plus || k == Qt::Key_Minus) && posIsNumpad(key));
    const QList<PosProduct> visible = listKey ? visibleProducts() : QList<PosProduct>();
    const int n = int(visible.size());
    const int at = n > 0 ? std::clamp(highlight_, 0, n - 1) : 0;
    if (k == Qt::Key_Down && n > 0) {
        // Down stops at the last row and Up at the first; the highlight does not wrap around.
        highlight_ = std::min(at + 1, n - 1);
        refreshProducts();
        revealHighlight();
        return true;
    }
    if (k == Qt::Key_Up && n > 0) {
        highlight_ = std::max(at - 1, 0);
        refreshProducts();
        revealHighlight();
        return true;
    }
    if (k == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier)) {
        focusCart();
        return true;
    }
    if (k == Qt::Key_Plus && posIsNumpad(key)) {
        // With no product to add, the plus goes on to the field as a character, whereas the pad's
        // minus below is swallowed either way.
        if (n == 0) return false;
        addFromRow(visible[at]);
        return true;
    }
    if (k == Qt::Key_Minus && posIsNumpad(key)) {
        if (n == 0) return true;
        const qint64 id = visible[at].id;
        // Takes 1 off the first line with this product; a quantity of 1 or less stays as it is.
        for (const auto& [lineKey, line] : cartNow().lines)
            if (line.product.id == id) {
                // Never removed this way: the cart's own keys remove a line.
                if (line.quantity > 1) setQty(lineKey, line.quantity - 1);
                break;
            }
        return true;
    }
    // Escape on an empty field is not taken here, so it can reach whatever handles it further out.
    if (k == Qt::Key_Escape && !search_->text().isEmpty()) {
        resetSearch();
        return true;
    }
    return false;
}

// Enter has three meanings, tried in order: the exact code of a visible product, an all-digit code
// to look up on the server, and else the highlighted product. After the wait self may be null,
// which means the page is gone.
QCoro::Task<> SalesPage::onSearchSubmitted() {
    QPointer<SalesPage> self(this);
    const QString text = search_->text().trimmed();
    // Four or more characters without a space may be a code. "cola" passes this test too, but it
    // matches no code exactly and is not all digits, so it ends at the highlighted product.
    if (text.size() >= 4 && !text.contains(u' ')) {
        for (const PosProduct& p : visibleProducts())
            if (p.code == text || p.barcode == text) {
                const PosProduct product = p;
                co_await add(product);
                // The field is emptied whether or not the add went through, since the code has
                // been understood.
                if (self) resetSearch();
                co_return;
            }
        const bool digits = std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (digits) {
            // An unknown number keeps its text so it can be corrected. It does not fall through to
            // the highlighted product, which would sell something else than the code asked for.
            const bool found = co_await lookupAndAdd(text);
            if (self && found) resetSearch();
            co_return;
        }
    }
    const QList<PosProduct> visible = visibleProducts();
    if (!visible.isEmpty()) {
        const PosProduct product = visible[std::clamp(highlight_, 0, int(visible.size()) - 1)];
        co_await add(product);
        if (!self) co_return;
        // The text stays but is selected, so Enter again adds one more, while the next letter
        // starts a new search.
        search_->selectAll();
    }
    if (self) search_->setFocus(Qt::OtherFocusReason);
}

// The result says whether the code was recognised, not whether the product went into the cart: it
// is true even if add() refused for lack of stock. Callers use it to decide about clearing the
// search.
QCoro::Task<bool> SalesPage::lookupAndAdd(QString code) {
    const qint64 shop = shopId();
    // One lookup at a time; a second one meanwhile gives false without a message. Without a shop
    // there is nothing to ask.
    if (lookupBusy_ || shop <= 0) co_return false;
    QPointer<SalesPage> self(this);
    lookupBusy_ = true;
    PosProductRepository& repository = container_.read(posProductRepositoryProvider);
    const ApiResult<PosProduct> found = co_await repository.lookupByCode(code.trimmed(), shop);
    if (!self) co_return false;
    // Released before add(), which may wait for a dialog; otherwise a lookup during that time
    // would be turned away.
    lookupBusy_ = false;
    if (found.isSuccess()) {
        const PosProduct product = found.data();
        const bool added = co_await add(product);
        if (self && added) showSuccess(this, product.label() + u' ' + sales_texts::scanAdded());
        co_return true;
    }
    // Any failed answer is shown as "not found" together with the code, so the cashier can compare
    // it with the label.
    showError(this, sales_texts::scanNotFound() + u": "_s + code);
    co_return false;
}

// Handles a complete scan wherever the focus is. It first undoes what the scanner's keys did to
// the cart or a field, then adds the product from the loaded items or through a lookup.
QCoro::Task<> SalesPage::onScan(QString code) {
    QPointer<SalesPage> self(this);
    // The burst's digits were the scan's, never a typed quantity.
    heldDigits_.clear();
    heldBurst_ = false;
    digitTimer_.cancel();
    // A quantity field being typed into took the scan's keys: its own value comes back.
    if (auto* qty = qobject_cast<QtyInput*>(QApplication::focusWidget()); qty && qty->text().contains(code))
        qty->setText(format::formatTradeQuantity(format::TradeValue(qty->value())));
    bool cleaning = false;
    // The scanner has typed its code into the search. It is removed with signals blocked, so no
    // filtering or delayed search for the barcode starts; resetSearch() at the end does the rest.
    if (search_->hasFocus() && search_->text().contains(code)) {
        const QSignalBlocker block(search_);
        search_->clear();
        searchTimer_.cancel();
        cleaning = true;
    }
    // A copy is kept because the product is still needed after the wait in add(), and the loaded
    // list may change meanwhile.
    std::optional<PosProduct> hit;
    // Looks through all loaded items, not the visible ones, so the text in the search field has no
    // influence on a scan.
    for (const PosProduct& p : container_.read(posProductsProvider).items)
        if (p.barcode == code || p.code == code) {
            hit = p;
            break;
        }
    if (hit) {
        const bool added = co_await add(*hit);
        if (self && added) showSuccess(this, hit->label() + u' ' + sales_texts::scanAdded());
    } else {
        co_await lookupAndAdd(code);
    }
    if (!self) co_return;
    // Clears a search the scan typed and also one that was there before, so the full list is back
    // for the next product.
    if (cleaning || (search_->hasFocus() && !search_->text().isEmpty())) resetSearch();
}

// Finds the units and currencies of a product in three places: in the product itself, in the
// cache, or from the server. Empty means the load failed or the page is gone, and add() then falls
// back to a plain line.
QCoro::Task<std::optional<ProductTradeCatalog>> SalesPage::catalogFor(PosProduct product) {
    if (std::optional<ProductTradeCatalog> own = ProductTradeCatalog::fromProduct(product)) co_return own;
    QPointer<SalesPage> self(this);
    const qint64 id = product.id;
    auto cached = catalogCache_.constFind(id);
    QFuture<std::optional<ProductTradeCatalog>> load;
    if (cached != catalogCache_.constEnd()) {
        load = *cached;
    } else {
        // Put into the cache before it is awaited, so that asks made meanwhile share it.
        auto promise = std::make_shared<QPromise<std::optional<ProductTradeCatalog>>>();
        promise->start();
        load = promise->future();
        catalogCache_.insert(id, load);
        const qint64 shop = shopId();
        PosProductRepository& repository = container_.read(posProductRepositoryProvider);
        // The lambda captures nothing and takes its values as parameters. A coroutine keeps its
        // parameters for its whole run, while captures would vanish with the lambda object at its
        // first wait.
        auto fetch = [](PosProductRepository& repo, qint64 shopId, qint64 productId,
                        std::shared_ptr<QPromise<std::optional<ProductTradeCatalog>>> p) -> QCoro::Task<> {
            const ApiResult<ProductTradeCatalog> r = co_await repo.catalog(shopId, productId);
            // A failure is also delivered, as an empty value, so those who wait on the shared
            // future are released in each case.
            p->addResult(r.isSuccess() ? std::optional(r.data()) : std::nullopt);
            p->finish();
        };
        // Runs apart from the caller that started it, because others may be waiting for the same
        // future.
        spawn(fetch(repository, shop, id, promise), this);
    }
    std::optional<ProductTradeCatalog> result = co_await load;
    if (!self) co_return std::nullopt;
    if (!result) {
        // A failed load is forgotten: a later ask tries again.
        const auto it = catalogCache_.constFind(id);
        // Another waiter may already have removed the failed entry and a retry may have put in a
        // new one. The entry is dropped just when it has finished and is empty, so a load still
        // running stays.
        if (it != catalogCache_.constEnd() && it->isFinished() && it->resultCount() > 0 && !it->result())
            catalogCache_.remove(id);
    }
    co_return result;
}

// ---- focus, selection ------------------------------------------------------------------------

void SalesPage::focusSearch() {
    // Digits still held back belong to the selected line, so they are applied before the focus
    // moves; then the typed number is forgotten.
    flushDigits();
    typedDigits_.clear();
    search_->setFocus(Qt::ShortcutFocusReason);
    refreshCart();
    refreshProducts();
}

void SalesPage::focusCart() {
    const PosCartState state = cartNow();
    // An empty cart takes no focus, so Tab in the search field leaves the cashier where he is.
    if (state.lines.isEmpty()) return;
    // Makes the selection explicit, so that a row is marked as soon as the cart has the focus,
    // starting with the first line if the old one is gone.
    if (!selected_ || !state.lines.contains(*selected_)) selected_ = state.lines.at(0).first;
    typedDigits_.clear();
    cartList_->setFocus(Qt::TabFocusReason);
    refreshCart();
    refreshProducts();
    revealSelected();
}

void SalesPage::selectLine(qsizetype index) {
    const PosCartState state = cartNow();
    if (state.lines.isEmpty()) return;
    // The index may lie outside the cart: callers pass at + 1 or at - 1 unchecked, and the clamp
    // keeps Down on the last line and Up on the first.
    selected_ = state.lines.at(std::clamp<qsizetype>(index, 0, state.lines.size() - 1)).first;
    // A number begun on one line must not continue on another: "1" here and "2" there would
    // otherwise make 12.
    typedDigits_.clear();
    refreshCart();
    revealSelected();
}

void SalesPage::revealSelected() {
    // Queued, because a row made just now has no place until the layout has run, and scrolling to
    // it earlier would miss. The index is worked out again at that time.
    QMetaObject::invokeMethod(
        this,
        [this] {
            const qsizetype at = selectedIndex(cartNow());
            if (at >= 0 && at < rows_.size()) cartScroll_->ensureWidgetVisible(rows_[at], 0, 0);
        },
        Qt::QueuedConnection);
}

void SalesPage::revealHighlight() {
    const QModelIndex at = model_->index(highlight_);
    list_->scrollTo(at, QAbstractItemView::EnsureVisible);
}

// ---- cart ------------------------------------------------------------------------------------

void SalesPage::addFromRow(const PosProduct& product) {
    QPointer<SalesPage> self(this);
    // As in catalogFor(), the coroutine lambda has no captures; page and product are parameters
    // and so live as long as it does.
    auto run = [](QPointer<SalesPage> page, PosProduct p) -> QCoro::Task<> {
        co_await page->add(p);
        // The focus goes back to the search even if the add was refused, so the next product can
        // be typed right away.
        if (page) page->search_->setFocus(Qt::OtherFocusReason);
    };
    spawn(run(self, product), this);
}

// Adds one piece. It checks the stock, gets the catalogue, then either counts up a plain line,
// raises an existing line, adds a line with default unit and currency, or opens the picker. The
// result is false when nothing was added.
QCoro::Task<bool> SalesPage::add(PosProduct product) {
    QPointer<SalesPage> self(this);
    double inCart = 0;
    for (const auto& [key, line] : cartNow().lines)
        if (line.product.id == product.id) inCart += line.quantity;
    // The lines of a product share its stock, so they are counted together. With 5 in stock and 5
    // in the cart, 5 + 1 > 5 refuses; a product whose stock is not tracked passes.
    if (!mayOversell() && product.tracksStock && inCart + 1 > product.stock) {
        warnOutOfStock();
        co_return false;
    }
    const std::optional<ProductTradeCatalog> catalog = co_await catalogFor(product);
    if (!self) co_return false;
    PosCartNotifier& notifier = cart();
    // Without a catalogue, or with one that lacks this flag, the product gets a plain line whose
    // key is the product id alone. A failed load ends here too, so the sale can go on.
    if (!catalog || !catalog->unitsCurrenciesV1) {
        notifier.increment(product);
        selected_ = PosLineKey(product.id);
        refreshCart();
        co_return true;
    }
    // The line's quantity as it stands now: an earlier add may have raised it meanwhile.
    for (const auto& [key, line] : cartNow().lines)
        if (line.product.id == product.id) {
            notifier.setLineQuantity(key, line.quantity + 1);
            selected_ = key;
            refreshCart();
            co_return true;
        }
    // False means that no default could be chosen, and the picker below asks the cashier instead.
    if (notifier.addDefaultTrade(product, *catalog)) {
        const PosCartState now = cartNow();
        // The new line stands last, so it becomes the selected one and the cart keys act on it.
        if (!now.lines.isEmpty()) selected_ = now.lines.at(now.lines.size() - 1).first;
        refreshCart();
        co_return true;
    }
    co_return co_await pickTrade(product, *catalog, std::nullopt);
}

void SalesPage::setQty(PosLineKey key, double quantity) {
    const PosCartState state = cartNow();
    // The pointer leads into the local copy of the state, so it stays valid while the cart is
    // changed below.
    const PosCartLine* line = state.lines.find(key);
    if (!line) return;
    // Just a rise is checked. Lowering must remain possible even when the cart already holds more
    // than the stock.
    if (!mayOversell() && quantity > line->quantity) {
        double others = 0;
        // Adds up the other lines of the same product. With a stock of 10 and 4 in another line, 7
        // here makes 11 and is refused.
        for (const auto& [k, l] : state.lines)
            if (l.product.id == line->product.id && !(k == key)) others += l.quantity;
        if (line->product.tracksStock && others + quantity > line->product.stock) {
            warnOutOfStock();
            // The cart has not changed and so reports nothing; the redraw puts the old quantity
            // back into the field that was edited.
            refreshCart();
            return;
        }
    }
    cart().setLineQuantity(key, quantity);
    refreshCart();
}

void SalesPage::warnOutOfStock() { showError(this, sales_texts::stockBlocked()); }

QCoro::Task<> SalesPage::editLine(PosLineKey key) {
    QPointer<SalesPage> self(this);
    const PosCartState state = cartNow();
    const PosCartLine* found = state.lines.find(key);
    if (!found) co_return;
    const PosCartLine line = *found;
    // A plain line has just a price to edit, so a small dialog is enough. A structured line has
    // unit, currency and quantity as well and goes to the trade picker.
    if (!line.isStructured()) {
        const QString code = line.currencyCode.value_or(line.product.currencyCode.value_or(QString()));
        const std::optional<PriceEditResult> result =
            co_await showPriceEditDialog(this, code, posPlainPrice(line.unitPrice()));
        if (!self || !result) co_return;
        // The cart gets its price first and on its own; changing the product's price in the
        // catalogue is a separate wish, and its failure leaves the cart's price in place.
        cart().setLinePrice(key, result->price);
        if (result->updateCatalog) co_await updateCatalogPrice(line.product.id, result->price);
        co_return;
    }
    const std::optional<ProductTradeCatalog> catalog = co_await catalogFor(line.product);
    if (!self || !catalog) co_return;
    co_await pickTrade(line.product, *catalog, key);
}

QCoro::Task<> SalesPage::updateCatalogPrice(qint64 productId, double price) {
    QPointer<SalesPage> self(this);
    auto updating = updateProductPrice(container_, productId, price);
    const bool updated = co_await std::move(updating);
    if (self && !updated) showError(this, sales_texts::priceCatalogFailed());
}

// Opens the trade picker for a new line when lineKey is empty, or for an existing line, whose
// present unit, currency, quantity and price are then the starting values. True means the cart has
// taken the choice.
QCoro::Task<bool> SalesPage::pickTrade(PosProduct product, ProductTradeCatalog catalog,
                                       std::optional<PosLineKey> lineKey) {
    QPointer<SalesPage> self(this);
    const PosCartState state = cartNow();
    // Null both for a new line and for a key no longer in the cart; the picker then starts from
    // the product's defaults.
    const PosCartLine* line = lineKey ? state.lines.find(*lineKey) : nullptr;
    TradePickerInput input;
    input.title = product.label();
    input.catalog = catalog;
    if (line && line->unitOption)
        input.initialUnitOptionId = line->unitOption->id;
    else if (const auto unit = catalog.saleUnitFor(product))
        input.initialUnitOptionId = unit->id;
    if (line)
        input.initialCurrencyId = line->currencyId ? line->currencyId : line->product.currencyId;
    else
        input.initialCurrencyId = catalog.saleCurrencyFor(product);
    // The text of the quantity is reused as it was entered; a new line begins with 1.
    input.initialQuantity = line && line->quantityText ? *line->quantityText : u"1"_s;
    input.initialUnitPrice = line ? line->unitPriceText : cart().tierPriceFor(product, catalog);
    input.priceType = state.wholesale ? u"wholesale"_s : u"sale"_s;
    input.allowPriceEdit = canEditPrice();
    const std::optional<ProductTradeSelection> chosen = co_await showTradePickerDialog(this, input);
    if (!self || !chosen) co_return false;
    // The cart checks the choice itself and gives a reason when it refuses; the cart is then
    // treated as unchanged.
    const std::optional<QString> refused = cart().selectTrade(product, *chosen, catalog, lineKey);
    if (refused) {
        showError(this, sales_texts::invalidQuantity());
        co_return false;
    }
    const PosCartState now = cartNow();
    if (!now.lines.isEmpty()) selected_ = now.lines.at(now.lines.size() - 1).first;
    refreshCart();
    co_return true;
}

void SalesPage::clearCart() {
    // Taken before clearing, since it is what the undo hands back. While a sale is being prepared
    // the cart must not be emptied under it.
    const PosCartState kept = cartNow();
    if (kept.preparing) return;
    cart().clear();
    preDiscount_.clear();
    selected_.reset();
    typedDigits_.clear();
    // An older toast may still offer an undo of its own, which would bring back an earlier cart.
    if (auto* host = OverlayHost::of(this)) host->hideToast();
    QPointer<SalesPage> self(this);
    showActionToast(
        this, sales_texts::cartCleared(), sales_texts::undo(),
        [self, kept] {
            if (self) self->cart().restore(kept);
        },
        posUndoMs);
}

void SalesPage::setWholesale(bool on) {
    // The remembered prices belong to the tier that is being left. Kept, they would be the base
    // for the next discount in the new tier.
    preDiscount_.clear();
    cart().setWholesale(on);
}

void SalesPage::flashStockHint() {
    QToolTip::hideText();
    stockHint_->showUnder(stockWarn_, sales_texts::negativeStockBanner());
    // A new press restarts the time the hint stays.
    stockHintTimer_.cancel();
    stockHintTimer_ = OverlayHost::clockFor(this).after(posStockHintMs, this, [this] {
        QToolTip::hideText();
        stockHint_->fadeOut();
    });
}

void SalesPage::sell() {
    const PosCartState state = cartNow();
    // The button, F9 and Ctrl+Enter all lead here. The preparing flag stops a second press from
    // starting the same sale again.
    if (state.lines.isEmpty() || state.preparing) return;
    spawn(runSale(), this);
}

// Prepares the sale, opens the checkout, then clears the cart and shows the receipt. The cart is
// emptied just after the checkout has returned an id, so each earlier exit leaves it with the
// cashier.
QCoro::Task<> SalesPage::runSale() {
    QPointer<SalesPage> self(this);
    PosCartNotifier& notifier = cart();
    auto preparing = notifier.prepareSale(shopId(), args_.clientId, args_.clientName, args_.clientPhone);
    const SalePreparation prepared = co_await std::move(preparing);
    if (!self) co_return;
    switch (prepared.result) {
    case SalePreparationResult::ready: break;
    // Ends without a message, unlike the three failures below.
    case SalePreparationResult::none: co_return;
    case SalePreparationResult::unitStale:
        showError(this, sales_texts::unitStale());
        // Units and prices are read afresh; the cart stays as it is.
        catalogCache_.clear();
        spawn(container_.notifier(posProductsProvider).load(), this);
        co_return;
    case SalePreparationResult::offline: showError(this, sales_texts::offline()); co_return;
    case SalePreparationResult::failed: showError(this, sales_texts::errorOccurred()); co_return;
    }

    const SaleCheckoutLauncher launch = container_.read(saleCheckoutLauncherProvider);
    // Dereferences the prepared arguments, so a preparation that reports ready must carry them.
    auto checkout = launch(container_, this, *prepared.args, checkoutOptions(prepared.args->listId.value_or(0)));
    const std::optional<qint64> debtId = co_await std::move(checkout);
    // Closed without a sale: the cart keeps what the dialog changed.
    if (!self || !debtId) co_return;

    cart().clear();
    preDiscount_.clear();
    selected_.reset();
    typedDigits_.clear();
    // The checkout has reloaded the product list along with the rest of what a sale changes.
    if (args_.clientId) {
        // Last prices and frequent products have changed with this sale, and the page may stay
        // open for the same client.
        container_.invalidate(clientProductStatsProvider(*args_.clientId));
        container_.invalidate(clientFrequentProductsProvider(*args_.clientId));
    }
    auto receipt = showSaleReceiptDialog(container_, this, *debtId);
    // Waits until the receipt is closed, so the focus goes to the search for the next sale and not
    // away from the receipt.
    co_await std::move(receipt);
    if (!self) co_return;
    focusSearch();
}

// Tells the checkout what it may change in this cart. The rights are fixed when it opens, while
// the callbacks read the cart when they are called. They hold a QPointer, as they may outlive the
// page.
SaleCheckoutOptions SalesPage::checkoutOptions(qint64 listId) {
    const PosCartState state = cartNow();
    const bool editable = canEditPrice();
    const bool structured = state.hasStructuredLines();
    QPointer<SalesPage> self(this);
    SaleCheckoutOptions o;
    o.lockClient = args_.clientId.has_value();
    o.currencyCodes = state.currencyCodes();
    // Editing by product id works here because a plain line's key is the product id. One
    // structured line in the cart switches the whole checkout to the picker variant below.
    if (editable && !structured) {
        o.currentUnitPrice = [self](qint64 productId) -> std::optional<double> {
            if (!self) return std::nullopt;
            const PosCartState now = self->cartNow();
            const PosCartLine* line = now.lines.find(PosLineKey(productId));
            return line ? std::optional(line->unitPrice()) : std::nullopt;
        };
        o.onEditUnitPrice = [self, listId](qint64 productId, double price, bool updateCatalog) {
            return editUnitPrice(self, listId, productId, price, updateCatalog);
        };
    }
    if (editable && structured)
        o.onEditStructuredPrice = [self, listId](qint64 productId) {
            return editStructuredPrice(self, listId, productId);
        };
    if (editable)
        o.onApplyDiscount = [self, listId](std::optional<double> amount, std::optional<double> percent) {
            return applySaleDiscount(self, listId, amount, percent);
        };
    // A fixed amount needs one currency to be taken from; in a cart with several, just a
    // percentage makes sense.
    o.allowDiscountAmount = editable && !state.hasMixedCurrencies();
    o.discountCurrencyCode = state.currencyCode();
    o.preDiscountTotal = [self]() -> std::optional<double> { return self ? self->preDiscountTotal() : std::nullopt; };
    return o;
}

// The total the lines would have without discounts, for display beside the reduced one. It is
// empty when no discount was given or the currencies differ and cannot be summed.
std::optional<double> SalesPage::preDiscountTotal() const {
    const PosCartState state = cartNow();
    if (preDiscount_.isEmpty() || state.hasMixedCurrencies()) return std::nullopt;
    double sum = 0;
    // A line without a remembered price counts with its present one. Example: 3 pieces once at 100
    // and now at 90, plus one untouched at 50, give 300 + 50 = 350. Each line is rounded before
    // adding.
    for (const auto& [key, line] : state.lines)
        sum += round2(preDiscount_.value(key, line.unitPrice()) * line.quantity);
    return sum;
}

QCoro::Task<std::optional<SaleResync>> SalesPage::editUnitPrice(QPointer<SalesPage> page, qint64 listId,
                                                                qint64 productId, double price, bool updateCatalog) {
    // The page comes as a guarded pointer, since the checkout may call this after it is gone.
    // Empty then tells the checkout that there is nothing to take over.
    if (!page) co_return std::nullopt;
    auto setting = setSalePrice(page->container_, page->cartKey_, listId, productId, price, updateCatalog);
    const SalePriceOutcome outcome = co_await std::move(setting);
    if (!page) co_return std::nullopt;
    // The price in the sale and the one in the catalogue are separate results: a failed catalogue
    // is reported, and the sale's new figures are still returned.
    if (outcome.catalogFailed) showError(page, sales_texts::priceCatalogFailed());
    co_return outcome.resync;
}

QCoro::Task<std::optional<SaleResync>> SalesPage::editStructuredPrice(QPointer<SalesPage> page, qint64 listId,
                                                                      qint64 productId) {
    if (!page) co_return std::nullopt;
    // The line is copied out, because the cart may change while the catalogue loads and the picker
    // is open. Of several lines with this product the first is taken.
    std::optional<std::pair<PosLineKey, PosCartLine>> found;
    for (const auto& [key, line] : page->cartNow().lines)
        if (line.product.id == productId) {
            found = std::pair(key, line);
            break;
        }
    if (!found) co_return std::nullopt;
    const std::optional<ProductTradeCatalog> catalog = co_await page->catalogFor(found->second.product);
    if (!page || !catalog) co_return std::nullopt;
    co_await page->pickTrade(found->second.product, *catalog, found->first);
    if (!page) co_return std::nullopt;
    // Whatever the picker did, the sheet follows the cart.
    auto resync = resyncSale(page->container_, page->cartKey_, listId);
    std::optional<SaleResync> synced = co_await std::move(resync);
    if (!page) co_return std::nullopt;
    co_return synced;
}

QCoro::Task<SaleDiscountAnswer> SalesPage::applySaleDiscount(QPointer<SalesPage> page, qint64 listId,
                                                             std::optional<double> amount,
                                                             std::optional<double> percent) {
    if (!page) co_return SaleDiscountAnswer{std::nullopt, sales_texts::discountFailed()};
    // The prices before any discount are kept, so that discounts replace each other.
    QList<SaleDiscountLine> lines;
    for (const auto& [key, line] : page->cartNow().lines) {
        // Stored just the first time a line is discounted. With a price of 100 and 10 % off the
        // line stands at 90; a later 20 % is still given 100 as its base, so it does not pile up
        // to 72.
        if (!page->preDiscount_.contains(key)) page->preDiscount_.insert(key, line.unitPrice());
        lines << SaleDiscountLine{key, page->preDiscount_.value(key, 0), line.quantity, line.isStructured()};
    }
    auto discounting = discountSale(page->container_, page->cartKey_, listId, std::move(lines), amount, percent);
    const SaleDiscountOutcome outcome = co_await std::move(discounting);
    if (!page) co_return SaleDiscountAnswer{std::nullopt, sales_texts::discountFailed()};
    switch (outcome.result) {
    case SaleDiscountResult::applied: co_return SaleDiscountAnswer{outcome.resync, std::nullopt};
    // The message names the amount when just an amount was entered, and is the general one
    // otherwise.
    case SaleDiscountResult::invalid:
        co_return SaleDiscountAnswer{
            std::nullopt, amount && !percent ? sales_texts::discountAmountInvalid() : sales_texts::discountInvalid()};
    case SaleDiscountResult::failed: break;
    }
    co_return SaleDiscountAnswer{std::nullopt, sales_texts::discountFailed()};
}

// ---- cart keys -------------------------------------------------------------------------------

void SalesPage::typedDigit(QChar digit) {
    const PosCartState state = cartNow();
    const qsizetype at = selectedIndex(state);
    if (at < 0) return;
    // Digits build up a number and each one is applied at once: "1" then "2" sets the quantity to
    // 1 and then to 12. Leading zeros are removed below, so a first "0" does nothing.
    QString candidate = typedDigits_ + digit;
    while (candidate.startsWith(u'0')) candidate.remove(0, 1);
    // Limits the number to seven digits; an eighth is ignored and the quantity stays.
    if (candidate.isEmpty() || candidate.size() > 7) return;
    typedDigits_ = candidate;
    setQty(state.lines.at(at).first, candidate.toDouble());
}

void SalesPage::typedBackspace() {
    const PosCartState state = cartNow();
    const qsizetype at = selectedIndex(state);
    if (at < 0) return;
    // If nothing was typed on this line yet, the shown quantity is the starting point: 125 becomes
    // 12.
    QString start = typedDigits_.isEmpty() ? posQuantityDigits(state.lines.at(at).second.quantity) : typedDigits_;
    start.chop(1);
    typedDigits_ = start;
    const double value = start.isEmpty() ? 0 : start.toDouble();
    // Deleting the last digit leaves the quantity alone instead of setting it to 0; the next digit
    // then starts a new number.
    if (value > 0) setQty(state.lines.at(at).first, value);
}

// Settles the digits held back by onCartKey(). A single keystroke becomes part of the quantity,
// while digits of a burst are dropped, because onScan() gets the same code as a whole.
void SalesPage::flushDigits() {
    digitTimer_.cancel();
    // Both fields are emptied before the digits are applied, so nothing is applied twice if this
    // is called again.
    const QString held = std::exchange(heldDigits_, QString());
    const bool burst = std::exchange(heldBurst_, false);
    if (burst) return;
    for (QChar d : held) typedDigit(d);
}

// Returns true when the key is used up. Digits are held for a moment before they count, since a
// scan begins with the same keys as a typed quantity.
bool SalesPage::onCartKey(QKeyEvent* key) {
    const PosCartState state = cartNow();
    const int k = key->key();
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    Clock& clock = OverlayHost::clockFor(this);
    const qint64 now = clock.nowMs();
    // A key this close after a held digit makes both part of a scanner burst.
    const bool inBurst = lastCartKeyMs_ >= 0 && now - lastCartKeyMs_ <= posKeyGapMs;
    lastCartKeyMs_ = now;
    // Example: digits at 0 and 30 ms are a burst and will be dropped. At 0 and 200 ms the timer
    // has already applied the first, so nothing is held and the second stands alone.
    if (!heldDigits_.isEmpty() && inBurst) heldBurst_ = true;

    if (state.lines.isEmpty()) {
        if (k == Qt::Key_Tab || k == Qt::Key_Backtab) {
            focusSearch();
            return true;
        }
        // Escape moves the focus to the search but is reported as not handled, so the event still
        // travels on.
        if (k == Qt::Key_Escape) focusSearch();
        return false;
    }
    const qsizetype at = selectedIndex(state);
    if (const std::optional<QChar> digit = posDigitOf(key); digit && !shift) {
        heldDigits_ += *digit;
        digitTimer_.cancel();
        // Restarted by each digit and one millisecond longer than the gap, so a key exactly 80 ms
        // later still meets the held digits and marks the burst.
        digitTimer_ = clock.after(posKeyGapMs + 1, this, [this] { flushDigits(); });
        return true;
    }
    // Another key ends the waiting, so a typed number is applied before the key acts. If this key
    // belongs to the burst itself, such as a scanner's closing Enter, the digits are dropped.
    if (!heldDigits_.isEmpty()) flushDigits();
    const PosLineKey selectedKey = state.lines.at(at).first;
    const PosCartLine selectedLine = state.lines.at(at).second;
    switch (k) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape: focusSearch(); return true;
    case Qt::Key_Down: selectLine(at + 1); return true;
    case Qt::Key_Up: selectLine(at - 1); return true;
    case Qt::Key_Home: selectLine(0); return true;
    case Qt::Key_End: selectLine(state.lines.size() - 1); return true;
    case Qt::Key_Backspace: typedBackspace(); return true;
    default: break;
    }
    if (k == Qt::Key_Plus && posIsNumpad(key)) {
        typedDigits_.clear();
        // Before this the line may have been the target just because it is the first; now it is
        // also marked as selected.
        selected_ = selectedKey;
        setQty(selectedKey, selectedLine.quantity + 1);
        return true;
    }
    // Minus counts from the main row as well as from the pad, as no text is typed here. A quantity
    // of 1 stays, and Delete is the key that removes a line.
    if (k == Qt::Key_Minus) {
        typedDigits_.clear();
        selected_ = selectedKey;
        if (selectedLine.quantity > 1) setQty(selectedKey, selectedLine.quantity - 1);
        return true;
    }
    if (k == Qt::Key_Delete && shift) {
        // The key is swallowed while a sale is being prepared, so that it does not fall through to
        // the plain Delete below and remove a line.
        if (state.preparing) return true;
        clearCart();
        focusSearch();
        return true;
    }
    if (k == Qt::Key_Delete) {
        typedDigits_.clear();
        cart().removeLine(selectedKey);
        const PosCartState after = cartNow();
        if (after.lines.isEmpty()) {
            selected_.reset();
            focusSearch();
        } else {
            // The selection goes to the line that moved up into the gap, or to the new last one:
            // after deleting index 2 of three lines, index 1 is selected. So Delete can be pressed
            // repeatedly.
            selected_ = after.lines.at(std::min<qsizetype>(at, after.lines.size() - 1)).first;
            refreshCart();
        }
        return true;
    }
    return false;
}

// ---- events ----------------------------------------------------------------------------------

// The heads over the columns the rows are painted in.
void SalesPage::placeListHead() {
    // A made-up row as wide as the viewport. It is run through the same columns() as the painted
    // ones, so the heads follow each change of that layout.
    const QRect row(0, 0, list_->viewport()->width(), PosProductRowDelegate::rowHeight);
    const bool wide = !cartNow().lines.isEmpty();
    const PosProductRowDelegate::Columns c = PosProductRowDelegate::columns(row, wide, delegate_->stockTextWidth());
    const int left = headProduct_->parentWidget()->layout()->contentsMargins().left();
    // A name column cut narrow still shows its whole head, pushing the stock's a little along.
    // Measured on the text: a label held at a fixed width reports that width as its hint.
    const auto textWidth = [](const QLabel* label) {
        return int(std::ceil(QFontMetricsF(label->font()).horizontalAdvance(label->text()))) + 8;
    };
    // With a margin of 56 and the stock column at 300 the name's head gets 244, or more if its own
    // text needs it.
    const int product = std::max(c.stock.left() - left, textWidth(headProduct_));
    headProduct_->setFixedWidth(product);
    // Reaches up to the price column. What the name's head took beyond its column is subtracted,
    // so the price's head does not move unless the stock's text itself is too long.
    headStock_->setFixedWidth(std::max(textWidth(headStock_), c.price.left() - left - product));
}

bool SalesPage::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == list_->viewport() && type == QEvent::Resize) placeListHead();
    if (watched == search_ || watched == cartList_) {
        // Both marks depend on the focus, the highlighted product on the search and the selected
        // line on the cart, so either change redraws both sides.
        if (type == QEvent::FocusIn || type == QEvent::FocusOut) {
            refreshCart();
            refreshProducts();
        }
        if (type == QEvent::ShortcutOverride) {
            // Keys the handlers below take must not fire a page shortcut first.
            auto* key = static_cast<QKeyEvent*>(event);
            if (watched == cartList_ && key->key() == Qt::Key_Delete) {
                // Accepting this event makes Qt deliver the key as an ordinary key press instead
                // of looking for a shortcut; the press then reaches onCartKey().
                event->accept();
                return false;
            }
        }
        if (type == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Keys that a quantity field inside a row leaves unused travel up to the cart list.
            // The focus check keeps them from acting as cart keys while that field is being
            // edited.
            const bool handled =
                watched == search_ ? onSearchKey(key) : (QApplication::focusWidget() == cartList_ && onCartKey(key));
            if (handled) {
                event->accept();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SalesPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

void SalesPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Just the first show sets the focus and the search; a page shown again keeps what the cashier
    // left in it.
    if (focusedOnce_) return;
    focusedOnce_ = true;
    // After the first frame: the search of the list, kept from a previous visit, comes back.
    QPointer<SalesPage> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self) return;
            const QString kept = self->container_.read(posProductsProvider).search;
            if (!kept.isEmpty()) {
                // The provider already holds this search, so setting the text must not start the
                // delayed request or move the highlight.
                const QSignalBlocker block(self->search_);
                self->search_->setText(kept);
            }
            self->search_->setFocus(Qt::OtherFocusReason);
            self->refreshProducts();
        },
        Qt::QueuedConnection);
}

}  // namespace sales
