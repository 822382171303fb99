/*
 * Turns whatever is typed or pasted into at most nine grouped digits and passes that text on. Each
 * text change is normalised before the owner's callback runs, so the callback sees only the
 * grouped form.
 */
#include "shared/widgets/phone_field.h"

#include "shared/format/phone.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/prefix_line_edit.h"

#include <QtCore/QEvent>

using namespace Qt::StringLiterals;

QString PhoneField::labelText() { return l10n::tr(u"Телефон номер", u"Telefon"); }

void PhoneField::normalise(QLineEdit* edit, int maxDigits, bool groupUz) {
    QString digits = phone::digitsOf(edit->text());
    if (digits.size() > maxDigits) digits.truncate(maxDigits);
    const QString shown = groupUz ? phone::groupUzDigits(digits) : digits;
    if (shown != edit->text()) {
        // Without the block, setText() would send textChanged again and run the owner's callback
        // twice for one edit.
        const QSignalBlocker block(edit);
        edit->setText(shown);
    }
    edit->setCursorPosition(static_cast<int>(edit->text().size()));
}

PhoneField::PhoneField(QWidget* parent) : TextField(parent) {
    PrefixLineEdit* e = prefixEdit();
    e->setObjectName(u"phoneNumber"_s);
    e->setPrefix(u"+998 "_s);
    e->setPlaceholderText(u"90 123 45 67"_s);
    e->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    e->setFocus();

    connect(e, &QLineEdit::textChanged, this, [this, e] {
        normalise(e, 9, true);
        // The callback is copied first, so it stays alive even if it replaces itself through
        // setOnChanged() while running.
        if (auto fn = onChanged_) fn(e->text());
    });
    connect(e, &QLineEdit::returnPressed, this, [this, e] {
        if (auto fn = onSubmitted_) fn(e->text());
    });
    retranslate();
}

bool PhoneField::validate() {
    // The digits are counted without the grouping spaces: "90 123 45 67" has nine.
    const bool ok = phone::digitsOf(text()).size() == 9;
    showingError_ = !ok;
    setError(ok ? QString() : labelText());
    return ok;
}

void PhoneField::clearError() {
    showingError_ = false;
    setError({});
}

void PhoneField::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    TextField::changeEvent(event);
}

void PhoneField::retranslate() {
    setLabel(labelText());
    // An error on display is in the old language too, so it is set again.
    if (showingError_) setError(labelText());
}
