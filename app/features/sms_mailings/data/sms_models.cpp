/*
 * The functions here translate between the service's JSON and the SMS mailing types. Reading is
 * mostly lenient: fields go through shared readers into optionals or defaults, while a template
 * list of the wrong type or a template answer without its object throws ParseError. Nested objects
 * are reached through one helper that gives a null value when something is missing, so the parsers
 * need no checks of their own. Titles and contents are then chosen by language through shared
 * pickers, and the payload types build request bodies that leave out optional parts not set.
 */
#include "features/sms_mailings/data/sms_models.h"

#include "core/network/parse_error.h"
#include "shared/models/json_read.h"

#include <initializer_list>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace mailings {

namespace {
// Returns a reference into object, or to a shared null when object is no object or lacks the key,
// so the caller must keep object alive. A missing key and an explicit null look alike to callers.
// The static is const and its initialisation is thread-safe, so parsers on different threads can
// share it.
const Json& smsFieldOf(const Json& object, std::string_view key) {
    static const Json absent;
    if (!object.is_object()) return absent;
    const auto it = object.find(std::string(key));
    return it == object.end() ? absent : *it;
}

// The type of the "template" object, else the top-level "template_type".
std::optional<QString> smsTemplateTypeOf(const Json& o) {
    if (auto type = textField(smsFieldOf(o, "template"), "type")) return type;
    return textField(o, "template_type");
}

using SmsTexts = std::initializer_list<const std::optional<QString>*>;

// The first text that is there and not blank, untrimmed.
std::optional<QString> smsPick(SmsTexts texts) {
    // The list holds pointers so that no text is copied until one is chosen. With Uzbek "  " and
    // Russian " Salom ", the first is skipped as blank and the second is returned with its spaces.
    for (const std::optional<QString>* t : texts)
        if (*t && !(*t)->trimmed().isEmpty()) return **t;
    return std::nullopt;
}

// Only the exact codes "ru" and "en" change the order.
std::optional<QString> smsPickByLocale(QStringView code, const std::optional<QString>& uz,
                                       const std::optional<QString>& ru, const std::optional<QString>& en) {
    // The chosen language comes first, then the remaining two with Uzbek ahead. A code such as
    // "ru-RU" matches neither test and gets the Uzbek order.
    if (code == u"ru") return smsPick({&ru, &uz, &en});
    if (code == u"en") return smsPick({&en, &uz, &ru});
    return smsPick({&uz, &ru, &en});
}

// Looser than smsPickByLocale: "ru-RU" counts as Russian here. The match is case-sensitive, so
// "RU" does not.
bool smsIsRussian(QStringView code) { return code.startsWith(u"ru"); }

// toStdString encodes as UTF-8, which is what JSON strings must hold.
std::string smsUtf8(const QString& s) { return s.toStdString(); }
}  // namespace

// An absent status compares unequal to both texts, so such a mailing cannot be cancelled.
bool SmsMailing::isCancellable() const { return status == u"pending"_s || status == u"processing"_s; }

std::optional<QString> SmsMailing::titleFor(QStringView languageCode) const {
    const std::optional<QString> title =
        smsIsRussian(languageCode) ? smsPick({&titleRu, &titleUz}) : smsPick({&titleUz, &titleRu});
    return title ? title : templateType;
}

SmsMailing SmsMailing::fromJson(const Json& o) {
    SmsMailing m;
    const Json& tpl = smsFieldOf(o, "template");
    // Id 0 stands for an answer without a usable id.
    m.id = intField(o, "id").value_or(0);
    m.templateType = smsTemplateTypeOf(o);
    m.titleUz = textField(tpl, "title_uz");
    m.titleRu = textField(tpl, "title_ru");
    m.status = textField(o, "status");
    m.totalSms = intField(o, "total_sms");
    m.completedSms = intField(o, "completed_sms");
    m.failedSms = intField(o, "failed_sms");
    m.createdAt = dateField(o, "created_at");
    m.scheduledAt = dateField(o, "scheduled_at");
    m.startedAt = dateField(o, "started_at");
    m.completedAt = dateField(o, "completed_at");
    m.errorMessage = textField(o, "error_message");
    m.templateId = intField(o, "template_id");
    // The mailing's own "template_id" wins; the id inside the nested template is used only when
    // that gave no number.
    if (!m.templateId) m.templateId = intField(tpl, "id");
    return m;
}

std::optional<QString> SmsMailingJob::templateTitleFor(QStringView languageCode) const {
    const std::optional<QString> title = smsPickByLocale(languageCode, titleUz, titleRu, titleEn);
    return title ? title : templateType;
}

SmsMailingJob SmsMailingJob::fromJson(const Json& o) {
    SmsMailingJob j;
    const Json& tpl = smsFieldOf(o, "template");
    const Json& client = smsFieldOf(o, "client");
    j.status = textField(o, "status");
    j.phoneNumber = textField(o, "phone_number");
    j.text = textField(o, "text");
    j.scheduledAt = dateField(o, "scheduled_at");
    j.sentAt = dateField(o, "sent_at");
    j.deliveredAt = dateField(o, "delivered_at");
    j.failedAt = dateField(o, "failed_at");
    j.errorMessage = textField(o, "error_message");
    j.errorCode = textField(o, "error_code");
    j.templateType = smsTemplateTypeOf(o);
    j.titleUz = textField(tpl, "title_uz");
    j.titleRu = textField(tpl, "title_ru");
    j.titleEn = textField(tpl, "title_en");
    j.clientName = textField(client, "name");
    j.clientPhone = textField(client, "phone_number");
    j.clientId = intField(client, "id");
    return j;
}

SmsMailingDetail SmsMailingDetail::fromJson(const Json& body) {
    SmsMailingDetail d;
    // Without "sms_mailing" the parser is handed the shared null, so this step needs no check of
    // its own.
    d.smsMailing = SmsMailing::fromJson(smsFieldOf(body, "sms_mailing"));
    // The entries are pointers into body, which stays alive through the loop; fromJson builds
    // separate values, so the result does not depend on body.
    for (const Json* job : mailingPageEntries(body, "sms_jobs")) d.jobs.append(SmsMailingJob::fromJson(*job));
    return d;
}

SmsMailingStatistics SmsMailingStatistics::fromJson(const Json& o) {
    // Positional: the order must match the struct's fields, total, delivered, scheduled, failed.
    // They share one type, so swapped values would still compile.
    return {intField(o, "total").value_or(0), intField(o, "delivered").value_or(0),
            intField(o, "scheduled").value_or(0), intField(o, "failed").value_or(0)};
}

SmsMailingStatistics SmsMailingStatistics::fromAnswer(const Json& body) {
    const Json& statistics = smsFieldOf(body, "statistics");
    return fromJson(statistics.is_object() ? statistics : body);
}

QString SmsTemplate::displayTitle(QStringView languageCode) const {
    // A blank title is passed over, but the name below is taken as soon as it is there, even when
    // empty.
    if (auto title = smsPickByLocale(languageCode, titleUz, titleRu, titleEn)) return *title;
    if (name) return *name;
    return type;
}

// Gives nothing when the texts are missing or blank in all three languages; unlike displayTitle it
// has no name or type to fall back on.
std::optional<QString> SmsTemplate::contentFor(QStringView languageCode) const {
    return smsPickByLocale(languageCode, contentUz, contentRu, contentEn);
}

bool SmsTemplate::isSendable() const { return isActive && status == u"ready"_s; }

SmsTemplate SmsTemplate::fromJson(const Json& o) {
    SmsTemplate t;
    t.id = intField(o, "id").value_or(0);
    t.type = textField(o, "type").value_or(QString());
    t.name = textField(o, "name");
    t.titleUz = textField(o, "title_uz");
    t.titleRu = textField(o, "title_ru");
    t.titleEn = textField(o, "title_en");
    // The Uzbek text can come under any of three keys; the Russian and English ones have a single
    // key each.
    if (const Json* content = jsonread::field(o, {"content_uz", "body", "template"}))
        t.contentUz = lenientText(*content);
    t.contentRu = textField(o, "content_ru");
    t.contentEn = textField(o, "content_en");
    t.status = textField(o, "status");
    // A template without the key counts as active. The contains check must come first, because
    // operator[] on a const Json requires the key to exist.
    t.isActive = !o.contains("is_active") || lenientFlag(o["is_active"]);
    t.isCustom = lenientFlag(smsFieldOf(o, "is_custom"));
    return t;
}

QString SmsTemplateVariable::describe(QStringView languageCode) const {
    const bool ru = smsIsRussian(languageCode);
    // References avoid copying the texts; both refer to members, so they stay valid for the whole
    // call.
    const std::optional<QString>& first = ru ? descriptionRu : descriptionUz;
    const std::optional<QString>& second = ru ? descriptionUz : descriptionRu;
    if (first) return *first;
    if (second) return *second;
    return variable;
}

SmsTemplateVariable SmsTemplateVariable::fromJson(const Json& o) {
    SmsTemplateVariable v;
    v.variable = textField(o, "variable").value_or(QString());
    v.isRequired = lenientFlag(smsFieldOf(o, "is_required"));
    v.descriptionUz = textField(o, "description_uz");
    v.descriptionRu = textField(o, "description_ru");
    return v;
}

void BatchMailingPayload::setCurrencyId(qint64 currencyId) {
    // Replaces whatever variables were set before. The pointed-to object is const and a new one is
    // made here, so copies of the payload that share the old one are not affected.
    variables = std::make_shared<const Json>(Json{{"currency_id", currencyId}});
}

Json BatchMailingPayload::toJson() const {
    Json o = Json::object();
    o["template_id"] = templateId;
    // Starts as an explicit array so that an empty client list is sent as [] and not as null.
    Json ids = Json::array();
    for (const qint64 id : clientIds) ids.push_back(id);
    o["client_ids"] = std::move(ids);
    if (scheduledAt) o["scheduled_at"] = smsUtf8(smsMailingTimeText(*scheduledAt));
    // The pointer is tested first, since it is null until variables are set; an empty object is
    // left out like a missing one.
    if (variables && variables->is_object() && !variables->empty()) o["variables"] = *variables;
    return o;
}

Json SmsTemplateUpsertPayload::toJson() const {
    Json o = Json::object();
    o["name"] = smsUtf8(name);
    o["type"] = smsUtf8(type);
    o["content_uz"] = smsUtf8(contentUz);
    // Only a truly empty translation is left out; one made of spaces is sent as it is. The name,
    // type and Uzbek text above are sent even when empty.
    if (contentRu && !contentRu->isEmpty()) o["content_ru"] = smsUtf8(*contentRu);
    if (contentEn && !contentEn->isEmpty()) o["content_en"] = smsUtf8(*contentEn);
    o["is_for_mailing"] = isForMailing;
    o["requires_debt_selection"] = false;
    o["requires_days_input"] = false;
    return o;
}

// Converting to UTC first is what yields the final "Z"; a time with another offset would be
// written with that offset. For example, 11:30 at +05:00 becomes 06:30:00.000Z.
QString smsMailingTimeText(const QDateTime& at) { return at.toUTC().toString(Qt::ISODateWithMs); }

std::optional<qint64> smsMailingIdOf(const Json& body) {
    const Json& mailing = smsFieldOf(body, "sms_mailing");
    // Once "sms_mailing" is an object it decides alone: if it has no id the result is empty, even
    // when "data" or the top level has one.
    if (mailing.is_object()) return intField(mailing, "id");
    const Json& data = smsFieldOf(body, "data");
    // A null or missing id in "data" falls through to the top level, so
    // {"data":{"id":null},"id":44} gives 44.
    if (data.is_object() && !smsFieldOf(data, "id").is_null()) return intField(data, "id");
    return intField(body, "id");
}

QList<SmsTemplate> smsTemplatesFromJson(const Json& body) {
    // A null body and an object with neither key both end as a null pointer, hence an empty list.
    // A body of another type is taken as the list itself, so a bare array is accepted and a bare
    // string throws below.
    const Json* list =
        body.is_object() ? jsonread::field(body, {"data", "templates"}) : (body.is_null() ? nullptr : &body);
    QList<SmsTemplate> out;
    if (!list) return out;
    if (!list->is_array()) throw ParseError("the templates must be a list");
    for (const Json* o : jsonread::objectElements(*list)) out.append(SmsTemplate::fromJson(*o));
    return out;
}

SmsTemplate smsTemplateFromAnswer(const Json& body) {
    const Json& data = smsFieldOf(body, "data");
    // Throwing keeps a create or update from reporting success with an empty template of id 0.
    if (!data.is_object()) throw ParseError("template");
    return SmsTemplate::fromJson(data);
}

QList<SmsTemplateVariable> smsTemplateVariablesFromJson(const Json& body) {
    // An object must carry its list under "data"; "templates" is not tried here, unlike in
    // smsTemplatesFromJson.
    const Json& list = body.is_object() ? smsFieldOf(body, "data") : body;
    QList<SmsTemplateVariable> out;
    for (const Json* o : jsonread::objectElements(list)) out.append(SmsTemplateVariable::fromJson(*o));
    return out;
}

}  // namespace mailings
