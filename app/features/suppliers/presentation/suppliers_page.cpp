/*
 * Builds the widgets once in the constructor and afterwards fills them from three watched
 * providers: the query feeds the toolbar, the list feeds the card, and the capabilities decide on
 * one button. Input takes the long way round: search, sort and pager write to the query notifier,
 * refresh and retry invalidate the list provider, and the result comes back through the listeners.
 * render() then picks one of four stacked bodies and replaces the table head only when the
 * currency columns differ. Language and theme changes go through retranslate(), and a window
 * height that crosses the limit goes through setCompact().
 */
#include "features/suppliers/presentation/suppliers_page.h"

#include "core/desktop/freed_memory.h"
#include "core/permissions/capabilities.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/suppliers/presentation/supplier_dialogs.h"
#include "features/suppliers/presentation/supplier_quick_transaction_dialog.h"
#include "features/suppliers/presentation/suppliers_list_model.h"
#include "features/suppliers/presentation/suppliers_row_delegate.h"
#include "features/suppliers/suppliers_controller.h"
#include "features/suppliers/suppliers_feature.h"
#include "features/suppliers/suppliers_routes.h"
#include "features/suppliers/suppliers_texts.h"
#include "features/transaction_confirmation/transaction_confirmation_feature.h"
#include "router/navigator.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/row_list_view.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/table_header_row.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Quiet time after the last edit before the text goes into the query. It is counted on the clock
// of clockProvider, so a test can advance it by hand.
constexpr qint64 suppliersSearchDebounceMs = 400;
// These code points lie in Unicode's private use area, so they draw something only in a font that
// defines them.
constexpr char16_t suppliersExploreGlyph = 0xe2db;
constexpr char16_t suppliersBoltGlyph = 0xea0b;
constexpr char16_t suppliersTruckGlyph = 0xe558;
constexpr char16_t suppliersSortGlyph = 0xe164;

// The sort menu in its order, with its texts.
struct SuppliersSortEntry {
    // The position of an entry is also its index in the combo box, which retranslate() fills from
    // this table in order.
    SupplierSort sort;
    // A function, not a string, so that each retranslate() asks for the text in the language of
    // that moment.
    QString (*label)();
};
// `none` has to stay first: index 0 is what suppliersSortIndex() falls back to.
const SuppliersSortEntry suppliersSortMenu[] = {{SupplierSort::none, &suppliers_texts::listSortNone},
                                                {SupplierSort::alphabetical, &suppliers_texts::listSortAlphabetical},
                                                {SupplierSort::amountDesc, &suppliers_texts::listSortAmountDesc},
                                                {SupplierSort::amountAsc, &suppliers_texts::listSortAmountAsc}};

// Maps a sort to its combo box index, for example amountDesc to 2. A sort that is not in the menu
// shows as entry 0.
int suppliersSortIndex(SupplierSort sort) {
    for (int i = 0; i < int(std::size(suppliersSortMenu)); ++i)
        if (suppliersSortMenu[i].sort == sort) return i;
    return 0;
}

// The values are page indexes of the stacked widget. The constructor has to insert the bodies in
// this same order, because an insert past the end only appends.
enum SuppliersBody { bodyLoading, bodyError, bodyEmpty, bodyRows };

}  // namespace

// The container is kept by reference, so it must outlive the page. The order below matters: all
// widgets first, then the signals and listeners that touch them, then the first fill.
SuppliersPage::SuppliersPage(ProviderContainer& container, QWidget* title, QWidget* parent)
    : QWidget(parent),
      container_(container),
      title_(title),
      debounce_(container.read(clockProvider), suppliersSearchDebounceMs) {
    setObjectName(u"suppliersPage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);

    // The header: the title, then the actions at the right, wrapping under each other when narrow.
    auto* header = new QHBoxLayout();
    header->setSpacing(16);
    // ownTitle_ stays null when a title was given, and by that retranslate() knows to leave a
    // foreign title's text alone.
    if (!title_) {
        ownTitle_ = plainLabel(u"largeTitle"_s, this);
        title_ = ownTitle_;
    }
    // Reparenting makes the page the owner of a given title, which is then deleted together with
    // the page.
    title_->setParent(this);
    header->addWidget(title_, 0, Qt::AlignVCenter);
    actions_ = new QWidget(this);
    actions_->setObjectName(u"supplierActions"_s);
    auto* actionFlow = new FlowLayout(actions_, 8, 8);
    actionFlow->setContentsMargins(0, 0, 0, 0);
    actionFlow->setAlignment(Qt::AlignRight);
    nearby_ = new AppButton(AppButton::Variant::Outlined, actions_);
    nearby_->setObjectName(u"nearbySuppliers"_s);
    quick_ = new AppButton(AppButton::Variant::Outlined, actions_);
    quick_->setObjectName(u"quickSupplierTransaction"_s);
    add_ = new AppButton(AppButton::Variant::Filled, actions_);
    add_->setObjectName(u"addSupplier"_s);
    // On a short window the waiting confirmations stand among the actions as a pill.
    pendingPill_ = makePendingConfirmationsBanner(container_, true, actions_);
    // Folded from the start because compact_ starts as false; setCompact() returns early when
    // nothing changes and would not set this state.
    setPendingConfirmationsFolded(pendingPill_, true);
    actionFlow->addWidget(pendingPill_);
    for (AppButton* b : {nearby_, quick_, add_}) actionFlow->addWidget(b);
    // The stretch hands the actions all the width the title leaves, so they align right and wrap
    // only when that width is too small.
    header->addWidget(actions_, 1, Qt::AlignVCenter);
    column->addLayout(header);

    pending_ = makePendingConfirmationsBanner(container_, false, this);
    column->addWidget(pending_);

    // The toolbar takes the free width; the total stands behind it.
    auto* toolRow = new QHBoxLayout();
    toolRow->setSpacing(12);
    auto* toolbar = new QWidget(this);
    toolbar->setObjectName(u"suppliersToolbar"_s);
    auto* toolFlow = new FlowLayout(toolbar, 8, 8);
    toolFlow->setContentsMargins(0, 0, 0, 0);
    search_ = new QLineEdit(toolbar);
    search_->setObjectName(u"suppliersSearch"_s);
    search_->setFixedWidth(280);
    search_->setProperty("role", u"compact"_s);
    search_->setClearButtonEnabled(true);
    search_->addAction(glyphIcon(icons::search, AppTheme::colors().secondaryText, 18), QLineEdit::LeadingPosition);
    toolFlow->addWidget(search_);
    sort_ = new QComboBox(toolbar);
    sort_->setObjectName(u"suppliersSort"_s);
    sort_->setMinimumWidth(220);
    toolFlow->addWidget(sort_);
    refresh_ = iconButton(icons::refresh, u"suppliersRefresh"_s, toolbar);
    toolFlow->addWidget(refresh_);
    toolRow->addWidget(toolbar, 1);
    count_ = plainLabel(u"secondary"_s, this);
    count_->setObjectName(u"suppliersCount"_s);
    toolRow->addWidget(count_, 0, Qt::AlignVCenter);
    column->addLayout(toolRow);

    // The card: head, divider, the reload strip, the body and, when paged, the pager.
    auto* card = new CardFrame(this);
    card->setPadding(0);
    card->body()->setSpacing(0);
    // A layout of its own holds the head's place above the divider, so rebuildHead() can swap the
    // head without touching the rest of the card.
    headBox_ = new QVBoxLayout();
    headBox_->setContentsMargins(0, 0, 0, 0);
    card->body()->addLayout(headBox_);
    card->body()->addWidget(dividerLine(card));
    auto* strip = new QWidget(card);
    // The fixed height keeps its room while the progress line is hidden, so the rows don't jump by
    // 3 pixels when a reload starts or ends.
    strip->setFixedHeight(3);
    auto* stripColumn = new QVBoxLayout(strip);
    stripColumn->setContentsMargins(0, 0, 0, 0);
    progress_ = new ProgressLine(3, strip);
    progress_->setObjectName(u"suppliersProgress"_s);
    stripColumn->addWidget(progress_);
    card->body()->addWidget(strip);

    body_ = new QStackedWidget(card);
    auto* loadingBox = new QWidget(body_);
    auto* loadingColumn = new QVBoxLayout(loadingBox);
    loadingColumn->addWidget(new Spinner(36, 4, {}, loadingBox), 0, Qt::AlignCenter);
    body_->insertWidget(bodyLoading, loadingBox);
    // Retry only invalidates the provider, as the refresh button does; the list listener calls
    // render() when the state changes.
    errorView_ = new ErrorView(
        QString(), [this] { container_.invalidate(suppliersListProvider); }, body_);
    body_->insertWidget(bodyError, errorView_);
    empty_ = new EmptyState(suppliersTruckGlyph, QString(), QString(), body_);
    auto* emptyBox = new QWidget(body_);
    auto* emptyColumn = new QVBoxLayout(emptyBox);
    emptyColumn->addStretch(1);
    emptyColumn->addLayout(centredRow(empty_, 420));
    emptyColumn->addStretch(1);
    body_->insertWidget(bodyEmpty, emptyBox);
    list_ = new QListView(body_);
    list_->setObjectName(u"suppliersList"_s);
    list_->setFrameShape(QFrame::NoFrame);
    // The view may then measure one row for all of them, which keeps a list of many thousand rows
    // quick to lay out. It holds only while the delegate gives all rows the same height.
    list_->setUniformItemSizes(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows are opened, not selected. The arrow keys still move the current index, and that is the
    // row Enter opens.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setMouseTracking(true);
    list_->setAutoFillBackground(false);
    list_->viewport()->setAutoFillBackground(false);
    // The view is the model's parent, so the loaded rows go when the page is deleted.
    model_ = new SuppliersListModel(list_);
    list_->setModel(model_);
    delegate_ = new SuppliersRowDelegate(list_, model_, container_.read(clockProvider));
    list_->setItemDelegate(delegate_);
    // Two objects are watched for two reasons: the list for Enter on its current row, the scroll
    // bar for showing and hiding, which moves the head's right margin.
    list_->installEventFilter(this);
    list_->verticalScrollBar()->installEventFilter(this);
    body_->insertWidget(bodyRows, list_);
    card->body()->addWidget(body_, 1);
    pagerDivider_ = dividerLine(card);
    card->body()->addWidget(pagerDivider_);
    // The pager doesn't turn the page itself. It asks the query for another page, and render()
    // hands it the new paginator once that page has come.
    pager_ = new PaginationBar(
        Paginator{}, [this](int page) { container_.notifier(suppliersQueryProvider).setPage(page); }, card);
    pager_->setObjectName(u"suppliersPager"_s);
    pager_->setContentsMargins(12, 6, 12, 6);
    card->body()->addWidget(pager_);
    column->addWidget(card, 1);

    connect(nearby_, &QPushButton::clicked, this,
            [this] { container_.read(navigatorProvider).push(SupplierRoutes::discover()); });
    connect(quick_, &QPushButton::clicked, this,
            [this] { spawn(showSupplierQuickTransactionDialog(this, container_), this); });
    connect(add_, &QPushButton::clicked, this,
            [this] { spawn(showAddSupplierDialog(this, container_, AddSupplierOptions{}), this); });
    // Edits by the user only: a field cleared by the page starts no search.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Each edit replaces the call that waits, so keys at 0 and 300 ms end in one setSearch()
        // at 700 ms with the last text.
        debounce_.run([this, text] { container_.notifier(suppliersQueryProvider).setSearch(text); });
    });
    // `activated` comes from a choice by the user only, so the index set by syncToolbar() and the
    // clear() in retranslate() don't write a sort back into the query.
    connect(sort_, &QComboBox::activated, this, [this](int i) {
        const SupplierSort sort =
            i >= 0 && i < int(std::size(suppliersSortMenu)) ? suppliersSortMenu[i].sort : SupplierSort::none;
        container_.notifier(suppliersQueryProvider).setSort(sort);
    });
    connect(refresh_, &QToolButton::clicked, this, [this] { container_.invalidate(suppliersListProvider); });
    connect(delegate_, &SuppliersRowDelegate::rowClicked, this, [this](int row) { openRow(row); });

    subscriptions_ += container_.listen(suppliersQueryProvider, [this] { syncToolbar(); });
    subscriptions_ += container_.listen(suppliersListProvider, [this] { render(); });
    subscriptions_ += container_.listen(currentCapabilitiesProvider, [this] { renderRights(); });
    // head_ is still null on this first pass, so the label update is skipped and the render() at
    // the end of retranslate() builds the head.
    retranslate();
    renderRights();
    render();
}

// After this body the members are destroyed, subscriptions_ first as it is declared last; the
// child widgets follow only in the QWidget base.
SuppliersPage::~SuppliersPage() {
    // A search typed just before leaving is dropped.
    debounce_.dispose();
    // Its list may have held many thousand suppliers.
    freedmemory::releaseSoon();
}

// Sets the texts again, and also the icons, because they are drawn in colours taken from the
// theme. Runs once from the constructor and then on each language or theme change.
void SuppliersPage::retranslate() {
    if (ownTitle_) ownTitle_->setText(suppliers_texts::title());
    const QColor primary = AppColors::primaryColor();
    nearby_->setText(suppliers_texts::listNearby());
    nearby_->setIcon(glyphIcon(suppliersExploreGlyph, primary, 18));
    quick_->setText(suppliers_texts::listQuickTransaction());
    quick_->setIcon(glyphIcon(suppliersBoltGlyph, primary, 18));
    add_->setText(suppliers_texts::listAddSupplier());
    add_->setIcon(glyphIcon(icons::add, Qt::white, 18));
    search_->setPlaceholderText(suppliers_texts::searchHint());
    // Clearing loses the current index; syncToolbar() below puts it back from the query.
    sort_->clear();
    const QIcon sortIcon = glyphIcon(suppliersSortGlyph, AppTheme::colors().secondaryText, 18);
    for (const SuppliersSortEntry& e : suppliersSortMenu) sort_->addItem(sortIcon, e.label());
    refresh_->setToolTip(suppliers_texts::listRefresh());
    empty_->setTitle(suppliers_texts::listEmptyTitle());
    empty_->setMessage(suppliers_texts::listEmptySubtitle());
    syncToolbar();
    // New texts on the same head: a theme change comes while the style sheet walks every
    // widget, and a widget deleted then would be read after it was freed.
    if (head_) head_->setLabels(headLabels());
    // The total is worded in render(), so it needs another pass to appear in the new language.
    render();
}

void SuppliersPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // At a height of 599 the page is compact, at 600 it is not.
    setCompact(height() < compactBelowHeight);
}

// Switches margins, buttons, banners, head and rows between the two densities. It is called on
// each resize, so it does nothing unless the limit was crossed.
void SuppliersPage::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    // The cast relies on the constructor having installed a QVBoxLayout as the page's layout.
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->setContentsMargins(compact ? 16 : 24, compact ? 8 : 20, compact ? 16 : 24, compact ? 8 : 20);
    column->setSpacing(compact ? 6 : 12);
    for (AppButton* b : {nearby_, quick_, add_}) {
        // An empty QVariant removes the property again. A style sheet doesn't look at a changed
        // property by itself, hence the repolish.
        b->setProperty("role", compact ? QVariant(u"compactButton"_s) : QVariant());
        repolish(b);
    }
    // The two banners always get opposite values, so the confirmations stand either in the column
    // or in the header.
    setPendingConfirmationsFolded(pending_, compact);
    setPendingConfirmationsFolded(pendingPill_, !compact);
    pager_->setContentsMargins(12, compact ? 2 : 6, 12, compact ? 2 : 6);
    delegate_->setCompact(compact);
    fitHeadToList();
    // The row height comes from the delegate, and the view would keep its old positions without a
    // new layout.
    list_->doItemsLayout();
}

void SuppliersPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || isThemeChange(event)) retranslate();
}

bool SuppliersPage::eventFilter(QObject* watched, QEvent* event) {
    // A row of 0 or more is opened and the event ends here, so the list doesn't handle the same
    // key a second time.
    if (const int row = enterOnCurrentRow(list_, watched, event); row >= 0) {
        openRow(row);
        return true;
    }
    // The head follows the bar both ways: a shorter page that hides it has to give the margin
    // back.
    if (watched == list_->verticalScrollBar() && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        fitHeadToList();
    }
    return QWidget::eventFilter(watched, event);
}

void SuppliersPage::openRow(int row) {
    // With three rows, -1 and 3 are both ignored; the method is public and at() needs a row that
    // exists.
    if (row < 0 || row >= model_->rowCount()) return;
    const SupplierListItem& s = model_->at(row);
    // The name travels along with the route, next to the id that the path carries.
    container_.read(navigatorProvider).push(SupplierRoutes::profile(s.id), supplierRouteExtra(s.name));
}

// Carries the query into the toolbar, never the other way, so no change made here starts a load.
void SuppliersPage::syncToolbar() {
    const SuppliersQuery query = container_.read(suppliersQueryProvider);
    sort_->setCurrentIndex(suppliersSortIndex(query.sort));
    // A query reset elsewhere (another shop) empties the field, unless the user is typing.
    if (query.search.isEmpty() && !search_->text().trimmed().isEmpty() && !debounce_.isActive()) search_->clear();
}

void SuppliersPage::renderRights() {
    // Only this action depends on rights. Capabilities can arrive after the page is shown, and the
    // listener then comes here again.
    quick_->setVisible(canRecordAnySupplierTransaction(container_.read(currentCapabilitiesProvider)));
}

// Three fixed labels, then one for each currency in headColumns_, so label 3 + i belongs to
// currency i. rebuildHead() counts on that order.
QStringList SuppliersPage::headLabels() const {
    QStringList labels{suppliers_texts::listColumnSupplier(), suppliers_texts::listColumnAddress(),
                       suppliers_texts::listColumnAddedBy()};
    for (const QString& code : std::as_const(headColumns_)) labels << suppliers_texts::listBalanceColumn(code);
    return labels;
}

// headColumns_ must be up to date before the call, since both the labels and the number of columns
// come from it.
void SuppliersPage::rebuildHead() {
    const QStringList labels = headLabels();
    QList<TableHeaderRow::Column> columns{{labels.at(0), suppliersrow::supplierFlex},
                                          {labels.at(1), suppliersrow::addressFlex},
                                          {labels.at(2), suppliersrow::addedByFlex}};
    for (qsizetype i = 3; i < labels.size(); ++i) columns.push_back({labels.at(i), suppliersrow::balanceFlex});
    // The old head goes at once and leaves its layout by itself; null on the first call does no
    // harm. render() comes here only for other currencies, which a theme or language change alone
    // doesn't bring.
    delete head_;
    head_ = new TableHeaderRow(columns, suppliersrow::headPadding(), this);
    head_->setObjectName(u"suppliersHead"_s);
    headBox_->addWidget(head_);
    fitHeadToList();
}

void SuppliersPage::fitHeadToList() {
    if (!head_) return;
    // The labels stand over the cells: the rows lose the scroll bar's width when it shows.
    QMargins m = suppliersrow::headPadding();
    // Only top and bottom shrink; left and right stay, or the labels would leave their cells.
    if (compact_) m = {m.left(), 6, m.right(), 6};
    // isVisibleTo() asks about the bar within the list, so the answer is right even while the page
    // itself is not on screen yet.
    if (list_->verticalScrollBar()->isVisibleTo(list_)) m.setRight(m.right() + list_->verticalScrollBar()->width());
    head_->layout()->setContentsMargins(m);
}

// Shows the present state of the list provider. A null page means there is nothing to show, either
// because the first load is still running or because it failed.
void SuppliersPage::render() {
    const AsyncValue<Paged<SupplierListItem>> list = container_.read(suppliersListProvider);
    const Paged<SupplierListItem>* page = list.valueIf();
    // The model comes first because it works out the currency columns that the head is compared
    // with below.
    model_->setPage(page ? page->data : QList<SupplierListItem>());
    if (!head_ || model_->columns() != headColumns_) {
        headColumns_ = model_->columns();
        rebuildHead();
    }
    // The strip is for a reload over a page already held; a first load has the spinner instead.
    progress_->setVisible(page && list.isLoading());
    // A page that is held wins over an error, so a failed reload falls through to the rows and
    // keeps them on screen.
    if (!page && !list.hasError()) {
        body_->setCurrentIndex(bodyLoading);
    } else if (!page) {
        errorView_->setMessage(list.error().message);
        body_->setCurrentIndex(bodyError);
    } else if (page->data.isEmpty()) {
        body_->setCurrentIndex(bodyEmpty);
    } else {
        body_->setCurrentIndex(bodyRows);
    }
    count_->setVisible(page);
    // The total is the server's, not the number of rows: 37 suppliers may come as a page of 15.
    if (page) count_->setText(suppliers_texts::listTotal(page->paginator.total));
    // 37 suppliers at 15 a page make lastPage 3 and show the pager; 10 make it 1 and hide pager
    // and divider.
    const bool paged = page && page->paginator.lastPage > 1;
    pagerDivider_->setVisible(paged);
    pager_->setVisible(paged);
    if (paged) pager_->setPaginator(page->paginator);
}

// Gives the page out as a plain QWidget. The parent owns it, or the caller when there is no
// parent.
QWidget* makeSuppliersPage(ProviderContainer& container, QWidget* title, QWidget* parent) {
    return new SuppliersPage(container, title, parent);
}
