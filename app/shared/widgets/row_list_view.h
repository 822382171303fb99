#pragma once
// The view of a list whose rows a delegate paints: no frame or editing, the theme's clear
// background, smooth vertical scrolling, no horizontal bar, and hover tracked for the rows.
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QListView>

QListView* rowListView(QWidget* parent, const QString& objectName,
                       QAbstractItemView::SelectionMode selection = QAbstractItemView::NoSelection);

// The current row of list when event is Enter (or the keypad's) pressed on it, the key that
// opens a row; else -1. For a page's event filter on its list.
int enterOnCurrentRow(const QListView* list, const QObject* watched, const QEvent* event);
