/*
 * Turns the service's JSON answers into goods-receipt records, and writes a receipt line and a
 * product back as JSON for edits and drafts. The fromJson methods fetch values through the
 * kirimread helpers, which replace a missing or unreadable value by a default or leave it unset. A
 * list key of the wrong kind throws ParseError instead, and since nothing here catches it, one bad
 * nested list ends the whole reading. Line records hold quantities and prices both as doubles and
 * as the texts received, so an edit need not go through a rounded number. Finished records own
 * their values and do not refer to the JSON.
 */
#include "features/kirim/data/kirim_models.h"

#include "core/network/parse_date.h"
#include "core/network/parse_error.h"
#include "shared/format/money_format.h"
#include "shared/format/number_text.h"

#include <array>
#include <cmath>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

// ---- Readers ----

namespace kirimread {

// The shared empty object lives as long as the program, so the returned reference stays valid and
// lookups can be chained without a null test at each level. Otherwise the reference points into
// the caller's document.
const Json& mapOf(const Json* value) {
    static const Json empty = Json::object();
    return value && value->is_object() ? *value : empty;
}

const Json* at(const Json& o, jsonread::Keys keys) { return jsonread::field(o, keys); }

std::optional<qint64> integer(const Json* value) { return value ? jsonread::toIntLiteralText(*value) : std::nullopt; }

// A text goes to the parser as it stands, without the removal of spaces that amount() does: "12
// 000" gives none here but 12000 there. The optional result keeps "not sent" apart from a real 0.
std::optional<double> numberOrNone(const Json* value) {
    if (!value) return std::nullopt;
    if (value->is_number()) return value->get<double>();
    const std::optional<QString> t = jsonread::toText(*value);
    return t ? format::parseNumberLiteral(*t) : std::nullopt;
}

// Missing and unreadable both become 0.0, so a caller that must tell them from a real zero needs
// numberOrNone() or the text.
double amount(const Json* value) { return value ? format::parseAmount(*value) : 0.0; }

std::optional<QString> text(const Json* value) { return value ? jsonread::toText(*value) : std::nullopt; }

// The kind is tested first because get<bool>() throws on a value that is no boolean; 1 and "true"
// therefore read as false.
bool flag(const Json* value) { return value && value->is_boolean() && value->get<bool>(); }

std::optional<QDateTime> date(const Json* value) {
    const std::optional<QString> t = text(value);
    return t ? parseDate(QStringView(*t)) : std::nullopt;
}

// The elements are pointers into o, so the document has to outlive the returned list. The error
// names the key, which tells the lists of one answer apart.
QList<const Json*> list(const Json& o, const char* key) {
    const Json* v = at(o, key);
    if (!v) return {};
    if (!v->is_array()) throw ParseError(std::string("\"") + key + "\" must be a list");
    return jsonread::objectElements(*v);
}

}  // namespace kirimread

using namespace kirimread;

namespace {

std::string modelUtf8(const QString& s) { return s.toStdString(); }

const Json* modelKey(const Json& o, const char* k) { return at(o, k); }

}  // namespace

// ---- Text functions ----

QString trimDecimal(const QString& text) {
    // Without this guard the zeros of a whole number would go too, and "100" would become "1".
    if (!text.contains(u'.')) return text;
    // The point itself stops the loop, so zeros before it stay: "12.500" ends at "12.5", while
    // "12.000" ends at "12." and loses the point in the next step, and "0.0" becomes "0".
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u'0') --end;
    if (end > 0 && text[end - 1] == u'.') --end;
    return text.first(end);
}

QString trimDecimal(const Json* value) { return trimDecimal(text(value).value_or(QString())); }

// Whole values are printed with no decimals and never in exponent form, so 1e20 comes out as 21
// digits. Others are rounded to six decimals and trimmed: 0.1 + 0.2 prints as "0.300000" and
// becomes "0.3".
QString numText(double value) {
    if (value == std::round(value)) {
        // +0.0 turns -0 into 0.
        return QString::number(value + 0.0, 'f', 0);
    }
    return trimDecimal(QString::number(value, 'f', 6));
}

QString decimalText(QStringView typed) {
    QString out;
    out.reserve(typed.size());
    for (QChar c : typed) {
        // U+FEFF is tested by itself because isSpace() does not count it as white space.
        if (c.isSpace() || c == u'\ufeff') continue;
        // Each comma becomes a point, with no guess at grouping: "1,234.5" turns into "1.234.5".
        // The result is not checked to be a number, and a second pass leaves it unchanged.
        out += c == u',' ? QChar(u'.') : c;
    }
    return out.trimmed();
}

// Any positive count, 2 as well as 6, gets the whole catalog shape rather than one cut to that
// count. The shape without decimals borrows wholeDigits from it, so both treat the integer part
// alike.
format::AmountShape kirimPriceShape(int decimals) {
    return decimals <= 0 ? format::AmountShape{0, format::tradeAmount.wholeDigits, format::AmountComma::point}
                         : format::tradeAmount;
}

QString kirimFieldRefusal(const QString& typed, format::AmountShape shape) {
    return format::typedAmountError(typed, shape);
}

// ---- Receipts ----

SupplierInvoiceLine SupplierInvoiceLine::fromJson(const Json& o) {
    SupplierInvoiceLine l;
    l.id = integer(modelKey(o, "id")).value_or(0);
    l.productId = integer(modelKey(o, "product_id")).value_or(0);
    const Json* product = modelKey(o, "product");
    // A product object decides the name even when it has none: product_name is then not consulted
    // and the name stays empty.
    l.productName =
        (product && product->is_object() ? text(modelKey(*product, "name")) : text(modelKey(o, "product_name")))
            .value_or(QString());
    l.unitId = integer(modelKey(o, "unit_id")).value_or(0);
    // The double tries entered_quantity before quantity, while quantityText below skips it. With a
    // null quantity_decimal, "2.5" entered and a quantity of 3, quantity is 2.5 and quantityText
    // is "3".
    l.quantity = amount(at(o, {"quantity_decimal", "entered_quantity", "quantity"}));
    l.price = amount(at(o, {"price_decimal", "price", "unit_price"}));
    // These ids stay unset when not sent, so that toEditJson() can leave their keys out instead of
    // sending a 0.
    l.productUnitId = integer(modelKey(o, "product_unit_id"));
    l.unitVersion = integer(modelKey(o, "unit_version"));
    l.currencyId = integer(modelKey(o, "currency_id"));
    l.unitName = text(modelKey(o, "unit_name_snapshot"));
    // The snapshot taken with the line wins over the unit's present name; an empty snapshot still
    // counts as one.
    if (!l.unitName)
        if (const Json* unit = modelKey(o, "unit"); unit && unit->is_object())
            l.unitName = text(modelKey(*unit, "name"));
    l.enteredQuantity = text(modelKey(o, "entered_quantity"));
    l.quantityText = text(at(o, {"quantity_decimal", "quantity"}));
    l.priceText = text(at(o, {"price_decimal", "price", "unit_price"}));
    l.salePrice = text(modelKey(o, "sale_price"));
    l.discountPercent = text(modelKey(o, "discount_percent"));
    l.soldQuantity = text(modelKey(o, "sold_quantity"));
    l.costLocked = flag(modelKey(o, "cost_locked"));
    return l;
}

// Quantity and price come from the arguments alone, and the line's own values are not looked at.
// The discount and sale price go back as the texts they were read as, and an unset optional leaves
// its key out.
Json SupplierInvoiceLine::toEditJson(const QString& editedPrice, const QString& editedQuantity) const {
    Json j = Json::object();
    j["id"] = id;
    j["product_id"] = productId;
    j["name"] = modelUtf8(productName);
    j["unit_id"] = unitId;
    if (productUnitId) j["product_unit_id"] = *productUnitId;
    if (unitVersion) j["unit_version"] = *unitVersion;
    j["quantity"] = modelUtf8(editedQuantity);
    j["price"] = modelUtf8(editedPrice);
    if (discountPercent) j["discount_percent"] = modelUtf8(*discountPercent);
    // A sale price is sent along with the unit option it belongs to; without productUnitId it is
    // dropped even when set.
    if (salePrice && productUnitId) j["sale_price"] = modelUtf8(*salePrice);
    return j;
}

namespace {
// Declared ahead because both entry points below share it: fromJson() first unwraps "data", while
// listFromJson() must not, or a list element with its own "data" key would be read as that inner
// object.
SupplierInvoice kirimInvoiceFrom(const Json& o);
}  // namespace

SupplierInvoice SupplierInvoice::fromJson(const Json& body) {
    const Json* data = body.is_object() ? modelKey(body, "data") : nullptr;
    return kirimInvoiceFrom(data && data->is_object() ? *data : body);
}

namespace {
SupplierInvoice kirimInvoiceFrom(const Json& o) {
    SupplierInvoice inv;
    inv.id = integer(modelKey(o, "id")).value_or(0);
    inv.currencyId = integer(modelKey(o, "currency_id")).value_or(0);
    // The key is picked before its value is read, so an empty total_amount_decimal gives 0 even
    // when total_amount holds 5.
    inv.totalAmount = amount(at(o, {"total_amount_decimal", "total_amount"}));
    inv.paidAmount = amount(at(o, {"paid_amount_decimal", "paid_amount"}));
    inv.remainingAmount = amount(at(o, {"remaining_amount_decimal", "remaining_amount"}));
    inv.isCancelled = flag(modelKey(o, "is_cancelled"));
    inv.supplierName = text(modelKey(mapOf(modelKey(o, "supplier")), "name")).value_or(QString());
    for (const Json* line : list(o, "items")) inv.items << SupplierInvoiceLine::fromJson(*line);
    inv.deliveryGroupId = integer(at(o, {"delivery_group_id", "group_id"}));
    const Json* currency = modelKey(o, "currency");
    // As with a line's product, a currency object without a code leaves the code unset, whatever
    // currency_code says.
    inv.currencyCode =
        currency && currency->is_object() ? text(modelKey(*currency, "code")) : text(modelKey(o, "currency_code"));
    // created_at stands in for an absent or null kirim_at, not for one that fails to parse.
    inv.kirimAt = date(at(o, {"kirim_at", "created_at"}));
    return inv;
}
}  // namespace

QList<SupplierInvoice> SupplierInvoice::listFromJson(const Json& body) {
    QList<SupplierInvoice> out;
    // A body that is no object counts as an empty one and gives an empty list; a "data" of the
    // wrong kind throws.
    for (const Json* o : list(mapOf(&body), "data")) out << kirimInvoiceFrom(*o);
    return out;
}

// ---- Products and suppliers ----

KirimProduct KirimProduct::fromJson(const Json& o) {
    KirimProduct p;
    p.id = integer(modelKey(o, "id")).value_or(0);
    p.name = text(modelKey(o, "name"));
    p.title = text(modelKey(o, "title"));
    p.code = text(modelKey(o, "code"));
    // Prices and quantity are optional here, unlike the amounts of a receipt, so a product without
    // a price differs from one priced 0.
    p.price = numberOrNone(modelKey(o, "price"));
    p.unitId = integer(modelKey(o, "unit_id"));
    // An empty short_name is still a value and becomes the label; the name is used when short_name
    // is absent or null.
    p.unitLabel = text(at(mapOf(modelKey(o, "unit")), {"short_name", "name"}));
    p.currencyId = integer(modelKey(o, "currency_id"));
    p.currencyCode = text(modelKey(mapOf(modelKey(o, "currency")), "code"));
    p.lastPurchasePrice = numberOrNone(modelKey(o, "last_purchase_price"));
    p.quantity = numberOrNone(modelKey(o, "quantity"));
    p.lastKirimPrice = numberOrNone(modelKey(o, "last_kirim_price"));
    p.lastKirimCurrencyId = integer(modelKey(o, "last_kirim_currency_id"));
    return p;
}

QList<KirimProduct> KirimProduct::listFromJson(const Json& body) {
    QList<KirimProduct> out;
    for (const Json* o : list(mapOf(&body), "data")) out << fromJson(*o);
    return out;
}

// Blanks are trimmed for the test only, so " Cola 1L " is returned with its spaces. The dash
// replaces an unset name, not an empty one.
QString KirimProduct::displayName() const {
    if (title && !title->trimmed().isEmpty()) return *title;
    return name.value_or(u"—"_s);
}

Json KirimProduct::toDraftJson() const {
    // Writes an unset optional as null, which keeps its key in the draft. Texts need the separate
    // branch because they go through modelUtf8() before becoming JSON.
    const auto orNull = [](const auto& v) -> Json {
        if (!v) return nullptr;
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(*v)>, QString>)
            return modelUtf8(*v);
        else
            return *v;
    };
    Json j = Json::object();
    j["id"] = id;
    j["name"] = orNull(name);
    j["title"] = orNull(title);
    j["unit_id"] = orNull(unitId);
    // Unit and currency are nested as fromJson() expects them, so a draft's product can be read
    // back: with no short_name written, the label is found under "name".
    j["unit"] = Json{{"name", orNull(unitLabel)}};
    j["currency_id"] = orNull(currencyId);
    j["currency"] = Json{{"code", orNull(currencyCode)}};
    // Unlike the keys above, these two are left out when unset. The code, price, lastPurchasePrice
    // and quantity are not written at all, so they are lost on reading back.
    if (lastKirimPrice) j["last_kirim_price"] = *lastKirimPrice;
    if (lastKirimCurrencyId) j["last_kirim_currency_id"] = *lastKirimCurrencyId;
    return j;
}

MatchedSupplier MatchedSupplier::fromJson(const Json& o) {
    MatchedSupplier s;
    s.id = integer(modelKey(o, "id")).value_or(0);
    s.name = text(modelKey(o, "name")).value_or(QString());
    s.phoneNumber = text(modelKey(o, "phone_number"));
    s.balance = amount(modelKey(o, "balance"));
    s.currencyCode = text(modelKey(o, "currency_code"));
    for (const Json* b : list(o, "balances")) {
        const Json* code = modelKey(*b, "currency_code");
        // A balance without a currency code is skipped. One with a code but no readable balance is
        // kept with amount 0.
        if (!code) continue;
        s.balances << SupplierBalance{amount(modelKey(*b, "balance")), text(code).value_or(QString()),
                                      integer(modelKey(*b, "currency_id")).value_or(0)};
    }
    return s;
}

KirimDraftSummary KirimDraftSummary::fromJson(const Json& o) {
    KirimDraftSummary d;
    d.id = integer(modelKey(o, "id")).value_or(0);
    d.source = text(modelKey(o, "source")).value_or(u"manual"_s);
    d.supplierName = text(modelKey(o, "supplier_name"));
    d.totalAmount = amount(modelKey(o, "total_amount"));
    d.lineCount = integer(modelKey(o, "line_count")).value_or(0);
    d.updatedAt = date(modelKey(o, "updated_at"));
    d.confirmedAt = date(modelKey(o, "confirmed_at"));
    if (const Json* by = modelKey(o, "created_by"); by && by->is_object()) {
        d.createdById = integer(modelKey(*by, "id"));
        // A blank name is left unset, so callers have a single case for "author unknown"; the id
        // is kept regardless.
        const QString name = text(modelKey(*by, "name")).value_or(QString()).trimmed();
        if (!name.isEmpty()) d.createdByName = name;
    }
    return d;
}

QList<KirimDraftSummary> KirimDraftSummary::listFromJson(const Json& body) {
    QList<KirimDraftSummary> out;
    for (const Json* o : list(mapOf(&body), "data")) out << fromJson(*o);
    return out;
}

// ---- Scans and waybills ----

ScanPackaging ScanPackaging::fromJson(const Json& o) {
    ScanPackaging p;
    // The same scanned line counted two ways, in pieces and in packs. A missing group leaves its
    // numbers at 0.
    const Json& pieces = mapOf(modelKey(o, "as_pieces"));
    const Json& packs = mapOf(modelKey(o, "as_packs"));
    p.piecesQuantity = amount(modelKey(pieces, "quantity"));
    p.piecesUnitPrice = amount(modelKey(pieces, "unit_price"));
    p.packsQuantity = amount(modelKey(packs, "quantity"));
    p.packsUnitPrice = amount(modelKey(packs, "unit_price"));
    p.isAmbiguous = flag(modelKey(o, "is_ambiguous"));
    // text() would turn a number into a label, 5 into "5", so the kind is tested first. It also
    // means there is a text to dereference.
    if (const Json* label = modelKey(o, "pack_label"); label && label->is_string()) {
        const QString t = text(label)->trimmed();
        if (!t.isEmpty()) p.packLabel = t;
    }
    return p;
}

ScanResultLine ScanResultLine::fromJson(const Json& o) {
    ScanResultLine l;
    l.name = text(modelKey(o, "name")).value_or(QString());
    // A missing or unparsable quantity counts as 1, but a sent 0 stays 0. quantityText keeps what
    // was sent, so "abc" gives 1 beside the text "abc".
    l.quantity = numberOrNone(at(o, {"entered_quantity", "quantity"})).value_or(1.0);
    l.unitPrice = amount(modelKey(o, "unit_price"));
    l.productCode = text(modelKey(o, "product_code"));
    l.currencyId = integer(modelKey(o, "currency_id"));
    const Json* currency = modelKey(o, "currency");
    // "currency" may be an object or a bare code such as "USD". A bare one is used when
    // currency_code is absent or null.
    l.currencyCode = currency && currency->is_object() ? text(modelKey(*currency, "code"))
                                                       : text(at(o, {"currency_code", "currency"}));
    l.unitNameSnapshot = text(modelKey(o, "unit_name_snapshot"));
    l.quantityText = text(at(o, {"entered_quantity", "quantity"}));
    l.unitPriceText = text(modelKey(o, "unit_price"));
    l.discountPercent = text(modelKey(o, "discount_percent")).value_or(u"0"_s);
    // Left unset unless an object was sent; an empty object gives a packaging of zeros, which is
    // not the same as none.
    if (const Json* packaging = modelKey(o, "packaging"); packaging && packaging->is_object())
        l.packaging = ScanPackaging::fromJson(*packaging);
    l.unitLabel = text(modelKey(o, "unit_label"));
    return l;
}

ScanResult ScanResult::fromJson(const Json& body) {
    // There is no fallback to the body itself, as SupplierInvoice::fromJson() has: without a
    // "data" object the result is all defaults.
    const Json& data = mapOf(modelKey(mapOf(&body), "data"));
    ScanResult s;
    s.supplierName = text(modelKey(data, "supplier_name")).value_or(QString());
    for (const Json* line : list(data, "products")) s.lines << ScanResultLine::fromJson(*line);
    s.supplierPhone = text(modelKey(data, "supplier_phone"));
    s.deliveryDate = text(modelKey(data, "delivery_date"));
    s.totalAmount = numberOrNone(modelKey(data, "total_amount"));
    s.currency = text(modelKey(data, "currency"));
    // A malformed "balances" inside the supplier throws from here and fails the whole scan.
    if (const Json* m = modelKey(data, "matched_supplier"); m && m->is_object())
        s.matchedSupplier = MatchedSupplier::fromJson(*m);
    s.supplierLocked = flag(modelKey(data, "supplier_locked"));
    s.isServiceReceipt = flag(modelKey(data, "is_bexlora_receipt"));
    s.nakladnoyToken = text(modelKey(data, "nakladnoy_token"));
    s.orderSettlement = text(modelKey(data, "order_settlement"));
    return s;
}

// Leaves this result as it is and returns a changed copy; passing nullopt clears the token.
ScanResult ScanResult::withNakladnoyToken(std::optional<QString> token) const {
    ScanResult copy = *this;
    copy.nakladnoyToken = std::move(token);
    return copy;
}
