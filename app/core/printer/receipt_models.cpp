/*
 * Turns the service's JSON debt record into the receipt structs, then works out the texts, totals
 * and tables a receipt shows. Data enters through ReceiptData::fromDebtJson, which hands nested
 * objects to the other fromJson readers: a missing required id or a list of the wrong kind throws
 * ParseError, while the receiptread helpers turn unusable amounts, dates and flags into nothing,
 * zero or false. The const methods then compute from the stored fields alone, and currencyTotals
 * decides whether a receipt counts as multi-currency. Amounts kept as decimal text are preferred
 * for display, with doubles used for comparisons. nakladnoyColumnWidths depends only on its
 * arguments.
 */
#include "core/printer/receipt_models.h"

#include "core/network/parse_error.h"
#include "core/shop/strict_json.h"
#include "shared/format/number_text.h"
#include "shared/format/trade_decimal.h"
#include "shared/models/json_io.h"
#include "shared/models/json_read.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimeZone>

#include <cmath>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// Key "totals" with expected "a list" gives the message "totals" must be a list, with the key in
// quotes. Being noreturn, it lets callers use the value straight after their check.
[[noreturn]] void receiptReadFail(const char* key, const char* expected) {
    throw ParseError(std::string("\"") + key + "\" must be " + expected);
}

const Json* receiptField(const Json& o, const char* key) { return strictjson::find(o, key); }

// The first of two keys that is present and not null.
const Json* receiptFieldOr(const Json& o, const char* key, const char* otherKey) {
    // Only presence decides, not kind: a first key holding an unusable value still wins over the
    // second.
    const Json* v = receiptField(o, key);
    return v ? v : receiptField(o, otherKey);
}

qint64 receiptRequiredId(const Json& o, const char* key) {
    const std::optional<qint64> id = strictjson::truncated(o, key);
    if (!id) receiptReadFail(key, "present");
    return *id;
}

// Any value but a list or an object, written as text.
OptText receiptTextForm(const Json* v) {
    if (!v) return std::nullopt;
    return jsonread::toText(*v);
}

// A list that is absent, null or of the right kind; its object entries.
QList<const Json*> receiptObjects(const Json& o, const char* key) {
    const Json* v = receiptField(o, key);
    if (!v) return {};
    // Amounts of the wrong kind are read as nothing, but a list of the wrong kind stops the whole
    // read, so that lines or totals are not dropped silently.
    if (!v->is_array()) receiptReadFail(key, "a list");
    return jsonread::objectElements(*v);
}

// Format 'f' keeps large and small values free of exponents, so the text can join the decimal
// texts that currencyTotals adds up.
QString sixPlaces(double v) { return QString::number(v, 'f', 6); }

// Trailing zeros of a fraction and then a bare point removed: "1.50" -> "1.5".
QString withoutTrailingZeros(QString text) {
    // Whole numbers must skip the pattern, since "1500" would otherwise lose its zeros and become
    // "15". With a point, "10.00" loses ".00" and becomes "10".
    if (text.contains(u'.')) {
        static const QRegularExpression zeros(u"\\.?0+$"_s);
        text.remove(zeros);
    }
    return text;
}

QString receiptTrimmed(const OptText& t) { return t ? t->trimmed() : QString(); }

// The view borrows the optional's string, so the code must outlive it; callers pass it on within
// the same expression.
QStringView codeView(const OptText& code) { return code ? QStringView(*code) : QStringView(); }

}  // namespace

namespace receiptread {

// Folds unknown into zero. Callers that must tell a missing amount from a real 0, such as the
// balances, use asNullableDouble instead.
double asDouble(const Json* v) { return asNullableDouble(v).value_or(0); }

// Takes a JSON number or a string holding one; a boolean, list or object counts as no value rather
// than an error.
std::optional<double> asNullableDouble(const Json* v) {
    if (!v || v->is_null()) return std::nullopt;
    if (v->is_number()) return v->get<double>();
    if (v->is_string()) return format::parseNumberLiteral(QString::fromStdString(v->get<std::string>()));
    return std::nullopt;
}

// Accepts an ISO date with optional time and zone, or day-first text such as "05/03/24 09:15". An
// ISO-shaped text that names no real date falls through to the second pattern, cannot match it,
// and gives nothing.
std::optional<QDateTime> parseDate(const Json* v) {
    if (!v || !v->is_string()) return std::nullopt;
    const QString text = QString::fromStdString(v->get<std::string>()).trimmed();
    static const QRegularExpression iso(
        u"^\\d{4}-\\d{2}-\\d{2}(?:[T ]\\d{2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?(?:Z|[+-]\\d{2}(?::?\\d{2})?)?)?$"_s);
    if (iso.match(text).hasMatch()) {
        // Ten characters can only be the bare date here, which becomes local midnight.
        if (text.size() == 10) {
            const QDate day = QDate::fromString(text, Qt::ISODate);
            if (day.isValid()) return QDateTime(day, QTime(0, 0));
        } else {
            QString t = text;
            // The pattern has already proved that position 10 holds a T or a space, so both
            // spellings become the T form before Qt reads them.
            t[10] = u'T';
            // Qt reads at most milliseconds: longer fractions are cut.
            static const QRegularExpression fraction(u"(\\.\\d{3})\\d+"_s);
            // For example, ".123456" becomes ".123", while a zone after the digits stays in place.
            t.replace(fraction, u"\\1"_s);
            const QDateTime at = QDateTime::fromString(t, Qt::ISODateWithMs);
            if (at.isValid()) return at;
        }
    }
    static const QRegularExpression dayFirst(u"^(\\d{2})/(\\d{2})/(\\d{2,4})\\s+(\\d{2}):(\\d{2})$"_s);
    const QRegularExpressionMatch m = dayFirst.match(text);
    if (!m.hasMatch()) return std::nullopt;
    int year = m.captured(3).toInt();
    // Two-digit years belong to the 2000s: "24" becomes 2024.
    if (year < 100) year += 2000;
    const QDate day(year, m.captured(2).toInt(), m.captured(1).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt());
    // The pattern checks digits only, so values such as 31/02 or 25:10 are stopped here.
    if (!day.isValid() || !time.isValid()) return std::nullopt;
    return QDateTime(day, time);
}

// True for JSON true, the number 1 and the exact strings "1" and "true". Other values, such as 2
// or "TRUE", count as false.
bool flag(const Json* v) {
    if (!v) return false;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number()) return v->get<double>() == 1;
    if (v->is_string()) {
        const std::string& s = v->get_ref<const std::string&>();
        return s == "1" || s == "true";
    }
    return false;
}

}  // namespace receiptread

// ---- readers ----

ReceiptItem ReceiptItem::fromJson(const Json& o) {
    // The result is read twice, as a double for arithmetic and as text for display, so that
    // printing need not go through floating point.
    ReceiptItem item;
    item.label = strictjson::text(o, "label");
    item.expression = strictjson::text(o, "expression");
    item.result = receiptread::asDouble(receiptField(o, "result"));
    item.productId = strictjson::truncated(o, "product_id");
    item.quantity = receiptread::asNullableDouble(receiptField(o, "quantity"));
    item.currencyId = strictjson::truncated(o, "currency_id");
    item.productUnitId = strictjson::truncated(o, "product_unit_id");
    item.unitNameSnapshot = receiptTextForm(receiptField(o, "unit_name_snapshot"));
    // The sold quantity stands in when no entered quantity was sent. It is also kept as a double
    // in the quantity field, which columns compares with the factors of an expression.
    item.enteredQuantity = receiptTextForm(receiptFieldOr(o, "entered_quantity", "quantity"));
    item.unitPrice = receiptTextForm(receiptField(o, "unit_price"));
    item.resultText = receiptTextForm(receiptField(o, "result"));
    item.currencyCode = receiptTextForm(receiptField(o, "currency_code"));
    // The line's own code wins; the nested currency object is consulted only when there is none.
    if (!item.currencyCode) {
        if (const Json* currency = strictjson::object(o, "currency"))
            item.currencyCode = receiptTextForm(receiptField(*currency, "code"));
    }
    return item;
}

ReceiptShop ReceiptShop::fromJson(const Json& o) {
    // The values fill the struct by position. Phone and image have the same type, so reordering
    // those fields in the struct would swap them without a compile error.
    return {receiptRequiredId(o, "id"), strictjson::text(o, "name").value_or(QString()),
            strictjson::text(o, "phone_number"), strictjson::text(o, "image")};
}

ReceiptClient ReceiptClient::fromJson(const Json& o) {
    ReceiptClient c;
    c.id = receiptRequiredId(o, "id");
    c.name = strictjson::text(o, "name").value_or(QString());
    c.phone = strictjson::text(o, "phone_number");
    if (!c.phone) c.phone = strictjson::text(o, "phone");
    bool hidden = false;
    // One true flag among the four is enough to hide the client.
    for (const char* key : {"is_walk_in", "is_cash_client", "is_anonymous", "is_system"})
        hidden = hidden || receiptread::flag(receiptField(o, key));
    // The name is a second test, used only when no flag is set. The whole name must match after
    // trimming and lowercasing: " Walk-In " is hidden, "walk-in Ali" is not.
    if (!hidden) {
        static const QStringList walkInNames{u"naqd mijoz"_s,   u"наличный клиент"_s, u"наличный покупатель"_s,
                                             u"umumiy mijoz"_s, u"общий клиент"_s,    u"walk-in"_s,
                                             u"cash customer"_s};
        hidden = walkInNames.contains(c.name.trimmed().toLower());
    }
    c.isHidden = hidden;
    return c;
}

ReceiptCreator ReceiptCreator::fromJson(const Json& o) {
    return {receiptRequiredId(o, "id"), strictjson::text(o, "name").value_or(QString())};
}

ReceiptCurrencyTotal ReceiptCurrencyTotal::fromJson(const Json& o) {
    ReceiptCurrencyTotal t;
    t.currencyId = receiptRequiredId(o, "currency_id");
    // Kept as text so the digits stay exact; with neither key present the amount is empty, not
    // "0".
    t.amount = receiptTextForm(receiptFieldOr(o, "amount", "total")).value_or(QString());
    t.currencyCode = receiptTextForm(receiptField(o, "currency_code"));
    return t;
}

ReceiptCurrencyBalance ReceiptCurrencyBalance::fromJson(const Json& o) {
    ReceiptCurrencyBalance b;
    b.currencyCode = receiptTextForm(receiptField(o, "currency_code"));
    b.before = receiptread::asNullableDouble(receiptField(o, "before"));
    b.after = receiptread::asNullableDouble(receiptField(o, "after"));
    b.paidAmount = receiptread::asNullableDouble(receiptField(o, "paid_amount"));
    const Json* type = receiptField(o, "payment_type");
    if (type && type->is_string()) b.paymentType = QString::fromStdString(type->get<std::string>());
    return b;
}

std::optional<TelegramDelivery> TelegramDelivery::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const Json* status = receiptField(value, "status");
    if (!status || !status->is_string()) return std::nullopt;
    static const QHash<QString, TelegramDeliveryStatus> statuses{{u"queued"_s, TelegramDeliveryStatus::queued},
                                                                 {u"sent"_s, TelegramDeliveryStatus::sent},
                                                                 {u"failed"_s, TelegramDeliveryStatus::failed},
                                                                 {u"off"_s, TelegramDeliveryStatus::off},
                                                                 {u"not_sent"_s, TelegramDeliveryStatus::notSent}};
    const auto it = statuses.constFind(QString::fromStdString(status->get<std::string>()));
    // An unknown status drops the whole delivery, so a new wire status needs an entry in the table
    // above as well as in the enum.
    if (it == statuses.constEnd()) return std::nullopt;
    TelegramDelivery d;
    d.status = *it;
    const Json* reason = receiptField(value, "reason");
    if (reason && reason->is_string()) d.reason = QString::fromStdString(reason->get<std::string>());
    const Json* sentAt = receiptField(value, "sent_at");
    if (sentAt && sentAt->is_string()) {
        const QString t = QString::fromStdString(sentAt->get<std::string>()).trimmed();
        const QDateTime at = QDateTime::fromString(t, Qt::ISODateWithMs);
        // An unreadable time leaves only sentAt unset; the status and reason are still kept.
        if (at.isValid()) d.sentAt = at.toLocalTime();
    }
    const Json* resend = receiptField(value, "can_resend");
    // Only a JSON true counts here, unlike receiptread::flag, which also takes 1 and "true".
    d.canResend = resend && resend->is_boolean() && resend->get<bool>();
    return d;
}

ReceiptData ReceiptData::fromDebtJson(const Json& json) {
    // Unwraps a record sent as {"data": {...}}. If "data" is missing or is not an object, the
    // outer value is read as the receipt itself.
    const Json* data = json.is_object() ? receiptField(json, "data") : nullptr;
    const Json& r = strictjson::requireObject(data && data->is_object() ? *data : json, "receipt");
    const Json* sheetValue = receiptField(r, "sales_calc_list");
    static const Json noSheet = Json::object();
    const Json& sheet = sheetValue && sheetValue->is_object() ? *sheetValue : noSheet;

    ReceiptData d;
    d.id = receiptRequiredId(r, "id");
    d.baseAmount = receiptread::asDouble(receiptFieldOr(r, "base_amount", "amount"));
    if (const Json* currency = receiptField(r, "currency"); currency && currency->is_object())
        d.currencyCode = strictjson::text(*currency, "code");
    d.currencyId = strictjson::truncated(r, "currency_id");
    d.date = receiptread::parseDate(receiptFieldOr(r, "date", "created_at"));
    d.description = strictjson::text(r, "description");
    d.clientBalanceBefore = receiptread::asNullableDouble(receiptField(r, "client_balance_before"));
    d.clientBalanceAfter = receiptread::asNullableDouble(receiptField(r, "client_balance_after"));
    d.paidAmount = receiptread::asNullableDouble(receiptField(r, "paid_amount"));
    if (const Json* type = receiptField(r, "payment_type"); type && type->is_string())
        d.paymentType = QString::fromStdString(type->get<std::string>());
    if (const Json* shop = receiptField(r, "shop"); shop && shop->is_object()) d.shop = ReceiptShop::fromJson(*shop);
    const Json* client = receiptField(r, "client");
    // The client object may also sit under "client_id". A bare number there is not an object and
    // leaves the client unset.
    if (!client || !client->is_object()) client = receiptField(r, "client_id");
    if (client && client->is_object()) d.client = ReceiptClient::fromJson(*client);
    if (const Json* creator = receiptField(r, "created_by"); creator && creator->is_object())
        d.createdBy = ReceiptCreator::fromJson(*creator);
    for (const Json* item : receiptObjects(sheet, "items")) d.items.push_back(ReceiptItem::fromJson(*item));
    d.salesCalcListId = strictjson::truncated(r, "sales_calc_list_id");
    // A totals list on the sheet wins over the record's own even when it is empty; currencyTotals
    // then adds up the lines itself.
    const Json& totalsOwner = receiptField(sheet, "totals") ? sheet : r;
    for (const Json* t : receiptObjects(totalsOwner, "totals")) d.totals.push_back(ReceiptCurrencyTotal::fromJson(*t));
    for (const Json* b : receiptObjects(sheet, "client_balances"))
        d.clientBalances.push_back(ReceiptCurrencyBalance::fromJson(*b));
    d.name = strictjson::text(sheet, "name");
    d.qrUrl = strictjson::text(r, "qr_url");
    if (const Json* delivery = receiptField(r, "telegram_delivery"))
        d.telegramDelivery = TelegramDelivery::fromJson(*delivery);

    const QList<const Json*> sheetDiscounts = receiptObjects(sheet, "discounts");
    // Discounts listed per currency take precedence. Otherwise the record's single amount becomes
    // one entry, provided it is above zero and the receipt's currency id is known, since an entry
    // cannot exist without an id. An amount of 1500 is stored as "1500.00".
    if (!sheetDiscounts.isEmpty()) {
        for (const Json* t : sheetDiscounts) d.discounts.push_back(ReceiptCurrencyTotal::fromJson(*t));
    } else {
        const double amount = receiptread::asNullableDouble(receiptField(r, "discount_amount")).value_or(0);
        if (amount > 0 && d.currencyId) {
            ReceiptCurrencyTotal t;
            t.currencyId = *d.currencyId;
            t.amount = QString::number(amount, 'f', 2);
            t.currencyCode = d.currencyCode;
            d.discounts.push_back(t);
        }
    }
    return d;
}

// ---- line ----

QString ReceiptItem::codeOr(const OptText& fallback) const {
    if (currencyCode) return *currencyCode;
    return fallback.value_or(QString());
}

QString ReceiptItem::sumText() const { return resultText ? *resultText : format::doubleText(result); }

// Fills a row's cells in one of three ways: from the unit snapshot, from a pure product such as
// "3*12000", or with the whole formatted expression in the price cell. Only the last leaves
// quantity unset, and tableName relies on that.
ReceiptCells ReceiptItem::columns(const OptText& fallbackCurrencyCode) const {
    const QString c = codeOr(fallbackCurrencyCode);
    ReceiptCells cells;
    cells.sum = format::formatTradeMoney(sumText(), c);
    // isStructured guarantees that unitPrice and enteredQuantity are set, so they can be
    // dereferenced below. The unit name may still be missing, and trimming then removes the space
    // left after the number.
    if (isStructured()) {
        cells.price = format::formatTradeMoney(*unitPrice, c);
        cells.quantity = (withoutTrailingZeros(format::formatTradeQuantity(*enteredQuantity)) + u' ' +
                          unitNameSnapshot.value_or(QString()))
                             .trimmed();
        return cells;
    }
    const QString e = receiptTrimmed(expression);
    // Matches the whole text only: at least two plain numbers joined by *, ×, x or X. "5000" and
    // "3*4000+500" do not match and are shown as expressions.
    static const QRegularExpression product(
        u"^(?:[0-9]+(?:[.,][0-9]+)?)(?:\\s*[*×xX]\\s*(?:[0-9]+(?:[.,][0-9]+)?))+$"_s);
    if (product.match(e).hasMatch()) {
        static const QRegularExpression number(u"[0-9]+(?:[.,][0-9]+)?"_s);
        QStringList numbers;
        for (auto it = number.globalMatch(e); it.hasNext();)
            numbers.push_back(it.next().captured().replace(u',', u'.'));
        // A calculator line is written price*pieces; its sold quantity says which factor counts.
        if (numbers.size() == 2 && quantity && numbers[1].toDouble() == *quantity && numbers[0].toDouble() != *quantity)
            numbers.swapItemsAt(0, 1);
        // Taking the price out first leaves only quantities for the loop: "2*3*4000" gives price
        // 4000 and quantity 2×3.
        cells.price = format::formatTradeMoney(numbers.takeLast(), c);
        QStringList quantities;
        for (const QString& n : numbers) quantities.push_back(withoutTrailingZeros(format::formatTradeQuantity(n)));
        cells.quantity = quantities.join(u"×"_s);
        return cells;
    }
    cells.price = e.isEmpty() ? QString() : format::formatTradeProductExpression(e, c);
    return cells;
}

QString ReceiptItem::displayName(int index, const OptText& fallbackCurrencyCode) const {
    if (const QString l = receiptTrimmed(label); !l.isEmpty()) return l;
    if (const QString e = receiptTrimmed(expression); !e.isEmpty())
        return format::formatTradeProductExpression(e, codeOr(fallbackCurrencyCode));
    // Indexes start at 0 but people count from 1, so the first unnamed line is "#1".
    return u"#"_s + QString::number(index + 1);
}

QString ReceiptItem::tableName(int index, const OptText& fallbackCurrencyCode) const {
    if (const QString l = receiptTrimmed(label); !l.isEmpty()) return l;
    // When the price and quantity cells already show the factors, an unlabelled row gets a dash
    // instead of repeating the expression as its name.
    if (columns(fallbackCurrencyCode).quantity) return u"—"_s;
    return displayName(index, fallbackCurrencyCode);
}

// Gives the detail text that goes with a line's name, or nothing when it would only repeat that
// name.
OptText ReceiptItem::breakdown(int index, const OptText& fallbackCurrencyCode) const {
    const QString c = codeOr(fallbackCurrencyCode);
    if (isStructured()) {
        const QString unit = unitNameSnapshot.value_or(u"—"_s);
        return (format::formatTradeQuantity(*enteredQuantity) + u' ' + unit + u" × "_s +
                format::formatTradeMoney(*unitPrice, c) + u' ' + currencyLabel())
            .trimmed();
    }
    const QString e = receiptTrimmed(expression);
    if (e.isEmpty()) return std::nullopt;
    const QString formatted = format::formatTradeProductExpression(e, c);
    const QString name = displayName(index, fallbackCurrencyCode);
    // Without a label, displayName returns the formatted expression itself, so the detail is left
    // out here.
    if (e == name || formatted == name) return std::nullopt;
    return formatted;
}

QString ReceiptItem::currencyLabel() const {
    if (currencyCode) return *currencyCode;
    // The currency's id stands in for a missing code, so lines in different currencies can still
    // be told apart.
    if (currencyId) return QString::number(*currencyId);
    return {};
}

QString ReceiptItem::formatResult(const QString& formatted, bool multiCurrency) const {
    // A plain line on a single-currency receipt keeps the caller's text. Otherwise the amount is
    // rebuilt from the sum text with its currency named beside it.
    if (!productUnitId && !multiCurrency) return formatted;
    return (format::formatTradeMoney(sumText(), codeView(currencyCode)) + u' ' + currencyLabel()).trimmed();
}

QString ReceiptCurrencyTotal::display() const {
    return format::formatTradeMoney(amount, codeView(currencyCode)) + u' ' +
           (currencyCode ? *currencyCode : QString::number(currencyId));
}

// ---- receipt ----

QList<ReceiptCurrencyTotal> ReceiptData::currencyTotals() const {
    // Totals sent by the service are returned untouched, with no discount taken off. Only totals
    // added up below are reduced by the discounts.
    if (!totals.isEmpty()) return totals;
    QList<ReceiptCurrencyTotal> out;
    // Runs parallel to out: parts[i] holds the amounts to add for out[i], so both lists must grow
    // together.
    QList<QStringList> parts;
    for (const ReceiptItem& item : items) {
        // A line without a currency id belongs to no total, so the result can be empty even when
        // there are items.
        if (!item.currencyId) continue;
        qsizetype group = -1;
        for (qsizetype i = 0; i < out.size(); ++i)
            if (out[i].currencyId == *item.currencyId) group = i;
        if (group < 0) {
            // A new currency is appended, which keeps the totals in the order the lines first
            // mention them. Its code comes from that first line, and the amount is filled in once
            // all lines are collected.
            out.push_back({*item.currencyId, item.currencyCode, QString()});
            parts.push_back({});
            group = out.size() - 1;
        }
        parts[group].push_back(item.resultText ? *item.resultText : sixPlaces(item.result));
    }
    for (qsizetype i = 0; i < out.size(); ++i) {
        // Discounts join the sum as negative terms: lines of "1000.10" and "2000.20" with a
        // discount of "100.00" add up to 2900.30. A discount in a currency that no line uses has
        // no effect here.
        for (const ReceiptCurrencyTotal& d : discounts)
            if (d.currencyId == out[i].currencyId) parts[i].push_back(u"-"_s + d.amount);
        out[i].amount = format::sumTradeDecimals(parts[i]);
    }
    return out;
}

bool ReceiptData::hasUnitSnapshots() const {
    return std::any_of(items.begin(), items.end(), [](const ReceiptItem& i) { return i.productUnitId.has_value(); });
}

int ReceiptData::descriptionLineCount() const {
    // Also covers a missing description, which makes the dereference below valid.
    if (receiptTrimmed(description).isEmpty()) return 0;
    int n = 0;
    for (const QString& line : description->split(u'\n'))
        if (!line.trimmed().isEmpty()) ++n;
    return n;
}

double ReceiptData::discountIn(std::optional<qint64> id) const {
    double sum = 0;
    // A lone discount counts whatever its currency; with several, only those in the asked currency
    // are added. Unreadable amounts count as 0.
    for (const ReceiptCurrencyTotal& d : discounts)
        if (discounts.size() == 1 || d.currencyId == id) sum += format::parseNumberLiteral(d.amount).value_or(0);
    return sum;
}

// Tells whether the lines describe the sale well enough to be listed. A unit snapshot on one line
// settles it; otherwise there must be at least as many lines as non-blank description lines, and
// their sum must agree with the base amount.
bool ReceiptData::hasStructuredItems() const {
    if (items.isEmpty()) return false;
    if (hasUnitSnapshots()) return true;
    if (items.size() < descriptionLineCount()) return false;
    // With fewer than two currencies, or no receipt currency to compare with, all lines are
    // summed; otherwise only those in the receipt's currency.
    const bool all = currencyTotals().size() < 2 || !currencyId;
    double sum = 0;
    for (const ReceiptItem& item : items)
        if (all || item.currencyId == currencyId) sum += item.result;
    // The base amount is compared after the discount: lines of 60000 and 45000 with a discount of
    // 5000 match a base of 100000. The margin of 0.5 absorbs rounding in the doubles.
    return std::abs(sum - baseAmount - discountIn(currencyId)) < 0.5;
}

QList<ReceiptItemTable> ReceiptData::itemTables() const {
    const QList<ReceiptCurrencyTotal> totalsNow = currencyTotals();
    const bool multi = totalsNow.size() >= 2;
    QList<ReceiptItemTable> groups;
    // Creating the groups in advance puts the tables in the order of the totals, not of the lines.
    if (multi)
        for (const ReceiptCurrencyTotal& t : totalsNow) groups.push_back({t.currencyId, {}});
    for (int i = 0; i < items.size(); ++i) {
        // On a single-currency receipt each line gets the empty key and lands in one table. On
        // others, a line without a currency joins the receipt's own.
        const std::optional<qint64> key =
            multi ? (items[i].currencyId ? items[i].currencyId : currencyId) : std::nullopt;
        auto it =
            std::find_if(groups.begin(), groups.end(), [&](const ReceiptItemTable& g) { return g.currencyId == key; });
        // A currency missing from the totals still gets a table, after the others. The iterator is
        // taken again because push_back may have moved the elements.
        if (it == groups.end()) {
            groups.push_back({key, {}});
            it = groups.end() - 1;
        }
        it->indexes.push_back(i);
    }
    // Totals without lines would otherwise leave empty tables.
    groups.removeIf([](const ReceiptItemTable& g) { return g.indexes.isEmpty(); });
    return groups;
}

namespace {
OptText receiptDiscountText(const ReceiptCurrencyTotal& d) {
    // Zero, negative and unreadable amounts give no text, so callers never show an empty discount.
    if (format::parseNumberLiteral(d.amount).value_or(0) <= 0) return std::nullopt;
    return u"\u2212"_s + format::formatTradeMoney(d.amount, codeView(d.currencyCode)) + u' ' +
           (d.currencyCode ? *d.currencyCode : QString::number(d.currencyId));
}
}  // namespace

OptText ReceiptData::discountDisplay() const {
    QStringList texts;
    for (const ReceiptCurrencyTotal& d : discounts)
        if (const OptText t = receiptDiscountText(d)) texts.push_back(*t);
    if (texts.isEmpty()) return std::nullopt;
    return texts.join(u" / "_s);
}

OptText ReceiptData::discountFor(std::optional<qint64> id) const {
    // No id means all currencies, matching the empty key that itemTables gives its table on a
    // single-currency receipt.
    if (!id) return discountDisplay();
    QStringList texts;
    for (const ReceiptCurrencyTotal& d : discounts)
        if (d.currencyId == *id)
            if (const OptText t = receiptDiscountText(d)) texts.push_back(*t);
    if (texts.isEmpty()) return std::nullopt;
    return texts.join(u" / "_s);
}

// With an id, returns the totals of that currency, possibly none. Without one, returns the
// caller's single text, or one entry per currency when showsCurrencyTotals holds.
QStringList ReceiptData::jamiFor(std::optional<qint64> id, const QString& singleTotal) const {
    QStringList out;
    if (id) {
        for (const ReceiptCurrencyTotal& t : currencyTotals())
            if (t.currencyId == *id) out.push_back(t.display());
        return out;
    }
    if (!showsCurrencyTotals()) return {singleTotal};
    for (const ReceiptCurrencyTotal& t : currencyTotals()) out.push_back(t.display());
    return out;
}

QString ReceiptData::paidLabel(const QString& label, const QHash<QString, QString>& paymentLabels) const {
    // Label "Paid" with a payment type translated as "Cash" gives "Paid (Cash)"; a type without a
    // translation leaves the label unchanged.
    if (paymentType && paymentLabels.contains(*paymentType))
        return label + u" ("_s + paymentLabels.value(*paymentType) + u')';
    return label;
}

// Picks the largest text scale at which the number, quantity, price and sum columns leave enough
// room for the name column, which gets whatever remains.
WaybillColumns nakladnoyColumnWidths(const std::array<QStringList, 4>& cells, const std::array<QString, 4>& headers,
                                     const WaybillMeasure& measure, double width, double padding, double minScale) {
    QList<double> scales;
    for (const double s : {1.0, 0.92, 0.85, 0.78, 0.72})
        if (s >= minScale) scales.push_back(s);
    // A minScale above 1 rejects each preset, so it becomes the only candidate; scales.last()
    // below needs a non-empty list.
    if (scales.isEmpty()) scales.push_back(minScale);
    std::array<double, 4> w{};
    double scale = scales.last();
    bool fits = false;
    for (const double s : scales) {
        for (int c = 0; c < 4; ++c) {
            double widest = measure(headers[c], s, true, false);
            // Column 3, the sum, is measured in bold, which can be wider than regular text.
            for (const QString& t : cells[c]) widest = std::max(widest, measure(t, s, false, c == 3));
            w[c] = widest + padding;
        }
        scale = s;
        // The name column needs 38% of the width: at a width of 500 the other four may take up to
        // 310.
        if (width - (w[0] + w[1] + w[2] + w[3]) >= 0.38 * width) {
            fits = true;
            break;
        }
    }
    // At this point the widths are those of the smallest scale. The quantity column is narrowed to
    // its widest single word, so its cells have to wrap at spaces, while its header is still
    // measured whole.
    if (!fits) {
        double widest = measure(headers[1], scale, true, false);
        for (const QString& t : cells[1])
            for (const QString& word : t.split(u' ', Qt::SkipEmptyParts))
                widest = std::max(widest, measure(word, scale, false, false));
        w[1] = widest + padding;
    }
    WaybillColumns out;
    out.scale = scale;
    out.number = w[0];
    out.quantity = w[1];
    out.price = w[2];
    out.sum = w[3];
    // If the four columns overrun the width, the name column gets 0 rather than a negative width.
    out.name = std::max(0.0, width - (w[0] + w[1] + w[2] + w[3]));
    return out;
}
