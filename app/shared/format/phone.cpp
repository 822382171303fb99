/*
 * Brings phone numbers into the form to send and groups them for display. phoneForTransport and
 * displayPhone both begin with stripped, which removes blanks, brackets and dashes but leaves
 * letters and "+" in place. Grouping goes through groupUzDigits, with the prefix in formatUzPhone
 * and without it in localUzDigits.
 */
#include "shared/format/phone.h"

using namespace Qt::StringLiterals;

namespace phone {
namespace {

QString stripped(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.isSpace() || c == u'(' || c == u')' || c == u'-') continue;
        out.append(c);
    }
    return out;
}

}  // namespace

QString phoneForTransport(QStringView text) {
    const QString s = stripped(text);
    if (s.isEmpty()) return {};
    if (s.startsWith(u'+')) return s;
    if (s.startsWith(u"00")) return u'+' + s.mid(2);
    // The length matters because a local number may itself begin with 998: the eleven characters
    // "99890123456" get a further "+998" in front.
    if (s.size() == 12 && s.startsWith(u"998")) return u'+' + s;
    return u"+998"_s + s;
}

QString digitsOf(QStringView text) {
    QString out;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9') out.append(c);
    return out;
}

QString groupUzDigits(QStringView digits) {
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i == 2 || i == 5 || i == 7) out.append(u' ');
        out.append(digits[i]);
    }
    return out;
}

QString localUzDigits(QStringView stored) {
    QString digits = digitsOf(stored);
    if (digits.size() == 12 && digits.startsWith(u"998")) digits = digits.mid(3);
    return groupUzDigits(QStringView(digits).left(9));
}

QString formatUzPhone(QStringView digits) { return u"+998 "_s + groupUzDigits(digits); }

QString displayPhone(QStringView text) {
    const QString s = stripped(text);
    if (!s.startsWith(u'+')) return formatUzPhone(digitsOf(s));
    // Thirteen is "+998" and nine more characters; a shorter or longer number is returned
    // ungrouped.
    if (s.startsWith(u"+998") && s.size() == 13) return formatUzPhone(QStringView(s).mid(4));
    return s;
}

}  // namespace phone
