/*
 * Formats phone numbers with regular expressions for display, by digit count for typing, and by
 * length for sending. formatPhone and reFormatPhone work on text cleared by withoutJunk, which
 * keeps "+" and letters, so a "+" counts towards the lengths they test.
 */
#include "shared/format/phone_format.h"

#include <QtCore/QRegularExpression>

using namespace Qt::StringLiterals;

namespace clientphone {
namespace {

QString withoutJunk(const QString& text) {
    static const QRegularExpression junk(u"[-()\\s]"_s);
    QString t = text;
    t.remove(junk);
    return t;
}

}  // namespace

QString formatUzPhoneInput(QStringView text) {
    QString digits;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9' && digits.size() < 9) digits += c;
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i == 2 || i == 5 || i == 7) out += u' ';
        out += digits[i];
    }
    return out;
}

QString formatPhone(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return u"—"_s;
    QString t = withoutJunk(*text);
    if (t.size() < 12) {
        // The pattern is not anchored, so a nine-digit run is found inside other text:
        // "t901234567" becomes "t+998 90 123 45 67".
        static const QRegularExpression local(u"([0-9]{2})([0-9]{3})([0-9]{2})([0-9]{2})"_s);
        return t.replace(local, u"+998 \\1 \\2 \\3 \\4"_s);
    }
    t.remove(u'+');
    static const QRegularExpression full(u"([0-9]{3})([0-9]{2})([0-9]{3})([0-9]{2})([0-9]+)"_s);
    return t.replace(full, u"+\\1 \\2 \\3 \\4 \\5"_s);
}

QString reFormatPhone(const QString& text) {
    QString t = withoutJunk(text);
    if (t.size() > 11) return u'+' + t.remove(u'+');
    // Measures the text as typed, blanks and dashes included, not the cleared copy.
    if (text.size() < 9) return t.remove(u'+');
    return u"+998"_s + t.remove(u'+');
}

}  // namespace clientphone
