/*
 * Turns decoded JSON answers into the plain records of the settings namespace. Small key readers
 * decide how a missing, null or mistyped value counts, and the fromJson functions combine them;
 * objectsOf hands list elements to the element type's own fromJson. A text field of the wrong type
 * throws ParseError out of the whole read, while unreadable integers and flags fall back to a
 * default or stay absent. Balance and wallet amounts are kept as text and become numbers when
 * value() is called. The wire readers take a pointer, so the result of find can be passed on
 * unchecked.
 */
#include "features/settings/data/profile_models.h"

#include "core/network/parse_date.h"
#include "core/network/parse_error.h"
#include "shared/format/money_format.h"
#include "shared/models/json_read.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <cmath>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace settings {

namespace {

// Static because objectAt and others return it by reference; a local object would be gone before
// the caller read it.
const Json& emptyObject() {
    static const Json empty = Json::object();
    return empty;
}

// The value under key when o is an object and holds it, null included.
const Json* find(const Json& o, const char* key) {
    // A list, text or number has no keys, so it reads as if the key were missing. Readers that
    // must refuse such a body call requireObject first.
    if (!o.is_object()) return nullptr;
    const auto it = o.find(key);
    // The pointer leads into o, so it is valid only while o lives and is not changed.
    return it == o.end() ? nullptr : &*it;
}

// A map reader: an object, or an empty one for anything else.
const Json& objectAt(const Json& o, const char* key) {
    // Lets reads be chained without checks: with no "pagination", objectAt gives the empty object
    // and the lookup of "last_page" in it finds nothing.
    const Json* v = find(o, key);
    return v && v->is_object() ? *v : emptyObject();
}

// A text or null; any other type makes the whole answer unreadable.
std::optional<QString> text(const Json& o, const char* key) {
    const Json* v = find(o, key);
    if (!v || v->is_null()) return std::nullopt;
    // Nothing here catches this, so one mistyped text in one list element ends the read of the
    // whole list.
    if (!v->is_string()) throw ParseError(std::string("\"") + key + "\" must be a text");
    return QString::fromStdString(v->get<std::string>());
}

// An integer, a number cut to its integer part, or a text of an integer; absent otherwise.
std::optional<qint64> tolerantInt(const Json& o, const char* key) {
    const Json* v = find(o, key);
    if (!v || v->is_null()) return std::nullopt;
    // "17" gives 17 and 12.7 gives 12, but the text "12.5" is no integer and gives nothing.
    return jsonread::toIntLiteralText(*v);
}

// A boolean as it is, a number by being non-zero, anything else true only as "true" or "1".
std::optional<bool> tolerantBool(const Json& o, const char* key) {
    const Json* v = find(o, key);
    if (!v || v->is_null()) return std::nullopt;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number()) return v->get<double>() != 0;
    if (v->is_string()) {
        const std::string& s = v->get_ref<const std::string&>();
        return s == "true" || s == "1";
    }
    // A list or object counts as a present false, so a caller's value_or(true) does not apply to
    // it.
    return false;
}

// Stricter than tolerantBool: 1, "true", null and a missing key give false.
bool strictBool(const Json& o, const char* key) {
    const Json* v = find(o, key);
    return v && v->is_boolean() && v->get<bool>();
}

std::optional<QDateTime> date(const Json& o, const char* key) {
    const Json* v = find(o, key);
    return v ? parseDate(*v) : std::nullopt;
}

// Elements that are not objects are skipped: [{"amount":"1"},7,{"amount":2}] gives two records. A
// ParseError from an element's fromJson is not caught, so a bad object fails the list where a bare
// 7 does not.
template <class T>
QList<T> objectsOf(const Json& o, const char* key) {
    QList<T> out;
    const Json* v = find(o, key);
    if (!v) return out;
    for (const Json* item : jsonread::objectElements(*v)) out.push_back(T::fromJson(*item));
    return out;
}

// Without this check a list body would pass through find as if its keys were missing and come out
// as a default record instead of an error.
const Json& requireObject(const Json& body) {
    if (!body.is_object()) throw ParseError("the answer must be an object");
    return body;
}

}  // namespace

// The braces fill the fields in their declared order. The three share one type, so reordering them
// in the struct would swap values without a compile error.
Inviter Inviter::fromJson(const Json& o) {
    (void)tolerantInt(o, "id");
    return Inviter{text(o, "name"), text(o, "phone_number"), text(o, "businessName")};
}

// When "data" is no object, the fields taken from it stay absent and id is 0; that alone is not an
// error.
UserInfo UserInfo::fromJson(const Json& body) {
    requireObject(body);
    UserInfo u;
    u.userType = text(body, "user_type");
    const Json& d = objectAt(body, "data");
    u.id = tolerantInt(d, "id").value_or(0);
    u.name = text(d, "name");
    u.phoneNumber = text(d, "phone_number");
    // An empty text is dropped here, so a caller can take a present image as a non-empty one.
    if (std::optional<QString> image = text(d, "image"); image && !image->isEmpty()) u.image = std::move(image);
    u.isVerifiedPhone = tolerantBool(d, "is_verified_phone");
    u.googleEmail = text(d, "google_email");
    u.telegramConnected = tolerantBool(d, "telegram_connected");
    // find is used rather than objectAt to keep "no inviter" apart from an inviter whose fields
    // are null: the latter still sets the field.
    if (const Json* inviter = find(d, "inviter"); inviter && inviter->is_object())
        u.inviter = Inviter::fromJson(*inviter);
    // Read for their types only: a wrong one fails the answer as the service's clients do.
    (void)text(d, "owner_phone");
    // A "shop_setup" that is no object is passed over, but inside an object a name or address of
    // another type throws.
    if (const Json* setup = find(d, "shop_setup"); setup && setup->is_object()) {
        (void)text(*setup, "name");
        (void)text(*setup, "address");
    }
    return u;
}

// The leniency covers the body alone: a "message" of another type still throws.
ProfileUpdateResult ProfileUpdateResult::fromJson(const Json& body) {
    const Json& o = body.is_object() ? body : emptyObject();
    return ProfileUpdateResult{text(o, "message"), strictBool(o, "requires_verification")};
}

QString UserSettings::hoursMinutes(const Json* value, const QString& fallback) {
    QString raw;
    if (value && !value->is_null()) raw = jsonread::toText(*value).value_or(QString());
    const QStringList parts = raw.split(u':');
    // A missing or null value leaves raw empty, and splitting an empty text gives one empty part,
    // so it ends here together with "9". Parts after the second are ignored.
    if (parts.size() < 2) return fallback;
    bool hOk = false;
    bool mOk = false;
    const int h = parts[0].toInt(&hOk);
    const int m = parts[1].toInt(&mOk);
    if (!hOk || !mOk) return fallback;
    // Both numbers are written in base 10, at least two characters wide and filled with zeros:
    // "8:5" gives "08:05".
    return u"%1:%2"_s.arg(h, 2, 10, QChar(u'0')).arg(m, 2, 10, QChar(u'0'));
}

// Starts from the defaults in the struct and overwrites what the answer states.
UserSettings UserSettings::fromJson(const Json& body) {
    const Json& d = objectAt(body, "data");
    UserSettings s;
    s.notificationEnabled = strictBool(d, "notification_enabled");
    // The field's own default is passed as the fallback, so it is written down once, in the
    // struct. The result is a new text, so assigning it to that same field does no harm.
    s.dailyReminderTime = hoursMinutes(find(d, "daily_reminder_time"), s.dailyReminderTime);
    s.morningGreetingTime = hoursMinutes(find(d, "morning_greeting_time"), s.morningGreetingTime);
    // A missing or null flag shows the tab, while "0" or 0 hides it.
    s.showKassaTab = tolerantBool(d, "show_kassa_tab").value_or(true);
    s.showMahsulotTab = tolerantBool(d, "show_mahsulot_tab").value_or(true);
    // A value such as 1 leaves the field absent, which keeps "not stated" apart from an explicit
    // false.
    if (const Json* v = find(d, "seller_activity_push_enabled"); v && v->is_boolean())
        s.sellerActivityPushEnabled = v->get<bool>();
    return s;
}

// The id stays absent when unreadable, where other records here use 0, so a caller can tell that
// there is none.
DeviceSession DeviceSession::fromJson(const Json& o) {
    DeviceSession s;
    s.id = tolerantInt(o, "id");
    s.name = text(o, "name");
    s.deviceName = text(o, "device_name");
    s.platform = text(o, "platform");
    s.lastUsedAt = date(o, "last_used_at");
    s.createdAt = date(o, "created_at");
    s.isCurrent = strictBool(o, "is_current");
    s.ipAddress = text(o, "ip_address");
    (void)text(o, "device_type");
    return s;
}

QList<DeviceSession> deviceSessionsFromJson(const Json& body) {
    requireObject(body);
    QList<DeviceSession> out;
    const Json* data = find(body, "data");
    if (!data || data->is_null()) return out;
    if (!data->is_array()) throw ParseError("\"data\" must be a list");
    for (const Json& item : *data) {
        // Stricter than objectsOf: a stray element fails the answer instead of being skipped, so a
        // returned list has one session for each element sent.
        if (!item.is_object()) throw ParseError("a session must be an object");
        out.push_back(DeviceSession::fromJson(item));
    }
    return out;
}

AppVersionInfo AppVersionInfo::fromJson(const Json& body) {
    requireObject(body);
    AppVersionInfo v;
    // The version may be sent as a number or a text; 2.1 becomes "2.1".
    if (const Json* back = find(body, "back_version"); back && !back->is_null())
        v.backVersion = jsonread::toText(*back);
    v.updateNeeded = strictBool(body, "update_needed");
    v.message = text(body, "message");
    return v;
}

InvitedUser InvitedUser::fromJson(const Json& o) {
    (void)tolerantInt(o, "id");
    InvitedUser u{text(o, "name"), text(o, "phone_number"), true};
    // tolerantBool would not fit here: it turns the text "0" into false, while this record keeps
    // its starting true for texts, null and a missing key.
    if (const Json* r = find(o, "is_registered")) {
        if (r->is_boolean())
            u.isRegistered = r->get<bool>();
        else if (r->is_number())
            u.isRegistered = r->get<double>() != 0;
    }
    return u;
}

// "invited_count" is an integer in this answer, while BalanceHistory finds its list of entries
// under the same key.
InvitedUsers InvitedUsers::fromJson(const Json& body) {
    requireObject(body);
    (void)text(body, "referal_code");
    (void)tolerantInt(body, "invited_count");
    return InvitedUsers{objectsOf<InvitedUser>(body, "invited_users")};
}

// The record has no fields; returning without a throw is the whole result.
CreatedReferral CreatedReferral::fromJson(const Json& body) {
    requireObject(body);
    (void)text(body, "message");
    (void)text(body, "referal_code");
    return {};
}

// Parsed on demand from the text as sent: "12 500" gives 12500, "abc" or no amount gives 0.
double BalanceEntry::value() const { return amount ? format::parseAmount(QStringView(*amount)) : 0; }

BalanceEntry BalanceEntry::fromJson(const Json& o) {
    BalanceEntry e;
    // A number is turned into text too, so value() has one form to parse.
    if (const Json* a = find(o, "amount"); a && !a->is_null()) e.amount = jsonread::toText(*a);
    e.description = text(o, "description");
    e.createdAt = date(o, "created_at");
    (void)tolerantInt(o, "id");
    (void)text(o, "type");
    return e;
}

BalanceHistory BalanceHistory::fromJson(const Json& body) {
    requireObject(body);
    return BalanceHistory{tolerantInt(body, "total_balance").value_or(0),
                          objectsOf<BalanceEntry>(body, "invited_count")};
}

namespace {
// Differs from date() in turning the value into text first, so a value that is no text also
// reaches the text form of parseDate.
std::optional<QDateTime> dateOfText(const Json& o, const char* key) {
    const Json* v = find(o, key);
    if (!v || v->is_null()) return std::nullopt;
    const std::optional<QString> t = jsonread::toText(*v);
    return t ? parseDate(QStringView(*t)) : std::nullopt;
}
}  // namespace

ReferralReward ReferralReward::fromJson(const Json& o) {
    ReferralReward r;
    r.id = tolerantInt(o, "id").value_or(0);
    r.friendName = text(o, "friend_name");
    r.friendTariffName = text(o, "friend_tariff_name");
    r.autoResolveAt = dateOfText(o, "auto_resolve_at");
    r.grantedAmount = tolerantInt(o, "granted_amount");
    r.resolvedAt = dateOfText(o, "resolved_at");
    // An "options" object without a readable balance still sets the field, with amount 0; options
    // of another type, such as "x", leave it unset.
    if (const Json* options = find(o, "options"); options && options->is_object())
        r.options = ReferralRewardOptions{tolerantInt(objectAt(*options, "balance"), "amount").value_or(0)};
    (void)text(o, "status");
    (void)tolerantInt(o, "value_uzs");
    return r;
}

ReferralRewards ReferralRewards::fromJson(const Json& body) {
    const Json* data = find(body, "data");
    // The choice binds a reference to one of three existing objects, so nothing is copied. A null
    // or list under "data" falls back to the top level, and a body that is no object gives zero
    // and empty lists.
    const Json& o = data && data->is_object() ? *data : (body.is_object() ? body : emptyObject());
    return ReferralRewards{tolerantInt(o, "this_month_count").value_or(0), objectsOf<ReferralReward>(o, "pending"),
                           objectsOf<ReferralReward>(o, "history")};
}

// Reads more texts than tolerantInt does: "1500.9" gives 1500 here rather than nothing.
qint64 referralTotalFromJson(const Json& body) {
    const Json* v = find(body, "total_balance");
    if (!v || v->is_null()) return 0;
    if (v->is_number()) return jsonread::numberToInt(*v).value_or(0);
    if (v->is_string()) {
        bool ok = false;
        const double d = QString::fromStdString(v->get<std::string>()).trimmed().toDouble(&ok);
        if (ok && std::isfinite(d) && std::abs(d) < 9e18) return qint64(d);
    }
    return 0;
}

std::optional<QString> inviteMessageFromJson(const Json& body) {
    if (!body.is_object()) return std::nullopt;
    return text(body, "message");
}

TelegramLinkToken TelegramLinkToken::fromJson(const Json& body, const QString& defaultBot) {
    requireObject(body);
    return TelegramLinkToken{text(body, "bot_username").value_or(defaultBot), text(body, "deeplink"),
                             text(body, "web_deeplink")};
}

namespace wire {

double number(const Json* v) {
    if (!v || v->is_null()) return 0;
    if (v->is_number()) return v->get<double>();
    const std::optional<QString> t = jsonread::toText(*v);
    if (!t) return 0;
    bool ok = false;
    // Texts with grouping spaces are refused: "1 500" gives 0, unlike WalletEntry::value().
    const double d = t->toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0;
}

bool flag(const Json* v) {
    if (!v) return false;
    if (v->is_boolean()) return v->get<bool>();
    // JSON keeps integers and fractions as separate kinds, so both are tested: 1 and 1.0 count, 2
    // does not.
    if (v->is_number_integer()) return v->get<qint64>() == 1;
    if (v->is_number_float()) return v->get<double>() == 1.0;
    return v->is_string() && v->get_ref<const std::string&>() == "1";
}

std::optional<qint64> looseInt(const Json* v) {
    if (!v || v->is_null()) return std::nullopt;
    if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
    if (v->is_number()) return jsonread::numberToInt(*v);
    if (v->is_string()) {
        const QString t = QString::fromStdString(v->get<std::string>());
        // The integer form goes first because a double cannot hold every integer above 2^53:
        // 9007199254740993 would lose its last digit. Texts such as "7.9" then go through the
        // double and are cut to 7.
        if (const std::optional<qint64> i = jsonread::integerTextToInt(t)) return i;
        bool ok = false;
        const double d = t.trimmed().toDouble(&ok);
        if (ok && std::isfinite(d) && std::abs(d) < 9e18) return qint64(d);
    }
    return std::nullopt;
}

std::optional<QString> textForm(const Json* v) {
    if (!v || v->is_null()) return std::nullopt;
    // Must come before dump(), which would write a text with its quotes.
    if (v->is_string()) return QString::fromStdString(v->get<std::string>());
    if (v->is_number()) return jsonread::numberText(*v);
    if (v->is_boolean()) return v->get<bool>() ? u"true"_s : u"false"_s;
    // A list or object is kept as its JSON text, so no type is refused here, unlike text().
    return QString::fromStdString(v->dump());
}

}  // namespace wire

// ---- SMS history ----

SmsUsageSummary SmsUsageSummary::fromJson(const Json& body) {
    const Json& data = objectAt(body, "data");
    // The key alone decides, since find counts a null as present. Without it,
    // {"data":{"current_month":{"total_sms":40}}} gives 40.
    const Json& from = find(data, "period") ? data : objectAt(data, "current_month");
    (void)tolerantInt(from, "total_jobs");
    (void)text(from, "period");
    return SmsUsageSummary{tolerantInt(from, "total_sms").value_or(0)};
}

SmsOrder SmsOrder::fromJson(const Json& o) {
    (void)tolerantInt(o, "id");
    SmsOrder order;
    order.price = tolerantInt(o, "price").value_or(0);
    order.smsCount = tolerantInt(o, "sms_count").value_or(0);
    order.createdAt = date(o, "created_at");
    // textForm rather than text: a number in either field becomes its text instead of failing the
    // page.
    order.source = wire::textForm(find(o, "source"));
    order.tariffName = wire::textForm(find(o, "tariff_name"));
    return order;
}

SmsPurchasesPage SmsPurchasesPage::fromJson(const Json& body) {
    requireObject(body);
    SmsPurchasesPage page;
    page.orders = objectsOf<SmsOrder>(body, "sms_orders");
    page.totalSms = tolerantInt(body, "total_sms").value_or(0);
    // Without a readable "pagination" the answer counts as a single page.
    page.lastPage = tolerantInt(objectAt(body, "pagination"), "last_page").value_or(1);
    return page;
}

SentSms SentSms::fromJson(const Json& o) {
    (void)tolerantInt(o, "id");
    (void)date(o, "delivered_at");
    SentSms s;
    // The field named text hides the free function inside this member, so the namespace has to be
    // spelled out.
    s.text = settings::text(o, "text");
    s.phoneNumber = settings::text(o, "phone_number");
    s.status = settings::text(o, "status");
    s.sentAt = date(o, "sent_at");
    s.shopName = settings::text(o, "shop_name");
    s.clientName = settings::text(o, "client_name");
    s.smsLimitSpent = tolerantInt(o, "sms_limit_spent");
    s.createdAt = date(o, "created_at");
    return s;
}

SentSmsPage SentSmsPage::fromJson(const Json& body) {
    requireObject(body);
    SentSmsPage page;
    page.items = objectsOf<SentSms>(body, "data");
    const Json& pagination = objectAt(body, "pagination");
    (void)tolerantInt(pagination, "current_page");
    (void)tolerantInt(pagination, "total");
    page.lastPage = tolerantInt(pagination, "last_page").value_or(1);
    return page;
}

SmsTariff SmsTariff::fromJson(const Json& o) {
    // Filled in declared order; price and smsCount are both qint64, so swapping them would still
    // compile.
    return SmsTariff{tolerantInt(o, "id").value_or(0), text(o, "name"), tolerantInt(o, "price").value_or(0),
                     tolerantInt(o, "sms_count").value_or(0)};
}

QList<SmsTariff> smsTariffsFromJson(const Json& body) {
    requireObject(body);
    QList<SmsTariff> out;
    const Json* list = find(body, "sms_tariffs");
    if (!list || list->is_null()) return out;
    if (!list->is_array()) throw ParseError("\"sms_tariffs\" must be a list");
    for (const Json& item : *list) {
        if (!item.is_object()) throw ParseError("a tariff must be an object");
        out.push_back(SmsTariff::fromJson(item));
    }
    // Stable, so tariffs with equal counts keep the order in which they were sent.
    std::stable_sort(out.begin(), out.end(),
                     [](const SmsTariff& a, const SmsTariff& b) { return a.smsCount < b.smsCount; });
    return out;
}

// The tariff's id stays absent when no "tariff" object is sent, so it cannot be mistaken for id 0.
// The price comes from the top level.
SmsCountPrice SmsCountPrice::fromJson(const Json& body) {
    requireObject(body);
    const Json& tariff = objectAt(body, "tariff");
    (void)text(tariff, "name");
    return SmsCountPrice{tolerantInt(tariff, "id"), tolerantInt(body, "total_price").value_or(0)};
}

PaymentLink PaymentLink::fromJson(const Json& body) {
    if (!body.is_object()) return {};
    return PaymentLink{text(body, "link"), text(body, "message")};
}

double WalletEntry::value() const {
    if (!amount) return 0;
    // Works on a copy, so amount stays as sent: "1 000" gives 1000 here and is still "1 000" in
    // the field.
    QString digits = *amount;
    digits.remove(u' ');
    return format::parseAmount(QStringView(digits));
}

// A charge may be sent as a positive amount: type "spent" with "5000" is negative here although
// value() is 5000. The comparison is case-sensitive, so "Spent" does not count.
bool WalletEntry::isNegative() const { return (type && *type == u"spent") || value() < 0; }

std::optional<QString> WalletEntry::context() const {
    if (!description) return std::nullopt;
    // The spaces belong to the separator, so the hyphen in "Hisob-faktura" does not split it. The
    // 3 added below is the separator's length, and "A - b - c" gives "b - c".
    const qsizetype at = description->indexOf(u" - "_s);
    if (at < 0) return std::nullopt;
    const QString rest = description->mid(at + 3).trimmed();
    if (rest.isEmpty()) return std::nullopt;
    return rest;
}

WalletEntry WalletEntry::fromJson(const Json& o) {
    WalletEntry e;
    e.amount = wire::textForm(find(o, "amount"));
    e.type = text(o, "type");
    e.featureType = text(o, "feature_type");
    e.description = text(o, "description");
    e.createdAt = date(o, "created_at");
    (void)tolerantInt(o, "id");
    return e;
}

WalletHistory WalletHistory::fromJson(const Json& body) {
    requireObject(body);
    WalletHistory h;
    const Json* balance = find(body, "total_wallet_balance");
    // The second spelling is tried when the first is missing or null; a present 20 wins over a 30
    // here. If neither is found, wire::number turns the null pointer into 0.
    if (!balance || balance->is_null()) balance = find(body, "totalWalletBalance");
    h.totalWalletBalance = wire::number(balance);
    // The page numbers sit beside the entries inside "history", not at the top level as the
    // balance does.
    const Json& history = objectAt(body, "history");
    h.entries = objectsOf<WalletEntry>(history, "data");
    h.currentPage = tolerantInt(history, "current_page").value_or(1);
    h.lastPage = tolerantInt(history, "last_page").value_or(1);
    h.total = tolerantInt(history, "total").value_or(0);
    return h;
}

WalletSummary WalletSummary::fromJson(const Json& body) {
    requireObject(body);
    WalletSummary s;
    s.totalSpent = wire::number(find(body, "total_spent"));
    (void)text(body, "period");
    // Elements that are not objects are skipped, but one with a null "feature_type" stays as a
    // total without a type.
    if (const Json* list = find(body, "by_feature"))
        for (const Json* item : jsonread::objectElements(*list))
            s.byFeature.push_back(FeatureTotal{text(*item, "feature_type"), wire::number(find(*item, "total"))});
    return s;
}

}  // namespace settings
