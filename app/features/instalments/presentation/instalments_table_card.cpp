/*
 * Builds one card of stacked widgets and hands back a struct of plain pointers into it. Qt parents
 * own the widgets, so copying the struct copies no widget, and its pointers are good only while
 * the card lives. A caller then feeds loader values through show(), which ends in showState(), and
 * sets the pager apart from that with showPager() or hidePager().
 */
#include "features/instalments/presentation/instalments_table_card.h"

#include "shared/widgets/async_stack.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/row_list_view.h"
#include "shared/widgets/table_header_row.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

InstalmentsTableCard instalmentsTableCard(QWidget* parent, TableHeaderRow* header, const QString& listName,
                                          std::function<void()> retry, std::function<void(int)> onPage,
                                          bool compactPager) {
    InstalmentsTableCard out;
    out.card = new CardFrame(parent);
    out.card->setPadding(0);
    out.card->body()->setSpacing(0);
    header->setParent(out.card);
    out.card->body()->addWidget(header);
    out.card->body()->addWidget(dividerLine(out.card));
    // The strip keeps its room while hidden, so that the rows do not jump when it shows.
    out.progress = new ProgressLine(2, out.card);
    out.progress->setObjectName(listName + u"Progress"_s);
    QSizePolicy keep = out.progress->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    out.progress->setSizePolicy(keep);
    out.progress->setFixedHeight(2);
    out.progress->hide();
    out.card->body()->addWidget(out.progress);

    out.body = new AsyncStack(std::move(retry), 36, 4, out.card);
    out.content = new QStackedWidget(out.body);
    out.empty = plainLabel(u"secondaryBody"_s, out.content, true);
    out.empty->setObjectName(listName + u"Empty"_s);
    out.empty->setAlignment(Qt::AlignCenter);
    out.content->addWidget(out.empty);
    out.list = rowListView(out.content, listName, QAbstractItemView::SingleSelection);
    // The view takes one row's size for all rows, so a delegate set on this list must give every
    // row the same height.
    out.list->setUniformItemSizes(true);
    out.content->addWidget(out.list);
    out.body->setContent(out.content);
    out.card->body()->addWidget(out.body, 1);

    out.pagerDivider = dividerLine(out.card);
    out.card->body()->addWidget(out.pagerDivider);
    out.pager = new PaginationBar(Paginator{}, std::move(onPage), out.card);
    out.pager->setObjectName(listName + u"Pager"_s);
    if (compactPager) {
        out.pager->firstButton()->hide();
        out.pager->lastButton()->hide();
    }
    out.card->body()->addWidget(out.pager);
    // No page count is known yet, so the card starts without a pager.
    out.hidePager();
    return out;
}

// Data comes before failure: a value that still holds rows keeps them on screen while it reloads
// or when it also carries an error. The error view is left for a value with nothing to show.
void InstalmentsTableCard::showState(bool loaded, bool loading, const QString& error, bool failed, bool emptyList) {
    progress->setVisible(loaded && loading);
    if (loaded) {
        body->showContent();
        // QLabel* and QListView* have no common type for ?:, so one side is cast to QWidget*.
        content->setCurrentWidget(emptyList ? static_cast<QWidget*>(empty) : list);
    } else if (failed) {
        body->showError(error);
    } else {
        body->showLoading();
    }
}

void InstalmentsTableCard::showPager(const Paginator& paginator) {
    const bool paged = paginator.lastPage > 1;
    pagerDivider->setVisible(paged);
    pager->setVisible(paged);
    if (paged) pager->setPaginator(paginator);
}

void InstalmentsTableCard::hidePager() {
    pagerDivider->setVisible(false);
    pager->setVisible(false);
}
