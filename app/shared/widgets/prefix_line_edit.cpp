#include "shared/widgets/prefix_line_edit.h"

#include "shared/widgets/app_button.h"
#include "shared/widgets/labels.h"

#include <QtCore/QEvent>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionFrame>

#include <algorithm>

PrefixLineEdit::PrefixLineEdit(QWidget* parent)
    : QLineEdit(parent), prefix_(plainLabel(QStringLiteral("inputPrefix"), this)) {
    prefix_->setAttribute(Qt::WA_TransparentForMouseEvents);
    prefix_->hide();
}

void PrefixLineEdit::setPrefix(const QString& prefix) {
    prefix_->setText(prefix);
    prefix_->setVisible(!prefix.isEmpty());
    placePrefix();
}

QString PrefixLineEdit::prefix() const { return prefix_->text(); }

void PrefixLineEdit::setSuffix(const QString& suffix) {
    if (!suffix_) {
        suffix_ = plainLabel(QStringLiteral("inputPrefix"), this);
        suffix_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    suffix_->setText(suffix);
    suffix_->setVisible(!suffix.isEmpty());
    placePrefix();
}

void PrefixLineEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    placePrefix();
}

void PrefixLineEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) placePrefix();
}

void PrefixLineEdit::placePrefix() {
    // The style sheet pads the text by 14 px (13 px with the focus border).
    // Without a suffix the right margin is whatever the owner set.
    int left = 0, right = suffix_ ? 0 : textMargins().right();
    if (!prefix_->text().isEmpty()) {
        prefix_->adjustSize();
        prefix_->move(14, (height() - prefix_->height()) / 2);
        // The text goes where the prefix's own text ends (its trailing space included): the line
        // edit already starts its text a few pixels into the padded frame, which a margin of the
        // label's whole width would add once more, showing a second space.
        QStyleOptionFrame option;
        initStyleOption(&option);
        const int textStart = style()->subElementRect(QStyle::SE_LineEditContents, &option, this).left() + 2;
        left = std::max(0, prefix_->x() + prefix_->fontMetrics().horizontalAdvance(prefix_->text()) - textStart);
    }
    if (suffix_ && !suffix_->text().isEmpty()) {
        suffix_->adjustSize();
        suffix_->move(width() - 14 - suffix_->width(), (height() - suffix_->height()) / 2);
        right = suffix_->width() + 6;
    }
    setTextMargins(left, 0, right, 0);
}

void setInputError(QWidget* input, bool error) {
    if (input->property("error").toBool() == error) return;
    input->setProperty("error", error);
    repolish(input);
}
