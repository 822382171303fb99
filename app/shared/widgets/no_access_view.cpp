/*
 * Stacks a glyph, a title and a text in one column, with equal stretches above and below that keep
 * them in the middle of the height. Both labels start empty until setTexts fills them.
 */
#include "shared/widgets/no_access_view.h"

#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "theme/icons.h"

#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

GlyphNotice::GlyphNotice(char16_t glyph, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addWidget(new IconWidget(glyph, 48, this), 0, Qt::AlignHCenter);
    title_ = plainLabel(u"heading"_s, this, true);
    text_ = plainLabel(u"secondaryBody"_s, this, true);
    // The layout gives each label the full width, so its lines must be centred inside it.
    title_->setAlignment(Qt::AlignCenter);
    text_->setAlignment(Qt::AlignCenter);
    column->addWidget(title_);
    column->addWidget(text_);
    column->addStretch(1);
}

void GlyphNotice::setTexts(const QString& title, const QString& text) {
    title_->setText(title);
    text_->setText(text);
}

NoAccessView::NoAccessView(QWidget* parent) : GlyphNotice(icons::lock, parent) {}
