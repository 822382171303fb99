/*
 * Assembles a list card from top to bottom: header, divider, progress strip, then an AsyncStack
 * whose content switches between an empty state and the list. It only builds and returns the
 * pointers; the caller fills in the texts and rows and picks the page.
 */
#include "shared/widgets/table_list_card.h"

#include "shared/widgets/async_stack.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/row_list_view.h"

#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

TableListCard tableListCard(QWidget* parent, const QList<int>& flex, int sidePadding, std::function<void()> retry,
                            char16_t emptyGlyph, const QString& listName) {
    TableListCard out;
    out.card = new CardFrame(parent);
    out.card->setPadding(0);
    out.card->body()->setSpacing(0);
    QList<TableHeaderRow::Column> heads;
    // The heads start without text; setLabels() on the header supplies it.
    for (int f : flex) heads << TableHeaderRow::Column{QString(), f};
    out.header = new TableHeaderRow(heads, {sidePadding, 10, sidePadding, 10}, out.card);
    out.card->body()->addWidget(out.header);
    out.card->body()->addWidget(dividerLine(out.card));
    // The strip keeps its room while hidden, so that the rows do not jump when it shows.
    out.progress = new ProgressLine(2, out.card);
    QSizePolicy keep = out.progress->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    out.progress->setSizePolicy(keep);
    out.progress->setFixedHeight(2);
    out.progress->hide();
    out.card->body()->addWidget(out.progress);

    out.body = new AsyncStack(std::move(retry), 36, 4, out.card);
    out.content = new QStackedWidget(out.body);
    auto* emptyBox = new QWidget(out.content);
    auto* emptyColumn = new QVBoxLayout(emptyBox);
    out.empty = new EmptyState(emptyGlyph, QString(), QString(), emptyBox);
    emptyColumn->addStretch(1);
    // The stretches of 1 above and 2 below put the empty state a third of the way down the spare
    // height.
    emptyColumn->addLayout(centredRow(out.empty, 420));
    emptyColumn->addStretch(2);
    out.content->addWidget(emptyBox);
    out.list = rowListView(out.content, listName, QAbstractItemView::SingleSelection);
    // The view then measures one row and applies its size to all, so the rows must share one
    // height.
    out.list->setUniformItemSizes(true);
    out.content->addWidget(out.list);
    out.body->setContent(out.content);
    out.card->body()->addWidget(out.body, 1);
    return out;
}
