/*
 * Turns the service's JSON for instalments, payments, clients and currency totals into value
 * types, and derives paid, remaining and overdue figures from them. The readers in instalmentjson
 * are lenient: pick() finds the first key with a non-null value, and a typed reader turns it into
 * an optional or a plain number. The fromJson functions are built from these, and lists pass
 * through instalmentObjects(). Amounts of an agreement or payment stay raw text until amountOf()
 * parses them, which keeps an absent amount apart from a zero one. A paged answer whose "data" is
 * something other than a list is refused with ParseError.
 */
#include "features/instalments/data/instalment_models.h"

#include "core/network/parse_date.h"
#include "core/network/parse_error.h"
#include "shared/format/money_format.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace instalmentjson {

std::optional<qint64> integerOf(const Json* v) {
    if (!v || v->is_null()) return std::nullopt;
    return jsonread::toIntLiteralText(*v);
}

double numberOf(const Json* v) {
    if (v && v->is_number()) return v->get<double>();
    // Anything but a text reads as its text would: no number.
    if (!v || !v->is_string()) return 0;
    bool ok = false;
    // The whole text must be a number with a decimal point: " 12.5 " gives 12.5 once trimmed,
    // while "12,5" gives 0.
    const double value = QString::fromStdString(v->get<std::string>()).trimmed().toDouble(&ok);
    // The toolkit's reader also takes "nan" and "inf": no figure a screen can sum or show.
    return ok && std::isfinite(value) ? value : 0;
}

// Absent and null give nullopt, so callers can tell them from an empty text, which comes back as a
// present, empty string.
std::optional<QString> textOf(const Json* v) {
    if (!v || v->is_null()) return std::nullopt;
    if (v->is_string()) return QString::fromStdString(v->get<std::string>());
    if (v->is_object()) {
        // The code goes before the name: {"code":"UZS","name":"So'm"} reads as "UZS". An object
        // with neither counts as absent.
        const Json* named = pick(*v, {"code", "name"});
        if (!named) return std::nullopt;
        // A nested object or list is written out as JSON instead of being searched again, so the
        // call below goes one level deep at most.
        if (named->is_object() || named->is_array()) return QString::fromStdString(named->dump());
        return textOf(named);
    }
    if (v->is_number()) return jsonread::numberText(*v);
    if (v->is_boolean()) return v->get<bool>() ? u"true"_s : u"false"_s;
    return QString::fromStdString(v->dump());
}

// Three results: nullopt for absent or null, else true or false. Of the texts only "true" and "1"
// are true, matched exactly, so "TRUE" and "yes" are false, as are lists and objects.
std::optional<bool> truthOf(const Json* v) {
    if (!v || v->is_null()) return std::nullopt;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number()) return v->get<double>() != 0;
    if (!v->is_string()) return false;
    const std::string& text = v->get_ref<const std::string&>();
    return text == "true" || text == "1";
}

// nullopt has to mean absent and nothing else: paid() and remaining() work the figure out from
// other amounts only in that case.
std::optional<QString> rawAmountOf(const Json* v) {
    if (!v || v->is_null()) return std::nullopt;
    if (v->is_number()) return jsonread::numberText(*v);
    if (v->is_string()) return QString::fromStdString(v->get<std::string>());
    // Something that is no amount: present, and reads as 0.
    return QString();
}

// The order of the keys is their priority, and null counts as absent: for
// {"currency":null,"currency_code":"UZS"} the second key is used. The pointer leads into o, so it
// is valid only while o lives unchanged.
const Json* pick(const Json& o, std::initializer_list<const char*> keys) {
    if (!o.is_object()) return nullptr;
    for (const char* key : keys) {
        const auto it = o.find(key);
        if (it != o.end() && !it->is_null()) return &*it;
    }
    return nullptr;
}

const Json* objectAt(const Json& o, const char* key) {
    const Json* v = pick(o, {key});
    return v && v->is_object() ? v : nullptr;
}

}  // namespace instalmentjson

namespace {

using instalmentjson::integerOf;
using instalmentjson::numberOf;
using instalmentjson::pick;
using instalmentjson::rawAmountOf;
using instalmentjson::textOf;
using instalmentjson::truthOf;

// A static object, because instalmentMap() hands out a reference that has to outlive the call.
const Json& instalmentEmptyObject() {
    static const Json empty = Json::object();
    return empty;
}

// Gives an empty object for anything that is not one, so lookups can be chained without a check at
// each step.
const Json& instalmentMap(const Json* v) { return v && v->is_object() ? *v : instalmentEmptyObject(); }

std::optional<QDateTime> instalmentDate(const Json* v) {
    if (!v) return std::nullopt;
    return parseDate(*v);
}

// Anything from midnight today onwards is not late. If today is 10 March, 9 March 23:59 is before
// it and 10 March 00:00 is not.
bool beforeToday(const QDateTime& d, QDate today) { return d < QDateTime(today, QTime(0, 0)); }

// The objects of a list in order; none of anything else.
template <class T>
QList<T> instalmentObjects(const Json* list) {
    QList<T> out;
    if (!list || !list->is_array()) return out;
    for (const Json& item : *list)
        if (item.is_object()) out << T::fromJson(item);
    return out;
}

template <class T>
Paged<T> instalmentPaged(const Json& body) {
    const Json& m = instalmentMap(&body);
    Paged<T> page;
    const Json* data = pick(m, {"data"});
    // An absent or null list gives an empty page. One of the wrong type must throw, or a malformed
    // answer would look like a shop without entries.
    if (data && !data->is_array()) throw ParseError("instalments: \"data\" is not a list");
    page.data = instalmentObjects<T>(data);
    const Json* info = pick(m, {"pagination", "paginator", "meta"});
    if (info && info->is_object()) page.paginator = Paginator::fromJson(*info);
    return page;
}

}  // namespace

double amountOf(const RawAmount& amount) { return amount ? format::parseAmount(QStringView(*amount)) : 0.0; }

// A paid amount that is present is used even when it is 0. Otherwise it is the difference: a total
// of 1000 with 400 remaining gives 600.
double Instalment::paid() const {
    if (paidAmount) return amountOf(paidAmount);
    return amountOf(totalAmount) - amountOf(remainingAmount);
}

// The completed flag outranks the dates, and the next payment's date outranks the final due date.
// Without a date, or with nothing left to pay, the agreement stays active. Due on 1 March and seen
// on 5 March, it is expired with 200 remaining but active with 0.
InstalmentStatus Instalment::status(QDate today) const {
    if (isCompleted == true) return InstalmentStatus::completed;
    const std::optional<QDateTime> d = nextPaymentDate ? nextPaymentDate : dueDate;
    if (!d) return InstalmentStatus::active;
    const double remaining = amountOf(remainingAmount);
    if (std::isnan(remaining) || !(remaining > 0)) return InstalmentStatus::active;
    return beforeToday(*d, today) ? InstalmentStatus::expired : InstalmentStatus::active;
}

Instalment Instalment::fromJson(const Json& o) {
    const Json& client = instalmentMap(pick(o, {"client"}));
    const Json& next = instalmentMap(pick(o, {"next_payment"}));
    Instalment a;
    // A missing id becomes 0, here and in the other types below.
    a.id = integerOf(pick(o, {"id"})).value_or(0);
    // The flat key goes before the nested client; a null client_name counts as absent and lets the
    // nested name through.
    if (const Json* name = pick(o, {"client_name"}))
        a.clientName = textOf(name);
    else
        a.clientName = textOf(pick(client, {"name"}));
    a.description = textOf(pick(o, {"description", "product_name"}));
    a.totalAmount = rawAmountOf(pick(o, {"total_amount"}));
    a.initialPayment = rawAmountOf(pick(o, {"initial_payment"}));
    a.installmentCount = integerOf(pick(o, {"installment_count"}));
    a.currency = textOf(pick(o, {"currency", "currency_code"}));
    a.dueDate = instalmentDate(pick(o, {"due_date"}));
    // The nested payment is consulted only when both flat keys are absent or null. A flat value
    // that is present is used whatever it reads as.
    if (const Json* nextDate = pick(o, {"next_payment_date", "next_due_date"}))
        a.nextPaymentDate = instalmentDate(nextDate);
    else
        a.nextPaymentDate = instalmentDate(pick(next, {"payment_date", "due_date"}));
    // Within the nested payment, what is left goes before the full sum: with an amount of 300 and
    // a remaining_amount of 100, the next payment is 100.
    if (const Json* nextAmount = pick(o, {"next_payment_amount"}))
        a.nextPaymentAmount = rawAmountOf(nextAmount);
    else
        a.nextPaymentAmount = rawAmountOf(pick(next, {"remaining_amount", "amount"}));
    a.image = textOf(pick(o, {"image"}));
    a.pdf = textOf(pick(o, {"pdf", "file"}));
    a.remainingAmount = rawAmountOf(pick(o, {"remaining_amount"}));
    a.paidAmount = rawAmountOf(pick(o, {"paid_amount"}));
    a.isCompleted = truthOf(pick(o, {"is_completed"}));
    return a;
}

// The counterpart of Instalment::paid(): the service's own figure if present, else the difference,
// so 300 with 120 paid leaves 180.
double InstalmentPayment::remaining() const {
    if (remainingAmount) return amountOf(remainingAmount);
    return amountOf(amount) - amountOf(paidAmount);
}

// Only a flag that is true rules this out; an absent one counts as unpaid, and a partly paid month
// can be overdue. A payment with no date at all never is.
bool InstalmentPayment::isOverdue(QDate today) const {
    if (isPaid == true) return false;
    const std::optional<QDateTime> d = dueDate ? dueDate : paymentDate;
    return d && beforeToday(*d, today);
}

InstalmentPayment InstalmentPayment::fromJson(const Json& o) {
    InstalmentPayment p;
    p.id = integerOf(pick(o, {"id"})).value_or(0);
    p.number = integerOf(pick(o, {"number", "month", "installment_number", "order"}));
    p.amount = rawAmountOf(pick(o, {"amount"}));
    p.paidAmount = rawAmountOf(pick(o, {"paid_amount"}));
    p.remainingAmount = rawAmountOf(pick(o, {"remaining_amount"}));
    p.paymentPercentage = integerOf(pick(o, {"payment_percentage"}));
    p.isPaid = truthOf(pick(o, {"is_paid"}));
    p.isPartiallyPaid = truthOf(pick(o, {"is_partially_paid"}));
    p.paymentDate = instalmentDate(pick(o, {"payment_date"}));
    p.dueDate = instalmentDate(pick(o, {"due_date", "date", "payment_due_date"}));
    return p;
}

int InstalmentDetails::paidCount() const {
    int n = 0;
    for (const InstalmentPayment& p : payments)
        if (p.isPaid == true) ++n;
    return n;
}

// The first unpaid entry in the service's order; nothing is sorted by date here. An entry without
// a flag counts as unpaid, in line with paidCount().
std::optional<InstalmentPayment> InstalmentDetails::nextPayment() const {
    for (const InstalmentPayment& p : payments)
        if (p.isPaid != true) return p;
    return std::nullopt;
}

InstalmentDetails InstalmentDetails::fromJson(const Json& body) {
    Json m = instalmentMap(&body);
    // data points into m, so it is copied in full before m is replaced.
    if (const Json* data = instalmentjson::objectAt(m, "data")) m = Json(*data);
    // Handles an agreement nested beside its payments: {"installment":{"id":7},"payments":[]}
    // becomes one object with both "id" and "payments". An outer id means the fields are already
    // flat, and nothing is merged.
    if (const Json* nested = instalmentjson::objectAt(m, "installment"); nested && !pick(m, {"id"})) {
        Json merged = m;
        // On equal keys the nested value replaces the outer one, even when it is null. The loop
        // reads from m, so m may be replaced only after it.
        for (auto it = nested->begin(); it != nested->end(); ++it) merged[it.key()] = it.value();
        m = std::move(merged);
    }
    InstalmentDetails d;
    // The first key that is not null decides: if it holds no list, the payments are empty and the
    // later keys are not tried.
    d.payments = instalmentObjects<InstalmentPayment>(
        pick(m, {"payments", "schedule", "installments", "installment_payments", "items", "months"}));
    d.instalment = Instalment::fromJson(m);
    const Json& client = instalmentMap(pick(m, {"client"}));
    if (const Json* phone = pick(m, {"client_phone"}))
        d.clientPhone = textOf(phone);
    else
        d.clientPhone = textOf(pick(client, {"phone_number", "phone"}));
    return d;
}

// The totals are plain numbers, so unlike in Instalment an absent amount cannot be told from 0.
ClientInstallmentCurrency ClientInstallmentCurrency::fromJson(const Json& o) {
    ClientInstallmentCurrency c;
    c.currencyId = integerOf(pick(o, {"currency_id"})).value_or(0);
    c.currencyCode = textOf(pick(o, {"currency_code"}));
    c.totalAmount = numberOf(pick(o, {"total_amount"}));
    c.paidAmount = numberOf(pick(o, {"paid_amount"}));
    c.remainingAmount = numberOf(pick(o, {"remaining_amount"}));
    c.activeCount = integerOf(pick(o, {"active_count"})).value_or(0);
    c.overdueCount = integerOf(pick(o, {"overdue_count"})).value_or(0);
    c.nextDueDate = instalmentDate(pick(o, {"next_due_date"}));
    return c;
}

// A missing or mistyped step on the way from the body to "data" to "currencies" gives an empty
// list, not an error.
QList<ClientInstallmentCurrency> ClientInstallmentCurrency::listFromJson(const Json& body) {
    const Json& data = instalmentMap(pick(instalmentMap(&body), {"data"}));
    return instalmentObjects<ClientInstallmentCurrency>(pick(data, {"currencies"}));
}

ShopInstallmentCurrency ShopInstallmentCurrency::fromJson(const Json& o) {
    ShopInstallmentCurrency c;
    c.currencyId = integerOf(pick(o, {"currency_id"})).value_or(0);
    c.currencyCode = textOf(pick(o, {"currency_code"}));
    c.totalRemaining = numberOf(pick(o, {"total_remaining"}));
    c.clientsCount = integerOf(pick(o, {"clients_count"})).value_or(0);
    return c;
}

ShopInstallmentClient ShopInstallmentClient::fromJson(const Json& o) {
    ShopInstallmentClient c;
    c.clientId = integerOf(pick(o, {"client_id"})).value_or(0);
    c.name = textOf(pick(o, {"name"}));
    c.phone = textOf(pick(o, {"phone_number"}));
    c.remainingAmount = numberOf(pick(o, {"remaining_amount"}));
    c.agreementsCount = integerOf(pick(o, {"agreements_count"})).value_or(0);
    c.overdueCount = integerOf(pick(o, {"overdue_count"})).value_or(0);
    c.nextDueDate = instalmentDate(pick(o, {"next_due_date"}));
    return c;
}

// Unlike the paged answers read by instalmentPaged(), a "data" of the wrong type does not throw
// here: it reads as an empty page.
ShopInstallmentClientsPage ShopInstallmentClientsPage::fromJson(const Json& body) {
    const Json& d = instalmentMap(pick(instalmentMap(&body), {"data"}));
    ShopInstallmentClientsPage page;
    page.currencies = instalmentObjects<ShopInstallmentCurrency>(pick(d, {"currencies"}));
    page.clients = instalmentObjects<ShopInstallmentClient>(pick(d, {"clients"}));
    page.currencyId = integerOf(pick(d, {"currency_id"}));
    page.currencyCode = textOf(pick(d, {"currency_code"}));
    page.totalRemaining = numberOf(pick(d, {"total_remaining"}));
    const Json& info = instalmentMap(pick(d, {"pagination"}));
    // A missing field takes its fallback, and so does a number for which fitting() gives no int.
    // Without any pagination the result is page 1 of 1, 20 per page, 0 in total.
    const auto field = [&info](const char* key, qint64 fallback) {
        return int(jsonread::fitting<int>(integerOf(pick(info, {key}))).value_or(int(fallback)));
    };
    page.paginator =
        Paginator{field("current_page", 1), field("last_page", 1), field("per_page", 20), field("total", 0)};
    return page;
}

ClientOption ClientOption::fromJson(const Json& o) {
    ClientOption c;
    c.id = integerOf(pick(o, {"id"})).value_or(0);
    c.name = textOf(pick(o, {"name"}));
    c.phone = textOf(pick(o, {"phone_number"}));
    c.balance = rawAmountOf(pick(o, {"balance"}));
    return c;
}

// This function and the next are the ways in to the instalmentPaged template, which is local to
// this file; another paged type needs its own such function here.
Paged<Instalment> instalmentsPageFromJson(const Json& body) { return instalmentPaged<Instalment>(body); }

Paged<ClientOption> clientOptionsPageFromJson(const Json& body) { return instalmentPaged<ClientOption>(body); }
