/*
 * Builds the whole frame in the constructor: the header row, then the body either straight in the
 * column or wrapped in a scroll area. Afterwards only the title text changes, through setTitle().
 */
#include "features/settings/presentation/section_scaffold.h"

#include "shared/widgets/labels.h"
#include "theme/fonts.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace settings {

SectionScaffold::SectionScaffold(QString title, QWidget* body, QList<QWidget*> actions, bool scrollable,
                                 QWidget* parent)
    : QWidget(parent), body_(body) {
    setObjectName(u"sectionScaffold"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    title_ = plainLabel(u"title"_s, this, true);
    title_->setObjectName(u"sectionTitle"_s);
    title_->setFont(theme::uiFont(20, QFont::DemiBold));
    title_->setText(title);
    header->addWidget(title_, 1);
    // The actions become children of the scaffold once the header joins its column, so they are
    // destroyed with it even if another widget made them.
    for (QWidget* action : actions) header->addWidget(action);
    column->addLayout(header);

    // Returning here leaves scroll_ null, which is how callers can tell a filling body.
    if (!scrollable) {
        column->addWidget(body_, 1);
        return;
    }
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(u"sectionScroll"_s);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Keeps the holder as wide as the viewport; with the horizontal bar off, a wider holder would
    // be cut.
    scroll_->setWidgetResizable(true);
    auto* holder = new QWidget;
    holder->setObjectName(u"sectionBodyHolder"_s);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(0, 0, 0, 0);
    body_->setMaximumWidth(maxBodyWidth);
    inner->addWidget(body_);
    // Takes the spare height, so a short body stays at the top.
    inner->addStretch(1);
    row->addLayout(inner, 1);
    // Wider than the body's limit: the rest stays empty on the right.
    row->addStretch(0);
    scroll_->setWidget(holder);
    column->addWidget(scroll_, 1);
}

void SectionScaffold::setTitle(const QString& title) { title_->setText(title); }

}  // namespace settings
