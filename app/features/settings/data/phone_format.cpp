/*
 * Strips punctuation from a phone number, then chooses a form by length and regroups the digits
 * with regular expressions. Text that a pattern does not match keeps its stripped form.
 */
#include "features/settings/data/phone_format.h"

#include <QtCore/QRegularExpression>

using namespace Qt::StringLiterals;

namespace settings {

namespace {
const QRegularExpression& junk() {
    // The hyphen stands first in the brackets, so it is a literal and not a range.
    static const QRegularExpression re(u"[-()\\s]"_s);
    return re;
}
QString withoutJunk(QString text) { return text.remove(junk()); }
}  // namespace

QString formatPhone(const std::optional<QString>& phone) {
    if (!phone || phone->isEmpty()) return u"—"_s;
    QString text = withoutJunk(*phone);
    // A plus still counts here: "+99890123456" has twelve characters and takes the longer pattern.
    if (text.size() < 12) {
        static const QRegularExpression local(u"(\\d{2})(\\d{3})(\\d{2})(\\d{2})"_s);
        return text.replace(local, u"+998 \\1 \\2 \\3 \\4"_s);
    }
    static const QRegularExpression full(u"(\\d{3})(\\d{2})(\\d{3})(\\d{2})(\\d+)"_s);
    return text.remove(u'+').replace(full, u"+\\1 \\2 \\3 \\4 \\5"_s);
}

QString localPhonePart(const std::optional<QString>& phone) {
    const QString shown = formatPhone(phone);
    // Five is the length of "+998 " with its space.
    if (shown.startsWith(u"+998 ")) return shown.mid(5);
    if (shown == u"—") return {};
    return shown;
}

QString normalizePhone(const QString& phone) {
    const QString bare = withoutJunk(phone).remove(u'+');
    if (withoutJunk(phone).size() >= 12) return u'+' + bare;
    // The spaces still count here: "90 123 45 67" is long enough for the country code.
    if (phone.size() < 9) return bare;
    return u"+998"_s + bare;
}

}  // namespace settings
