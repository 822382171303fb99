/*
 * Lays out decimals held as text for trade values: two places, rounded half away from zero, with
 * grouped integer digits. The work is done on digits, not doubles, so long numbers lose no integer
 * digits. formatTradeDisplayDecimal tries the plain form, then small repairs, then the exponent
 * form, and returns other text trimmed; the quantity, money, balance and product functions build
 * on it. Further functions check, shorten and add decimals. CurrencyDecimals::remember fills a
 * shared table that formatTradeMoney reads through forCode, so a currency must be remembered
 * before its own minor unit can take effect.
 */
#include "shared/format/trade_decimal.h"

#include "shared/format/number_text.h"

#include <QtCore/QHash>
#include <QtCore/QList>

#include <gmpxx.h>
#include "shared/models/json_io.h"

#include <charconv>
#include <cstdint>
#include <string>

using namespace Qt::StringLiterals;

namespace format {

namespace {

// ASCII digits only: the callers subtract '0' from the character or hand it to GMP, and digits of
// other scripts would break both.
bool isDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }
bool isSign(QChar c) { return c == u'+' || c == u'-'; }

qsizetype digitRun(QStringView t, qsizetype from) {
    qsizetype i = from;
    while (i < t.size() && isDigit(t[i])) ++i;
    return i - from;
}

// "+", "-" or empty; integer digits; fraction digits (empty when there is no point).
struct PlainParts {
    // The three views point into the text given to plainParts, which must outlive them.
    QStringView sign;
    QStringView integer;
    QStringView fraction;
};

// An optional sign, one or more digits, optionally "." and one or more digits, nothing else.
std::optional<PlainParts> plainParts(QStringView t) {
    PlainParts p;
    qsizetype i = 0;
    if (i < t.size() && isSign(t[i])) p.sign = t.first(++i);
    const qsizetype n = digitRun(t, i);
    if (n == 0) return std::nullopt;
    p.integer = t.sliced(i, n);
    i += n;
    if (i == t.size()) return p;
    if (t[i] != u'.') return std::nullopt;
    const qsizetype f = digitRun(t, ++i);
    // Refuses "5." for its empty fraction and "1.2.3" for what follows the second run.
    if (f == 0 || i + f != t.size()) return std::nullopt;
    p.fraction = t.sliced(i, f);
    return p;
}

// Joins the decimal digits of the hundredths as "<grouped integer>.<two digits>".
QString layOut(QStringView sign, const char* digits, qsizetype length, QStringView separator) {
    // At least three digits are needed, one before the point and two after: 5 hundredths become
    // "005" and come out as "0.05".
    char padded[3] = {'0', '0', '0'};
    if (length < 3) {
        for (qsizetype k = 0; k < length; ++k) padded[3 - length + k] = digits[k];
        digits = padded;
        length = 3;
    }
    const qsizetype intLength = length - 2;
    QString out;
    out.reserve(sign.size() + intLength + (intLength / 3) * separator.size() + 3);
    out += sign;
    for (qsizetype k = 0; k < intLength; ++k) {
        // With seven integer digits, separators go before k 1 and k 4, where six and three digits
        // remain: "1 234 567".
        if (k > 0 && (intLength - k) % 3 == 0) out += separator;
        out += QLatin1Char(digits[k]);
    }
    out += u'.';
    out += QLatin1Char(digits[length - 2]);
    out += QLatin1Char(digits[length - 1]);
    return out;
}

QString formatPlain(const PlainParts& p, QStringView separator) {
    // Leading zeros go, all but a last one, so that they do not count towards the 16-digit limit
    // below.
    QStringView integer = p.integer;
    while (integer.size() > 1 && integer.front() == u'0') integer = integer.sliced(1);
    auto fractionDigit = [&](qsizetype k) { return k < p.fraction.size() ? p.fraction[k].unicode() - u'0' : 0; };
    // The third fraction digit alone decides the rounding. The sum can reach 100, as for 0.995,
    // and adding it to the hundredths carries into the integer part: 1.00.
    const unsigned cents = unsigned(fractionDigit(0) * 10 + fractionDigit(1) + (fractionDigit(2) >= 5 ? 1 : 0));

    // Up to 16 integer digits the hundredths fit an unsigned 64-bit integer: the common case of
    // a warehouse table needs no allocation.
    if (integer.size() <= 16) {
        // The largest result is 9999999999999999 * 100 + 100, which is 10^18 and fits easily.
        std::uint64_t hundredths = 0;
        for (QChar c : integer) hundredths = hundredths * 10 + std::uint64_t(c.unicode() - u'0');
        hundredths = hundredths * 100 + cents;
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, hundredths);
        // A value that rounds to zero loses its sign: "-0.004" gives "0.00". Otherwise the sign is
        // kept as written, "+" included.
        return layOut(hundredths == 0 ? QStringView() : p.sign, buf, r.ptr - buf, separator);
    }
    const std::string digits = integer.toLatin1().toStdString();
    mpz_class hundredths(digits, 10);
    hundredths *= 100;
    hundredths += cents;
    const std::string text = hundredths.get_str(10);
    return layOut(hundredths == 0 ? QStringView() : p.sign, text.data(), qsizetype(text.size()), separator);
}

// Reads an optionally signed run of ASCII digits; nothing when it does not fit 64 bits.
std::optional<std::int64_t> readInt64(QStringView t) {
    const QByteArray ascii = t.toLatin1();
    const char* begin = ascii.constData();
    const char* end = begin + ascii.size();
    // from_chars accepts "-" but not "+".
    if (begin != end && *begin == '+') ++begin;
    std::int64_t v = 0;
    const auto r = std::from_chars(begin, end, v);
    if (r.ec != std::errc() || r.ptr != end) return std::nullopt;
    return v;
}

// The exponent form: sign, digits, optionally "." and digits, "e"/"E", an exponent. Gives the
// display text, or nothing when the text is not of that form or the exponent does not fit.
std::optional<QString> formatExponent(QStringView t, QStringView separator) {
    qsizetype i = 0;
    QStringView sign;
    if (i < t.size() && isSign(t[i])) sign = t.first(++i);
    const qsizetype n = digitRun(t, i);
    if (n == 0) return std::nullopt;
    const QStringView integer = t.sliced(i, n);
    i += n;
    QStringView fraction;
    if (i < t.size() && t[i] == u'.') {
        const qsizetype f = digitRun(t, ++i);
        if (f == 0) return std::nullopt;
        fraction = t.sliced(i, f);
        i += f;
    }
    if (i == t.size() || (t[i] != u'e' && t[i] != u'E')) return std::nullopt;
    ++i;
    const qsizetype expStart = i;
    if (i < t.size() && isSign(t[i])) ++i;
    const qsizetype e = digitRun(t, i);
    if (e == 0 || i + e != t.size()) return std::nullopt;

    const std::optional<std::int64_t> exponent = readInt64(t.sliced(expStart));
    // An exponent beyond 64 bits, in either direction, gives the text back as it stands.
    if (!exponent) return t.toString();
    // p is where the point falls, counted from the first digit: "1.5e3" has one integer digit and
    // exponent 3, so p is 4 and "15" is padded to "1500". Above 1000 the text is returned as
    // written, which bounds the length of the expansion.
    std::int64_t p = 0;
    // A point position past the 64-bit range is far beyond the expansion bound: too large.
    if (__builtin_add_overflow(*exponent, std::int64_t(integer.size()), &p) || p > 1000) return t.toString();
    // Such a value is below 0.001 and rounds to zero. At p -2 it can still count: "9e-3" expands
    // to 0.009 and shows as 0.01.
    if (p < -2) return u"0.00"_s;

    QString digits = integer.toString();
    digits += fraction;
    QString plain;
    if (p <= 0)
        plain = u"0."_s + QString(qsizetype(-p), u'0') + digits;
    else if (p < digits.size())
        plain = digits.first(qsizetype(p)) + u'.' + digits.sliced(qsizetype(p));
    else
        plain = digits + QString(qsizetype(p) - digits.size(), u'0');
    const std::optional<PlainParts> parts = plainParts(plain);
    // The expansion has digits on both sides of a point or no point at all, so plainParts accepts
    // it. It is built without the sign, which is put back here.
    PlainParts signedParts = *parts;
    signedParts.sign = sign;
    return formatPlain(signedParts, separator);
}

bool endsWithZeroCents(const QString& text) { return text.endsWith(u".00"); }

}  // namespace

TradeValue::TradeValue(double value) : text_(doubleText(value)) {}
TradeValue::TradeValue(long long value) : text_(integerText(value)) {}

// Reduces a JSON value to the text that the formatters read. Null gives a default TradeValue, and
// arrays and objects become their JSON text.
TradeValue TradeValue::fromJson(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded: return {};
    case Json::value_t::string: return QString::fromStdString(value.get_ref<const std::string&>());
    case Json::value_t::number_integer: return (long long)value.get<std::int64_t>();
    // Values above the signed 64-bit range would not fit the long long constructor, so the digits
    // are written directly.
    case Json::value_t::number_unsigned: {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, value.get<std::uint64_t>());
        return QString::fromLatin1(buf, r.ptr - buf);
    }
    case Json::value_t::number_float: return value.get<double>();
    case Json::value_t::boolean: return value.get<bool>() ? u"true"_s : u"false"_s;
    default: return QString::fromStdString(value.dump());
    }
}

QString formatTradeDisplayDecimal(const TradeValue& value, QStringView separator) {
    QStringView t = QStringView(value.text()).trimmed();
    if (t.isEmpty()) return u"—"_s;

    // Fast path: a plain decimal needs neither of the rewrites below.
    if (const auto parts = plainParts(t)) return formatPlain(*parts, separator);

    QString fixed = t.toString();
    const qsizetype signLength = isSign(fixed.front()) ? 1 : 0;
    // ".5" becomes "0.5" and "-.5" becomes "-0.5". The exponent form needs this as well, since
    // formatExponent wants a digit before the point in ".5e3".
    if (fixed.size() > signLength && fixed[signLength] == u'.') fixed.insert(signLength, u'0');
    // "5." becomes "5". The digit run must fill everything between sign and point, so a word that
    // ends in a point keeps it.
    if (fixed.endsWith(u'.') && digitRun(fixed, signLength) == fixed.size() - signLength - 1) fixed.chop(1);

    if (const auto parts = plainParts(fixed)) return formatPlain(*parts, separator);
    if (auto exponent = formatExponent(fixed, separator)) return *std::move(exponent);
    return fixed;
}

QString formatTradeQuantity(const TradeValue& value, QStringView separator) {
    QString text = formatTradeDisplayDecimal(value, separator);
    // Only a fraction of exactly ".00" goes: "12.00" becomes "12", while "12.50" keeps both
    // places. Unreadable text ending in ".00" is shortened too.
    if (endsWithZeroCents(text)) text.chop(3);
    return text;
}

QString formatTradeMoney(const TradeValue& value, QStringView currencyCode) {
    QString text = formatTradeDisplayDecimal(value, u" ");
    const QStringView code = currencyCode.trimmed();
    // Without a currency the two places stay, even when they are zeros.
    if (code.isEmpty()) return text;
    // A currency without decimals still shows a fraction that is not zero, so an amount is never
    // rounded further here.
    if (CurrencyDecimals::forCode(code) == 0 && endsWithZeroCents(text)) text.chop(3);
    return text;
}

QString formatTradeBalanceDecimal(QStringView currencyCode, double value) {
    const QString text = formatTradeMoney(value, currencyCode);
    // A negative value brings its "-" from the text, and zero gets no sign.
    return value > 0 ? u'+' + text : text;
}

// Reformats a product such as "2.000 * 500.00": each factor but the last as a quantity, the last
// as money, giving "2 * 500" for a currency without decimals. The first pass only records where
// the numbers are, so text that is not a product is returned exactly as it came.
QString formatTradeProductExpression(QStringView text, QStringView currencyCode) {
    // Spans of the number tokens, checked against: number (op number)+ with spaces around.
    struct Span {
        qsizetype from;
        qsizetype length;
    };
    QList<Span> numbers;
    const qsizetype n = text.size();
    auto skipSpace = [&](qsizetype i) {
        while (i < n && text[i].isSpace()) ++i;
        return i;
    };
    // Looser than plainParts: ".5", "5." and exponents count as well. An "e" without digits after
    // it is left out of the token, and the operator check then refuses it.
    auto numberAt = [&](qsizetype i) -> qsizetype {  // the token's length, 0 for none
        const qsizetype start = i;
        if (i < n && isSign(text[i])) ++i;
        const qsizetype d = digitRun(text, i);
        i += d;
        if (d > 0) {
            if (i < n && text[i] == u'.') i += 1 + digitRun(text, i + 1);
        } else {
            if (i >= n || text[i] != u'.') return 0;
            const qsizetype f = digitRun(text, i + 1);
            if (f == 0) return 0;
            i += 1 + f;
        }
        if (i < n && (text[i] == u'e' || text[i] == u'E')) {
            qsizetype j = i + 1;
            if (j < n && isSign(text[j])) ++j;
            const qsizetype e = digitRun(text, j);
            if (e > 0) i = j + e;
        }
        return i - start;
    };

    qsizetype i = skipSpace(0);
    while (true) {
        const qsizetype length = numberAt(i);
        // Empty text and a trailing operator, as in "2 *", end up here because no number starts at
        // that position.
        if (length == 0) return text.toString();
        numbers.append({i, length});
        i = skipSpace(i + length);
        if (i == n) break;
        if (text[i] != u'*' && text[i] != u'×') return text.toString();
        i = skipSpace(i + 1);
    }
    // A single number is not a product and stays unformatted.
    if (numbers.size() < 2) return text.toString();

    QString out;
    qsizetype copied = 0;
    for (qsizetype k = 0; k < numbers.size(); ++k) {
        const Span s = numbers[k];
        // Operators and the blanks around them are copied as written; only the number tokens are
        // replaced.
        out += text.sliced(copied, s.from - copied);
        const QStringView token = text.sliced(s.from, s.length);
        out += k + 1 == numbers.size() ? formatTradeMoney(token, currencyCode) : formatTradeQuantity(token);
        copied = s.from + s.length;
    }
    out += text.sliced(copied);
    return out;
}

// Accepts 1 to 14 integer digits and, after a point, 1 to 6 fraction digits. Signs, exponents and
// surrounding blanks fail, and an accepted text is passed on unchanged.
DecimalResult requireTradeDecimal(QStringView text, bool allowZero) {
    const qsizetype integer = digitRun(text, 0);
    bool valid = integer >= 1 && integer <= 14;
    if (valid && integer < text.size()) {
        const qsizetype fraction = digitRun(text, integer + 1);
        valid = text[integer] == u'.' && fraction >= 1 && fraction <= 6 && integer + 1 + fraction == text.size();
    }
    if (valid && !allowZero) {
        valid = false;
        // One digit other than zero is enough to be above zero, so "0.000" fails without any
        // conversion.
        for (QChar c : text) valid = valid || (c >= u'1' && c <= u'9');
    }
    if (!valid) return DecimalResult::fail(u"Positive decimal with at most six places required"_s);
    return DecimalResult::ok(text.toString());
}

QString tradeInputDecimal(QStringView text) {
    // Without a point the zeros belong to the integer, and trimming would turn "1500" into "15".
    // With one, "12.50" becomes "12.5" and "12.00" becomes "12".
    if (!text.contains(u'.')) return text.toString();
    while (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(u'.')) text.chop(1);
    return text.toString();
}

// Adds exactly by scaling each number to the longest fraction found: "1.5" and "2.25" become 150
// and 225, whose sum 375 is written "3.75". The result keeps that many places, zeros included.
// Texts that plainParts refuses, exponent forms among them, are left out of the sum.
QString sumTradeDecimals(const QList<QString>& texts) {
    qsizetype places = 0;
    for (const QString& t : texts)
        if (const auto p = plainParts(QStringView(t).trimmed())) places = std::max(places, p->fraction.size());
    mpz_class sum = 0;
    for (const QString& t : texts) {
        const auto p = plainParts(QStringView(t).trimmed());
        if (!p) continue;
        const QString digits =
            p->integer.toString() + p->fraction.toString() + QString(places - p->fraction.size(), u'0');
        // Base 10 is named because the digits may start with zeros, which GMP would read as an
        // octal prefix when left to detect the base.
        const mpz_class value(digits.toStdString(), 10);
        if (p->sign == u"-")
            sum -= value;
        else
            sum += value;
    }
    if (places == 0) return QString::fromStdString(sum.get_str(10));
    // Without the sign, padding and point can be placed by counting digits: -5 at two places goes
    // from "5" to "005" to "0.05", and "-" is added last.
    std::string digits = mpz_class(abs(sum)).get_str(10);
    if (digits.size() < size_t(places) + 1) digits.insert(0, size_t(places) + 1 - digits.size(), '0');
    digits.insert(digits.size() - size_t(places), 1, '.');
    return (sum < 0 ? u"-"_s : QString()) + QString::fromStdString(digits);
}
namespace {
QHash<QString, int>& minorUnits() {
    // Created on first use and shared by remember and forCode for the life of the program.
    static QHash<QString, int> table;
    return table;
}
}  // namespace

void CurrencyDecimals::remember(QStringView code, int /*currencyId*/, std::optional<int> minorUnit) {
    // Trimmed and upper-cased exactly as in forCode; the two must stay alike or lookups miss.
    const QString key = code.trimmed().toString().toUpper();
    // A missing minor unit leaves an earlier entry in place, whereas a given one replaces it.
    if (!minorUnit || key.isEmpty()) return;
    minorUnits().insert(key, *minorUnit);
}

int CurrencyDecimals::forCode(QStringView code) {
    const QHash<QString, int>& table = minorUnits();
    if (!table.isEmpty()) {
        const auto it = table.constFind(code.trimmed().toString().toUpper());
        if (it != table.cend()) return *it;
    }
    // Reached when the table is empty and also when it lacks this code, so remembering some
    // currencies does not change the others.
    return currencyDefaultDecimals(code);
}

int currencyDefaultDecimals(QStringView code) {
    static const QStringView zeroDecimal[] = {u"UZS", u"JPY", u"KRW", u"VND", u"CLP", u"ISK", u"PYG", u"UGX", u"XAF",
                                              u"XOF", u"XPF", u"KMF", u"GNF", u"RWF", u"VUV", u"BIF", u"DJF"};
    const QStringView trimmed = code.trimmed();
    for (QStringView c : zeroDecimal)
        if (trimmed.compare(c, Qt::CaseInsensitive) == 0) return 0;
    // An empty or unlisted code counts as having two decimals.
    return 2;
}

}  // namespace format
