#include "shared/widgets/prefix_line_edit.h"

#include "shared/widgets/app_button.h"
#include "shared/widgets/labels.h"

#include <QtCore/QEvent>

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

void PrefixLineEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    placePrefix();
}

void PrefixLineEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) placePrefix();
}

void PrefixLineEdit::placePrefix() {
    if (prefix_->text().isEmpty()) {
        setTextMargins(0, 0, textMargins().right(), 0);
        return;
    }
    prefix_->adjustSize();
    // The style sheet pads the text by 14 px (13 px with the focus border).
    prefix_->move(14, (height() - prefix_->height()) / 2);
    setTextMargins(prefix_->width(), 0, textMargins().right(), 0);
}

void setInputError(QWidget* input, bool error) {
    if (input->property("error").toBool() == error) return;
    input->setProperty("error", error);
    repolish(input);
}
