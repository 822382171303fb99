/*
 * Reads sheets, their lines and products from JSON, calculates typed expressions, and writes lines
 * back as JSON for a batch sync or as text describing a sale. Expression work starts from one
 * normalised text: the evaluator cuts it into tokens and folds them in two passes, while the
 * quantity helpers split it at "*" and accept just simple products. The evaluator answers 0 for
 * input it cannot calculate, whereas the quantity helpers answer none, so callers can tell a
 * missing quantity from a number. The functions keep no state between calls.
 */
#include "features/sales/data/sales_calc_models.h"

#include "core/network/parse_error.h"
#include "core/shop/strict_json.h"
#include "shared/format/amount_input.h"
#include "shared/format/number_text.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace sales {

namespace {

std::optional<QString> calcText(const Json& o, const char* key) {
    const Json* v = strictjson::find(o, key);
    return v ? jsonread::toText(*v) : std::nullopt;
}
// A JSON number's integer part; numeric text is no integer here.
std::optional<qint64> calcInt(const Json& o, const char* key) {
    const Json* v = strictjson::find(o, key);
    return v ? jsonread::numberToInt(*v) : std::nullopt;
}
// A value that cannot be read as a number counts as 0, so in calcOptNumber a present but
// unreadable value gives 0, and just a missing key or null gives none.
double calcNumber(const Json& v) { return jsonread::toDouble(v).value_or(0); }
// Absent for a missing key or null, else the number reader.
std::optional<double> calcOptNumber(const Json& o, const char* key) {
    const Json* v = strictjson::find(o, key);
    if (!v || v->is_null()) return std::nullopt;
    return calcNumber(*v);
}
// Text or null, nothing else.
std::optional<QString> calcStrictText(const Json& o, const char* key) {
    const Json* v = strictjson::find(o, key);
    if (!v || v->is_null()) return std::nullopt;
    // Stricter than calcText, which hands the value to a converter and yields none when that
    // fails. Here a wrong type stops the parse of the product.
    if (!v->is_string()) throw ParseError(std::string("product \"") + key + "\" must be text");
    return QString::fromStdString(v->get<std::string>());
}

}  // namespace

// Answers none instead of throwing when the mark is malformed, so a sheet with a bad "last_sale"
// still loads, merely without its mark.
std::optional<SalesCalcSoldMark> SalesCalcSoldMark::fromJson(const Json& value) {
    const Json* id = value.is_object() ? strictjson::find(value, "debt_id") : nullptr;
    if (!id || !id->is_number_integer()) return std::nullopt;
    const std::optional<qint64> debtId = jsonread::numberToInt(*id);
    if (!debtId) return std::nullopt;
    SalesCalcSoldMark mark;
    mark.debtId = *debtId;
    // Without a reference text the debt id stands in, so 15 becomes "#15". toJson writes the
    // reference unconditionally, so after a round trip this fallback is ordinary stored text.
    mark.reference = calcText(value, "reference").value_or(u"#"_s + QString::number(*debtId));
    if (const Json* client = strictjson::find(value, "client_id"); client && client->is_number_integer())
        mark.clientId = jsonread::numberToInt(*client);
    mark.clientName = calcText(value, "client_name");
    return mark;
}

// Client fields are left out when absent, not written as null; fromJson reads a missing key back
// as absent.
Json SalesCalcSoldMark::toJson() const {
    Json out = Json::object();
    out["debt_id"] = debtId;
    out["reference"] = reference.toStdString();
    if (clientId) out["client_id"] = *clientId;
    if (clientName) out["client_name"] = clientName->toStdString();
    return out;
}

SalesCalcList SalesCalcList::fromJson(const Json& data) {
    strictjson::requireObject(data, "data");
    SalesCalcList list;
    list.id = calcInt(data, "id").value_or(0);
    list.name = calcText(data, "name");
    list.itemsCount = calcInt(data, "items_count").value_or(0);
    if (const Json* sold = strictjson::find(data, "last_sale")) list.lastSale = SalesCalcSoldMark::fromJson(*sold);
    return list;
}

// Missing fields fall back to 0, empty text or none. The factor order is not read from JSON, so a
// parsed line keeps the type's default until something such as salesCalcEditedExpression sets it.
// Quantities, prices and conversion parts stay as text.
SalesCalcItem SalesCalcItem::fromJson(const Json& o) {
    strictjson::requireObject(o, "item");
    SalesCalcItem i;
    i.id = calcInt(o, "id").value_or(0);
    i.expression = calcText(o, "expression").value_or(QString());
    i.label = calcText(o, "label");
    i.result = calcOptNumber(o, "result").value_or(0);
    i.position = calcInt(o, "position").value_or(0);
    i.productId = calcInt(o, "product_id");
    i.productUnitId = calcInt(o, "product_unit_id");
    i.unitId = calcInt(o, "unit_id");
    i.unitVersion = calcInt(o, "unit_version");
    i.currencyId = calcInt(o, "currency_id");
    i.baseUnitId = calcInt(o, "base_unit_id");
    i.unitNameSnapshot = calcText(o, "unit_name_snapshot");
    i.conversionNumerator = calcText(o, "conversion_numerator");
    i.conversionDenominator = calcText(o, "conversion_denominator");
    i.quantity = calcText(o, "quantity");
    i.enteredQuantity = calcText(o, "entered_quantity");
    i.baseQuantity = calcText(o, "base_quantity");
    i.unitPrice = calcText(o, "unit_price");
    return i;
}

ShopProduct ShopProduct::fromJson(const Json& o) {
    strictjson::requireObject(o, "product");
    const Json* id = strictjson::find(o, "id");
    // The id is the one field a product cannot do without: a missing one, or one sent as text,
    // throws, while a missing name becomes empty text and a missing price stays none.
    const std::optional<qint64> productId = id && id->is_number() ? jsonread::numberToInt(*id) : std::nullopt;
    if (!productId) throw ParseError("product \"id\" must be a number");
    ShopProduct p;
    p.id = *productId;
    p.name = calcStrictText(o, "name").value_or(QString());
    p.price = calcOptNumber(o, "price");
    p.code = calcText(o, "code");
    p.lastExpression = calcStrictText(o, "last_expression");
    p.lastResult = calcOptNumber(o, "last_result");
    return p;
}

// ---- ExpressionEvaluator ----

namespace {

bool calcIsOperator(QChar c) { return c == u'+' || c == u'-' || c == u'*' || c == u'/'; }

// Brings typed text to one form: "12,5 × 2 +" becomes "12.5*2". A comma is read as the decimal
// point and never as grouping, so "1,234" is 1.234.
QString calcNormalised(QStringView expression) {
    QString text = expression.toString();
    text.remove(u' ');
    text.replace(u'×', u'*');
    text.replace(u'÷', u'/');
    text.replace(u',', u'.');
    // Trailing operators are dropped so that a half-typed expression still has a value: "2*5+"
    // counts as "2*5".
    qsizetype end = text.size();
    while (end > 0 && calcIsOperator(text.at(end - 1))) --end;
    text.truncate(end);
    return text;
}

struct CalcToken {
    QChar op;  // null for a number
    double value = 0;
    bool isNumber() const { return op.isNull(); }
};

// The buffer holds digits and points, after at most one leading "-".
bool calcFlush(QString& buffer, std::vector<CalcToken>& tokens) {
    const std::optional<double> n = format::parseNumberLiteral(buffer);
    if (!n) return false;
    tokens.push_back({QChar(), *n});
    buffer.clear();
    return true;
}

// Splits normalised text into numbers and operators; an empty result means there was nothing to
// read or a number was malformed. A "-" is subtraction when digits stand before it and a sign
// otherwise, so "2*-3" gives 2, "*", -3, and "5--3" gives 5, "-", -3.
std::vector<CalcToken> calcTokens(const QString& text) {
    std::vector<CalcToken> tokens;
    QString buffer;
    for (const QChar c : text) {
        if ((c >= u'0' && c <= u'9') || c == u'.') {
            buffer += c;
        } else if (calcIsOperator(c) && !buffer.isEmpty()) {
            if (!calcFlush(buffer, tokens)) return {};
            tokens.push_back({c, 0});
        } else if (c == u'-') {
            buffer += c;  // a negative number
        } else if (calcIsOperator(c)) {
            // An operator with no number before it is kept as a token, so that evaluate rejects
            // "+5" or "2++3" with 0 instead of silently mending them.
            tokens.push_back({c, 0});
        }
        // Anything else is skipped, so the digits on both sides join.
    }
    if (!buffer.isEmpty() && !calcFlush(buffer, tokens)) return {};
    return tokens;
}

}  // namespace

double ExpressionEvaluator::evaluate(QStringView expression) {
    std::vector<CalcToken> tokens = calcTokens(calcNormalised(expression));
    if (tokens.empty()) return 0;

    // First pass: products and quotients, left to right. The result goes into the left number's
    // slot and the operator and right number are erased, so i stays put and meets the next
    // operator. "2+3*4" shrinks to 2, "+", 12, and "8/2*3" goes through 4 to 12.
    for (std::size_t i = 0; i < tokens.size();) {
        const QChar op = tokens[i].op;
        if (op != u'*' && op != u'/') {
            ++i;
            continue;
        }
        if (i == 0 || i + 1 >= tokens.size() || !tokens[i - 1].isNumber() || !tokens[i + 1].isNumber()) return 0;
        const double left = tokens[i - 1].value;
        const double right = tokens[i + 1].value;
        // Division by zero makes the whole expression 0, not just this term.
        if (op == u'/' && right == 0) return 0;
        tokens[i - 1].value = op == u'*' ? left * right : left / right;
        tokens.erase(tokens.begin() + qsizetype(i), tokens.begin() + qsizetype(i) + 2);
    }

    if (!tokens.front().isNumber()) return 0;
    double value = tokens.front().value;
    // Second pass: the tokens are now read as a first number followed by pairs of sign and number,
    // hence the step of 2. For 2, "+", 12 it gives 14.
    for (std::size_t i = 1; i < tokens.size(); i += 2) {
        if (tokens[i].isNumber()) return 0;
        // Normalising strips operators at the end of the text, but a skipped character can still
        // follow one: "5+a" leaves 5 and "+", and the answer is 5.
        if (i + 1 == tokens.size()) break;  // a dangling "+" or "-"
        if (!tokens[i + 1].isNumber()) return 0;
        value = tokens[i].op == u'+' ? value + tokens[i + 1].value : value - tokens[i + 1].value;
    }
    // An overflow to infinity is reported as 0, so the result can be stored and summed.
    return std::isfinite(value) ? value : 0;
}

namespace {

// A part of a product as a plain literal: nothing around it is skipped.
std::optional<double> calcPositivePart(const QString& part) {
    if (part != part.trimmed()) return std::nullopt;
    const std::optional<double> n = format::parseNumberLiteral(part);
    // The negated comparison also refuses NaN, which a test for "less than or equal to 0" would
    // let through.
    if (!n || !(*n > 0)) return std::nullopt;
    return n;
}

// The two factors of "a*b" as normalised texts; none for any other form.
std::optional<QStringList> calcTwoFactors(QStringView expression) {
    const QString text = calcNormalised(expression);
    if (text.contains(u'+') || text.contains(u'-') || text.contains(u'/')) return std::nullopt;
    const QStringList parts = text.split(u'*');
    if (parts.size() != 2 || !calcPositivePart(parts.at(0)) || !calcPositivePart(parts.at(1))) return std::nullopt;
    return parts;
}

}  // namespace

std::optional<double> ExpressionEvaluator::soldQuantity(QStringView expression, CalcOrder order) {
    const QString text = calcNormalised(expression);
    if (text.isEmpty() || text.contains(u'+') || text.contains(u'-') || text.contains(u'/')) return std::nullopt;
    const QStringList parts = text.split(u'*');
    // A lone number is taken as the price of one piece, so "15000" means a quantity of 1.
    if (parts.size() == 1) return calcPositivePart(parts.first()) ? std::optional(1.0) : std::nullopt;
    // The order says which factor is the quantity: "6000*2" with the price first gives 2, and
    // "2*6000" with the quantity first gives 2 as well.
    if (parts.size() == 2) return calcPositivePart(parts.at(order == CalcOrder::PriceFirst ? 1 : 0));
    return std::nullopt;
}

std::optional<double> salesCalcSoldQuantity(const SalesCalcItem& item) {
    // A stored quantity decides alone: if it is not a positive number the answer is none, with no
    // fallback to the expression. It is trimmed first because calcPositivePart refuses surrounding
    // spaces.
    if (item.quantity) return calcPositivePart(item.quantity->trimmed());
    return ExpressionEvaluator::soldQuantity(item.expression, item.order);
}

// Before the stored quantity is dropped, it is used to learn which factor of the old expression
// was the quantity. With "6000*2" and a stored 2 the order becomes price first, so after an edit
// to "6000*3" salesCalcSoldQuantity reads 3.
SalesCalcItem salesCalcEditedExpression(SalesCalcItem item, QString expression) {
    if (item.quantity && expression != item.expression) {
        const std::optional<double> stored = calcPositivePart(item.quantity->trimmed());
        if (const std::optional<QStringList> factors = calcTwoFactors(item.expression); factors && stored) {
            const double first = *calcPositivePart(factors->at(0));
            const double second = *calcPositivePart(factors->at(1));
            // When both factors equal the stored quantity, as in "2*2", nothing can be learned and
            // the order stays as it was.
            if (*stored == first && *stored != second) item.order = CalcOrder::QuantityFirst;
            if (*stored == second && *stored != first) item.order = CalcOrder::PriceFirst;
        }
        // The stored text belongs to the old expression and would otherwise still win over the new
        // one in salesCalcSoldQuantity.
        item.quantity.reset();
    }
    // The result has to be computed before the next line moves the text away.
    item.result = ExpressionEvaluator::evaluate(expression);
    item.expression = std::move(expression);
    return item;
}

QString salesCalcPriceFirst(const QString& expression, double price) {
    const std::optional<QStringList> factors = calcTwoFactors(expression);
    if (!factors) return expression;
    const double first = *calcPositivePart(factors->at(0));
    const double second = *calcPositivePart(factors->at(1));
    // Swaps just when the second factor alone equals the price: "2 × 6000" at 6000 becomes
    // "6000*2". If both factors match, or neither does, the text is returned untouched, without
    // even being normalised.
    if (second == price && first != price) return factors->at(1) + u'*' + factors->at(0);
    return expression;
}

// ---- Description of a sold sheet ----

namespace {

// 12000 -> "12 000"; 12.5 -> "12.5"; 12.30 -> "12.3".
QString calcDescriptionNumber(double x) {
    // Below 9e15 a double holds each whole number exactly and the cast to qint64 cannot overflow.
    // Larger values go through the fixed-point path without grouping.
    if (std::isfinite(x) && x == std::trunc(x) && std::fabs(x) < 9e15) {
        const QString grouped = format::groupAmountText(QString::number(qint64(std::fabs(x))));
        return x < 0 ? u'-' + grouped : grouped;
    }
    // The largest double needs 309 digits before the point, so with sign, point and two decimals
    // it fits. Unlike printf, to_chars ignores the locale and writes a point.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 2);
    if (r.ec != std::errc()) return u"0"_s;
    QString text = QString::fromLatin1(buf, r.ptr - buf);
    // Zeros are cut just after a decimal point, and the cutting stops at the point, so 10.001 goes
    // from "10.00" to "10" and not to "1".
    if (text.contains(u'.')) {
        while (text.endsWith(u'0')) text.chop(1);
        if (text.endsWith(u'.')) text.chop(1);
    }
    // A tiny negative such as -0.001 rounds to "-0.00" and would otherwise be shown as a negative
    // zero.
    if (text == u"-0") text = u"0"_s;
    return text;
}

}  // namespace

QString formatItemsAsDescription(const QList<SalesCalcItem>& items) {
    QStringList lines;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const SalesCalcItem& item = items.at(i);
        const QString label = item.label ? item.label->trimmed() : QString();
        // The fallback number is the line's place among all items, labelled ones included.
        lines << (label.isEmpty() ? u"Item "_s + QString::number(i + 1) : label) + u": "_s + item.expression +
                     u" = "_s + calcDescriptionNumber(item.result);
    }
    return lines.join(u'\n');
}

namespace {
// These write an explicit null for an absent value, unlike the optional keys in
// salesCalcBatchItems that are left out altogether.
Json calcOptionalText(const std::optional<QString>& text) { return text ? Json(text->toStdString()) : Json(nullptr); }
Json calcOptionalInt(const std::optional<qint64>& n) { return n ? Json(*n) : Json(nullptr); }
}  // namespace

// Simple lines and unit lines get different keys. A simple line sends a quantity just when stock
// is to be deducted, it has a product and the quantity can be worked out; a unit line sends its
// quantity and price as text, null included.
Json salesCalcBatchItems(const QList<SalesCalcItem>& items, bool deductStock, std::optional<qint64> defaultCurrencyId) {
    // One unit line anywhere makes the whole sheet structured, which is why this is settled before
    // the loop: simple lines ahead of it need a currency too.
    const bool structured =
        std::any_of(items.begin(), items.end(), [](const SalesCalcItem& i) { return i.isUnitLine(); });
    Json out = Json::array();
    qint64 position = 0;
    for (const SalesCalcItem& item : items) {
        if (item.expression.trimmed().isEmpty()) continue;
        Json o = Json::object();
        o["expression"] = item.expression.toStdString();
        o["label"] = calcOptionalText(item.label);
        o["result"] = item.result;
        // Counted over the lines written, so a blank line in the middle leaves no gap: of three
        // lines with the second blank, the others get 0 and 1.
        o["position"] = position++;
        if (item.productId) o["product_id"] = *item.productId;
        if (!item.isUnitLine()) {
            if (deductStock && item.productId) {
                if (const std::optional<double> q = salesCalcSoldQuantity(item))
                    o["quantity"] = jsonread::wholeOrFractionJson(*q);
            }
            if (structured) {
                // The line's own currency comes first, then the default; with neither, the key is
                // left out.
                const std::optional<qint64> currency = item.currencyId ? item.currencyId : defaultCurrencyId;
                if (currency) o["currency_id"] = *currency;
            }
        } else {
            // Relies on isUnitLine holding just for items with a product unit id, as the optional
            // is read without a check.
            o["product_unit_id"] = *item.productUnitId;
            o["unit_version"] = calcOptionalInt(item.unitVersion);
            o["currency_id"] = calcOptionalInt(item.currencyId);
            // The quantity as entered is preferred, and the other one is used when there is none.
            o["quantity"] = calcOptionalText(item.enteredQuantity ? item.enteredQuantity : item.quantity);
            o["unit_price"] = calcOptionalText(item.unitPrice);
        }
        out.push_back(std::move(o));
    }
    return out;
}

// None means the failure carries no "errors" object at all, while an empty list means the object
// was there without entries. Just the keys are returned; the messages under them are not read.
std::optional<QStringList> salesCalcErrorKeys(const ApiFailure& failure) {
    if (!failure.raw || !failure.raw->is_object()) return std::nullopt;
    const auto errors = failure.raw->find("errors");
    if (errors == failure.raw->end() || !errors->is_object()) return std::nullopt;
    QStringList keys;
    for (auto it = errors->begin(); it != errors->end(); ++it) keys << QString::fromStdString(it.key());
    return keys;
}

}  // namespace sales
