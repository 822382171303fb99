#pragma once
// Small layout helpers the shared widgets repeat.
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QWidget>

// A row that centres w and lets it grow up to maxWidth. A word-wrapped label needs this rather
// than an alignment flag: with one, its layout no longer asks the label for its height at the
// width it gets, and a second line is cut off.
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
