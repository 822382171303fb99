/*
 * Converts between the service's JSON and the value types of voice mailings, and holds the small
 * rules on those values, such as which title to show or how many steps a speed slider has. Answers
 * are read from the outside in: a bundle reads its settings and options, the options their
 * languages, and each language its voices. Missing members mostly become unset optionals or
 * defaults, while a list of the wrong kind throws and so ends the reading of the whole answer.
 * Bodies are built the other way, leaving out optionals that are not set. Changes to settings give
 * a new value and leave the old one as it was.
 */
#include "features/voice_mailings/data/voice_models.h"

#include "core/network/parse_error.h"
#include "shared/models/json_read.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace mailings {

namespace {
// Gives one shared null for a missing member and for an object that is none, so lookups can be
// chained without checks and callers can't tell missing from null. The result otherwise refers
// into the object, which must outlive it.
const Json& voiceFieldOf(const Json& object, std::string_view key) {
    static const Json absent;
    if (!object.is_object()) return absent;
    const auto it = object.find(std::string(key));
    return it == object.end() ? absent : *it;
}

std::string voiceUtf8(const QString& s) { return s.toStdString(); }

using VoiceTexts = std::initializer_list<const std::optional<QString>*>;

// Only the exact codes "ru" and "en" change the order.
template <class Pick>
auto voiceByLocale(QStringView code, const std::optional<QString>& uz, const std::optional<QString>& ru,
                   const std::optional<QString>& en, Pick pick) {
    // A full code such as "ru-RU" doesn't match and gets the last order: uz, ru, en. The braced
    // lists hold pointers, so no text is copied before the choice, and pick has to declare its
    // parameter as VoiceTexts, since a generic one could not be deduced from braces.
    if (code == u"ru") return pick({&ru, &uz, &en});
    if (code == u"en") return pick({&en, &uz, &ru});
    return pick({&uz, &ru, &en});
}

// A speed range's member: missing or null keeps the default.
double voiceRangeValue(const Json& o, std::string_view key, double fallback) {
    const Json& v = voiceFieldOf(o, key);
    return v.is_null() ? fallback : lenientNumber(v);
}
}  // namespace

// A mailing without a status can't be cancelled: an unset optional equals no text.
bool VoiceMailing::isCancellable() const { return status == u"pending"_s || status == u"processing"_s; }

// Only an unset name passes on to the type; a name that is there but empty is shown as it is.
QString VoiceMailing::title() const { return templateName.value_or(templateType.value_or(u"—"_s)); }

VoiceMailing VoiceMailing::fromJson(const Json& o) {
    VoiceMailing m;
    m.id = intField(o, "id").value_or(0);
    m.templateType = textField(o, "template_type");
    const Json& tpl = voiceFieldOf(o, "template");
    // Once "template" is an object its name alone counts, even when it has none; "template_name"
    // is then not looked at.
    m.templateName = tpl.is_object() ? textField(tpl, "name") : textField(o, "template_name");
    m.status = textField(o, "status");
    m.totalCalls = intField(o, "total_calls");
    m.completedCalls = intField(o, "completed_calls");
    m.failedCalls = intField(o, "failed_calls");
    m.errorMessage = textField(o, "error_message");
    m.scheduledAt = dateField(o, "scheduled_at");
    m.startedAt = dateField(o, "started_at");
    m.completedAt = dateField(o, "completed_at");
    m.createdAt = dateField(o, "created_at");
    m.templateId = intField(o, "template_id");
    // The id goes the other way round from the name: the top-level one wins. With "template_id" 5
    // and a template whose id is 6 the result is 5.
    if (!m.templateId && tpl.is_object()) m.templateId = intField(tpl, "id");
    return m;
}

bool VoiceCall::isCancellable() const { return status == u"scheduled"_s || status == u"processing"_s; }

VoiceCall VoiceCall::fromJson(const Json& o) {
    VoiceCall c;
    // The client's name, phone and id all come from this nested object; nothing at the call's top
    // level stands in for them.
    const Json& client = voiceFieldOf(o, "client");
    c.id = intField(o, "id").value_or(0);
    c.phoneNumber = textField(o, "phone_number");
    c.text = textField(o, "text");
    c.audioUrl = textField(o, "audio_url");
    c.status = textField(o, "status");
    c.errorMessage = textField(o, "error_message");
    c.errorCode = textField(o, "error_code");
    c.clientName = textField(client, "name");
    c.clientPhone = textField(client, "phone_number");
    c.scheduledAt = dateField(o, "scheduled_at");
    c.calledAt = dateField(o, "called_at");
    c.answeredAt = dateField(o, "answered_at");
    c.endedAt = dateField(o, "ended_at");
    c.clientId = intField(client, "id");
    return c;
}

VoiceMailingDetail VoiceMailingDetail::fromJson(const Json& body) {
    VoiceMailingDetail d;
    const Json& action = voiceFieldOf(body, "voice_call_action");
    const Json& mailing = voiceFieldOf(body, "voice_mailing");
    // The choice is made by type, so a null "voice_call_action" still lets "voice_mailing" be
    // used.
    d.mailing = VoiceMailing::fromJson(action.is_object() ? action : mailing.is_object() ? mailing : body);
    // The calls are looked up in the body, beside the mailing, whichever object the mailing itself
    // came from.
    for (const Json* call : mailingPageEntries(body, "voice_calls")) d.calls.append(VoiceCall::fromJson(*call));
    return d;
}

VoiceMailingStatistics VoiceMailingStatistics::fromAnswer(const Json& body) {
    const Json& s = voiceFieldOf(body, "statistics");
    // The values are matched to the fields by position. All five are qint64, so a change of order
    // here or in the struct would compile and mix up the counts.
    return {intField(s, "total").value_or(0), intField(s, "scheduled").value_or(0),
            intField(s, "completed").value_or(0), intField(s, "failed").value_or(0),
            intField(s, "total_duration").value_or(0)};
}

// With "ru", an empty Russian title and the Uzbek title "A" the result is "A". When no title has
// text the name is returned, which may itself be empty.
QString VoiceTemplate::displayTitle(QStringView languageCode) const {
    const auto firstNonEmpty = [](VoiceTexts texts) -> std::optional<QString> {
        for (const std::optional<QString>* t : texts)
            if (*t && !(*t)->isEmpty()) return **t;
        return std::nullopt;
    };
    return voiceByLocale(languageCode, titleUz, titleRu, titleEn, firstNonEmpty).value_or(name);
}

// Unlike the title, an empty Russian content is returned as "" for "ru" even when the Uzbek one
// has text. The result is unset only when all three are.
std::optional<QString> VoiceTemplate::contentFor(QStringView languageCode) const {
    const auto firstPresent = [](VoiceTexts texts) -> std::optional<QString> {
        for (const std::optional<QString>* t : texts)
            if (*t) return **t;
        return std::nullopt;
    };
    return voiceByLocale(languageCode, contentUz, contentRu, contentEn, firstPresent);
}

VoiceTemplate VoiceTemplate::fromJson(const Json& o) {
    VoiceTemplate t;
    t.id = intField(o, "id").value_or(0);
    t.name = textField(o, "name").value_or(QString());
    t.type = textField(o, "type");
    t.titleUz = textField(o, "title_uz");
    t.titleRu = textField(o, "title_ru");
    t.titleEn = textField(o, "title_en");
    t.contentUz = textField(o, "content_uz");
    t.contentRu = textField(o, "content_ru");
    t.contentEn = textField(o, "content_en");
    t.isActive = lenientFlag(voiceFieldOf(o, "is_active"));
    t.isSystem = lenientFlag(voiceFieldOf(o, "is_system"));
    t.voiceId = textField(o, "voice_id");
    return t;
}

Json BatchVoiceMailingPayload::toJson() const {
    Json o = Json::object();
    o["template_id"] = templateId;
    // Made an array from the start, so that a payload without clients sends [] and not null.
    Json ids = Json::array();
    for (const qint64 id : clientIds) ids.push_back(id);
    o["client_ids"] = std::move(ids);
    // The change to UTC has to come before the formatting, as it is what makes Qt end the text
    // with "Z" instead of an offset.
    if (scheduledAt) o["scheduled_at"] = voiceUtf8(scheduledAt->toUTC().toString(Qt::ISODateWithMs));
    return o;
}

Json VoiceTemplateUpsertPayload::toJson() const {
    Json o = Json::object();
    o["name"] = voiceUtf8(name);
    // The order of this table is the order of the members in the body, which the repository's test
    // compares as a whole.
    const std::pair<const char*, const std::optional<QString>*> texts[] = {
        {"type", &type},           {"title_uz", &titleUz},     {"title_ru", &titleRu},
        {"title_en", &titleEn},    {"content_uz", &contentUz}, {"content_ru", &contentRu},
        {"content_en", &contentEn}};
    // value points to an optional: *value asks whether the text is set, **value is the text. An
    // unset one leaves no member, an empty one sends "".
    for (const auto& [key, value] : texts)
        if (*value) o[key] = voiceUtf8(**value);
    // Sent every time. The payload starts as active, while a template read without the flag is
    // off, so an edit has to carry the template's own flag over.
    o["is_active"] = isActive;
    if (voiceId) o["voice_id"] = voiceUtf8(*voiceId);
    return o;
}

qint64 voiceSentMailingId(const Json& body) {
    const Json& action = voiceFieldOf(body, "voice_call_action");
    // An object that is found settles the answer: an action without an id gives 0, even when the
    // top level has one.
    if (action.is_object()) return intField(action, "id").value_or(0);
    const Json& call = voiceFieldOf(body, "voice_call");
    if (call.is_object()) return intField(call, "id").value_or(0);
    return intField(body, "id").value_or(0);
}

QList<VoiceTemplate> voiceTemplatesFromJson(const Json& body) {
    QList<VoiceTemplate> out;
    for (const Json* o : mailingPageEntries(body, "templates")) out.append(VoiceTemplate::fromJson(*o));
    return out;
}

VoiceTemplate voiceTemplateFromAnswer(const Json& body) {
    const Json& tpl = voiceFieldOf(body, "template");
    // A body that is no object either is replaced by an empty one, which gives a template with id
    // 0 and no name.
    return VoiceTemplate::fromJson(tpl.is_object() ? tpl : body.is_object() ? body : Json::object());
}

// --- Speech settings -------------------------------------------------------------------------

VoiceLanguageSettings VoiceLanguageSettings::copyWith(std::optional<QString> newVoice, std::optional<double> newSpeed,
                                                      std::optional<QString> newRole, bool clearVoice, bool clearSpeed,
                                                      bool clearRole) const {
    // A clear flag wins over a new value, and an unset argument without its flag keeps the old
    // value. So copyWith(nullopt, 1.5, nullopt) changes the speed alone.
    VoiceLanguageSettings s = *this;
    if (clearVoice)
        s.voice.reset();
    else if (newVoice)
        s.voice = std::move(newVoice);
    if (clearSpeed)
        s.speed.reset();
    else if (newSpeed)
        s.speed = newSpeed;
    if (clearRole)
        s.role.reset();
    else if (newRole)
        s.role = std::move(newRole);
    return s;
}

VoiceLanguageSettings VoiceLanguageSettings::fromJson(const Json& o) {
    VoiceLanguageSettings s;
    s.voice = textField(o, "voice");
    const Json& speed = voiceFieldOf(o, "speed");
    // A missing or null speed has to stay unset, since isEmpty and toJson go by whether it is set
    // and not by its value.
    if (!speed.is_null()) s.speed = lenientNumber(speed);
    s.role = textField(o, "role");
    return s;
}

Json VoiceLanguageSettings::toJson() const {
    Json o = Json::object();
    if (voice) o["voice"] = voiceUtf8(*voice);
    if (speed) o["speed"] = *speed;
    if (role) o["role"] = voiceUtf8(*role);
    return o;
}

// An unknown language gives empty settings, the same as a known one without fields. The code must
// match exactly: entries under "uz" are not found by "uz-UZ", which shortCode cuts down first.
VoiceLanguageSettings VoiceSpeechSettings::forLanguage(QStringView code) const {
    for (const Entry& e : entries_)
        if (e.first == code) return e.second;
    return {};
}

VoiceSpeechSettings VoiceSpeechSettings::withLanguage(const QString& code,
                                                      const VoiceLanguageSettings& settings) const {
    // The list is copied first, so this object keeps its entries whatever happens to the copy.
    QList<Entry> entries = entries_;
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.first == code; });
    // Clearing a language that has no entry changes nothing.
    if (settings.isEmpty()) {
        if (it != entries.end()) entries.erase(it);
    } else if (it != entries.end()) {
        it->second = settings;
    } else {
        entries.append({code, settings});
    }
    return VoiceSpeechSettings(std::move(entries));
}

// An empty object is kept as an entry here, while withLanguage would remove it. Settings read from
// {"uz":{}} are therefore not empty.
VoiceSpeechSettings VoiceSpeechSettings::fromJson(const Json& o) {
    QList<Entry> entries;
    if (o.is_object())
        for (const auto& [code, value] : o.items())
            if (value.is_object())
                entries.append({QString::fromStdString(code), VoiceLanguageSettings::fromJson(value)});
    return VoiceSpeechSettings(std::move(entries));
}

Json VoiceSpeechSettings::toJson() const {
    // No entries at all are sent as null, not as {}.
    if (entries_.isEmpty()) return nullptr;
    Json o = Json::object();
    for (const Entry& e : entries_) o[voiceUtf8(e.first)] = e.second.toJson();
    return o;
}

// "uz-UZ" gives "uz"; a key without "-" is returned whole.
QString VoiceLanguageOptions::shortCode() const { return key.section(u'-', 0, 0); }

// Unset both when no id is given and when the id is not among the voices, so a stored voice that
// is no longer offered looks like none.
std::optional<VoiceOption> VoiceLanguageOptions::voiceById(const std::optional<QString>& id) const {
    if (!id) return std::nullopt;
    for (const VoiceOption& v : voices)
        if (v.id == *id) return v;
    return std::nullopt;
}

VoiceLanguageOptions VoiceLanguageOptions::fromJson(QString key, const Json& o) {
    VoiceLanguageOptions l;
    l.key = std::move(key);
    l.defaultVoice = textField(o, "default_voice");
    for (const Json* v : mailingPageEntries(o, "voices")) {
        VoiceOption option;
        option.id = textField(*v, "id").value_or(QString());
        const Json& roles = voiceFieldOf(*v, "roles");
        // Missing or null roles mean none, but any other value that is no list throws, and with it
        // the whole answer is lost.
        if (!roles.is_null() && !roles.is_array()) throw ParseError("the roles must be a list");
        if (roles.is_array())
            for (const Json& role : roles)
                if (std::optional<QString> text = lenientText(role)) option.roles << *text;
        l.voices.append(std::move(option));
    }
    return l;
}

int VoiceSpeedRange::divisions() const {
    // Rounding is needed because decimal steps are not exact in binary: 0.1 to 3.0 by 0.1 may come
    // out just beside 29.
    const double steps = std::round((max - min) / step);  // std::round: halves away from zero
    // A step of 0 gives an infinity, or no number when the ends are equal too; both end as one
    // division.
    if (!std::isfinite(steps)) return 1;
    // The clamp comes before the cast, as a double too large for int has no defined conversion. A
    // step of 0.01 over the default range gives 290 and ends as 100; equal ends give 0 and end as
    // 1.
    return int(std::clamp(steps, 1.0, 100.0));
}

VoiceSpeedRange VoiceSpeedRange::usable() const {
    const bool finite = std::isfinite(min) && std::isfinite(max) && std::isfinite(defaultSpeed) && std::isfinite(step);
    // Finiteness is checked by itself because comparisons with NaN are false and would let it
    // through. One bad value replaces the whole range, so service and default values are not mixed
    // here. Equal ends are accepted.
    if (!finite || step <= 0 || min > max) return VoiceSpeedRange{};
    return *this;
}

VoiceSpeedRange VoiceSpeedRange::fromJson(const Json& o) {
    const VoiceSpeedRange defaults;
    if (!o.is_object()) return defaults;
    // Each member falls back alone, and the outcome is not checked here: {"min":5} gives a minimum
    // above the default maximum of 3.0, which usable() then replaces.
    return {voiceRangeValue(o, "min", defaults.min), voiceRangeValue(o, "max", defaults.max),
            voiceRangeValue(o, "default", defaults.defaultSpeed), voiceRangeValue(o, "step", defaults.step)};
}

QList<VoiceLanguageOptions> VoiceSpeechOptions::supportedLanguages() const {
    QList<VoiceLanguageOptions> out;
    // The outer loop runs over the fixed keys, so the result has their order and not the
    // service's, and other languages are left out.
    for (const QString key : {u"uz-UZ"_s, u"ru-RU"_s, u"en-US"_s})
        for (const VoiceLanguageOptions& l : languages)
            if (l.key == key) {
                out.append(l);
                break;
            }
    return out;
}

VoiceSpeechOptions VoiceSpeechOptions::fromJson(const Json& o) {
    VoiceSpeechOptions options;
    const Json& languages = voiceFieldOf(o, "languages");
    // Languages that are no object count as none. An exception from one language's voices is not
    // caught, so it ends the reading of them all.
    if (languages.is_object())
        for (const auto& [key, value] : languages.items())
            options.languages.append(VoiceLanguageOptions::fromJson(QString::fromStdString(key), asMap(value)));
    options.speed = VoiceSpeedRange::fromJson(voiceFieldOf(o, "speed"));
    return options;
}

VoiceSpeechSettingsBundle VoiceSpeechSettingsBundle::fromJson(const Json& body) {
    // The two halves are read independently. An empty body gives no settings, no languages and the
    // default speed range of 0.1 to 3.0.
    return {VoiceSpeechSettings::fromJson(voiceFieldOf(body, "speech_settings")),
            VoiceSpeechOptions::fromJson(voiceFieldOf(body, "options"))};
}

}  // namespace mailings
