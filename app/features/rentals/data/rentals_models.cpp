/*
 * Turns the service's JSON into rental values, and typed form input into what is sent back. A
 * whole answer enters through a FromBody function, which checks its outer shape, throws ParseError
 * when that is wrong, and hands each object to the matching fromJson. Those read field by field
 * through the small helpers at the top: a lenient field that doesn't fit becomes text or stays
 * unset, while a strict one throws and spoils the whole answer. Actions and date ranges are worked
 * out from loaded values and a "today" the caller supplies.
 */
#include "features/rentals/data/rentals_models.h"

#include "core/network/parse_date.h"
#include "core/network/parse_error.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

const Json* rentalField(const Json& o, const char* key) { return jsonread::field(o, key); }

// Any value but null as its text: a number as sent, a map or list as its JSON.
std::optional<QString> rentalTextOf(const Json* v) {
    if (!v || v->is_null()) return std::nullopt;
    if (std::optional<QString> text = jsonread::toText(*v)) return text;
    return QString::fromStdString(v->dump());
}

std::optional<QString> rentalText(const Json& o, const char* key) { return rentalTextOf(rentalField(o, key)); }

// A text or nothing; any other kind makes the answer unreadable. Null counts as absent.
std::optional<QString> rentalStrictText(const Json& o, const char* key) {
    const Json* v = rentalField(o, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) throw ParseError(key);
    return QString::fromStdString(v->get<std::string>());
}

// A number truncated toward zero, or a text holding a decimal integer.
std::optional<qint64> rentalInt(const Json& o, const char* key) {
    const Json* v = rentalField(o, key);
    // 17.9 reads as 17 and the text " 6 " as 6, but the text "17.5" and true give nothing, without
    // an error.
    return v ? jsonread::toIntLiteralText(*v) : std::nullopt;
}

std::optional<QDateTime> rentalDate(const Json& o, const char* key) {
    const Json* v = rentalField(o, key);
    return v ? parseDate(*v) : std::nullopt;
}

// A currency sent as plain text gives nothing here, unlike in a list row, where it is taken as the
// code. An object with neither field still gives a currency, with both parts unset.
std::optional<RentalCurrency> rentalCurrencyObject(const Json& o) {
    const Json* v = rentalField(o, "currency");
    if (!v || !v->is_object()) return std::nullopt;
    return RentalCurrency::fromJson(*v);
}

// Only the boolean true or the number 1; the text "1" is no flag here.
bool rentalOpenEnded(const Json& o) {
    const Json* v = rentalField(o, "is_open_ended");
    if (!v) return false;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number()) return v->get<double>() == 1.0;
    return false;
}

// The pointers lead into body, so body must outlive the list. Every element is checked before the
// list is returned, so one bad element, as in [{}, 3], refuses it whole.
QList<const Json*> rentalListElements(const Json& body) {
    if (!body.is_object()) throw ParseError("body");
    QList<const Json*> out;
    const auto it = body.find("data");
    if (it == body.end() || it->is_null()) return out;
    if (!it->is_array()) throw ParseError("data");
    for (const Json& e : *it) {
        if (!e.is_object()) throw ParseError("data element");
        out.push_back(&e);
    }
    return out;
}

}  // namespace

RentalItem RentalItem::fromJson(const Json& o) {
    // One pass over the fields rather than a search per field: a client's whole history comes
    // in one answer. Null counts as absent, as everywhere here.
    RentalItem r;
    if (!o.is_object()) return r;
    for (const auto& [key, v] : o.items()) {
        // Skipping null first keeps a null status away from the kind check below, which would
        // throw.
        if (v.is_null()) continue;
        if (key == "id")
            r.id = jsonread::toIntLiteralText(v);
        else if (key == "customer_name")
            r.customerName = rentalTextOf(&v);
        else if (key == "property_name")
            r.propertyName = rentalTextOf(&v);
        else if (key == "rental_frequency")
            r.rentalFrequency = rentalTextOf(&v);
        else if (key == "rate_per_period")
            r.ratePerPeriod = rentalTextOf(&v);
        else if (key == "currency") {
            // "UZS" becomes the code with no id; {"id": 2, "code": "USD"} fills both. An object
            // without a code leaves it unset rather than storing the object's JSON.
            r.currencyCode = v.is_object() ? rentalText(v, "code") : rentalTextOf(&v);
            if (v.is_object()) r.currencyId = rentalInt(v, "id");
        } else if (key == "total_paid")
            r.totalPaid = rentalTextOf(&v);
        else if (key == "created_at")
            r.createdAt = parseDate(v);
        else if (key == "document_id")
            r.documentId = rentalTextOf(&v);
        else if (key == "status") {
            if (!v.is_string()) throw ParseError("status");
            r.status = QString::fromStdString(v.get_ref<const std::string&>());
        }
    }
    return r;
}

RentalCurrency RentalCurrency::fromJson(const Json& o) { return {rentalInt(o, "id"), rentalText(o, "code")}; }

RentalDetails RentalDetails::fromJson(const Json& o) {
    RentalDetails r;
    r.id = rentalInt(o, "id");
    r.shopId = rentalInt(o, "shop_id");
    r.clientId = rentalInt(o, "client_id");
    r.customerName = rentalText(o, "customer_name");
    r.propertyName = rentalText(o, "property_name");
    r.rentalFrequency = rentalText(o, "rental_frequency");
    r.totalPeriods = rentalInt(o, "total_periods");
    r.ratePerPeriod = rentalText(o, "rate_per_period");
    r.startDate = rentalText(o, "start_date");
    r.reminderTiming = rentalText(o, "reminder_timing");
    r.currency = rentalCurrencyObject(o);
    r.image = rentalText(o, "image");
    r.file = rentalText(o, "file");
    r.totalPaid = rentalText(o, "total_paid");
    r.status = rentalStrictText(o, "status");
    // Read as text first, then parsed, so a value such as "soon" leaves cancelledAt unset without
    // failing the answer.
    if (const std::optional<QString> cancelledAt = rentalText(o, "cancelled_at"))
        r.cancelledAt = parseDate(*cancelledAt);
    r.cancelledReason = rentalStrictText(o, "cancelled_reason");
    r.documentId = rentalText(o, "document_id");
    r.isOpenEnded = rentalOpenEnded(o);
    // Any value but null counts as returned, even one that is no date, because canReturn only asks
    // whether this is set.
    r.returnedOn = rentalText(o, "returned_on");
    r.settledTotal = rentalText(o, "settled_total");
    return r;
}

// A completed agreement still takes payments, a cancelled one doesn't. A missing id turns off the
// return and the document id edit but not the other two, which look at the status alone.
RentalActions RentalActions::of(const RentalDetails& rental) {
    RentalActions a;
    a.cancel = rental.isRunning();
    a.addPayment = !rental.isCancelled();
    a.returnRental = rental.idsKnown() && rental.canReturn();
    a.editDocumentId = rental.idsKnown();
    return a;
}

RentalPayment RentalPayment::fromJson(const Json& o) {
    RentalPayment p;
    p.amount = rentalText(o, "amount");
    p.paymentDate = rentalText(o, "payment_date");
    p.paymentMethod = rentalText(o, "payment_method");
    p.currency = rentalCurrencyObject(o);
    p.image = rentalText(o, "image");
    p.file = rentalText(o, "file");
    p.notes = rentalText(o, "notes");
    return p;
}

QList<RentalItem> rentalItemsFromBody(const Json& body) {
    const QList<const Json*> elements = rentalListElements(body);
    QList<RentalItem> out;
    out.reserve(elements.size());
    for (const Json* e : elements) out.push_back(RentalItem::fromJson(*e));
    return out;
}

RentalDetails rentalDetailsFromBody(const Json& body) {
    if (!body.is_object()) throw ParseError("body");
    const auto it = body.find("data");
    // Null or absent data is an error here, while in a list it means no rows.
    if (it == body.end() || !it->is_object()) throw ParseError("data");
    return RentalDetails::fromJson(*it);
}

QList<RentalPayment> rentalPaymentsFromBody(const Json& body) {
    QList<RentalPayment> out;
    for (const Json* e : rentalListElements(body)) out.push_back(RentalPayment::fromJson(*e));
    return out;
}

// Each comma is replaced on its own, with no notion of digit grouping: "1 500,50" gives "1500.50",
// and "1,500.25" gives "1.500.25". The result is not checked to be a number.
QString rentalAmountText(const QString& typed) {
    QString out;
    out.reserve(typed.size());
    for (const QChar c : typed) {
        if (c.isSpace()) continue;
        out.append(c == u',' ? u'.' : c);
    }
    return out;
}

std::optional<QString> rentalNotesOf(const QString& typed) {
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

qint64 rentalPeriodsOf(const QString& typed) {
    return qint64(format::readTypedAmount(typed, rentalPeriodsShape).value.value_or(0));
}

QString rentalWireDate(const QDate& date) { return date.toString(u"yyyy-MM-dd"_s); }

// 1825 is 5 × 365, so the last day falls short of the fifth anniversary by the leap days crossed.
RentalDateRange rentalStartRange(const QDate& today) { return {today, today.addDays(1825)}; }

RentalDateRange rentalPaymentRange(const QDate& today) { return {today.addDays(-365), today}; }

std::optional<RentalDateRange> rentalReturnRange(const std::optional<QString>& startDate, const QDate& returnDay,
                                                 const QDate& today) {
    QDate first;
    if (startDate) {
        if (const std::optional<QDateTime> at = parseDate(*startDate)) first = at->date();
    }
    // returnDay stands in only when the start is missing or unreadable. A start that reads but
    // lies after today isn't replaced; the next check then gives no range.
    if (!first.isValid()) first = returnDay;
    if (!first.isValid() || first > today) return std::nullopt;
    return RentalDateRange{first, today};
}
