#include "shared/widgets/row_list_view.h"

using namespace Qt::StringLiterals;

QListView* rowListView(QWidget* parent, const QString& objectName, QAbstractItemView::SelectionMode selection) {
    auto* list = new QListView(parent);
    list->setObjectName(objectName);
    list->setProperty("role", u"clearList"_s);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(selection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setMouseTracking(true);
    list->viewport()->setAttribute(Qt::WA_Hover);
    return list;
}
