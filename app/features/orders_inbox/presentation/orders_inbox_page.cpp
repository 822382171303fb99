/*
 * Builds the page of incoming orders and keeps it in step with its providers. The filter chips and
 * the pager write to the query provider; listeners on the query, the list and the capabilities
 * call render(), which reads everything again and pushes it into the model and the widgets. Ticks,
 * the busy order and the running download are the page's own fields, so code that changes them
 * must call render() or renderSelection() afterwards. Status changes and sheet downloads run as
 * coroutines that hold the page through a QPointer and check it after each wait.
 */
#include "features/orders_inbox/presentation/orders_inbox_page.h"

#include "core/desktop/url_opener.h"
#include "core/permissions/capabilities.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/uploads/file_pickers.h"
#include "features/orders_inbox/orders_inbox_texts.h"
#include "features/orders_inbox/presentation/catalog_order_settings_dialog.h"
#include "features/orders_inbox/presentation/orders_inbox_list_model.h"
#include "features/orders_inbox/presentation/orders_inbox_row_delegate.h"
#include "features/suppliers/suppliers_feature.h"
#include "shared/format/phone_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/chip_painter.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QSaveFile>
#include <QtCore/QUrl>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

// runDownload reads the picker from the container instead of calling uploads::pickSavePath itself,
// so the save dialog can be replaced there.
const Provider<OrdersSheetSavePicker> ordersSheetSavePickerProvider([](Ref) -> OrdersSheetSavePicker {
    return [](QWidget* parent, QString title, QString name, QString extension) {
        return uploads::pickSavePath(parent, std::move(title), std::move(name), std::move(extension));
    };
});

// For "ru" and "pdf" the name is zakazy-, the day as yyyy-MM-dd, then .pdf; any other language
// gives buyurtmalar- in front.
QString ordersSheetFileName(const QString& lang, const QDate& day, const QString& format) {
    return (lang == u"ru"_s ? u"zakazy"_s : u"buyurtmalar"_s) + u'-' + day.toString(u"yyyy-MM-dd"_s) + u'.' + format;
}

namespace {

// The label is a function, not a text, so that retranslate() can fetch it again after a language
// change. One status string may join several statuses with commas.
struct InboxFilter {
    const char16_t* status;  // null: all
    QString (*label)();
};
// The chips are created in this order, and retranslate() and render() pair chips_[i] with
// inboxFilters[i], so a new filter needs only a new entry here.
const InboxFilter inboxFilters[] = {{u"pending,accepted", &orders_inbox_texts::filterNew},
                                    {u"pending", &orders_inbox_texts::filterPending},
                                    {u"accepted", &orders_inbox_texts::filterAccepted},
                                    {u"fulfilled", &orders_inbox_texts::filterFulfilled},
                                    {nullptr, &orders_inbox_texts::filterAll}};

// Turns the null status of the last entry into nullopt, the form the query uses for no filter, so
// the two can be compared directly.
std::optional<QString> inboxFilterStatus(const InboxFilter& f) {
    return f.status ? std::optional<QString>(QString::fromUtf16(f.status)) : std::nullopt;
}

// The buyer block of the details dialog: name (with the guest chip), who and the phone, the note.
QWidget* inboxBuyerLabel(const UserOrder& order, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(u"buyerLabel"_s);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* first = new QHBoxLayout;
    QLabel* name = plainLabel(u"emphasis"_s, box);
    name->setText(ordersinbox::buyerName(order));
    first->addWidget(name);
    if (order.isGuest())
        first->addWidget(new StatusChip(orders_inbox_texts::guest(), userOrderWaitingColor(), std::nullopt, box));
    first->addStretch(1);
    column->addLayout(first);
    // The second line joins whichever of the two parts exist; with neither, no label is added and
    // no gap is left.
    QStringList parts;
    if (const std::optional<QString> by = order.orderedByName()) parts << *by;
    if (order.buyerPhone && !order.buyerPhone->isEmpty()) parts << clientphone::formatPhone(order.buyerPhone);
    if (!parts.isEmpty()) {
        QLabel* line = plainLabel(u"hint"_s, box);
        line->setText(parts.join(u" · "_s));
        column->addWidget(line);
    }
    // A note made only of spaces counts as no note.
    if (order.note && !order.note->trimmed().isEmpty()) {
        QLabel* note = plainLabel(u"hint"_s, box);
        QFont italic = note->font();
        italic.setItalic(true);
        note->setFont(italic);
        note->setText(order.note->trimmed());
        column->addWidget(note);
    }
    return box;
}

// The column titles, painted over the same cells as the rows below them.
class InboxColumnTitles : public QWidget {
public:
    InboxColumnTitles(QWidget* rows, QWidget* parent) : QWidget(parent), rows_(rows) {
        setObjectName(u"columnTitles"_s);
        setMinimumHeight(24);
    }
    // The titles are painted, not held in labels, so a new text needs update() to appear.
    void setTitles(QStringList titles) {
        titles_ = std::move(titles);
        update();
    }
    const QStringList& titles() const { return titles_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QFont font = this->font();
        font.setPixelSize(13);
        font.setWeight(QFont::DemiBold);
        p.setFont(font);
        p.setPen(AppTheme::colors().secondaryText);
        // The rows' own frame: where the list's viewport lies, in this widget's coordinates.
        const int left = rows_->mapTo(window(), QPoint()).x() - mapTo(window(), QPoint()).x();
        // The rectangle is the rows' viewport in this widget's coordinates. With the viewport at x
        // 24 and this widget at x 80 in the window, left is -56, and the cells line up with the
        // rows although this widget starts further right.
        const QList<QRect> cells = ordersinbox::columnRects(QRect(left, 0, rows_->width(), height()));
        const QFontMetrics fm(font);
        // Title i goes into cell i + 1, because cell 0 is the tick column, which has its own
        // widget in the head. The second bound stops the loop if there are fewer cells than
        // titles.
        for (qsizetype i = 0; i < titles_.size() && i + 1 < cells.size(); ++i)
            p.drawText(cells[i + 1].adjusted(0, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       fm.elidedText(titles_[i], Qt::ElideRight, cells[i + 1].width() - 8));
    }

private:
    QWidget* rows_;
    QStringList titles_;
};

}  // namespace

// Creates all widgets once, with most texts left empty, then connects the providers. Later changes
// go through retranslate() for texts, render() for state and setCompact() for spacing; none of
// them rebuilds a widget.
OrdersInboxPage::OrdersInboxPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"ordersInboxPage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);

    auto* titleRow = new QHBoxLayout;
    titleRow_ = titleRow;
    title_ = plainLabel(u"largeTitle"_s, this);
    titleRow->addWidget(title_);
    titleRow->addStretch(1);
    settings_ = new AppButton(QString(), AppButton::Variant::Text, this);
    settings_->setObjectName(u"catalogSettingsButton"_s);
    settings_->setIcon(glyphIcon(icons::tune, AppColors::primaryColor()));
    connect(settings_, &QPushButton::clicked, this,
            [this] { spawn(showCatalogOrderSettingsDialog(this, container_), this); });
    titleRow->addWidget(settings_);
    refresh_ = iconButton(icons::refresh, u"refreshButton"_s, this);
    // The list and the count of incoming orders are separate providers, so both are invalidated to
    // keep them in step.
    connect(refresh_, &QToolButton::clicked, this, [this] {
        container_.invalidate(ordersInboxProvider);
        container_.invalidate(incomingOrdersCountProvider);
    });
    titleRow->addWidget(refresh_);
    column->addLayout(titleRow);

    // The lock and content_ share the same stretch in the column; render() shows exactly one of
    // them.
    lock_ = new QWidget(this);
    lock_->setObjectName(u"ordersLock"_s);
    auto* lockColumn = new QVBoxLayout(lock_);
    QLabel* lockIcon = plainLabel(u"hint"_s, lock_);
    lockIcon->setObjectName(u"lockIcon"_s);
    lockIcon->setFont(theme::iconFont(64));
    lockIcon->setText(QString(QChar(icons::lock)));
    lockColumn->addStretch(1);
    lockColumn->addWidget(lockIcon, 0, Qt::AlignCenter);
    lockColumn->addStretch(1);
    column->addWidget(lock_, 1);

    content_ = new QWidget(this);
    auto* contentColumn = new QVBoxLayout(content_);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(14);
    auto* chipBox = new QWidget(content_);
    chipBox_ = chipBox;
    auto* chipFlow = new FlowLayout(chipBox, 8, 8);
    chipFlow->setContentsMargins(0, 0, 0, 0);
    for (const InboxFilter& f : inboxFilters) {
        auto* chip = new AppButton(QString(), AppButton::Variant::Chip, chipBox);
        chip->setCheckable(true);
        chip->setObjectName(u"filter_"_s + (f.status ? QString::fromUtf16(f.status) : u"all"_s));
        const std::optional<QString> status = inboxFilterStatus(f);
        // Clicking a checkable chip flips it before this runs. render() sets every chip from the
        // query again, so clicking the active chip does not leave it unchecked.
        connect(chip, &QPushButton::clicked, this, [this, status] {
            container_.notifier(ordersInboxQueryProvider).setStatus(status);
            render();
        });
        chipFlow->addWidget(chip);
        chips_ << chip;
    }
    contentColumn->addWidget(chipBox);

    auto* card = new CardFrame(content_);
    card->setPadding(0);
    card->body()->setSpacing(0);
    auto* head = new QWidget(card);
    head->setObjectName(u"ordersHead"_s);
    head->setMinimumHeight(52);
    head_ = head;
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(ordersinbox::rowPadding, 6, ordersinbox::rowPadding, 6);
    headRow->setSpacing(0);
    auto* checkCell = new QWidget(head);
    checkCell->setFixedWidth(ordersinbox::checkColumnWidth);
    auto* checkRow = new QHBoxLayout(checkCell);
    checkRow->setContentsMargins(7, 0, 0, 0);
    headCheck_ = new QCheckBox(checkCell);
    headCheck_->setObjectName(u"selectAll"_s);
    headCheck_->setTristate(true);
    headCheck_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Uses clicked, which only the user causes. renderSelection() sets the check state from code,
    // and a handler on state changes would then run headToggled() again.
    connect(headCheck_, &QCheckBox::clicked, this, [this] { headToggled(); });
    checkRow->addWidget(headCheck_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    headRow->addWidget(checkCell);
    // One place in the head for two widgets: the column titles while nothing shown is ticked, the
    // selection bar otherwise.
    headStack_ = new QStackedWidget(head);
    // The list comes later; the titles follow its viewport.
    list_ = new QListView(card);
    titles_ = new InboxColumnTitles(list_->viewport(), headStack_);
    headStack_->addWidget(titles_);
    selectionBar_ = new QWidget(headStack_);
    selectionBar_->setObjectName(u"selectionBar"_s);
    auto* bar = new QHBoxLayout(selectionBar_);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(10);
    selectionCount_ = plainLabel(u"emphasis"_s, selectionBar_);
    selectionCount_->setObjectName(u"selectionCount"_s);
    bar->addWidget(selectionCount_);
    sheetLabel_ = plainLabel(u"hint"_s, selectionBar_);
    bar->addWidget(sheetLabel_);
    excel_ = new AppButton(u"Excel"_s, AppButton::Variant::Outlined, selectionBar_);
    excel_->setObjectName(u"sheetExcel"_s);
    excel_->setIcon(glyphIcon(icons::table, AppColors::primaryColor()));
    pdf_ = new AppButton(u"PDF"_s, AppButton::Variant::Outlined, selectionBar_);
    pdf_->setObjectName(u"sheetPdf"_s);
    pdf_->setIcon(glyphIcon(icons::pdf, AppColors::primaryColor()));
    // The ids are taken at the click and are only those both ticked and shown, so later ticks do
    // not change a running download.
    connect(excel_, &QPushButton::clicked, this, [this] { downloadSheet(model_->shownSelection(), u"xlsx"_s); });
    connect(pdf_, &QPushButton::clicked, this, [this] { downloadSheet(model_->shownSelection(), u"pdf"_s); });
    bar->addWidget(excel_);
    bar->addWidget(pdf_);
    bar->addStretch(1);
    clearSelection_ = new AppButton(QString(), AppButton::Variant::Text, selectionBar_);
    clearSelection_->setObjectName(u"clearSelection"_s);
    connect(clearSelection_, &QPushButton::clicked, this, [this] {
        selectedIds_.clear();
        render();
    });
    bar->addWidget(clearSelection_);
    headStack_->addWidget(selectionBar_);
    headRow->addWidget(headStack_, 1);
    card->body()->addWidget(head);
    card->body()->addWidget(dividerLine(card));
    progress_ = new ProgressLine(3, card);
    // The strip keeps its 3 pixels when the progress line inside it hides, so the rows do not jump
    // at the start and end of a refresh.
    auto* strip = new QWidget(card);
    strip->setFixedHeight(3);
    auto* stripRow = new QVBoxLayout(strip);
    stripRow->setContentsMargins(0, 0, 0, 0);
    stripRow->addWidget(progress_);
    card->body()->addWidget(strip);

    // The order of addWidget calls matters: loading is 0, the error 1, the empty box 2 and the
    // list 3, and render() picks 0 and 2 by number.
    body_ = new QStackedWidget(card);
    auto* loadingBox = new QWidget(body_);
    auto* loadingColumn = new QVBoxLayout(loadingBox);
    loading_ = new Spinner(36, 4, {}, loadingBox);
    loadingColumn->addWidget(loading_, 0, Qt::AlignCenter);
    body_->addWidget(loadingBox);
    errorView_ = new ErrorView(
        QString(), [this] { container_.invalidate(ordersInboxProvider); }, body_);
    body_->addWidget(errorView_);
    empty_ = new EmptyState(icons::shoppingBag, QString(), QString(), body_);
    auto* emptyBox = new QWidget(body_);
    auto* emptyColumn = new QVBoxLayout(emptyBox);
    emptyColumn->addStretch(1);
    emptyColumn->addLayout(centredRow(empty_, 420));
    emptyColumn->addStretch(1);
    body_->addWidget(emptyBox);
    // Moves the list from the card, its parent so far, into the stack. Its viewport stays the same
    // object, so the pointer held by the titles remains valid.
    list_->setParent(body_);
    list_->setObjectName(u"ordersList"_s);
    list_->setFrameShape(QFrame::NoFrame);
    // Lets the view measure one row and use that size for all, so the delegate must give every row
    // the same height.
    list_->setUniformItemSizes(true);
    // Ticks live in selectedIds_ and reach the rows through the model; the view's own selection
    // stays off so that there is only one.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setMouseTracking(true);
    list_->viewport()->setAutoFillBackground(false);
    list_->setAutoFillBackground(false);
    model_ = new OrdersInboxListModel(list_);
    list_->setModel(model_);
    delegate_ = new OrdersInboxRowDelegate(list_, model_, OverlayHost::clockFor(this));
    list_->setItemDelegate(delegate_);
    // Enter fires the action the keys moved to (the row's own by default); the page's filter,
    // installed after, runs first and keeps Space for the tick box.
    addPaintedActionKeys(list_, delegate_);
    list_->installEventFilter(this);
    connect(delegate_, &OrdersInboxRowDelegate::toggled, this, [this](qint64 id) { toggle(id); });
    connect(delegate_, &OrdersInboxRowDelegate::rowTapped, this, [this](int row) { tapRow(row); });
    // A row button and a button in the details dialog both end in act(), so the same checks apply
    // to both.
    connect(delegate_, &OrdersInboxRowDelegate::actionPressed, this,
            [this](int row, const QString& status) { act(model_->at(row), status); });
    body_->addWidget(list_);
    card->body()->addWidget(body_, 1);
    pagerDivider_ = dividerLine(card);
    card->body()->addWidget(pagerDivider_);
    pager_ = new PaginationBar(
        Paginator{},
        [this](int page) {
            container_.notifier(ordersInboxQueryProvider).setPage(page);
            render();
        },
        card);
    pager_->setObjectName(u"ordersPager"_s);
    pager_->setContentsMargins(12, 6, 12, 6);
    card->body()->addWidget(pager_);
    contentColumn->addWidget(card, 1);
    column->addWidget(content_, 1);

    subscriptions_ += container_.listen(currentCapabilitiesProvider, [this](const Capabilities&) { render(); });
    // Another filter or page brings other rows, so the ticks are dropped. A plain refresh leaves
    // the query alone and keeps them.
    subscriptions_ += container_.listen(ordersInboxQueryProvider, [this](const OrdersInboxQuery&) {
        selectedIds_.clear();
        render();
    });
    subscriptions_ +=
        container_.listen(ordersInboxProvider, [this](const AsyncValue<IncomingOrdersPage>&) { render(); });
    // Fills the texts left empty above and then sets the first state. Both need all the widgets to
    // exist.
    retranslate();
    render();
}

OrdersInboxPage::~OrdersInboxPage() = default;

// Sets every text the page holds itself. It also calls renderSelection(), because the selected
// count is a text built from state, and repaints the viewport, because the rows are painted rather
// than made of labels.
void OrdersInboxPage::retranslate() {
    title_->setText(orders_inbox_texts::title());
    settings_->setText(orders_inbox_texts::catalogSettings());
    refresh_->setToolTip(orders_inbox_texts::refresh());
    for (qsizetype i = 0; i < chips_.size(); ++i) chips_[i]->setText(inboxFilters[i].label());
    // The last title is empty: that column holds the row's actions. Seven titles fill cells 1 to
    // 7.
    static_cast<InboxColumnTitles*>(titles_)->setTitles(
        {u"#"_s, orders_inbox_texts::columnBuyer(), orders_inbox_texts::columnDate(),
         orders_inbox_texts::columnDelivery(), orders_inbox_texts::columnSum(), orders_inbox_texts::columnStatus(),
         QString()});
    headCheck_->setToolTip(orders_inbox_texts::selectAll());
    sheetLabel_->setText(orders_inbox_texts::sheetLabel());
    clearSelection_->setText(orders_inbox_texts::cancel());
    empty_->setTitle(orders_inbox_texts::empty());
    renderSelection();
    list_->viewport()->update();
}

// Decides by height alone; setCompact() returns at once while the page stays on the same side of
// the limit.
void OrdersInboxPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    setCompact(height() < compactBelowHeight);
}

// Switches between the roomy and the tight layout by changing margins and moving the chips. The
// sizes for the roomy case repeat those set in the constructor, so a change there must be made
// here too.
void OrdersInboxPage::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->setContentsMargins(compact ? 16 : 24, compact ? 8 : 20, compact ? 16 : 24, compact ? 8 : 20);
    column->setSpacing(compact ? 6 : 14);
    content_->layout()->setSpacing(compact ? 6 : 14);
    for (AppButton* b : {settings_, excel_, pdf_, clearSelection_}) {
        // An invalid QVariant removes the property. The style is applied again by hand because Qt
        // does not re-evaluate property selectors when a dynamic property changes.
        b->setProperty("role", compact ? QVariant(u"compactButton"_s) : QVariant());
        repolish(b);
    }
    // Folded, the chips stand on the title's line.
    if (compact)
        titleRow_->insertWidget(1, chipBox_);
    else
        static_cast<QVBoxLayout*>(content_->layout())->insertWidget(0, chipBox_);
    head_->setMinimumHeight(compact ? 36 : 52);
    head_->layout()->setContentsMargins(ordersinbox::rowPadding, compact ? 0 : 6, ordersinbox::rowPadding,
                                        compact ? 0 : 6);
    pager_->setContentsMargins(12, compact ? 2 : 6, 12, compact ? 2 : 6);
    delegate_->setCompact(compact);
    // With uniform sizes the view remembers the old row height; a new layout makes it ask the
    // delegate again.
    list_->doItemsLayout();
}

void OrdersInboxPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

// Plain Space on the current row ticks it. The event is consumed even when the order has no id, so
// the key never falls through to the list; Space with a modifier does.
bool OrdersInboxPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex current = list_->currentIndex();
        if (current.isValid() && key->modifiers() == Qt::NoModifier) {
            if (key->key() == Qt::Key_Space) {
                if (const UserOrder& o = model_->at(current.row()); o.id) toggle(*o.id);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Brings the whole page in line with the providers and the page's own fields. It can be called at
// any time and as often as needed, since it reads everything afresh and the model ignores values
// that did not change.
void OrdersInboxPage::render() {
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    // Locks only when shopInfo is set and the right is absent. Without shopInfo the content stays,
    // while the settings button still needs the right itself.
    const bool locked = caps.shopInfo && !canManageUserOrders(caps);
    settings_->setVisible(canManageUserOrders(caps));
    lock_->setVisible(locked);
    content_->setVisible(!locked);

    const OrdersInboxQuery query = container_.read(ordersInboxQueryProvider);
    for (qsizetype i = 0; i < chips_.size(); ++i)
        chips_[i]->setChecked(inboxFilterStatus(inboxFilters[i]) == query.status);

    const AsyncValue<IncomingOrdersPage> list = container_.read(ordersInboxProvider);
    const IncomingOrdersPage* page = list.valueIf();
    // The model is filled before renderSelection() runs, because that method reads the page ids
    // and the shown ticks from it.
    model_->setOrders(page ? page->items : QList<UserOrder>());
    model_->setSelected(selectedIds_);
    model_->setBusyOrder(busyOrderId_);
    // Only for a reload with rows already on screen; a first load shows the spinner instead.
    progress_->setVisible(page && list.isLoading());
    // The error view appears only when there is no page to show, so a page that is still held
    // stays visible when a later load fails.
    if (!page && !list.hasError()) {
        body_->setCurrentIndex(0);
    } else if (!page) {
        errorView_->setMessage(list.error().message);
        body_->setCurrentWidget(errorView_);
    } else if (page->items.isEmpty()) {
        body_->setCurrentIndex(2);
    } else {
        body_->setCurrentWidget(list_);
    }
    // A single page needs no pager. The current page comes from the query, so the pager follows a
    // click before the new rows arrive.
    const bool paged = page && page->lastPage > 1;
    pagerDivider_->setVisible(paged);
    pager_->setVisible(paged);
    if (paged) pager_->setPaginator(Paginator{query.page, page->lastPage, 0, 0});
    renderSelection();
}

void OrdersInboxPage::renderSelection() {
    const QList<qint64> pageIds = model_->pageIds();
    const QList<qint64> shown = model_->shownSelection();
    headCheck_->setEnabled(!pageIds.isEmpty());
    // Empty is tested first, or a page without ids would count as fully ticked, 0 of 0. On a page
    // of 3, none, 5 the ticks 3 and 5 give Checked, since the order without an id is not counted;
    // 3 alone gives PartiallyChecked.
    headCheck_->setCheckState(shown.isEmpty()                  ? Qt::Unchecked
                              : shown.size() == pageIds.size() ? Qt::Checked
                                                               : Qt::PartiallyChecked);
    headStack_->setCurrentWidget(shown.isEmpty() ? static_cast<QWidget*>(titles_) : selectionBar_);
    selectionCount_->setText(orders_inbox_texts::selectedCount(int(shown.size())));
    const bool downloading = downloadingFormat_.has_value();
    // Both buttons wait during a download, but only the one for the running format shows as busy.
    // With no download the optional is empty and equals neither format.
    excel_->setEnabled(!downloading);
    pdf_->setEnabled(!downloading);
    excel_->setBusy(downloadingFormat_ == u"xlsx"_s);
    pdf_->setBusy(downloadingFormat_ == u"pdf"_s);
}

// Works from the ticks, not from the state Qt cycled the box to. With 3 ticked out of 3 and 5 it
// adds 5; with both ticked it removes both and leaves ids outside this page alone. render() then
// puts the box in the right state.
void OrdersInboxPage::headToggled() {
    const QList<qint64> pageIds = model_->pageIds();
    const QList<qint64> shown = model_->shownSelection();
    if (!pageIds.isEmpty() && shown.size() == pageIds.size()) {
        selectedIds_.removeIf([&pageIds](qint64 id) { return pageIds.contains(id); });
    } else {
        for (qint64 id : pageIds)
            if (!selectedIds_.contains(id)) selectedIds_ << id;
    }
    render();
}

// removeOne returns false when the id was not there, and only then is it added, so an id never
// stands in the list twice.
void OrdersInboxPage::toggle(qint64 id) {
    if (!selectedIds_.removeOne(id)) selectedIds_ << id;
    render();
}

void OrdersInboxPage::tapRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    const UserOrder& order = model_->at(row);
    // While ticks exist, a tap on a row ticks or unticks it instead of opening the details. An
    // order without an id cannot be ticked, so it opens in either case.
    if (selectedIds_.isEmpty() || !order.id) {
        openDetails(order);
        return;
    }
    toggle(*order.id);
}

// The callbacks keep their own copy of the order, because the reference points into the model,
// whose rows can be replaced while the dialog is open. The QPointer covers a page that is gone by
// the time the buttons are built.
void OrdersInboxPage::openDetails(const UserOrder& order) {
    QPointer<OrdersInboxPage> self(this);
    const UserOrderActions actions = [self, order](QWidget* parent) -> QList<QWidget*> {
        if (!self) return {};
        return self->actionButtons(parent, order, true);
    };
    const UserOrderHeader header = [order](QWidget* parent) { return inboxBuyerLabel(order, parent); };
    openUserOrderDialog(this, actions, order, orders_inbox_texts::details(), header);
}

QList<QWidget*> OrdersInboxPage::actionButtons(QWidget* parent, const UserOrder& order, bool closeFirst) {
    QList<QWidget*> out;
    const bool busy = order.id && busyOrderId_ == order.id;
    // The same function that decides the row's actions decides these buttons. Only the label, the
    // status and the fill are used here, so an empty rectangle is enough.
    for (const ordersinbox::RowAction& a : ordersinbox::rowActions(order, QRect())) {
        auto* b = new AppButton(a.label, a.filled ? AppButton::Variant::Filled : AppButton::Variant::Text, parent);
        b->setObjectName(u"order_"_s + a.status);
        if (a.status == u"rejected"_s) setTone(b, u"danger"_s);
        if (a.status == u"fulfilled"_s) setTone(b, u"positiveFill"_s);
        // Set once, when the button is made; act() checks again at the click.
        b->setEnabled(!busy);
        QPointer<OrdersInboxPage> self(this);
        const QString status = a.status;
        connect(b, &QPushButton::clicked, b, [self, b, order, status, closeFirst] {
            // The details dialog closes before act() starts, since rejecting and fulfilling each
            // open a dialog of their own.
            if (closeFirst) closeDialogOf(b);
            if (self) self->act(order, status);
        });
        out << b;
    }
    return out;
}

// Ignores the click while any status change runs, not just one for this order. The id check is
// what allows runAct() to dereference order.id, and the order is copied into the coroutine, so a
// reference into the model is fine here.
void OrdersInboxPage::act(const UserOrder& order, const QString& status) {
    if (busyOrderId_ || !order.id) return;
    spawn(runAct(this, order, status), this);
}

// Names the buyer and the total in the question, so the user can see which order is about to be
// rejected.
QCoro::Task<bool> OrdersInboxPage::confirmReject(QPointer<OrdersInboxPage> self, UserOrder order) {
    const QString message = ordersinbox::buyerName(order) + u" · "_s + orders_inbox_texts::total() + u": "_s +
                            order.totalText() + u"\n\n"_s + orders_inbox_texts::rejectWarning();
    auto asking = confirm(self, orders_inbox_texts::rejectTitle(), message, orders_inbox_texts::reject(), true);
    const bool yes = co_await std::move(asking);
    co_return yes;
}

// Asks first where the status needs it, then marks the order busy, sends the change and reports
// the result. Accepting asks nothing; rejecting needs a yes; fulfilling needs a choice whose
// payment type and comment go into the change. Leaving either dialog ends here with nothing sent
// and no mark to take back.
QCoro::Task<void> OrdersInboxPage::runAct(QPointer<OrdersInboxPage> self, UserOrder order, QString status) {
    IncomingOrderStatusChange change{*order.id, status, std::nullopt, std::nullopt};
    if (status == u"rejected"_s) {
        auto asking = confirmReject(self, order);
        const bool yes = co_await std::move(asking);
        if (!yes || !self) co_return;
    } else if (status == u"fulfilled"_s) {
        auto asking = showOrderFulfilDialog(self);
        const std::optional<OrderFulfilChoice> choice = co_await std::move(asking);
        if (!choice || !self) co_return;
        change.paymentType = choice->paymentType;
        change.comment = choice->comment;
    }
    // Another change may have begun while this one asked.
    if (self->busyOrderId_) co_return;
    // Set only after the questions, so no row looks busy while a dialog is still open.
    self->busyOrderId_ = order.id;
    self->render();
    ProviderContainer& container = self->container_;
    auto changing = changeIncomingOrderStatus(container, change);
    const ApiResult<UserOrder> result = co_await std::move(changing);
    // The page may have been destroyed during the request; nothing of it may be touched before
    // this check.
    if (!self) co_return;
    // Cleared before the result is looked at, so the actions come back after a failure as well.
    self->busyOrderId_.reset();
    self->render();
    if (result.isFailure()) {
        showError(self, result.failure().message);
        co_return;
    }
    showSuccess(self, status == u"accepted"_s   ? orders_inbox_texts::accepted()
                      : status == u"rejected"_s ? orders_inbox_texts::rejected()
                                                : orders_inbox_texts::fulfilled());
}

// One download at a time, and none without ids.
void OrdersInboxPage::downloadSheet(QList<qint64> ids, QString format) {
    if (downloadingFormat_ || ids.isEmpty()) return;
    spawn(runDownload(this, std::move(ids), std::move(format)), this);
}

// Fetches the sheet, then asks where to put it, writes it and opens it. The file is fetched before
// the question, so a refused request never bothers the user with a save dialog, and a cancelled
// dialog simply drops the bytes.
QCoro::Task<void> OrdersInboxPage::runDownload(QPointer<OrdersInboxPage> self, QList<qint64> ids, QString format) {
    // Read once at the start, so the sheet's language and the file name agree even if the user
    // switches language while it loads.
    const QString lang = l10n::isRussian() ? u"ru"_s : u"uz"_s;
    self->downloadingFormat_ = format;
    self->renderSelection();
    ProviderContainer& container = self->container_;
    const qint64 shopId = container.read(ordersInboxShopIdProvider);
    OrdersInboxRepository& repository = container.read(ordersInboxRepositoryProvider);
    auto fetching = repository.sheet(format, lang, ids, shopId);
    const ApiResult<QByteArray> sheet = co_await std::move(fetching);
    if (!self) co_return;
    // The download ends here for the buttons; they are free again while the save dialog is open.
    self->downloadingFormat_.reset();
    self->renderSelection();
    if (sheet.isFailure()) {
        showError(self, sheet.failure().message);
        co_return;
    }
    const QDate today = container.read(clockProvider).now().toLocalTime().date();
    const OrdersSheetSavePicker picker = container.read(ordersSheetSavePickerProvider);
    auto picking = picker(self, orders_inbox_texts::sheetTitle(), ordersSheetFileName(lang, today, format), format);
    const std::optional<QString> path = co_await std::move(picking);
    if (!path || !self) co_return;
    // QSaveFile writes to a temporary file and replaces the target only in commit(). A failed or
    // short write leaves an existing file at that path as it was.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || file.write(sheet.data()) != sheet.data().size() || !file.commit()) {
        showError(self, file.errorString());
        co_return;
    }
    showSuccess(self, orders_inbox_texts::fileSaved());
    const UrlOpener opener = container.read(urlOpenerProvider);
    // The file is already saved at this point, so a missing or failing opener adds an error with
    // the path after the success message.
    if (!opener || !opener(QUrl::fromLocalFile(*path)))
        showError(self, l10n::tr(u"Не удалось открыть файл: ", u"Faylni ochib bo'lmadi: ") + *path);
}
