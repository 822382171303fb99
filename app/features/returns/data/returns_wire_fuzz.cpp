// Feeds service JSON of any shape to the returns' readers and formatters: list rows, a field,
// a value's text, dates, a line's quantities and an exchange rate. Beyond "no crash" it checks
// what they promise: rows are the list's objects in order, a value has a text to show ("—" at
// the least) unless the service sent an empty one, a date is shown as a day with or without its
// time, and a rate keeps every digit it has up to twelve places, at least two, grouped by
// thousands.
#include "features/returns/data/returns_wire.h"
#include "shared/format/exact_decimal.h"
#include "shared/format/trade_decimal.h"
#include "shared/models/fuzz_test_support.h"

#include <QtCore/QDate>
#include <QtCore/QRegularExpression>

using namespace fuzzkit;
using namespace Qt::StringLiterals;

namespace {

void checkRate(const Json& v) {
    const QString shown = formatReturnRate(v);
    expect(!shown.isEmpty());
    const std::optional<format::ExactDecimal> rate =
        format::ExactDecimal::parse(format::TradeValue::fromJson(v).text());
    if (!rate) return;
    static const QRegularExpression grouped(u"^-?\\d{1,3}(,\\d{3})*\\.\\d{2,12}$"_s);
    expect(grouped.match(shown).hasMatch());
    expect(format::ExactDecimal::parse(QString(shown).remove(u',')) == rate->rounded(12));
}

void readAll(const Json& v) {
    const QList<Json> rows = returnRows(v);
    qsizetype objects = 0;
    if (v.is_array())
        for (const Json& e : v) {
            if (!e.is_object()) continue;
            expect(objects < rows.size() && rows[objects] == e);
            ++objects;
        }
    expect(rows.size() == objects);
    expect(!v.is_object() ? returnField(v, "id").is_null() : true);
    expect(!returnText(v).isEmpty() || v == Json(""));
    const QString day = formatReturnDate(v);
    expect(!day.isEmpty());
    // A day alone is shown as that very day, whatever the time zone.
    if (v.is_string()) {
        const QString text = QString::fromStdString(v.get<std::string>());
        if (const QDate sent = QDate::fromString(text, u"yyyy-MM-dd"_s); sent.isValid() && text.size() == 10)
            expect(day == sent.toString(u"dd.MM.yyyy"_s));
    }
    expect(!formatReturnQuantityLine(v).isEmpty());
    checkRate(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return run(data, size, readAll); }
