/*
 * Turns the JSON answers of the auth endpoints into plain structs. Most readers first step into
 * "data" through dataOf(), then fetch each key through present(), so a missing key, a null and a
 * missing "data" all read as absent. The strict helpers and expectKind() throw through wrongKind()
 * when a present value has another kind, which fails the whole answer rather than one field. User
 * types, the one-time-code flag and the success flag are read leniently. Countries are sorted
 * after reading.
 */
#include "features/auth/data/auth_models.h"

#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

#include <algorithm>
#include <array>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// One static object, so that dataOf() can return a reference that outlives the call.
const Json& emptyObject() {
    static const Json empty = Json::object();
    return empty;
}

// o["data"] when it is an object, else an empty object.
const Json& dataOf(const Json& body) {
    if (!body.is_object()) return emptyObject();
    auto it = body.find("data");
    if (it == body.end() || !it->is_object()) return emptyObject();
    return *it;
}

// The pointer leads into o and is valid only while o lives and is not changed.
const Json* present(const Json& o, const char* key) {
    if (!o.is_object()) return nullptr;
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return nullptr;
    return &*it;
}

[[noreturn]] void wrongKind(const char* key) { throw std::runtime_error(std::string("unexpected type of ") + key); }

std::optional<QString> strictText(const Json& o, const char* key) {
    const Json* v = present(o, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) wrongKind(key);
    return QString::fromStdString(v->get<std::string>());
}

// Whole numbers only: 7 passes, while 7.0 is stored as a floating-point value and throws, as does
// "7".
std::optional<qint64> strictInt(const Json& o, const char* key) {
    const Json* v = present(o, key);
    if (!v) return std::nullopt;
    if (!v->is_number_integer()) wrongKind(key);
    return jsonread::toInt(*v);
}

// Keys the app does not keep but whose kind the service promises.
enum class Kind { string, number, integer, boolean };
// Keeps nothing; it only throws when the key is present with another kind.
void expectKind(const Json& o, const char* key, Kind kind) {
    const Json* v = present(o, key);
    if (!v) return;
    const bool ok = kind == Kind::string    ? v->is_string()
                    : kind == Kind::number  ? v->is_number()
                    : kind == Kind::integer ? v->is_number_integer()
                                            : v->is_boolean();
    if (!ok) wrongKind(key);
}

// Accepts a list or a single text: [1,"seller"] gives "1" and "seller", "seller" gives one entry,
// and "" or another kind gives none. It does not throw on a wrong kind.
QStringList userTypesOf(const Json* v) {
    QStringList out;
    if (!v) return out;
    if (v->is_array()) {
        for (const Json& e : *v)
            if (auto t = jsonread::toText(e)) out.append(*t);
    } else if (v->is_string() && !v->get_ref<const std::string&>().empty()) {
        out.append(QString::fromStdString(v->get<std::string>()));
    }
    return out;
}

}  // namespace

AuthUser AuthUser::fromJson(const Json& o) {
    AuthUser u;
    u.id = strictInt(o, "id");
    u.name = strictText(o, "name");
    u.phone = strictText(o, "phone_number");
    expectKind(o, "preferred_language", Kind::string);
    expectKind(o, "referal_code", Kind::string);
    expectKind(o, "balance", Kind::number);
    expectKind(o, "referal_balance", Kind::number);
    return u;
}

SignInResponse SignInResponse::fromJson(const Json& body) {
    const Json& data = dataOf(body);
    SignInResponse r;
    r.token = strictText(data, "token");
    if (const Json* user = present(data, "user")) {
        if (!user->is_object()) wrongKind("user");
        r.user = AuthUser::fromJson(*user);
    }
    // The value inside "data" wins; the top level is asked only when that one is missing or null.
    const Json* types = present(data, "user_type");
    if (!types) types = present(body, "user_type");
    r.userTypes = userTypesOf(types);
    return r;
}

RegisterResult RegisterResult::fromJson(const Json& body) {
    const Json& data = dataOf(body);
    RegisterResult r;
    const Json* otp = present(data, "otp_required");
    // Anything but a JSON false keeps the code step, so a missing key, null or 0 gives true, and
    // no kind throws here.
    r.otpRequired = !(otp && otp->is_boolean() && !otp->get<bool>());
    r.registrationToken = strictText(data, "registration_token");
    // Only one message is checked: the one in "data" if present, else the top-level one. A body
    // that is no object is swapped for an empty one.
    if (present(data, "message"))
        expectKind(data, "message", Kind::string);
    else
        expectKind(body.is_object() ? body : emptyObject(), "message", Kind::string);
    return r;
}

ReferralInfo ReferralInfo::fromJson(const Json& body) {
    const Json& data = dataOf(body);
    ReferralInfo r;
    r.code = strictText(data, "code");
    r.name = strictText(data, "name");
    expectKind(data, "source", Kind::string);
    expectKind(data, "discount", Kind::number);
    expectKind(data, "owner_id", Kind::integer);
    expectKind(data, "is_active", Kind::boolean);
    expectKind(data, "user_type", Kind::string);
    return r;
}

LegalDocument LegalDocument::fromJson(const Json& body) {
    const Json& data = dataOf(body);
    LegalDocument d;
    d.filePath = strictText(data, "file_path");
    expectKind(data, "id", Kind::integer);
    expectKind(data, "title", Kind::string);
    expectKind(data, "type", Kind::string);
    expectKind(data, "file_type", Kind::string);
    return d;
}

BusinessCountry BusinessCountry::fromJson(const Json& o) {
    BusinessCountry c;
    if (const Json* id = present(o, "id")) {
        // Looser than strictInt(): fractions pass too, so 4.9 becomes 4, and 1e20 does not fit and
        // becomes 0.
        if (!id->is_number()) wrongKind("id");
        c.id = jsonread::numberToInt(*id).value_or(0);  // out of range: as if missing
    }
    c.iso2 = jsonread::readText(o, "iso2", u""_s);
    c.name = jsonread::readText(o, "name", u""_s);
    if (const Json* names = present(o, "localized_names")) {
        if (!names->is_object()) wrongKind("localized_names");
        for (auto it = names->begin(); it != names->end(); ++it)
            c.localizedNames.insert(QString::fromStdString(it.key()), jsonread::toText(it.value()).value_or(QString()));
    }
    if (const Json* codes = present(o, "calling_codes")) {
        if (!codes->is_array()) wrongKind("calling_codes");
        // Codes may come as numbers or texts: [998,"+998"] is kept as "998" and "+998", and
        // dialCode() evens out the sign later.
        for (const Json& e : *codes) c.callingCodes.append(jsonread::toText(e).value_or(QString()));
    }
    return c;
}

// The id stays 0, which registerUser() takes as no country id to send.
BusinessCountry BusinessCountry::defaultCountry() {
    BusinessCountry c;
    c.iso2 = u"UZ"_s;
    c.name = u"O\u2018zbekiston"_s;
    c.callingCodes = {u"998"_s};
    return c;
}

QString BusinessCountry::label(const QString& languageCode) const {
    auto it = localizedNames.constFind(languageCode);
    return it != localizedNames.constEnd() ? *it : name;
}

// Trims and upper-cases first, so "uz " works like "UZ"; a digit or a letter outside A to Z gives
// an empty string.
QString BusinessCountry::flagEmoji() const {
    const QString code = iso2.trimmed().toUpper();
    if (code.size() != 2) return {};
    QString out;
    for (QChar c : code) {
        if (c < u'A' || c > u'Z') return {};
        // 127397 moves A to Z onto the regional indicators: U is 85, giving 127482, which is
        // U+1F1FA. The result lies above 16 bits, hence the conversion from UCS-4.
        out.append(QString::fromUcs4(std::array<char32_t, 1>{char32_t(c.unicode()) + 127397}.data(), 1));
    }
    return out;
}

QString BusinessCountry::dialCode() const {
    if (callingCodes.isEmpty()) return u"+"_s;
    const QString& first = callingCodes.first();
    return first.startsWith(u'+') ? first : u'+' + first;
}

// Ignores case but does not trim: "uz" matches, "uz " does not.
bool BusinessCountry::isUzbekistan() const { return iso2.toUpper() == u"UZ"; }

BusinessCountries countriesFromJson(const Json& body) {
    const Json* data = body.is_object() ? present(body, "data") : nullptr;
    const Json* list = nullptr;
    if (data && data->is_array())
        list = data;
    else if (data && data->is_object())
        list = present(*data, "countries");
    // A missing list gives an empty result, but an object entry with a wrong kind throws in
    // fromJson() and fails the whole list.
    BusinessCountries out;
    if (list && list->is_array())
        for (const Json& e : *list)
            if (e.is_object()) out.append(BusinessCountry::fromJson(e));
    static const QStringList first = {u"UZ"_s, u"KG"_s, u"KZ"_s, u"TJ"_s};
    // UZ is 0, KG 1, KZ 2, TJ 3 and the rest share 4, which must stay equal to the length of the
    // list above. The match is case-sensitive, so "kz" ranks 4.
    const auto rank = [](const BusinessCountry& c) {
        const qsizetype i = first.indexOf(c.iso2);
        return i < 0 ? qsizetype(4) : i;
    };
    // Stable, so countries with equal rank and name keep the order of the answer. Names compare by
    // character code, not by the rules of a language.
    std::stable_sort(out.begin(), out.end(), [&](const BusinessCountry& a, const BusinessCountry& b) {
        const qsizetype ra = rank(a), rb = rank(b);
        if (ra != rb) return ra < rb;
        return a.name < b.name;
    });
    return out;
}

// Does not throw: each level that is missing or of another kind counts as no success, so 1 and
// "true" both give false.
bool forgotPasswordSucceeded(const Json& body) {
    if (!body.is_object()) return false;
    const Json* data = present(body, "data");
    if (!data || !data->is_object()) return false;
    const Json* ok = present(*data, "success");
    return ok && ok->is_boolean() && ok->get<bool>();
}
