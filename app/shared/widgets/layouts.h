#pragma once
// Small layout helpers the shared widgets repeat.
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

// A row that centres w and lets it grow up to maxWidth. A word-wrapped label needs this rather
// than an alignment flag: with one, its layout no longer asks the label for its height at the
// width it gets, and a second line is cut off. w takes the height it asks for: a Maximum or
// Fixed vertical policy would cap it at the height of its widest form.
inline QHBoxLayout* centredRow(QWidget* w, int maxWidth) {
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    w->setMaximumWidth(maxWidth);
    w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addStretch(1);
    row->addWidget(w, 100);
    row->addStretch(1);
    return row;
}

// A one-pixel line in the theme's outline colour between the sections of a card or a list.
inline QFrame* dividerLine(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setProperty("role", QStringLiteral("divider"));
    line->setFixedHeight(1);
    return line;
}

// Takes every item out of layout; the widgets among them are deleted later, so one that is
// handling an event (a tapped row) survives the call.
inline void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
}
