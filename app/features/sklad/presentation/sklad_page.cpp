/*
 * Shows one page of the shop's products as a table with search, filters, folders and a pager, and
 * turns the same table into a picker for a goods receipt. Data runs in a circle: the controls
 * change the query or price-column providers, their listeners call refresh, and refresh writes the
 * model and the widgets' state. The page itself holds selection_, cart_ and cartMode_; after a
 * change to the first two, selectionChanged or cartChanged must run so that the table follows.
 * Work that waits for a dialog or the server keeps a QPointer to the page, which may be gone by
 * then.
 */
#include "features/sklad/presentation/sklad_page.h"

#include "core/desktop/barcode_scanner_listener.h"
#include "core/desktop/freed_memory.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/sklad/export/products_export.h"
#include "features/sklad/export/products_export_button.h"
#include "features/sklad/presentation/create_product_dialog.h"
#include "features/sklad/presentation/kirim_cart_panel.h"
#include "features/sklad/presentation/product_folder_widgets.h"
#include "features/sklad/presentation/product_row_delegate.h"
#include "features/sklad/presentation/product_table_header.h"
#include "features/sklad/presentation/product_table_model.h"
#include "features/sklad/sklad_controller.h"
#include "features/sklad/sklad_hooks.h"
#include "features/sklad/sklad_routes.h"
#include "features/sklad/sklad_texts.h"
#include "router/navigator.h"
#include "shared/format/display_text.h"
#include "shared/l10n/l10n.h"
#include "shared/virtual_keyboard/vk_settings.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/long_press.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QAction>
#include <QtGui/QActionGroup>
#include <QtGui/QKeyEvent>
#include <QtGui/QShortcut>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// The menu's order, which is not the enum's.
const QList<SkladSort>& skladSortMenu() {
    // A position in this list is also the position in the sort box and in the filters menu:
    // retranslate fills the box from it, and a chosen index is turned back into a sort through it.
    static const QList<SkladSort> order{SkladSort::none,        SkladSort::nameAsc,   SkladSort::quantityDesc,
                                        SkladSort::quantityAsc, SkladSort::priceDesc, SkladSort::priceAsc};
    return order;
}

// Gives the label in the language of the moment, so entries already added to the sort box stay in
// the old language until retranslate fills it again.
QString skladSortLabel(SkladSort s) {
    switch (s) {
    case SkladSort::none: return l10n::tr(u"По умолчанию", u"Standart tartib");
    case SkladSort::nameAsc: return l10n::tr(u"По названию (А-Я)", u"Nomi bo'yicha (A-Z)");
    case SkladSort::quantityDesc: return l10n::tr(u"Остаток: больше сначала", u"Qoldiq: ko'proq avval");
    case SkladSort::quantityAsc: return l10n::tr(u"Остаток: меньше сначала", u"Qoldiq: kamroq avval");
    case SkladSort::priceDesc: return l10n::tr(u"Сначала дороже", u"Qimmatroq avval");
    case SkladSort::priceAsc: return l10n::tr(u"Сначала дешевле", u"Arzonroq avval");
    }
    // Reached only by a value that none of the cases names.
    return {};
}

// Tells the number pad's plus and minus, which change the cart, from those of the main keys, which
// must still reach the search field as text.
bool skladIsNumpad(const QKeyEvent* key) { return key->modifiers() & Qt::KeypadModifier; }

// Removes every occurrence of code from a field the scanner typed into.
void stripScanned(QLineEdit* edit, const QString& code) {
    // A field without the code is left alone, as setText would move the cursor for nothing.
    // setText emits textChanged but not textEdited, so taking a code out starts no new search
    // delay; if the field ends up empty, the textChanged handler clears the search.
    if (!edit || code.isEmpty() || !edit->text().contains(code)) return;
    QString text = edit->text();
    text.remove(code);
    edit->setText(text);
}
}  // namespace

// The order matters: the widgets are built first, then the listeners are added, and the first
// refresh comes last, since refresh writes to nearly everything the build steps create.
SkladPage::SkladPage(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(u"skladPage"_s);
    setFocusPolicy(Qt::ClickFocus);
    wantedColumns_.fill(true);  // until the first refresh says otherwise
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto* header = new QWidget(this);
    buildHeader(header);
    column->addWidget(header);

    const SkladHooks& hooks = container_.read(skladHooksProvider);
    if (hooks.kirimDraftsBannerHook) {
        // The banner shows and hides itself; the box gives way to cart mode.
        banner_ = new QWidget(this);
        auto* bannerColumn = new QVBoxLayout(banner_);
        bannerColumn->setContentsMargins(0, 0, 0, 0);
        // The hook may return null. Later code that restyles the built banner therefore checks
        // bannerBuilt_ first, apart from its checks of the box around it.
        if (QWidget* built = hooks.kirimDraftsBannerHook(container_, banner_)) {
            bannerBuilt_ = built;
            bannerColumn->addWidget(built);
        }
        column->addWidget(banner_);
    }

    // The order of adding is fixed: 0 is the spinner, 1 the notice of no access, 2 the page
    // proper. refresh chooses among them by these numbers.
    content_ = new QStackedWidget(this);
    auto* spinnerBox = new QWidget(content_);
    auto* spinnerColumn = new QVBoxLayout(spinnerBox);
    spinnerColumn->addWidget(new Spinner(36, 4, {}, spinnerBox), 0, Qt::AlignCenter);
    content_->addWidget(spinnerBox);

    noPermission_ = new NoAccessView(content_);
    content_->addWidget(noPermission_);

    auto* main = new QWidget(content_);
    auto* mainRow = new QHBoxLayout(main);
    mainRow->setContentsMargins(0, 0, 0, 0);
    mainRow->setSpacing(16);
    mainRow->addWidget(buildBody(), 1);
    KirimCartPanel::Callbacks callbacks;
    // The panel changes nothing in the cart by itself. It reports what was edited, the page finds
    // the item in cart_ by product id, and cartChanged hands the new list back to the panel and
    // the table.
    callbacks.quantity = [this](const SkladKirimItem& item, double q) { setKirimQty(item.product, q); };
    // The cost is kept as the text that was typed; it is not turned into a number here.
    callbacks.cost = [this](const SkladKirimItem& item, const QString& text) {
        for (SkladKirimItem& it : cart_)
            if (it.product.id == item.product.id) it.cost = text;
        cartChanged();
    };
    callbacks.clear = [this] {
        cart_.clear();
        cartChanged();
    };
    callbacks.submit = [this] { spawn(submitKirim(), this); };
    if (hooks.openKirimHook)
        callbacks.history = [this] {
            // Read again at the click instead of being captured, so that the hook in force at that
            // moment is the one that runs.
            const SkladHooks& h = container_.read(skladHooksProvider);
            if (h.openKirimHook) spawn(h.openKirimHook(container_, this), this);
        };
    cartPanel_ = new KirimCartPanel(std::move(callbacks), main);
    cartPanel_->setFixedWidth(420);
    cartPanel_->hide();
    mainRow->addWidget(cartPanel_);
    content_->addWidget(main);
    column->addWidget(content_, 1);

    hint_ = plainLabel(u"caption"_s, this, true);
    hint_->setObjectName(u"skladHint"_s);
    column->addWidget(hint_);

    auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    // The shortcut works while the focus is on the page or on a widget inside it, so it does not
    // fire from elsewhere in the window.
    f2->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f2, &QShortcut::activated, this, [this] { search_->setFocus(Qt::ShortcutFocusReason); });
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, [this] {
        // Outside cart mode the key does nothing here. In cart mode it takes the same way out as
        // the toggle button, with its question when the cart is not empty.
        if (cartMode_) spawn(toggleKirimMode(), this);
    });

    ScannerOptions options;
    options.minLength = 4;
    options.maxKeyGapMs = 80;
    // A scan is caught in the search field too: its digits are taken back out of the field.
    options.ignoreWhileEditing = false;
    scanner_ = new BarcodeScannerListener(
        this, [this](const QString& code) { spawn(onScan(code), this); }, options);

    // One listener serves all these providers because refresh reads every value afresh; it does
    // not matter which changed or in what order. A provider newly read in refresh needs a line
    // here too, or its change shows only when something else causes a refresh.
    const auto again = [this] { refresh(); };
    subs_ += container_.listen(capabilitiesProvider, again);
    subs_ += container_.listen(currentCapabilitiesProvider, again);
    subs_ += container_.listen(skladProductsProvider, again);
    subs_ += container_.listen(skladPriceColumnsProvider, again);
    subs_ += container_.listen(productFoldersProvider, again);
    subs_ += container_.listen(currentShopInfoProvider, again);
    // The hint line gives way to the on-screen keyboard.
    subs_ += container_.listen(vkOpenProvider, again);
    subs_ += container_.listen(vkDockedShownProvider, again);
    // Another query means other rows, so the highlight returns to the first one. Clearing the
    // field below runs clearSearch, which finds the query's search already empty and does not set
    // it again, so the two cannot call each other without end.
    subs_ += container_.listen(skladQueryProvider, [this](const SkladQuery& q) {
        highlight_ = 0;
        // Cleared elsewhere (clear filters, another shop): the field follows, unless a typed
        // search is still on its way.
        if (q.search.isEmpty() && !search_->text().trimmed().isEmpty() && !searchTimer_.active()) search_->clear();
        refresh();
    });
    // The ticks belong to the products of the shop that was left, and would otherwise be assigned
    // to folders under the new shop's id.
    subs_ += container_.listen(selectedShopProvider.select(&selectedShopId), [this] {
        selection_.clear();
        selectionChanged();
    });
    // The texts come first: this fills the sort box, in which refresh then picks the current
    // entry.
    retranslate();
    refresh();
}

// Its table may have held many thousand products.
SkladPage::~SkladPage() { freedmemory::releaseSoon(); }

Clock& SkladPage::clock() const { return OverlayHost::clockFor(this); }

// The buttons are made without texts. retranslate gives them theirs, except the goods-receipt
// toggle, whose text depends on cart mode and is set by refresh.
void SkladPage::buildHeader(QWidget* into) {
    auto* row = new QHBoxLayout(into);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    title_ = plainLabel(u"largeTitle"_s, into);
    count_ = plainLabel(u"secondary"_s, into);
    count_->setObjectName(u"skladCount"_s);
    row->addWidget(title_);
    row->addWidget(count_);
    row->addStretch(1);
    scannerIcon_ = new IconWidget(icons::qrScanner, 22, into);
    row->addWidget(scannerIcon_);
    catalogImport_ = new AppButton(AppButton::Variant::Outlined, into);
    connect(catalogImport_, &QPushButton::clicked, this,
            [this] { container_.read(navigatorProvider).push(SkladRoutes::catalogImport.toString()); });
    row->addWidget(catalogImport_);
    kirimToggle_ = new AppButton(AppButton::Variant::Outlined, into);
    kirimToggle_->setObjectName(u"skladKirimToggle"_s);
    connect(kirimToggle_, &QPushButton::clicked, this, [this] { spawn(toggleKirimMode(), this); });
    row->addWidget(kirimToggle_);
    create_ = new AppButton(AppButton::Variant::Filled, into);
    create_->setObjectName(u"skladCreate"_s);
    connect(create_, &QPushButton::clicked, this, [this] { spawn(openCreate(std::nullopt), this); });
    row->addWidget(create_);
}

// Builds, from top to bottom, the filters, the folders' line, the selection bar, the card with the
// table and pager, and the seller's note. Nothing is filled in except the kept search text; the
// rest waits for retranslate and refresh. setCompact and setTight later move the pager and the
// banner between these parts.
QWidget* SkladPage::buildBody() {
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // The filters wrap onto a second line where the page is narrow (the smallest window, or
    // beside the goods-receipt cart) instead of being drawn over each other.
    auto* filters = new QWidget(body);
    filters->setObjectName(u"skladFilters"_s);
    auto* toolbar = new FlowLayout(filters, 10, 8);
    // Each pair of chips stays together on one line.
    const auto chipPair = [filters](AppButton* first, AppButton* second) {
        auto* pair = new QWidget(filters);
        auto* row = new QHBoxLayout(pair);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        first->setParent(pair);
        second->setParent(pair);
        row->addWidget(first);
        row->addWidget(second);
        return pair;
    };
    search_ = new QLineEdit(filters);
    search_->setObjectName(u"skladSearch"_s);
    search_->setFixedWidth(340);
    search_->setClearButtonEnabled(true);
    search_->addAction(glyphIcon(icons::search, AppColors::muted(), 18), QLineEdit::LeadingPosition);
    // Lets onKey see the keys before the field does, so that the arrows and Enter work on the
    // table while the cursor stays in the search.
    search_->installEventFilter(this);
    // A search kept from before this page was built is shown: no filter is in force unseen.
    search_->setText(container_.read(skladQueryProvider).search);
    // textEdited comes from the user's typing and not from setText, so restoring the kept search
    // above, or taking a scanned code out, does not start the delay.
    connect(search_, &QLineEdit::textEdited, this, &SkladPage::searchEdited);
    // The clear button empties the field programmatically: search at once.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Deleting the last character by hand ends here as well, so an emptied field brings the
        // full list back without the 350 ms wait.
        if (text.isEmpty()) clearSearch();
    });
    toolbar->addWidget(search_);
    // On a short window the three filters below sit behind one button with a menu.
    moreFilters_ = new AppButton(AppButton::Variant::Outlined, filters);
    moreFilters_->setObjectName(u"skladMoreFilters"_s);
    moreFilters_->setProperty("role", u"compactButton"_s);
    moreFilters_->setIcon(glyphIcon(icons::tune, AppColors::muted(), 18));
    filtersMenu_ = new QMenu(moreFilters_);
    // The menu is filled each time it opens, so nothing has to keep it in step with the chips and
    // the sort box in between.
    connect(filtersMenu_, &QMenu::aboutToShow, this, &SkladPage::fillFiltersMenu);
    moreFilters_->setMenu(filtersMenu_);
    moreFilters_->hide();
    toolbar->addWidget(moreFilters_);
    filterSet_ = new QWidget(filters);
    auto* filterLine = new QHBoxLayout(filterSet_);
    filterLine->setContentsMargins(0, 0, 0, 0);
    filterLine->setSpacing(10);
    // From here the name stands for the inner set, so that the chips and the sort box become its
    // children and can be hidden together. chipPair took the outer widget by value; its pairs move
    // into the set when they are added to filterLine.
    filters = filterSet_;
    inStock_ = new AppButton(AppButton::Variant::Chip, filters);
    outOfStock_ = new AppButton(AppButton::Variant::Chip, filters);
    // The chips only change the query. Their checked state is written by refresh from the query,
    // so a change made elsewhere shows on them too.
    connect(inStock_, &QPushButton::clicked, this, [this] { container_.notifier(skladQueryProvider).toggleInStock(); });
    connect(outOfStock_, &QPushButton::clicked, this,
            [this] { container_.notifier(skladQueryProvider).toggleOutOfStock(); });
    filterLine->addWidget(chipPair(inStock_, outOfStock_));
    sort_ = new QComboBox(filters);
    sort_->setObjectName(u"skladSort"_s);
    sort_->setFixedWidth(230);
    sort_->setFocusPolicy(Qt::NoFocus);
    // activated comes only from the user's choice. refresh moves the box with setCurrentIndex,
    // which does not emit it, so showing the sort in force does not set it again.
    connect(sort_, &QComboBox::activated, this, [this](int i) {
        container_.notifier(skladQueryProvider).setSort(i >= 0 ? skladSortMenu().value(i) : SkladSort::none);
    });
    filterLine->addWidget(sort_);
    retailChip_ = new AppButton(AppButton::Variant::Chip, filters);
    wholesaleChip_ = new AppButton(AppButton::Variant::Chip, filters);
    connect(retailChip_, &QPushButton::clicked, this,
            [this] { container_.notifier(skladPriceColumnsProvider).toggleRetail(); });
    connect(wholesaleChip_, &QPushButton::clicked, this,
            [this] { container_.notifier(skladPriceColumnsProvider).toggleWholesale(); });
    tierChips_ = chipPair(retailChip_, wholesaleChip_);
    filterLine->addWidget(tierChips_);
    // Back to the outer widget: the buttons that follow stay visible on a short window, when
    // filterSet_ is hidden.
    filters = filterSet_->parentWidget();
    toolbar->addWidget(filterSet_);
    refresh_ = iconButton(icons::refresh, u"skladRefresh"_s, filters);
    // Both are asked for anew, since the table shows the folders beside the products.
    connect(refresh_, &QToolButton::clicked, this, [this] {
        container_.invalidate(skladProductsProvider);
        container_.invalidate(productFoldersProvider);
    });
    toolbar->addWidget(refresh_);
    export_ = new ProductsExportButton(container_, filters);
    toolbar->addWidget(export_);
    clearFilters_ = new AppButton(AppButton::Variant::Text, filters);
    clearFilters_->setObjectName(u"skladClearFilters"_s);
    // The pending search is cancelled first; otherwise text typed just before the click could
    // arrive after the clearing and filter the list again.
    connect(clearFilters_, &QPushButton::clicked, this, [this] {
        searchTimer_.cancel();
        search_->clear();
        container_.notifier(skladQueryProvider).clearFilters();
    });
    toolbar->addWidget(clearFilters_);
    column->addWidget(filters);

    folderBar_ = new ProductFolderBar(container_, body);
    connect(folderBar_, &ProductFolderBar::settingsRequested, this,
            [this] { showProductFolderManageDialog(container_, this); });
    connect(folderBar_, &ProductFolderBar::folderChosen, this,
            [this](std::optional<qint64> id) { container_.notifier(skladQueryProvider).selectFolder(id); });
    // The pager joins the folders' line on a short window.
    folderRow_ = new QWidget(body);
    auto* folderLine = new QHBoxLayout(folderRow_);
    folderLine->setContentsMargins(0, 0, 0, 0);
    folderLine->setSpacing(8);
    folderBar_->setParent(folderRow_);
    folderLine->addWidget(folderBar_, 1);
    column->addWidget(folderRow_);

    selectionBar_ = new QFrame(body);
    selectionBar_->setObjectName(u"skladSelectionBar"_s);
    selectionBar_->setProperty("role", u"tinted"_s);
    auto* selectionRow = new QHBoxLayout(selectionBar_);
    selectionRow->setContentsMargins(8, 4, 8, 4);
    auto* clearSelection = iconButton(icons::close, u"skladClearSelection"_s, selectionBar_);
    connect(clearSelection, &QToolButton::clicked, this, [this] {
        selection_.clear();
        selectionChanged();
    });
    selectionRow->addWidget(clearSelection);
    selectionCount_ = plainLabel(u"body"_s, selectionBar_);
    selectionRow->addWidget(selectionCount_, 1);
    assignSpinner_ = new Spinner(20, 3, {}, selectionBar_);
    assignSpinner_->hide();
    selectionRow->addWidget(assignSpinner_);
    assign_ = new AppButton(AppButton::Variant::Outlined, selectionBar_);
    assign_->setObjectName(u"skladAssign"_s);
    connect(assign_, &QPushButton::clicked, this, [this] { spawn(assignSelected(), this); });
    selectionRow->addWidget(assign_);
    selectionBar_->hide();
    column->addWidget(selectionBar_);

    auto* card = new QFrame(body);
    card->setProperty("role", u"card"_s);
    card->setFrameShape(QFrame::StyledPanel);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(0);
    reloadBar_ = new QProgressBar(card);
    // A range of 0 to 0 makes the bar run without a percentage, as the progress of a reload is not
    // known.
    reloadBar_->setRange(0, 0);
    reloadBar_->setTextVisible(false);
    reloadBar_->setFixedHeight(2);
    reloadBar_->setVisible(false);

    tableBody_ = new QStackedWidget(card);
    // Must be added first: refresh reaches this spinner as widget(0), while the error, the empty
    // notice and the table are reached by their own pointers.
    auto* spinnerBox = new QWidget(tableBody_);
    (new QVBoxLayout(spinnerBox))->addWidget(new Spinner(32, 4, {}, spinnerBox), 0, Qt::AlignCenter);
    tableBody_->addWidget(spinnerBox);
    error_ = new ErrorView(
        QString(), [this] { container_.invalidate(skladProductsProvider); }, tableBody_);
    tableBody_->addWidget(error_);
    auto* empty = new GlyphNotice(icons::inventory, tableBody_);
    empty_ = empty;
    emptyTitle_ = empty->title();
    emptyHint_ = empty->text();
    tableBody_->addWidget(empty_);

    model_ = new ProductTableModel(this);
    view_ = new QTableView(tableBody_);
    view_->setObjectName(u"skladTable"_s);
    view_->setHorizontalHeader(new ProductTableHeader(view_));
    view_->setModel(model_);
    // New rows, new figures to make room for.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { layoutColumns(); });
    delegate_ = new ProductRowDelegate(view_, container_.read(clockProvider));
    view_->setItemDelegate(delegate_);
    // The table takes neither focus nor a selection of its own. The highlight and the ticks are
    // kept by the page and given to the model, and the keys are handled in onKey, so the cursor
    // can stay in the search field.
    view_->setFocusPolicy(Qt::NoFocus);
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setShowGrid(false);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setWordWrap(false);
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setDefaultSectionSize(56);
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Taken after setHorizontalHeader, so that the settings below go to the header in use and not
    // to the one it replaced.
    QHeaderView* head = view_->horizontalHeader();
    head->setSectionResizeMode(QHeaderView::Fixed);
    head->setMinimumSectionSize(24);
    head->setFixedHeight(40);
    // The columns share the viewport's width, so the page has to hear when it changes, also when
    // only the cart panel opened beside it.
    view_->viewport()->installEventFilter(this);
    head->setHighlightSections(false);
    head->setSectionsClickable(true);
    // The check box in the header ticks all shown rows, or unticks them if all were ticked. With
    // rows 1, 2, 3 shown and 2 and 9 ticked, the first click adds 1 and 3; the second removes 1, 2
    // and 3 and leaves 9, which was ticked on another page.
    connect(head, &QHeaderView::sectionClicked, this, [this](int section) {
        if (section != ProductTableModel::CheckColumn) return;
        const QList<SkladProduct> shown = visibleItems();
        // all_of holds for an empty list, so the list is tested for rows first.
        const bool all = !shown.isEmpty() && std::all_of(shown.begin(), shown.end(), [this](const SkladProduct& p) {
            return std::any_of(selection_.begin(), selection_.end(),
                               [&](const SkladProduct& s) { return s.id == p.id; });
        });
        for (const SkladProduct& p : shown) {
            // Looked up anew for each product, because the erasing or appending of the round
            // before makes earlier iterators unusable.
            const auto at =
                std::find_if(selection_.begin(), selection_.end(), [&](const SkladProduct& s) { return s.id == p.id; });
            if (all && at != selection_.end()) selection_.erase(at);
            if (!all && at == selection_.end()) selection_ << p;
        }
        selectionChanged();
    });
    connect(view_, &QTableView::clicked, this, &SkladPage::rowClicked);
    rowHold_ = new LongPress(container_.read(clockProvider), view_->viewport());
    // Holding a row ticks it, which starts a selection without aiming at the check box. The
    // conditions are those under which the check column is wanted.
    connect(rowHold_, &LongPress::held, this, [this](QPoint at) {
        if (cartMode_ || !SkladCaps::canManageFolders(caps_)) return;
        if (const SkladProduct* p = model_->productAt(view_->indexAt(at).row())) toggle(*p);
    });
    // The step is added to what the cart holds, and 0 stands for a product not in it: +1 puts a
    // new product in, and -1 at quantity 1 takes it out.
    connect(delegate_, &ProductRowDelegate::stepped, this, [this](int row, int delta) {
        if (const SkladProduct* p = model_->productAt(row)) setKirimQty(*p, cartQuantity(p->id) + delta);
    });
    tableBody_->addWidget(view_);

    pager_ = new QWidget(card);
    auto* pagerRow = new QHBoxLayout(pager_);
    pagerRow->setContentsMargins(20, 6, 20, 6);
    pagerRow->addStretch(1);
    first_ = iconButton(icons::firstPage, u"skladFirstPage"_s, pager_);
    previous_ = iconButton(icons::chevronLeft, u"skladPreviousPage"_s, pager_);
    pageOf_ = plainLabel(u"body"_s, pager_);
    pageOf_->setObjectName(u"skladPageOf"_s);
    next_ = iconButton(icons::chevronRight, u"skladNextPage"_s, pager_);
    last_ = iconButton(icons::lastPage, u"skladLastPage"_s, pager_);
    for (QWidget* w : {static_cast<QWidget*>(first_), static_cast<QWidget*>(previous_), static_cast<QWidget*>(pageOf_),
                       static_cast<QWidget*>(next_), static_cast<QWidget*>(last_)})
        pagerRow->addWidget(w);
    // With edge set only the sign of delta counts: negative goes to page 1, positive to the last.
    // Otherwise delta is added to the page in hand, so next on page 3 of 5 asks for 4, and
    // previous on page 1 gives 0, which is raised to 1.
    const auto go = [this](int delta, bool edge) {
        const AsyncValue<SkladProductPage> v = container_.read(skladProductsProvider);
        const SkladProductPage* page = v.valueIf();
        if (!page) return;
        int target = edge ? (delta < 0 ? 1 : page->lastPage) : page->currentPage + delta;
        // The upper bound is held at 1 or more, since std::clamp requires that it is not below the
        // lower one; a list reported with 0 pages therefore leads to page 1.
        target = std::clamp(target, 1, std::max(1, page->lastPage));
        container_.notifier(skladQueryProvider).setPage(target);
    };
    connect(first_, &QToolButton::clicked, this, [go] { go(-1, true); });
    connect(previous_, &QToolButton::clicked, this, [go] { go(-1, false); });
    connect(next_, &QToolButton::clicked, this, [go] { go(+1, false); });
    connect(last_, &QToolButton::clicked, this, [go] { go(+1, true); });

    auto* header = new QFrame(card);
    Q_UNUSED(header);
    header->hide();
    cardColumn->addWidget(reloadBar_);
    cardColumn->addWidget(tableBody_, 1);
    auto* divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    // Besides being hidden on a short window, the divider is how setCompact finds the card's
    // column again when it puts the pager back.
    pagerDivider_ = divider;
    cardColumn->addWidget(divider);
    cardColumn->addWidget(pager_);
    column->addWidget(card, 1);

    sellerNote_ = plainLabel(u"caption"_s, body, true);
    sellerNote_->setObjectName(u"skladSellerNote"_s);
    column->addWidget(sellerNote_);
    return body;
}

// Runs once from the constructor and again at each change of language. Texts that depend on the
// page's state, such as the toggle's and the hint's, are left to the refresh at the end.
void SkladPage::retranslate() {
    title_->setText(l10n::uzRu(u"Mahsulotlar", u"Товары"));
    scannerIcon_->setToolTip(l10n::uzRu(u"USB skaner bilan shtrix-kodni skanerlang — mahsulot ochiladi",
                                        u"Отсканируйте штрихкод USB-сканером — откроется товар"));
    catalogImport_->setText(l10n::uzRu(u"Tokchadan mahsulot qo‘shish", u"Добавить товары с полки"));
    create_->setText(l10n::uzRu(u"Mahsulot yaratish", u"Создать товар"));
    noPermission_->setTexts(
        l10n::uzRu(u"Sizda bu bo'limni ko'rish uchun ruxsat yo'q", u"У вас нет доступа к этому разделу"),
        l10n::uzRu(u"Ruxsatni do'kon egasi berishi mumkin.", u"Доступ может выдать владелец магазина."));
    search_->setPlaceholderText(l10n::uzRu(u"Mahsulot qidirish", u"Поиск товаров"));
    moreFilters_->setText(l10n::uzRu(u"Filtrlar", u"Фильтры"));
    inStock_->setText(l10n::uzRu(u"Mavjud", u"В наличии"));
    outOfStock_->setText(l10n::uzRu(u"Tugagan", u"Закончились"));
    retailChip_->setText(l10n::uzRu(u"Chakana", u"Розница"));
    wholesaleChip_->setText(l10n::uzRu(u"Ulgurji", u"Опт"));
    refresh_->setToolTip(l10n::uzRu(u"Yangilash", u"Обновить"));
    clearFilters_->setText(u"× "_s + l10n::uzRu(u"Tanlovni bekor qilish", u"Снять выбор"));
    assign_->setText(l10n::uzRu(u"Kategoriyaga biriktirish", u"Добавить в категорию"));
    emptyHint_->setText(l10n::uzRu(u"Birinchi mahsulotni qo'shish uchun \"Mahsulot yaratish\" tugmasini bosing",
                                   u"Нажмите «Создать товар», чтобы добавить первый товар"));
    sellerNote_->setText(l10n::uzRu(u"Mahsulotlarni tahrirlash uchun do'kon egasi ruxsat berishi kerak",
                                    u"Для редактирования товаров нужно разрешение владельца"));
    // Clearing the box loses its current entry along with the old labels. The sort itself is kept
    // in the query, and the refresh below selects it again.
    sort_->clear();
    for (SkladSort s : skladSortMenu()) sort_->addItem(skladSortLabel(s));
    model_->retranslate();
    refresh();
}

// Needs both the right to receive goods and a hook that can post the receipt. It reads caps_, so
// refresh must have taken the new rights before it asks.
bool SkladPage::canKirim() const {
    return SkladCaps::canReceiveGoods(caps_) && bool(container_.read(skladHooksProvider).kirimFromCartHook);
}

// Writes the state of the providers and of the page into the widgets. It may run any number of
// times and does not change the query, so each listener can simply call it. The rights are read
// first, as most of the steps after them depend on caps_.
void SkladPage::refresh() {
    // A call that comes before buildBody has made the search field has nothing to fill.
    if (!search_) return;
    const AsyncValue<Capabilities> loading = container_.read(capabilitiesProvider);
    // True only while there are no rights at all yet. A later reload that still has a value does
    // not throw the open page back to the spinner.
    capsLoading_ = !loading.hasValue() && loading.isLoading();
    caps_ = container_.read(currentCapabilitiesProvider);
    const AsyncValue<std::optional<ShopInfo>> info = container_.read(currentShopInfoProvider);
    const std::optional<ShopInfo>* shopInfo = info.valueIf();
    // Wholesale counts as switched on until the shop's details are there and say otherwise, so
    // both price columns are available while they load.
    wholesaleOn_ = !shopInfo || !*shopInfo || (*shopInfo)->wholesalePricingEnabled;
    const bool view = SkladCaps::canViewSklad(caps_);
    const bool manage = SkladCaps::canManageProducts(caps_);
    const bool kirim = canKirim();
    // If the right or the hook goes away during a receipt, the mode ends and the cart is dropped.
    // The toggle is hidden in that case, so the user would be left in the mode without its button.
    if (!kirim && cartMode_) {
        cartMode_ = false;
        cart_.clear();
    }

    content_->setCurrentIndex(capsLoading_ ? 0 : (view ? 2 : 1));
    // Comes after the choice of the shown part, since the search field counts as visible only once
    // its part is the current one.
    focusSearchOnce();
    scannerIcon_->setVisible(view);
    catalogImport_->setVisible(view && caps_.isOwner);
    kirimToggle_->setVisible(kirim);
    kirimToggle_->setText(cartMode_ ? l10n::uzRu(u"Kirimni bekor qilish", u"Отменить приход")
                                    : l10n::uzRu(u"Mahsulot kirim", u"Приход товара"));
    create_->setVisible(view && manage);
    export_->setVisible(canExportProducts(caps_, cartMode_));
    if (banner_) banner_->setVisible(!cartMode_ && view && kirim);
    scanner_->setEnabled(view);
    sellerNote_->setVisible(!caps_.isOwner && !manage);

    const SkladQuery query = container_.read(skladQueryProvider);
    inStock_->setChecked(query.inStockOnly);
    outOfStock_->setChecked(query.outOfStock);
    sort_->setCurrentIndex(int(skladSortMenu().indexOf(query.sort)));
    clearFilters_->setVisible(query.hasFilters());
    const SkladColumns columns = container_.read(skladPriceColumnsProvider);
    tierChips_->setVisible(wholesaleOn_);
    retailChip_->setVisible(wholesaleOn_);
    wholesaleChip_->setVisible(wholesaleOn_);
    retailChip_->setChecked(columns.retail);
    wholesaleChip_->setChecked(columns.wholesale);

    const AsyncValue<QList<ProductFolder>> foldersValue = container_.read(productFoldersProvider);
    // Folders that are not loaded count as none, so the products can be shown without waiting for
    // them.
    const QList<ProductFolder> folders = foldersValue.valueIf() ? *foldersValue.valueIf() : QList<ProductFolder>();
    folderBar_->setFolders(folders, query.folderId, SkladCaps::canManageFolders(caps_));
    model_->setFolders(folders);

    const AsyncValue<SkladProductPage> products = container_.read(skladProductsProvider);
    const SkladProductPage* page = products.valueIf();
    count_->setVisible(page && view);
    if (page) count_->setText(QString::number(page->total) + u' ' + l10n::uzRu(u"Mahsulot", u"Товары"));
    // The thin bar is for a reload with a page still in hand. The first load has no page and shows
    // the large spinner in the table's place.
    reloadBar_->setVisible(products.isReloading() && page);
    if (!page) {
        // The error view appears only when there is no page to show; as long as products.valueIf()
        // gives one, the table or the empty notice keeps its place.
        tableBody_->setCurrentWidget(products.hasError() ? static_cast<QWidget*>(error_) : tableBody_->widget(0));
        if (products.hasError()) error_->setMessage(localizedMessage(products.error()));
        pager_->hide();
    } else {
        if (page->items.isEmpty()) {
            tableBody_->setCurrentWidget(empty_);
            // An empty answer under filters means that nothing matched. Without filters the shop
            // has no products, and only then is the advice to create the first one shown.
            emptyTitle_->setText(query.hasFilters() ? l10n::uzRu(u"Ma'lumot topilmadi", u"Данные не найдены")
                                                    : l10n::uzRu(u"Omborda mahsulot yo'q", u"На складе нет товаров"));
            emptyHint_->setVisible(!query.hasFilters());
        } else {
            tableBody_->setCurrentWidget(view_);
        }
        pager_->setVisible(page->lastPage > 1);
        pageOf_->setText(sklad_texts::skladPageOf(page->currentPage, page->lastPage));
        first_->setEnabled(page->currentPage > 1);
        previous_->setEnabled(page->currentPage > 1);
        next_->setEnabled(page->currentPage < page->lastPage);
        last_->setEnabled(page->currentPage < page->lastPage);
    }
    // The rows go in first: applyColumns measures them and selectionChanged compares them with the
    // ticks to set the header's check box.
    showProducts();
    applyColumns();
    selectionChanged();
    cartChanged();
    // The line gives its room to the keyboard, whether open or docked, and is also dropped on a
    // short window.
    const bool vk = container_.read(vkOpenProvider) || container_.read(vkDockedShownProvider);
    hint_->setVisible(!vk && !compact_);
    hint_->setText(cartMode_
                       ? l10n::uzRu(u"F2 — qidiruv · ↑↓ — tanlash · Enter / Num+ — kirimga qo'shish · Num− — ayirish · "
                                    u"Shift+Del — kirimni tozalash · Esc — kirimdan chiqish",
                                    u"F2 — поиск · ↑↓ — выбор · Enter / Num+ — добавить в приход · Num− — убавить · "
                                    u"Shift+Del — очистить · Esc — выйти")
                       : l10n::uzRu(u"F2 — qidiruv · ↑↓ — tanlash · Enter — mahsulotni ochish · Esc — ortga",
                                    u"F2 — поиск · ↑↓ — выбор · Enter — открыть товар · Esc — назад"));
}

// Returns a copy of the page in hand in the chosen order, or an empty list when none is loaded.
// The sorting here covers that one page, not the whole stock.
QList<SkladProduct> SkladPage::visibleItems() const {
    const AsyncValue<SkladProductPage> products = container_.read(skladProductsProvider);
    const SkladProductPage* page = products.valueIf();
    if (!page) return {};
    return sortSkladProducts(page->items, container_.read(skladQueryProvider).sort);
}

void SkladPage::showProducts() {
    const QList<SkladProduct> items = visibleItems();
    QList<qint64> now, shown;
    for (const SkladProduct& p : items) now << p.id;
    for (const SkladProduct& p : model_->products()) shown << p.id;
    // The model gets its rows only when they differ from what it holds, so a refresh caused by
    // something else, such as the keyboard opening, does not replace the table's contents.
    if (now != shown || items != model_->products()) model_->setProducts(items);
    // Keeps the highlight on a row that exists: 7 becomes 4 when five rows are left. The empty
    // case is taken apart because the upper bound would be -1, below the lower one.
    highlight_ = items.isEmpty() ? 0 : std::clamp(highlight_, 0, int(items.size()) - 1);
    // -1 tells the model that no row is highlighted.
    model_->setHighlight(items.isEmpty() ? -1 : highlight_);
}

// Decides which columns are wanted; layoutColumns then decides which of them fit. Keeping the two
// apart lets a column that gave way return when the page grows wider.
void SkladPage::applyColumns() {
    const SkladColumns columns = container_.read(skladPriceColumnsProvider);
    const bool selectable = !cartMode_ && SkladCaps::canManageFolders(caps_);
    rowHold_->setActive(selectable);
    wantedColumns_.fill(true);
    wantedColumns_[ProductTableModel::CheckColumn] = selectable;
    // Without wholesale prices the retail column is shown whatever was chosen, because the chip
    // that could bring it back is hidden then.
    wantedColumns_[ProductTableModel::RetailColumn] = columns.retail || !wholesaleOn_;
    wantedColumns_[ProductTableModel::WholesaleColumn] = wholesaleOn_ && columns.wholesale;
    wantedColumns_[ProductTableModel::KirimColumn] = cartMode_;
    layoutColumns();
}

QList<qint64> SkladPage::selectedIds() const {
    QList<qint64> ids;
    for (const SkladProduct& p : selection_) ids << p.id;
    return ids;
}

// Must follow each change to selection_ or assigning_. It passes the ticks to the model, sets the
// header's check box and updates the bar. The bar counts ticks from other pages too, while the
// header's box looks at the shown rows only.
void SkladPage::selectionChanged() {
    const QList<qint64> ids = selectedIds();
    // Both iterators come from the one local list; calling selectedIds() for each would pair the
    // ends of two different lists.
    model_->setSelection(QSet<qint64>(ids.begin(), ids.end()));
    const QList<SkladProduct> shown = model_->products();
    model_->setHeaderChecked(!shown.isEmpty() && std::all_of(shown.begin(), shown.end(), [&](const SkladProduct& p) {
        return ids.contains(p.id);
    }));
    selectionBar_->setVisible(!selection_.isEmpty());
    selectionCount_->setText(sklad_texts::productSelectCount(selection_.size()));
    assign_->setVisible(!assigning_);
    assignSpinner_->setVisible(assigning_);
}

void SkladPage::toggle(const SkladProduct& product) {
    // Products are compared by id, since a reload may bring the same product with other figures.
    const auto at =
        std::find_if(selection_.begin(), selection_.end(), [&](const SkladProduct& s) { return s.id == product.id; });
    if (at != selection_.end())
        selection_.erase(at);
    else
        selection_ << product;
    selectionChanged();
}

void SkladPage::openProduct(const SkladProduct& product) {
    container_.read(navigatorProvider).push(SkladRoutes::product(product.id), QVariant::fromValue(product));
}

// In cart mode a click adds one of the product. Otherwise a click on the check box ticks it, and
// once something is ticked a click anywhere on a row does so too; with nothing ticked it opens the
// product.
void SkladPage::rowClicked(const QModelIndex& index) {
    const SkladProduct* p = model_->productAt(index.row());
    if (!p) return;
    // A copy, because the pointer leads into the model, which the calls below may update.
    const SkladProduct product = *p;
    if (cartMode_) {
        // The stepper's own column is left out, as its clicks arrive through the delegate's
        // stepped signal and would count twice.
        if (index.column() != ProductTableModel::KirimColumn) setKirimQty(product, cartQuantity(product.id) + 1);
        return;
    }
    const bool selectable = SkladCaps::canManageFolders(caps_);
    if (selectable && (index.column() == ProductTableModel::CheckColumn || !selection_.isEmpty())) {
        toggle(product);
        return;
    }
    openProduct(product);
}

// A product that is not in the cart counts as 0, which lets callers add or take a step without
// asking first.
double SkladPage::cartQuantity(qint64 productId) const {
    for (const SkladKirimItem& item : cart_)
        if (item.product.id == productId) return item.quantity;
    return 0;
}

// Sets the quantity itself, not a change to it. Zero or less removes the product, so 1 stepped
// down by one disappears, and so does 0.5, which gives -0.5. A product already in the cart keeps
// its cost, as only its quantity is overwritten.
void SkladPage::setKirimQty(const SkladProduct& product, double quantity) {
    const auto at =
        std::find_if(cart_.begin(), cart_.end(), [&](const SkladKirimItem& i) { return i.product.id == product.id; });
    if (quantity <= 0) {
        if (at != cart_.end()) cart_.erase(at);
    } else if (at != cart_.end()) {
        at->quantity = quantity;
    } else {
        cart_ << SkladKirimItem::of(product, quantity);
    }
    cartChanged();
}

// Must follow each change to cart_. The table gets the quantities by product id even outside cart
// mode, where an empty cart clears the old ones; the panel is filled only while it is shown.
void SkladPage::cartChanged() {
    QHash<qint64, double> quantities;
    for (const SkladKirimItem& item : cart_) quantities.insert(item.product.id, item.quantity);
    model_->setCart(quantities);
    cartPanel_->setVisible(cartMode_);
    if (cartMode_) cartPanel_->setItems(cart_);
}

void SkladPage::searchEdited(const QString& text) {
    // Each key starts the wait afresh, so three letters typed 200 ms apart cause one search, 350
    // ms after the last. The field is read when the wait ends, so a scanned code taken out
    // meanwhile is not searched for.
    searchTimer_.cancel();
    searchTimer_ =
        clock().after(350, this, [this] { container_.notifier(skladQueryProvider).setSearch(search_->text()); });
    Q_UNUSED(text);
}

void SkladPage::clearSearch() {
    searchTimer_.cancel();
    // An empty search is not set a second time, as this also runs when the field was cleared
    // because the query had been.
    if (!container_.read(skladQueryProvider).search.isEmpty()) container_.notifier(skladQueryProvider).setSearch({});
}

// The row must exist; moveHighlight clamps it before calling.
void SkladPage::setHighlight(int row) {
    highlight_ = row;
    model_->setHighlight(row);
    // The name is the cell to scroll to because its column is wanted in both modes and never gives
    // way, and a view does not scroll to a hidden cell.
    const QModelIndex at = model_->index(row, ProductTableModel::NameColumn);
    view_->scrollTo(at, QAbstractItemView::PositionAtBottom);
    view_->scrollTo(at, QAbstractItemView::EnsureVisible);
}

// Stops at the first and the last row and does not wrap round or turn to another page.
void SkladPage::moveHighlight(int delta) {
    const int count = model_->rowCount();
    if (count == 0) return;
    setHighlight(std::clamp(highlight_ + delta, 0, count - 1));
}

// Serves both the page's own key events and those caught from the search field. True means the key
// was used and must go no further; false leaves it to the field or to the base class.
bool SkladPage::onKey(QKeyEvent* key) {
    if (key->type() != QEvent::KeyPress) return false;
    QWidget* focus = QApplication::focusWidget();
    // Another field in focus, such as one in the cart panel, keeps its keys. The search field is
    // the exception, as the table is worked from there.
    if (focus && focus != search_ &&
        (qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus) || qobject_cast<QTextEdit*>(focus)))
        return false;
    const int count = model_->rowCount();
    switch (key->key()) {
    // The arrows count as used even when the table is empty, so they do not move on to another
    // widget.
    case Qt::Key_Down: moveHighlight(+1); return true;
    case Qt::Key_Up: moveHighlight(-1); return true;
    default: break;
    }
    // Comes before the test for rows, because the cart may hold products while the search in force
    // finds none. Shift is required, so a plain Delete still works on the text in the search
    // field.
    if (cartMode_ && key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ShiftModifier)) {
        cart_.clear();
        cartChanged();
        return true;
    }
    if (count == 0) return false;
    const SkladProduct* target = model_->productAt(std::clamp(highlight_, 0, count - 1));
    if (!target) return false;
    // Copied before the cart changes, because the pointer leads into the model.
    const SkladProduct product = *target;
    const double current = cartQuantity(product.id);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (cartMode_)
            setKirimQty(product, current + 1);
        else
            openProduct(product);
        return true;
    }
    if (cartMode_ && skladIsNumpad(key) && key->key() == Qt::Key_Plus) {
        // The step goes up from what the cart holds, so the first press puts the product in with
        // quantity 1.
        setKirimQty(product, current + 1);
        return true;
    }
    if (cartMode_ && skladIsNumpad(key) && key->key() == Qt::Key_Minus) {
        // For a product not in the cart this gives -1, which setKirimQty treats as nothing to
        // remove.
        setKirimQty(product, current - 1);
        return true;
    }
    return false;
}

void SkladPage::keyPressEvent(QKeyEvent* event) {
    if (onKey(event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

// The columns share the width 6 : 3 : 2 : 2 : 2 : 2 beside the fixed check box and stepper.
// Where a share falls short of what its column needs to be read (beside the goods-receipt cart),
// each column gets what it needs and the rest is shared; where even that does not fit, the
// folders and then the price columns give way, the least needed first.
void SkladPage::layoutColumns() {
    // Both tables are indexed by column. The zeros at the ends are the check box and the stepper,
    // whose widths are fixed and take no part in the sharing.
    static const int shares[ProductTableModel::ColumnCount] = {0, 6, 3, 2, 2, 2, 2, 0};
    // A name's first words, a tag, "160 dona", "1 250 000 UZS"; never less than the title, nor
    // than the shown page's stock and prices (bold, in the cell's 20 px of insets).
    static const int least[ProductTableModel::ColumnCount] = {0, 160, 90, 84, 108, 108, 108, 0};
    std::array<int, ProductTableModel::ColumnCount> readable{};
    const auto* titles = qobject_cast<const ProductTableHeader*>(view_->horizontalHeader());
    QFont bold = view_->font();
    bold.setWeight(QFont::DemiBold);
    const QFontMetrics figures(bold);
    // The first rows only, as a view sized to its contents measures them: a page of many thousand
    // products would otherwise be formatted whole on the UI thread at every layout.
    const int measured = std::min(model_->rowCount(), 1000);
    for (int c = 0; c < ProductTableModel::ColumnCount; ++c) {
        // A header of another class has no title widths to offer, and the fixed minimum is then
        // used alone.
        readable[c] = least[c] && titles ? std::max(least[c], titles->titleWidth(c)) : least[c];
        if (c != ProductTableModel::StockColumn && c != ProductTableModel::RetailColumn &&
            c != ProductTableModel::WholesaleColumn && c != ProductTableModel::CostColumn)
            continue;
        // The widest text decides. The 21 is the 20 px of insets and one more, so a price 95 px
        // wide needs 116 and lifts its column above the minimum of 108.
        for (int row = 0; row < measured; ++row)
            readable[c] =
                std::max(readable[c], figures.horizontalAdvance(model_->index(row, c).data().toString()) + 21);
    }
    static const int givesWay[] = {ProductTableModel::FoldersColumn, ProductTableModel::WholesaleColumn,
                                   ProductTableModel::RetailColumn, ProductTableModel::CostColumn};
    std::array<bool, ProductTableModel::ColumnCount> shown = wantedColumns_;
    int fixed = 0;
    int total = 0;
    int needed = 0;
    for (int c = 0; c < ProductTableModel::ColumnCount; ++c) {
        if (!shown[c]) continue;
        if (c == ProductTableModel::CheckColumn) fixed += 36;
        if (c == ProductTableModel::KirimColumn) fixed += 190;
        total += shares[c];
        needed += readable[c];
    }
    // A viewport narrower than the fixed columns leaves nothing to share, not a negative width.
    const int free = std::max(0, view_->viewport()->width() - fixed);
    // Not yet shown, the viewport's width is no measure.
    for (int c : givesWay) {
        // Columns are dropped one at a time until the rest fit. In cart mode at 790 px, 600 are
        // left beside the stepper; if no text is wider than its minimum, all six columns need 658.
        // Without the folders they need 568, so the wholesale column stays.
        if (!view_->isVisible() || needed <= free) break;
        if (!shown[c]) continue;
        shown[c] = false;
        total -= shares[c];
        needed -= readable[c];
    }
    // One column falling short is enough to give up the plain shares. In the example the shares
    // now add up to 14, so a price column would get 600 * 2 / 14 = 85 px, less than its 108.
    bool sharesSuffice = true;
    for (int c = 0; c < ProductTableModel::ColumnCount; ++c)
        if (shown[c] && total > 0 && free * shares[c] / total < readable[c]) sharesSuffice = false;
    // What remains once each column has its need, 600 - 568 = 32 in the example. The name then
    // gets 160 + 32 * 6 / 14 = 173 and each price 108 + 4 = 112; the division rounds down, so a
    // few pixels at the right edge stay unused.
    const int spare = std::max(0, free - needed);
    QHeaderView* head = view_->horizontalHeader();
    for (int c = 0; c < ProductTableModel::ColumnCount; ++c) {
        view_->setColumnHidden(c, !shown[c]);
        if (!shown[c]) continue;
        if (c == ProductTableModel::CheckColumn)
            head->resizeSection(c, 36);
        else if (c == ProductTableModel::KirimColumn)
            head->resizeSection(c, 190);
        else if (total > 0)
            head->resizeSection(c, sharesSuffice || !view_->isVisible() ? free * shares[c] / total
                                                                        : readable[c] + spare * shares[c] / total);
    }
}

bool SkladPage::eventFilter(QObject* watched, QEvent* event) {
    // view_ is tested because the search field is given this filter before the table is made. The
    // resize itself is passed on, as the view still needs it.
    if (view_ && watched == view_->viewport() && event->type() == QEvent::Resize) layoutColumns();
    // A key that onKey used is stopped here; any other goes on to the field as ordinary typing.
    if (watched == search_ && event->type() == QEvent::KeyPress && onKey(static_cast<QKeyEvent*>(event))) return true;
    return QWidget::eventFilter(watched, event);
}

void SkladPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

// After the first frame that shows the list, as the field is on screen only then.
void SkladPage::focusSearchOnce() {
    // Called from both showEvent and refresh, since either the page or the rights may be ready
    // last. isVisibleTo tells whether the spinner or the notice still covers the field.
    if (focusedOnce_ || !search_->isVisibleTo(window()) || !isVisible()) return;
    // Set before the focus is really given, so that another refresh in between does not queue it
    // twice. Later showings leave the focus where the user had it.
    focusedOnce_ = true;
    // Runs on the next turn of the event loop; with the page as its context, it is dropped if the
    // page is deleted before that.
    QMetaObject::invokeMethod(
        this, [this] { search_->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
}

void SkladPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Compact is settled first: setTight reads compact_ and writes its row heights over those just
    // set. A page shrunk at once from full to tight goes from 56 to 38 and ends at 36.
    setCompact(height() < compactBelowHeight);
    setTight(height() < tightBelowHeight);
}

void SkladPage::setTight(bool tight) {
    // A resize brings many calls, and the banner is moved only when the limit is crossed.
    if (tight == tight_) return;
    tight_ = tight;
    // When the page stops being tight, the height depends on whether it is still compact: 38 then,
    // and 56 at full size.
    view_->verticalHeader()->setDefaultSectionSize(tight ? 36 : compact_ ? 38 : 56);
    view_->horizontalHeader()->setFixedHeight(tight ? 30 : compact_ ? 32 : 40);
    if (!banner_) return;
    // The pill ends the filters' line, where there is room beside the search.
    if (tight)
        search_->parentWidget()->layout()->addWidget(banner_);
    else
        static_cast<QVBoxLayout*>(layout())->insertWidget(1, banner_);
    if (bannerBuilt_) bannerBuilt_->setProperty("pill", tight);
}

// Switches the whole page between its full and its low layout when the height crosses the limit.
// The widgets are moved and restyled, not built again, so the search text and the checked chips
// survive.
void SkladPage::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->setContentsMargins(compact ? 16 : 24, compact ? 8 : 20, compact ? 16 : 24, compact ? 6 : 16);
    column->setSpacing(compact ? 6 : 12);
    for (AppButton* b : {catalogImport_, kirimToggle_, create_}) {
        // An invalid QVariant removes the property, which returns the button to its usual style.
        // The style has to be applied again afterwards, as a changed property alone does not
        // restyle a widget.
        b->setProperty("role", compact ? QVariant(u"compactButton"_s) : QVariant());
        repolish(b);
    }
    search_->setProperty("role", compact ? QVariant(u"compact"_s) : QVariant());
    repolish(search_);
    search_->setFixedWidth(compact ? 260 : 340);
    export_->button()->setProperty("role", compact ? QVariant(u"compactButton"_s) : QVariant());
    repolish(export_->button());
    // The chips and the sort box are only hidden. The filters menu goes on reading their texts and
    // states, and clicks the chips for the user.
    filterSet_->setVisible(!compact);
    moreFilters_->setVisible(compact);
    if (bannerBuilt_) bannerBuilt_->setProperty("compact", compact);
    if (QLayout* body = folderRow_->parentWidget()->layout()) body->setSpacing(compact ? 6 : 10);
    // Adding the pager to one layout takes it out of the other. In the card it goes to the end of
    // the column, below the divider, where buildBody had put it.
    if (compact)
        folderRow_->layout()->addWidget(pager_);
    else
        static_cast<QVBoxLayout*>(pagerDivider_->parentWidget()->layout())->addWidget(pager_);
    pager_->layout()->setContentsMargins(compact ? 0 : 20, compact ? 0 : 6, compact ? 0 : 20, compact ? 0 : 6);
    pagerDivider_->setVisible(!compact);
    view_->verticalHeader()->setDefaultSectionSize(compact ? 38 : 56);
    view_->horizontalHeader()->setFixedHeight(compact ? 32 : 40);
    delegate_->setCompact(compact);
    // The hint line depends on compact_ and is shown or hidden there.
    refresh();
}

// Builds the entries from the hidden chips and sort box, so they carry the current language and
// state without being kept up to date in between.
void SkladPage::fillFiltersMenu() {
    filtersMenu_->clear();
    const auto chip = [this](AppButton* b) {
        QAction* a = filtersMenu_->addAction(b->text());
        a->setCheckable(true);
        a->setChecked(b->isChecked());
        // The entry presses the chip itself, so the chip's own handler does the work and both ways
        // act alike.
        connect(a, &QAction::triggered, b, &QAbstractButton::click);
    };
    chip(inStock_);
    chip(outOfStock_);
    filtersMenu_->addSection(l10n::uzRu(u"Tartib", u"Сортировка"));
    // The group lets only one order be checked at a time.
    auto* order = new QActionGroup(filtersMenu_);
    for (int i = 0; i < sort_->count(); ++i) {
        QAction* a = filtersMenu_->addAction(sort_->itemText(i));
        a->setCheckable(true);
        a->setChecked(i == sort_->currentIndex());
        order->addAction(a);
        // The sort is set in the query directly, because choosing the entry in the box from code
        // would not emit activated. The box follows at the next refresh.
        connect(a, &QAction::triggered, this,
                [this, i] { container_.notifier(skladQueryProvider).setSort(skladSortMenu().value(i)); });
    }
    // The price columns are offered only where refresh would show their chips.
    if (wholesaleOn_) {
        filtersMenu_->addSeparator();
        chip(retailChip_);
        chip(wholesaleChip_);
    }
}

void SkladPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    focusSearchOnce();
}

// Enters or leaves the goods receipt. Leaving with products in the cart asks first, and a refusal
// changes nothing; an empty cart is left without a question.
QCoro::Task<> SkladPage::toggleKirimMode() {
    // Turns null if the page is deleted while the question is open, which is checked before any
    // member is used again.
    QPointer<SkladPage> self(this);
    if (cartMode_ && !cart_.isEmpty()) {
        const QString n = QString::number(cart_.size());
        const bool yes = co_await confirm(this, l10n::tr(u"Отменить приход?", u"Kirimni bekor qilasizmi?"),
                                          l10n::tr(u"Выбранные товары ("_s + n + u") будут удалены."_s,
                                                   u"Tanlangan "_s + n + u" ta mahsulot o'chiriladi."_s),
                                          l10n::tr(u"Отменить", u"Bekor qilish"));
        if (!yes || !self) co_return;
    }
    cartMode_ = !cartMode_;
    cart_.clear();
    // On entering, the ticked products become the cart, each with quantity 1: three ticked rows
    // give three items. On leaving, the cart simply stays empty.
    if (cartMode_)
        for (const SkladProduct& p : selection_) cart_ << SkladKirimItem::of(p, 1);
    // The ticks have moved into the cart or belong to the mode just left; the check column is not
    // shown in cart mode.
    selection_.clear();
    refresh();
}

QCoro::Task<> SkladPage::submitKirim() {
    // Copied, so that the hook's function object stays alive while its task is waiting.
    const SkladHooks hooks = container_.read(skladHooksProvider);
    if (!hooks.kirimFromCartHook || cart_.isEmpty()) co_return;
    QPointer<SkladPage> self(this);
    const std::optional<bool> posted = co_await hooks.kirimFromCartHook(container_, this, cart_);
    // Only a clear yes empties the cart. On false or no answer the cart and the mode stay as they
    // were, and the user can go on from there.
    if (!self || posted != std::optional<bool>(true)) co_return;
    cart_.clear();
    cartMode_ = false;
    // The receipt has changed the stock, so the figures in the table are asked for again.
    container_.invalidate(skladProductsProvider);
    refresh();
}

// Looks the scanned code up, then adds the product to the cart or opens it, or offers to create
// one. The code is taken by value, since the task outlives the listener's reference to it.
QCoro::Task<> SkladPage::onScan(QString code) {
    // The scanner typed into the focused field before the code was recognised.
    stripScanned(qobject_cast<QLineEdit*>(QApplication::focusWidget()), code);
    if (QApplication::focusWidget() == search_) {
        // If the field again holds what the query already has, the scan was the only change and
        // its pending search is dropped: "cola" with digits added and taken out is "cola" again.
        // Text the user really typed differs, and its search goes ahead.
        if (search_->text().trimmed() == container_.read(skladQueryProvider).search) searchTimer_.cancel();
    }
    const std::optional<qint64> shopId = selectedShopId(container_.read(selectedShopProvider));
    if (!shopId) co_return;
    QPointer<SkladPage> self(this);
    ApiResult<SkladProduct> found = co_await withLoading(this, lookupSkladProduct(container_, code, *shopId));
    // The page may have been closed during the lookup. cartMode_ is read only after this, so the
    // mode at the time of the answer decides what happens.
    if (!self) co_return;
    if (found.isSuccess()) {
        const SkladProduct product = found.data();
        if (cartMode_) {
            // Each scan counts as one piece, so scanning the same product twice gives a quantity
            // of 2.
            setKirimQty(product, cartQuantity(product.id) + 1);
            showSuccess(this, format::displayText(product.displayName()) + u" +1"_s);
        } else {
            openProduct(product);
        }
        co_return;
    }
    const ApiFailure failure = found.failure();
    // Only a plain "not found" leads on to creating a product. After any other failure it is
    // unknown whether the code exists, and a new product could be a duplicate.
    if (failure.kind != ApiFailureKind::notFound) {
        showError(this, localizedMessage(failure));
        co_return;
    }
    // Someone who may not create products is told the code and is not asked a question they could
    // not act on.
    if (!SkladCaps::canManageProducts(caps_)) {
        showError(this, l10n::tr(u"Такой товар не найден", u"Bunday mahsulot topilmadi") + u": "_s + code);
        co_return;
    }
    const bool create = co_await confirm(
        this, l10n::tr(u"Такой товар не найден", u"Bunday mahsulot topilmadi"),
        code + u"\n\n"_s +
            l10n::tr(u"Создать новый товар с этим кодом?", u"Shu kod bilan yangi mahsulot yaratilsinmi?"),
        l10n::tr(u"Создать товар", u"Mahsulot yaratish"));
    if (!create || !self) co_return;
    co_await openCreate(code);
}

// The button passes no code and the dialog starts blank; a scan passes the code that was not
// found.
QCoro::Task<> SkladPage::openCreate(std::optional<QString> code) {
    QPointer<SkladPage> self(this);
    CreateProductStart start;
    start.code = std::move(code);
    const std::optional<SkladProduct> created = co_await showCreateProductDialog(container_, this, start);
    // Nothing is opened after a cancelled dialog, nor for a product without a positive id, as the
    // route to its page is built from the id.
    if (!self || !created || created->id <= 0) co_return;
    openProduct(*created);
}

QCoro::Task<> SkladPage::assignSelected() {
    // Taken before the dialog opens, so the products go to the shop in which they were ticked even
    // if another is selected meanwhile.
    const std::optional<qint64> shopId = selectedShopId(container_.read(selectedShopProvider));
    if (!shopId || selection_.isEmpty()) co_return;
    QPointer<SkladPage> self(this);
    const std::optional<QList<qint64>> chosen = co_await showProductFolderPickerDialog(
        container_, this, {}, sklad_texts::productSelectCount(selection_.size()));
    // Closing the picker and confirming it with no folder chosen both end here, with the ticks
    // kept.
    if (!self || !chosen || chosen->isEmpty()) co_return;
    // Puts the spinner in place of the button, so the same products cannot be sent a second time
    // while the first request runs.
    assigning_ = true;
    selectionChanged();
    auto adding = addProductsToFolders(container_, *shopId, selection_, *chosen, this);
    const SkladWriteOutcome<> added = co_await std::move(adding);
    if (added.status == SkladWriteResult::closed) co_return;
    const bool failed = added.failure.has_value();
    assigning_ = false;
    // After a failure the ticks stay, so the user can try again without choosing the products
    // anew.
    if (!failed) selection_.clear();
    selectionChanged();
    if (failed)
        showError(this, l10n::tr(u"Не удалось сохранить категорию", u"Kategoriyani saqlab bo‘lmadi"));
    else
        showSuccess(this, l10n::tr(u"Добавлено в категорию", u"Kategoriyaga biriktirildi"));
}
