#pragma once
// The view of a list whose rows a delegate paints: no frame or editing, the theme's clear
// background, smooth vertical scrolling, no horizontal bar, and hover tracked for the rows.
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QListView>

QListView* rowListView(QWidget* parent, const QString& objectName,
                       QAbstractItemView::SelectionMode selection = QAbstractItemView::NoSelection);
