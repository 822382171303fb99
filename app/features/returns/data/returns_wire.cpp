/*
 * Reads the service's JSON without failing on odd shapes and turns dates, quantities and rates
 * into display text. The formatters fetch members through returnField, which gives null for
 * whatever is absent, and fall back to a dash or to the text as sent. Nothing is kept between
 * calls except constant helpers.
 */
#include "features/returns/data/returns_wire.h"

#include "core/network/parse_date.h"
#include "shared/format/exact_decimal.h"
#include "shared/format/trade_decimal.h"
#include "shared/models/json_read.h"

#include <QtCore/QRegularExpression>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

QList<Json> returnRows(const Json& value) {
    QList<Json> rows;
    for (const Json* row : jsonread::objectElements(value)) rows << *row;
    return rows;
}

// The result refers into the object, or to a shared null, so it must not outlive the object passed
// in.
const Json& returnField(const Json& object, const char* key) {
    static const Json null;
    if (!object.is_object()) return null;
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

QString returnText(const Json& value) { return jsonread::toText(value).value_or(u"—"_s); }

QString formatReturnDate(const Json& value) {
    const QString text = value.is_null() ? QString() : jsonread::toText(value).value_or(QString()).trimmed();
    if (text.isEmpty()) return u"—"_s;
    const std::optional<QDateTime> parsed = parseDate(QStringView(text));
    // Text that is no date is shown as it came, apart from the trimmed spaces.
    if (!parsed) return text;
    const QDateTime local = parsed->toLocalTime();
    const QDate day = local.date();
    QString out = u"%1.%2.%3"_s.arg(day.day(), 2, 10, QChar(u'0'))
                      .arg(day.month(), 2, 10, QChar(u'0'))
                      .arg(day.year(), 4, 10, QChar(u'0'));
    static const QRegularExpression dateOnly(u"^\\d{4}-\\d{2}-\\d{2}$"_s);
    // Tested on the text as sent, because a parsed day alone would otherwise show a midnight that
    // nobody entered.
    if (dateOnly.match(text).hasMatch()) return out;
    const QTime time = local.time();
    return out + u" %1:%2"_s.arg(time.hour(), 2, 10, QChar(u'0')).arg(time.minute(), 2, 10, QChar(u'0'));
}

QString formatReturnQuantityLine(const Json& line) {
    const QString q = format::formatTradeQuantity(format::TradeValue::fromJson(returnField(line, "quantity")));
    const QString b = format::formatTradeQuantity(format::TradeValue::fromJson(returnField(line, "base_quantity")));
    const auto name = [&line](const char* key) {
        const std::optional<QString> text = jsonread::toText(returnField(line, key));
        return text ? *text : u"—"_s;
    };
    // In base mode the quantity is labelled with the base unit, whatever unit_name says.
    const bool base = jsonread::toText(returnField(line, "unit_mode")).value_or(QString()) == u"base";
    const QString unit = name(base ? "base_unit_name" : "unit_name");
    const QString baseUnit = name("base_unit_name");
    QString out = q + u' ' + unit;
    // Both unit and number must match to drop the second half: 5 dona and 5 dona give "5 dona",
    // while 2 quti and 24 dona are both shown.
    if (unit == baseUnit && q == b) return out;
    return out + u" · "_s + b + u' ' + baseUnit;
}

QString formatReturnRate(const Json& value) {
    const format::TradeValue trade = format::TradeValue::fromJson(value);
    const std::optional<format::ExactDecimal> rate = format::ExactDecimal::parse(trade.text());
    // A value that is no exact decimal goes to the general formatter.
    if (!rate) return format::formatTradeDisplayDecimal(trade);
    QString digits = rate->rounded(12).text();
    // The sign is taken off first, or grouping would count it as a digit and turn -128 into
    // "-,128".
    const bool negative = digits.startsWith(u'-');
    if (negative) digits.remove(0, 1);
    const qsizetype point = digits.indexOf(u'.');
    QString whole = point < 0 ? digits : digits.left(point);
    QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    while (fraction.size() < 2) fraction += u'0';
    // Works from the right so that earlier positions stay valid: 1234567 becomes 1234,567 and then
    // 1,234,567. Stopping above 0 avoids a leading comma.
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, u',');
    return (negative ? u"-"_s : QString()) + whole + u'.' + fraction;
}
