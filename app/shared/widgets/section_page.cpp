/*
 * Sets up a vertical scroll area whose sections are stacked in one column, each wrapped in a
 * centred row. The column always ends in a stretch.
 */
#include "shared/widgets/section_page.h"

#include "shared/widgets/layouts.h"

#include <QtWidgets/QVBoxLayout>

SectionPage::SectionPage(int maxWidth, QWidget* parent) : QScrollArea(parent), maxWidth_(maxWidth) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body_ = new QWidget(this);
    column_ = new QVBoxLayout(body_);
    column_->setContentsMargins(24, 24, 24, 24);
    column_->setSpacing(16);
    column_->addStretch(1);  // a short page keeps its sections at the top
    setWidget(body_);
}

void SectionPage::addSection(QWidget* section) {
    section->setParent(body_);
    // Inserting at count - 1 keeps the stretch last: the first section goes to index 0, the second
    // to 1.
    column_->insertLayout(column_->count() - 1, centredRow(section, maxWidth_));
}
