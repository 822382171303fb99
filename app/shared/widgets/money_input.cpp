#include "shared/widgets/money_input.h"

#include "shared/format/amount_input.h"

#include <QtWidgets/QLineEdit>

QString MoneyInputFormatter::formatEditUpdate(const QString&, const QString& newValue) const {
    // A text that is no number (a letter, an exponent, a sign, a line break, a second point)
    // stays as typed for the form to refuse: stripping it would turn "1e308" into 1308.
    if (!format::isAmountDraft(newValue)) return newValue;
    QString text;
    text.reserve(newValue.size());
    for (QChar c : newValue) {
        if (c == u',') c = u'.';
        // ASCII digits only: other scripts' digits are not amounts here.
        if ((c >= u'0' && c <= u'9') || c == u'.') text.append(c);
    }
    const qsizetype point = text.indexOf(u'.');
    if (point >= 0) {
        QString fraction = text.mid(point + 1);
        fraction.remove(u'.');
        // A field of whole units keeps a typed point and what follows, for the form to refuse:
        // dropping the point would glue the fraction onto the whole part ("12,50" into 1 250).
        // Elsewhere the fraction is cut, which never changes the whole part.
        if (decimals > 0 && fraction.size() > decimals) fraction.truncate(decimals);
        text = text.left(point + 1) + fraction;
    }
    if (text.size() >= 2 && text.startsWith(u'0') && !text.startsWith(u"0.")) {
        qsizetype zeros = 0;
        while (zeros < text.size() && text.at(zeros) == u'0') ++zeros;
        text.remove(0, zeros);
    }
    const qsizetype split = text.indexOf(u'.');
    const QString whole = split >= 0 ? text.left(split) : text;
    QString grouped;
    grouped.reserve(whole.size() + whole.size() / 3 + 1);
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped.append(u' ');
        grouped.append(whole.at(i));
    }
    if (split >= 0) grouped += text.mid(split);
    return grouped;
}

void MoneyInputFormatter::attach(QLineEdit* edit) const {
    const MoneyInputFormatter formatter = *this;
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, formatter](const QString& typed) {
        const QString shown = formatter.formatEditUpdate(QString(), typed);
        if (shown == typed) return;
        edit->setText(shown);
        edit->setCursorPosition(int(shown.size()));
    });
}
