/*
 * Turns the service's JSON into payment providers and supplies a fixed pair of them. The reading
 * is lenient about the shape of the list but strict about the optional texts, where a wrong type
 * throws ParseError.
 */
#include "features/subscriptions/data/subscription_models.h"

#include "core/network/parse_error.h"
#include "features/settings/settings_controller.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace subscriptions {

namespace {

// Returns a pointer into the object, valid while that object lives, or null when the key is
// missing.
const Json* find(const Json& o, const char* key) {
    const auto it = o.find(key);
    return it == o.end() ? nullptr : &*it;
}

// A missing key and a null both read as no text; a number such as 42 throws.
std::optional<QString> text(const Json& o, const char* key) {
    const Json* v = find(o, key);
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_string()) throw ParseError(std::string("\"") + key + "\" must be a text");
    return QString::fromStdString(v->get<std::string>());
}

}  // namespace

PaymentProvider PaymentProvider::fromJson(const Json& o) {
    namespace wire = settings::wire;
    PaymentProvider p;
    // Without a readable id the provider gets 0, the same id as the built-in ones.
    p.id = wire::looseInt(find(o, "id")).value_or(0);
    p.name = wire::textForm(find(o, "name")).value_or(QString());
    p.code = wire::textForm(find(o, "code")).value_or(QString());
    p.displayName = text(o, "display_name");
    p.logoUrl = text(o, "logo_url");
    p.isEnabled = wire::flag(find(o, "is_enabled"));
    p.isDefault = wire::flag(find(o, "is_default"));
    return p;
}

QList<PaymentProvider> paymentProvidersFromJson(const Json& body) {
    QList<PaymentProvider> out;
    if (!body.is_object()) return out;
    const Json* data = find(body, "data");
    if (!data || !data->is_array()) return out;
    // Skipping covers non-objects; an object whose display name or logo has a wrong type still
    // ends the whole read.
    for (const Json& item : *data)
        if (item.is_object()) out.push_back(PaymentProvider::fromJson(item));
    return out;
}

QList<PaymentProvider> builtInPaymentProviders() {
    return {PaymentProvider{0, u"Payme"_s, u"payme"_s, std::nullopt, std::nullopt, true, false},
            PaymentProvider{0, u"Click"_s, u"click"_s, std::nullopt, std::nullopt, true, true}};
}

}  // namespace subscriptions
