/*
 * Lays out the frame that client lists are shown in and decides which page of its body is visible.
 * The caller fills the model and then calls present(), which boils an async value down to flags
 * for showState(). That picks rows, empty text, error or spinner, and sets the progress bar and
 * pager to match. Clicks and the Enter key both end in openRow(). Column titles are kept as
 * functions, so a language change only has to call them again.
 */
#include "features/statistics/presentation/stats_list_frame.h"

#include "core/state/container.h"
#include "features/client_profile/client_profile_routes.h"
#include "features/statistics/presentation/stats_panels.h"
#include "features/statistics/presentation/stats_rows_model.h"
#include "router/navigator.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/page_fold.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/row_list_view.h"
#include "shared/widgets/spinner.h"

#include <QtCore/QEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace stats {

StatsPagination::StatsPagination(Paginator paginator, std::function<void(int)> onPage, QWidget* parent)
    : PaginationBar(paginator, std::move(onPage), parent) {
    setObjectName(u"statsPagination"_s);
}

// Needs at least one column, because the last head is looked up by columnCount() - 1. The
// container is held by reference and must outlive the frame.
StatsListFrame::StatsListFrame(ProviderContainer& container, QList<StatsColumn> columns, std::function<void()> retry,
                               std::function<void(int)> onPage, QWidget* parent)
    : QWidget(parent), container_(container), columns_(std::move(columns)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(dividerLine(this));
    // Heads start with empty titles and only their shares; retranslate() at the end of the
    // constructor fills in the text.
    QList<TableHeaderRow::Column> heads;
    for (const StatsColumn& c : columns_) heads << TableHeaderRow::Column{QString(), c.share};
    header_ = new TableHeaderRow(heads, QMargins(16, 10, 16, 10), this);
    // A head narrower than its title takes a second line rather than cut it; the row grows.
    for (int i = 0; i < header_->columnCount(); ++i) header_->label(i)->setWordWrap(true);
    header_->label(header_->columnCount() - 1)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(header_);
    column->addWidget(dividerLine(this));

    // The slot keeps its 2 px while empty, so the rows do not jump when the bar shows.
    auto* slot = new QWidget(this);
    slot->setFixedHeight(2);
    auto* slotRow = new QVBoxLayout(slot);
    slotRow->setContentsMargins(0, 0, 0, 0);
    progress_ = new ProgressLine(2, slot);
    progress_->setObjectName(u"statsListProgress"_s);
    progress_->hide();
    slotRow->addWidget(progress_);
    column->addWidget(slot);

    // A stacked widget shows the first page added to it, so the spinner is what appears until the
    // first showState().
    body_ = new QStackedWidget(this);
    spinner_ = new QWidget(body_);
    auto* spinnerColumn = new QVBoxLayout(spinner_);
    spinnerColumn->addStretch(1);
    spinnerColumn->addWidget(new Spinner(36, 4, {}, spinner_), 0, Qt::AlignCenter);
    spinnerColumn->addStretch(1);
    body_->addWidget(spinner_);
    error_ = new StatsErrorView(QString(), std::move(retry), false, body_);
    body_->addWidget(error_);
    empty_ = plainLabel(u"secondaryBody"_s, body_, true);
    empty_->setObjectName(u"statsListEmpty"_s);
    empty_->setAlignment(Qt::AlignCenter);
    body_->addWidget(empty_);
    list_ = rowListView(body_, u"statsListRows"_s, QAbstractItemView::SingleSelection);
    // The view then takes one row's height for every row, so the delegate must not give rows
    // different heights.
    list_->setUniformItemSizes(true);
    model_ = new StatsRowsModel(list_);
    list_->setModel(model_);
    list_->setItemDelegate(new StatsRowDelegate(list_));
    // Key presses go to the list, not to the frame, so Enter can only be caught through this
    // filter.
    list_->installEventFilter(this);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { openRow(index.row()); });
    body_->addWidget(list_);
    column->addWidget(body_, 1);

    pagerDivider_ = dividerLine(this);
    column->addWidget(pagerDivider_);
    pager_ = new StatsPagination(Paginator{}, std::move(onPage), this);
    column->addWidget(pager_);
    pagerDivider_->hide();
    pager_->hide();
    // Lower heads and rows on a short window.
    PageFold::withPageOf(this, u"statisticsPage", [this](bool folded) {
        // Folding takes 5 px off the top and off the bottom, so the head gets 10 px lower while
        // its sides stay at 16.
        header_->layout()->setContentsMargins(16, folded ? 5 : 10, 16, folded ? 5 : 10);
        if (auto* rows = qobject_cast<StatsRowDelegate*>(list_->itemDelegate())) rows->setCompact(folded);
        // The view keeps the row positions it has worked out, so a new row height needs a fresh
        // layout.
        list_->doItemsLayout();
    });
    retranslate();
}

// A row number the model has no row for, or a row without a client, does nothing. The name and
// phone travel along with the location as extra data.
void StatsListFrame::openRow(int row) {
    const std::optional<StatsListRow> r = model_->rowAt(row);
    if (!r || !r->clientId) return;
    container_.read(navigatorProvider).push(clientProfileLocation(*r->clientId), clientProfileExtra(r->name, r->phone));
}

// A held value wins over a failure, and a failure over the spinner. So when a reload fails, the
// old rows stay, since present() passes the failure on only if nothing is held.
void StatsListFrame::showState(bool loaded, bool loading, std::optional<ApiFailure> failure, bool hasRows,
                               const QString& emptyText, std::optional<Paginator> paginator) {
    // On a first load nothing is held yet, so the spinner shows and the bar stays hidden; the bar
    // is for reloads only.
    progress_->setVisible(loaded && loading);
    if (loaded) {
        empty_->setText(emptyText);
        // The cast gives both branches one type; a list pointer and a label pointer have no common
        // one by themselves.
        body_->setCurrentWidget(hasRows ? static_cast<QWidget*>(list_) : empty_);
    } else if (failure) {
        error_->setError(*failure);
        body_->setCurrentWidget(error_);
    } else {
        body_->setCurrentWidget(spinner_);
    }
    // With lastPage 1 the pager and its divider are hidden, with 2 they show. Without a held value
    // present() passes no paginator, which hides them too.
    const bool paged = paginator && paginator->lastPage > 1;
    pagerDivider_->setVisible(paged);
    pager_->setVisible(paged);
    if (paged) pager_->setPaginator(*paginator);
}

void StatsListFrame::retranslate() {
    QStringList labels;
    for (const StatsColumn& c : columns_) labels << c.label();
    header_->setLabels(labels);
}

void StatsListFrame::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

bool StatsListFrame::eventFilter(QObject* watched, QEvent* event) {
    // Row 0 is a real row, so only a negative result means the event was not an Enter on a current
    // row.
    if (const int row = enterOnCurrentRow(list_, watched, event); row >= 0) {
        openRow(row);
        // Consumes the key, so the list does not act on it as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace stats
