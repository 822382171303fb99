#include "shared/widgets/phone_field.h"

#include "shared/format/phone.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/prefix_line_edit.h"

#include <QtCore/QEvent>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

QString PhoneField::labelText() { return l10n::tr(u"Телефон номер", u"Telefon"); }

void PhoneField::normalise(QLineEdit* edit, int maxDigits, bool groupUz) {
    QString digits = phone::digitsOf(edit->text());
    if (digits.size() > maxDigits) digits.truncate(maxDigits);
    const QString shown = groupUz ? phone::groupUzDigits(digits) : digits;
    if (shown != edit->text()) {
        const QSignalBlocker block(edit);
        edit->setText(shown);
    }
    edit->setCursorPosition(static_cast<int>(edit->text().size()));
}

PhoneField::PhoneField(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    label_ = plainLabel(u"inputLabel"_s, this);
    column->addWidget(label_);
    edit_ = new PrefixLineEdit(this);
    edit_->setObjectName(u"phoneNumber"_s);
    edit_->setPrefix(u"+998 "_s);
    edit_->setPlaceholderText(u"90 123 45 67"_s);
    edit_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addWidget(edit_);
    error_ = plainLabel(u"error"_s, this);
    error_->hide();
    column->addWidget(error_);
    edit_->setFocus();

    connect(edit_, &QLineEdit::textChanged, this, [this] {
        normalise(edit_, 9, true);
        if (auto fn = onChanged_) fn(edit_->text());
    });
    connect(edit_, &QLineEdit::returnPressed, this, [this] {
        if (auto fn = onSubmitted_) fn(edit_->text());
    });
    retranslate();
}

QString PhoneField::text() const { return edit_->text(); }
QLineEdit* PhoneField::edit() const { return edit_; }

bool PhoneField::validate() {
    const bool ok = phone::digitsOf(edit_->text()).size() == 9;
    error_->setVisible(!ok);
    setInputError(edit_, !ok);
    return ok;
}

void PhoneField::clearError() {
    error_->hide();
    setInputError(edit_, false);
}

void PhoneField::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void PhoneField::retranslate() {
    label_->setText(labelText());
    error_->setText(labelText());
}
