/*
 * Estimates how many SMS a template text takes. The text is split into placeholders, which add a
 * fixed typical length, and literal text, which alone decides between seven-bit GSM and UCS-2. The
 * total is then divided into parts, and neededSmsCount() multiplies those by the recipients.
 */
#include "features/sms_mailings/data/sms_segments.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringView>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace mailings {

namespace {
// The GSM 03.38 default alphabet: line feed, carriage return and the escape itself included.
const QString& gsmBasicSet() {
    static const QString set =
        u"@£$¥èéùìòÇ\nØø\rÅåΔ_ΦΓΛΩΠΨΣΘΞ\x1bÆæßÉ !\"#¤%&'()*+,-./0123456789:;<=>?"
        u"¡ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÑÜ§¿abcdefghijklmnopqrstuvwxyzäöñüà"_s;
    return set;
}
// Two units each; the form feed of the standard's extension table is left out.
constexpr std::u16string_view gsmExtensionSet = u"^{}\\[~]|€";

int placeholderLength(QStringView name) {
    struct Known {
        std::u16string_view name;
        int length;
    };
    static constexpr std::array<Known, 7> known{{{u"business_phone", 13},
                                                 {u"currency", 3},
                                                 {u"client_name", 14},
                                                 {u"debt_amount", 9},
                                                 {u"client_balance", 10},
                                                 {u"business_name", 12},
                                                 {u"repayment_amount", 9}}};
    for (const Known& k : known)
        if (name == QStringView(k.name.data(), qsizetype(k.name.size()))) return k.length;
    // An unknown placeholder still costs something: it counts as 10.
    return 10;
}

const QRegularExpression& variableTokenPattern() {
    // \w of ASCII only: QRegularExpression's \w would take Cyrillic letters too.
    static const QRegularExpression pattern(u"\\{\\{([A-Za-z0-9_]+)\\}\\}"_s);
    return pattern;
}
}  // namespace

SmsSegmentEstimate estimateSmsSegments(QStringView view) {
    // The pieces cut out with mid() below are views into this copy.
    const QString text = view.toString();
    QString literal;
    literal.reserve(text.size());
    int placeholders = 0;
    qsizetype from = 0;
    QRegularExpressionMatchIterator it = variableTokenPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // "Salom {{client_name}}!" leaves the literal "Salom !", 7 units, and adds 14, so 21 in
        // total.
        literal += QStringView(text).mid(from, m.capturedStart() - from);
        placeholders += placeholderLength(m.capturedView(1));
        from = m.capturedEnd();
    }
    literal += QStringView(text).mid(from);

    bool ucs2 = false;
    int septets = 0;
    const QString& basic = gsmBasicSet();
    const std::u16string_view extension = gsmExtensionSet;
    for (const char32_t c : literal.toUcs4()) {
        // The range test comes before the narrowing cast: U+10041 cut to 16 bits would pass for
        // "A".
        if (c <= 0xFFFF && basic.contains(QChar(char16_t(c)))) {
            ++septets;
        } else if (c <= 0xFFFF && extension.find(char16_t(c)) != std::u16string_view::npos) {
            septets += 2;
        } else {
            // One such character moves the whole text to UCS-2, and the septets counted so far go
            // unused.
            ucs2 = true;
        }
    }
    SmsSegmentEstimate e;
    // A UCS-2 SMS carries 70 UTF-16 code units, so a character beyond the BMP (an emoji) takes two.
    e.length = int(ucs2 ? literal.size() : septets) + placeholders;
    const int single = ucs2 ? 70 : 160;
    // Parts of a longer message are smaller because each carries a header that joins them.
    const int part = ucs2 ? 67 : 153;
    if (e.length == 0)
        e.segments = 0;
    else if (e.length <= single)
        e.segments = 1;
    else
        e.segments = (e.length + part - 1) / part;
    e.perSegment = e.segments > 1 ? part : single;
    return e;
}

qint64 neededSmsCount(QStringView text, qint64 recipients) {
    return recipients * std::max(1, estimateSmsSegments(text).segments);
}

}  // namespace mailings
