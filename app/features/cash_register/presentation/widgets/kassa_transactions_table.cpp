/*
 * Stacks the column heads, a thin progress strip, one body at a time and the pager inside a card.
 * Data comes in through setValue, which fills the model, refits the columns and then picks the
 * body and the pager from the same value. Clicks reported by the delegate and keys caught on the
 * list go out as signals carrying the entry; nothing is loaded or deleted here. The heads and the
 * rows share their widths through the delegate's measurement, so a change of entries or of
 * language has to pass through fitColumns.
 */
#include "features/cash_register/presentation/widgets/kassa_transactions_table.h"

#include "features/cash_register/cash_register_texts.h"
#include "features/cash_register/presentation/widgets/kassa_entries_list_model.h"
#include "features/cash_register/presentation/widgets/kassa_entry_row_delegate.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/table_header_row.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

KassaTransactionsTable::KassaTransactionsTable(bool incomes, QWidget* parent) : CardFrame(parent) {
    setObjectName(incomes ? u"incomesTable"_s : u"expensesTable"_s);
    // The card's own padding would keep the dividers and the rows off its edges; heads and pager
    // bring their own margins.
    setPadding(0);
    body()->setSpacing(0);

    auto* head = new QWidget(this);
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->setSpacing(0);
    QList<TableHeaderRow::Column> columns;
    // The titles start empty because retranslate() fills them, at the end of construction and
    // again on a language change.
    for (int flex : kassatable::columnFlex) columns << TableHeaderRow::Column{QString(), flex};
    header_ = new TableHeaderRow(columns, {kassatable::padding, 12, kassatable::padding, 12}, head);
    // Column 4 is the amount, the last of the five titles set in retranslate().
    header_->label(4)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    headRow->addWidget(header_, 1);
    // Takes the width of the bin beside the heads, so that they stay above their columns once the
    // rows are deletable.
    headerSpacer_ = new QWidget(head);
    headerSpacer_->setFixedWidth(kassatable::deleteWidth);
    headerSpacer_->hide();
    headRow->addWidget(headerSpacer_);
    body()->addWidget(head);
    body()->addWidget(dividerLine(this));

    // The strip keeps its height so the rows never move.
    auto* strip = new QWidget(this);
    strip->setFixedHeight(3);
    auto* stripColumn = new QVBoxLayout(strip);
    stripColumn->setContentsMargins(0, 0, 0, 0);
    progress_ = new ProgressLine(3, strip);
    progress_->hide();
    stripColumn->addWidget(progress_);
    body()->addWidget(strip);

    stack_ = new QStackedWidget(this);
    // The pages must be added in the order of Body: Loading 0, Error 1, Empty 2, Rows 3.
    // setValue() and bodyState() cast between the enum and the stack's index.
    auto* loadingBox = new QWidget(stack_);
    auto* loadingColumn = new QVBoxLayout(loadingBox);
    loadingColumn->addWidget(new Spinner(36, 4, {}, loadingBox), 0, Qt::AlignCenter);
    stack_->addWidget(loadingBox);
    errorView_ = new ErrorView(
        QString(), [this] { emit retryRequested(); }, stack_);
    stack_->addWidget(errorView_);
    auto* emptyBox = new QWidget(stack_);
    auto* emptyColumn = new QVBoxLayout(emptyBox);
    empty_ = new EmptyState(icons::receipt, QString(), QString(), emptyBox);
    emptyColumn->addStretch(1);
    emptyColumn->addLayout(centredRow(empty_, 360));
    emptyColumn->addStretch(1);
    stack_->addWidget(emptyBox);
    list_ = new QListView(stack_);
    list_->setObjectName(u"entriesList"_s);
    list_->setFrameShape(QFrame::NoFrame);
    // The view then measures one row and uses its height for the rest, so rows of differing height
    // would be laid out wrongly.
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setMouseTracking(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setAutoFillBackground(false);
    list_->viewport()->setAutoFillBackground(false);
    model_ = new KassaEntriesListModel(incomes, list_);
    list_->setModel(model_);
    delegate_ = new KassaEntryRowDelegate(model_, list_);
    list_->setItemDelegate(delegate_);
    // Key presses go to the list while it has the focus, so the table has to watch it to see them
    // first.
    list_->installEventFilter(this);
    // The delegate speaks in row numbers; they are turned into entries at once, since a row means
    // something else after the next setEntries().
    connect(delegate_, &KassaEntryRowDelegate::opened, this, [this](int row) { emit opened(model_->at(row)); });
    connect(delegate_, &KassaEntryRowDelegate::deleteRequested, this,
            [this](int row) { emit deleteRequested(model_->at(row)); });
    stack_->addWidget(list_);
    body()->addWidget(stack_, 1);

    pagerDivider_ = dividerLine(this);
    body()->addWidget(pagerDivider_);
    pager_ = new PaginationBar(
        Paginator{}, [this](int page) { emit pageRequested(page); }, this);
    pager_->setObjectName(u"entriesPager"_s);
    pager_->setContentsMargins(12, 6, 12, 6);
    auto* pagerRow = new QHBoxLayout;
    pagerRow->addStretch(1);
    pagerRow->addWidget(pager_);
    body()->addLayout(pagerRow);
    pagerDivider_->hide();
    pager_->hide();
    // Both calls end in fitColumns(), which needs the header, the list and the delegate, so they
    // come after everything is built.
    retranslate();
    setValue(AsyncValue<KassaPage>());
}

// A held page wins over an error: when a reload fails but the value still has its page, the rows
// stay and the error view is not shown. The error appears only without a page, and the spinner
// only with neither.
void KassaTransactionsTable::setValue(const AsyncValue<KassaPage>& value) {
    const KassaPage* page = value.valueIf();
    // Without a page the model is emptied, so the columns are not fitted to entries of an earlier
    // value.
    model_->setEntries(page ? page->items : QList<KassaTransaction>());
    fitColumns();
    // The strip is for reloading over a held page; a first load has the spinner instead.
    progress_->setVisible(page && value.isLoading());
    if (!page && !value.hasError()) {
        stack_->setCurrentIndex(int(Body::Loading));
    } else if (!page) {
        errorView_->setMessage(value.error().message);
        stack_->setCurrentIndex(int(Body::Error));
    } else {
        stack_->setCurrentIndex(int(page->items.isEmpty() ? Body::Empty : Body::Rows));
    }
    // One page needs no pager: lastPage 1 hides it together with its divider, 2 shows both.
    const bool paged = page && page->lastPage > 1;
    pagerDivider_->setVisible(paged);
    pager_->setVisible(paged);
    if (paged) pager_->setPaginator(Paginator{page->currentPage, page->lastPage, 0, page->total});
}

void KassaTransactionsTable::setDeletable(bool deletable) {
    if (delegate_->deletable() == deletable) return;
    delegate_->setDeletable(deletable);
    headerSpacer_->setVisible(deletable);
    // The delegate only paints for the view, so the visible rows must be told to redraw with or
    // without their bins.
    list_->viewport()->update();
}

void KassaTransactionsTable::setCompact(bool compact) {
    header_->layout()->setContentsMargins(kassatable::padding, compact ? 6 : 12, kassatable::padding, compact ? 6 : 12);
    pager_->setContentsMargins(12, compact ? 2 : 6, 12, compact ? 2 : 6);
    delegate_->setCompact(compact);
    // The row height has changed, and a repaint alone would keep the old row positions; the view
    // has to lay its items out again.
    list_->doItemsLayout();
}

bool KassaTransactionsTable::isDeletable() const { return delegate_->deletable(); }

KassaTransactionsTable::Body KassaTransactionsTable::bodyState() const { return Body(stack_->currentIndex()); }

void KassaTransactionsTable::retranslate() {
    header_->setLabels({cash_register_texts::category(), cash_register_texts::comment(), cash_register_texts::creator(),
                        cash_register_texts::date(), cash_register_texts::amount()});
    empty_->setTitle(cash_register_texts::noData());
    fitColumns();
}

// The date and the amount as wide as the shown entries and their heads need.
void KassaTransactionsTable::fitColumns() {
    QList<int> heads;
    for (int i = 0; i < header_->columnCount(); ++i) {
        QLabel* head = header_->label(i);
        // Applies the style's font before measuring; a head not yet shown could otherwise be
        // measured in the default font.
        head->ensurePolished();
        heads << head->fontMetrics().horizontalAdvance(head->text()) + 9;
    }
    // The delegate weighs the head widths against its entries and returns one set of minimums,
    // which the header then takes over.
    header_->setColumnMinimums(delegate_->measure(heads));
    list_->viewport()->update();
}

void KassaTransactionsTable::changeEvent(QEvent* event) {
    CardFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

bool KassaTransactionsTable::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex current = list_->currentIndex();
        // Without a current row there is no entry to report, and combinations with a modifier are
        // left to the list.
        if (current.isValid() && key->modifiers() == Qt::NoModifier) {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                emit opened(model_->at(current.row()));
                return true;
            }
            // While the rows are not deletable the key is not consumed and goes on to the list
            // like any other.
            if (key->key() == Qt::Key_Delete && delegate_->deletable()) {
                emit deleteRequested(model_->at(current.row()));
                return true;
            }
        }
    }
    return CardFrame::eventFilter(watched, event);
}
