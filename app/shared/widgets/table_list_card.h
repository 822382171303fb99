#pragma once
// The card of a table whose rows a delegate paints: the column heads, a divider, a thin strip
// that runs while a shown list reloads, and the body: a spinner, the error view with retry, or
// the content, which is the empty state (page 0) or the list (page 1). The caller sets the
// list's model and delegate and adds what goes under the body (a pager).
#include "shared/widgets/table_header_row.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>

class AsyncStack;
class CardFrame;
class EmptyState;
class ProgressLine;
class QListView;
class QStackedWidget;
class QWidget;

struct TableListCard {
    CardFrame* card = nullptr;
    TableHeaderRow* header = nullptr;
    ProgressLine* progress = nullptr;
    AsyncStack* body = nullptr;
    QStackedWidget* content = nullptr;
    EmptyState* empty = nullptr;
    QListView* list = nullptr;
};

// flex: the columns' shares, their labels set later; sidePadding: the heads' left and right
// padding, which the delegate's cells use too.
TableListCard tableListCard(QWidget* parent, const QList<int>& flex, int sidePadding, std::function<void()> retry,
                            char16_t emptyGlyph, const QString& listName);
