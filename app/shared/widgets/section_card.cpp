/*
 * Assembles a card from an optional head row and the content below it. Title changes go through
 * setTitle, which also decides afresh whether the title and the whole head are shown.
 */
#include "shared/widgets/section_card.h"

#include "shared/widgets/app_button.h"
#include "shared/widgets/labels.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

SectionCard::SectionCard(QWidget* child, const QString& title, AppButton* trailing, QWidget* parent)
    : CardFrame(parent), trailing_(trailing), child_(child) {
    head_ = new QWidget(this);
    auto* row = new QHBoxLayout(head_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    title_ = plainLabel(u"strong"_s, head_);
    title_->setObjectName(u"sectionCardTitle"_s);
    row->addWidget(title_, 1);
    if (trailing_) {
        // The button takes the text look whatever variant the caller gave it.
        trailing_->setVariant(AppButton::Variant::Text);
        row->addWidget(trailing_);
    }
    body()->addWidget(head_);
    if (child_) body()->addWidget(child_);
    // Comes last because it writes to title_ and shows or hides head_, so both must exist.
    setTitle(title);
}

void SectionCard::setTitle(const QString& title) {
    title_->setText(title);
    updateHead();
}

QString SectionCard::title() const { return title_->text(); }

// Asks for the text, not the label's visibility, which is also false while the card itself is not
// shown.
bool SectionCard::hasHead() const { return !title_->text().isEmpty() || trailing_; }

void SectionCard::updateHead() {
    title_->setVisible(!title_->text().isEmpty());
    head_->setVisible(hasHead());
}
