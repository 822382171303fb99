/*
 * Writes integers and doubles as text and reads floating-point literals back, through
 * std::to_chars and std::from_chars, so the locale's decimal sign plays no part. doubleText takes
 * the digits and exponent from the scientific form and places the point itself; plainNumberText
 * builds on it and only removes a final ".0". parseNumberLiteral checks the syntax by hand,
 * copying accepted characters into an ASCII buffer that from_chars then converts.
 */
#include "shared/format/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

using namespace Qt::StringLiterals;

namespace format {

QString integerText(qint64 value) {
    // The longest qint64, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
    // room.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return QString::fromLatin1(buf, r.ptr - buf);
}

QString doubleText(double value) {
    if (std::isnan(value)) return u"NaN"_s;
    if (std::isinf(value)) return value < 0 ? u"-Infinity"_s : u"Infinity"_s;
    // -0.0 compares equal to 0, so only signbit tells the two zeros apart.
    if (value == 0) return std::signbit(value) ? u"-0.0"_s : u"0.0"_s;

    // Shortest round-trip digits and the decimal exponent, from the scientific form.
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string sci(buf, r.ptr);
    const bool negative = sci[0] == '-';
    const std::size_t ePos = sci.find('e');
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < ePos; ++i)
        if (sci[i] != '.') digits += sci[i];
    const int exp10 = std::atoi(sci.c_str() + ePos + 1);
    const int k = int(digits.size());
    // 123456.789 arrives as "1.23456789e+05": k is 9, exp10 is 5 and n is 6, so the point goes
    // after the sixth digit.
    const int n = exp10 + 1;  // digits before the decimal point

    std::string out = negative ? "-" : "";
    // 1e20 has k 1 and n 21 and gets twenty zeros; 1e21 has n 22 and falls through to the exponent
    // form.
    if (k <= n && n <= 21) {
        out += digits + std::string(std::size_t(n - k), '0') + ".0";
    } else if (0 < n && n <= 21) {
        out += digits.substr(0, std::size_t(n)) + "." + digits.substr(std::size_t(n));
    } else if (-6 < n && n <= 0) {
        // 0.000001 has n -5, which puts five zeros before its digit; at 1e-7 n is -6 and the
        // exponent form takes over.
        out += "0." + std::string(std::size_t(-n), '0') + digits;
    } else {
        out += digits.substr(0, 1);
        if (k > 1) out += "." + digits.substr(1);
        out += "e";
        out += exp10 < 0 ? "-" : "+";
        out += std::to_string(std::abs(exp10));
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

QString plainNumberText(double value) {
    // Catches -0.0 too, which would otherwise come out as "-0".
    if (value == 0) return u"0"_s;
    QString text = doubleText(value);
    // Whole values from 1e21 up have no ".0" to drop and keep their exponent form.
    if (std::isfinite(value) && value == std::trunc(value) && text.endsWith(u".0")) text.chop(2);
    return text;
}

std::optional<double> parseNumberLiteral(QStringView text) {
    text = text.trimmed();
    std::string s;
    s.reserve(std::size_t(text.size()));
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        // from_chars refuses a leading "+", so only "-" is copied.
        if (text[i] == u'-') s += '-';
        ++i;
    }
    const auto digit = [&](qsizetype at) { return at < text.size() && text[at] >= u'0' && text[at] <= u'9'; };
    int mantissaDigits = 0;
    while (digit(i)) {
        s += char(text[i++].unicode());
        ++mantissaDigits;
    }
    if (i < text.size() && text[i] == u'.') {
        s += '.';
        ++i;
        while (digit(i)) {
            s += char(text[i++].unicode());
            ++mantissaDigits;
        }
    }
    // ".5" and "5." pass; a lone sign or point stops here.
    if (mantissaDigits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        s += 'e';
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) s += char(text[i++].unicode());
        if (!digit(i)) return std::nullopt;
        while (digit(i)) s += char(text[i++].unicode());
    }
    if (i != text.size()) return std::nullopt;

    double value = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) {
        // Too small to tell from zero reads as zero; too large has nothing to read.
        if (r.ec == std::errc::result_out_of_range) {
            const auto e = s.find('e');
            // The exponent's sign tells the two range errors apart: "1e-400" reads as 0, "1e400"
            // as nothing.
            if (e != std::string::npos && s[e + 1] == '-') return 0.0;
        }
        return std::nullopt;
    }
    return value;
}

}  // namespace format
