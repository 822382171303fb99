/*
 * Builds a list view set up for rows that a delegate paints, and recognises the Enter key on such
 * a list for an event filter.
 */
#include "shared/widgets/row_list_view.h"

#include <QtGui/QKeyEvent>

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
    // Without tracking, the mouse is reported only while a button is held, so rows could not
    // follow a hovering pointer.
    list->setMouseTracking(true);
    list->viewport()->setAttribute(Qt::WA_Hover);
    return list;
}

int enterOnCurrentRow(const QListView* list, const QObject* watched, const QEvent* event) {
    if (watched != list || event->type() != QEvent::KeyPress) return -1;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return -1;
    // With no current row the result is -1, the same as for an unrelated event.
    return list->currentIndex().isValid() ? list->currentIndex().row() : -1;
}
