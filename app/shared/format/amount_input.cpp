/*
 * Turns typed text into amounts, and amounts back into text. readTypedAmount does the scanning;
 * isAmountDraft, typedAmountError and parseInputAmount call it with a shape and use the part of
 * its answer they need. The other way, amountJson picks a form for a request body, and
 * formatInputAmount prints a number that groupAmountText then splits in threes.
 */
#include "shared/format/amount_input.h"

#include "shared/l10n/l10n.h"
#include "shared/models/json_io.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace format {

namespace {
// Tabs and line breaks are not among these, so even at the ends of a text they get it refused.
bool isGroupSpace(QChar c) { return c == u' ' || c == u'\u00a0' || c == u'\u202f' || c == u'\u2009'; }

TypedAmount refused(AmountRefusal why) { return {std::nullopt, why}; }

// A space goes in where the digits left are a multiple of three: "1234567" has six left at i = 1
// and three at i = 4, giving "1 234 567".
QString groupedWholePart(QStringView digits) {
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += u' ';
        out += digits[i];
    }
    return out;
}
}  // namespace

// One pass copies digits and point into plain and counts them, and the limits are checked before
// parsing. "1 234,5" as money gives plain "01234.5", four whole digits and one fraction digit.
TypedAmount readTypedAmount(QStringView text, AmountShape shape) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isGroupSpace(text[begin])) ++begin;
    while (end > begin && isGroupSpace(text[end - 1])) --end;
    if (begin == end) return refused(AmountRefusal::empty);

    std::string plain = "0";  // so that ".5" reads as 0.5
    int wholeDigits = 0;      // without leading zeros
    int fractionDigits = 0;
    bool anyDigit = false;
    bool point = false;
    bool afterSpace = false;
    for (qsizetype i = begin; i < end; ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            plain += char(c.unicode());
            anyDigit = true;
            afterSpace = false;
            if (point)
                ++fractionDigits;
            else if (wholeDigits > 0 || c != u'0')
                ++wholeDigits;
        } else if (c == u'.' || (c == u',' && shape.comma == AmountComma::point)) {
            if (point || afterSpace) return refused(AmountRefusal::notANumber);
            point = true;
            plain += '.';
        } else if (isGroupSpace(c) || c == u',') {
            // Spaces (and a grouping comma) group the whole part's digits, nothing else.
            const bool afterDigit = plain.size() > 1 && plain.back() != '.';
            // A size of 1 is the leading "0" alone, so a mark before the first digit is refused.
            // Group lengths are not checked: "12 34567" passes.
            if (point || (!afterDigit && !afterSpace)) return refused(AmountRefusal::notANumber);
            afterSpace = true;
        } else {
            return refused(AmountRefusal::notANumber);
        }
    }
    // A lone "." would otherwise reach the parser as "0." and read as zero.
    if (!anyDigit) return refused(AmountRefusal::notANumber);
    if (wholeDigits > shape.wholeDigits) return refused(AmountRefusal::tooLarge);
    if (fractionDigits > std::max(shape.decimals, 0)) return refused(AmountRefusal::tooManyDecimals);
    double value = 0;
    // from_chars takes "." as the point whatever the locale.
    const auto parsed = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (parsed.ec != std::errc() || parsed.ptr != plain.data() + plain.size())
        return refused(AmountRefusal::notANumber);
    // 999999999999999.99 reads as the double 1e15.
    if (!(value < std::pow(10.0, shape.wholeDigits))) return refused(AmountRefusal::tooLarge);
    return {value, AmountRefusal::empty};
}

bool isAmountDraft(QStringView text) {
    // Digit counts cannot exceed this, and 10 to this power is infinity, so neither limit refuses
    // anything. The comma stays a point: "1,500.50" is no draft.
    constexpr int any = std::numeric_limits<int>::max();
    const TypedAmount read = readTypedAmount(text, {any, any});
    if (read.isOk() || read.refusal != AmountRefusal::notANumber) return true;
    const QStringView bare = text.trimmed();
    return bare == u"." || bare == u",";
}

QString amountRefusalText(AmountRefusal refusal, AmountShape shape) {
    switch (refusal) {
    case AmountRefusal::empty: return {};
    case AmountRefusal::notANumber:
        return l10n::uzRu(u"Faqat raqamlar va bitta kasr belgisi kiriting",
                          u"Введите только цифры и один десятичный знак");
    case AmountRefusal::tooLarge:
        return l10n::uzRu(u"Son juda katta: verguldan oldin ko'pi bilan %1 ta raqam",
                          u"Слишком большое число: не более %1 цифр до запятой")
            .arg(shape.wholeDigits);
    case AmountRefusal::tooManyDecimals:
        if (shape.decimals <= 0) return l10n::uzRu(u"Butun son kiriting", u"Введите целое число");
        return l10n::uzRu(u"Verguldan keyin ko'pi bilan %1 ta raqam", u"Не более %1 знаков после запятой")
            .arg(shape.decimals);
    }
    return {};
}

QString typedAmountError(QStringView text, AmountShape shape) {
    const TypedAmount read = readTypedAmount(text, shape);
    if (read.isOk()) return {};
    const QStringView bare = text.trimmed();
    // The reader calls a lone point notANumber; without this the error would show as soon as ".5"
    // is begun.
    if (bare == u"." || bare == u",") return {};
    return amountRefusalText(read.refusal, shape);
}

std::optional<double> parseInputAmount(const QString& text, AmountShape shape) {
    return readTypedAmount(text, shape).value;
}

Json amountJson(double value) {
    if (!std::isfinite(value)) return nullptr;
    const double magnitude = std::fabs(value);
    // The JSON writer prints a double in plain digits from 0.0001 up to 15 whole digits.
    if (value == 0 || (magnitude >= 1e-4 && magnitude < 1e15)) return value;
    // The bound keeps the cast inside qint64, which ends near 9.22e18.
    if (value == std::trunc(value) && magnitude < 9e18) return qint64(value);
    // The largest doubles take 309 digits and the tiniest under 330 characters, so the buffer is
    // big enough.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

QString formatInputAmount(double value) {
    if (!std::isfinite(value)) return QStringLiteral("0");
    const double magnitude = std::fabs(value);
    // The test is exact: 1499.999 is not whole and comes out as "1 500.00".
    const int decimals = magnitude == std::round(magnitude) ? 0 : 2;
    return groupAmountText(QString::number(magnitude, 'f', decimals));
}

QString groupAmountText(const QString& text) {
    QString cleaned = text;
    cleaned.remove(u' ');
    cleaned.replace(u',', u'.');
    // With commas already turned into points, "1,234,567" has two of them, fails the pattern and
    // comes back as it was.
    static const QRegularExpression amountPattern(QStringLiteral("^\\d+(\\.\\d*)?$"));
    if (!amountPattern.match(cleaned).hasMatch()) return text;
    const qsizetype point = cleaned.indexOf(u'.');
    const QStringView whole = point < 0 ? QStringView(cleaned) : QStringView(cleaned).left(point);
    QString out = groupedWholePart(whole);
    if (point >= 0) out += QStringView(cleaned).mid(point);
    return out;
}

}  // namespace format
