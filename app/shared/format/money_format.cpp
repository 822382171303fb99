/*
 * Reads an amount from a text or JSON value into a double and lays it out in grouped digits. The
 * text and JSON overloads of formatMoney go through parseAmount, where unreadable input becomes 0,
 * and end in the overload for double.
 */
#include "shared/format/money_format.h"

#include "shared/format/number_text.h"

#include "shared/models/json_io.h"

#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace format {

double parseAmount(QStringView text) {
    QString compact;
    compact.reserve(text.size());
    // Only the plain space is dropped here; any other blank reaches parseNumberLiteral.
    for (QChar c : text)
        if (c != u' ') compact += c;
    return parseNumberLiteral(compact).value_or(0.0);
}

template <class J>
requires std::same_as<J, Json>
double parseAmount(const J& value) {
    switch (value.type()) {
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return value.template get<double>();
    case Json::value_t::string:
        return parseAmount(QString::fromStdString(value.template get_ref<const std::string&>()));
    default:
        // null, and the text forms of booleans, maps and lists, which never read as numbers
        return 0.0;
    }
}

QString formatMoney(double amount, QStringView currency, bool withSign) {
    if (!std::isfinite(amount)) amount = 0;
    const double magnitude = std::fabs(amount);
    double whole = std::floor(magnitude);
    int cents = int(std::round((magnitude - whole) * 100));
    // 0.999 rounds to 100 cents, which two digits cannot show, so it becomes one more whole.
    if (cents >= 100) {
        whole += 1;
        cents = 0;
    }

    // The largest double has 309 integer digits, so the fixed form fits and to_chars cannot run
    // out of room.
    char digits[400];
    const auto r = std::to_chars(digits, digits + sizeof digits, whole, std::chars_format::fixed);
    const int count = int(r.ptr - digits);

    QString out;
    out.reserve(count + count / 3 + 8 + currency.size());
    if (amount < 0)
        out += u'-';
    else if (withSign && amount > 0)
        out += u'+';
    for (int i = 0; i < count; ++i) {
        // A space goes in when the digits left, this one included, are a multiple of three: with
        // 1234567 at i = 1 and i = 4.
        if (i > 0 && (count - i) % 3 == 0) out += u' ';
        out += QLatin1Char(digits[i]);
    }
    if (cents > 0) {
        out += u'.';
        out += QLatin1Char(char('0' + cents / 10));
        // 50 cents give ".5", while 5 cents give ".05".
        if (cents % 10 != 0) out += QLatin1Char(char('0' + cents % 10));
    }
    if (!currency.isEmpty()) {
        out += u' ';
        out += currency;
    }
    return out;
}

template <class J>
requires std::same_as<J, Json> QString formatMoney(const J& value, QStringView currency, bool withSign) {
    return formatMoney(parseAmount(value), currency, withSign);
}

// The template bodies are in this .cpp, so other files link against these instantiations.
template double parseAmount<Json>(const Json&);
template QString formatMoney<Json>(const Json&, QStringView, bool);

QString formatMoney(QStringView text, QStringView currency, bool withSign) {
    return formatMoney(parseAmount(text), currency, withSign);
}

}  // namespace format
