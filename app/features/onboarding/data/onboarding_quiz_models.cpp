/*
 * Turns the quiz JSON into questions and options and back, and turns the state of one pass into
 * the request sent. Each question and option keeps the object it was read from, so texts are
 * looked up there on demand by language, and keys unknown to the program survive fromJson followed
 * by toJson. The text getters for labels, helpers, titles and subtitles share one path: the keys
 * ending in _uz, _ru and _en are read, then chooseContentText picks one. List items that are not
 * objects are dropped, while a body of the wrong shape throws ParseError.
 */
#include "features/onboarding/data/onboarding_quiz_models.h"

#include "core/network/parse_error.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace quiz {
// The first value must stay equal to quiz::biznes: isB2B compares the chosen account type with
// that constant to pick the branch that is sent.
QStringList accountTypes() { return {u"biznes"_s, u"mijoz"_s}; }
QStringList teamSizes() { return {u"solo"_s, u"small_team"_s, u"medium"_s, u"multi_shop"_s}; }
QStringList usageScales() { return {u"personal_circle"_s, u"frequent_lender"_s}; }
QStringList awarenessValues() {
    return {u"customer_debts"_s, u"receivables_total"_s, u"supplier_debts"_s, u"net_profit"_s};
}
QStringList pains() { return {u"memory"_s, u"awkward_to_ask"_s, u"paper_chaos"_s, u"search_history"_s}; }
QStringList acqSources() { return {u"word_of_mouth"_s, u"social"_s, u"search"_s, u"ad"_s, u"other"_s}; }
}  // namespace quiz

namespace {

// A value of another type than text counts as absent.
std::optional<QString> textOf(const Json* o, const std::string& key) {
    // A default-built option or question has a null object, so its text getters give no value
    // instead of following the pointer.
    if (!o || !o->is_object()) return std::nullopt;
    auto it = o->find(key);
    if (it == o->end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

std::optional<QString> choose(const Json* o, QStringView lang, const std::string& base) {
    return chooseContentText(lang, textOf(o, base + "_uz"), textOf(o, base + "_ru"), textOf(o, base + "_en"));
}

QString plainText(const Json& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

bool nonEmpty(const std::optional<QString>& v) { return v && !v->isEmpty(); }

// The existing-user texts are tried in all three languages before the ordinary ones. With lang ru,
// title_ru "R" and title_existing_uz "EU", an existing user gets "EU", not "R".
std::optional<QString> titled(const Json* o, QStringView lang, bool existing, const std::string& base) {
    if (existing) {
        std::optional<QString> t = choose(o, lang, base + "_existing");
        if (nonEmpty(t)) return t;
    }
    return choose(o, lang, base);
}

}  // namespace

std::optional<QString> chooseContentText(QStringView lang, const std::optional<QString>& uz,
                                         const std::optional<QString>& ru, const std::optional<QString>& en) {
    if (lang == u"ru" && nonEmpty(ru)) return ru;
    if (lang == u"en" && nonEmpty(en)) return en;
    // Reached for uz, for an unknown language and when the asked text is absent or empty.
    for (const std::optional<QString>* v : {&uz, &ru, &en})
        if (nonEmpty(*v)) return *v;
    return std::nullopt;
}

OnboardingOption OnboardingOption::fromJson(const Json& object) {
    return {plainText(object, "value"), std::make_shared<const Json>(object)};
}

Json OnboardingOption::toJson() const {
    Json o = object ? *object : Json::object();
    // The typed field wins over the kept object; an option read without a text value is written
    // back with an empty one.
    o["value"] = value.toStdString();
    return o;
}

std::optional<QString> OnboardingOption::labelFor(QStringView lang) const {
    return choose(object.get(), lang, "label");
}
std::optional<QString> OnboardingOption::helperFor(QStringView lang) const {
    return choose(object.get(), lang, "helper");
}
std::optional<QString> OnboardingOption::emoji() const { return textOf(object.get(), "emoji"); }

OnboardingQuestion OnboardingQuestion::fromJson(const Json& object) {
    OnboardingQuestion q;
    q.slug = plainText(object, "slug");
    Json kept = object;
    // Options live only in the typed list, which toJson writes back, so the kept copy must not
    // hold them a second time. Erasing by key needs an object, which
    // OnboardingQuizContent::fromJson checks before calling.
    kept.erase("options");
    q.object = std::make_shared<const Json>(std::move(kept));
    auto options = object.find("options");
    if (options != object.end() && options->is_array())
        for (const Json& item : *options)
            if (item.is_object()) q.options.push_back(OnboardingOption::fromJson(item));
    return q;
}

Json OnboardingQuestion::toJson() const {
    Json o = object ? *object : Json::object();
    o["slug"] = slug.toStdString();
    Json list = Json::array();
    for (const OnboardingOption& option : options) list.push_back(option.toJson());
    o["options"] = std::move(list);
    return o;
}

std::optional<QString> OnboardingQuestion::titleFor(QStringView lang, bool existing) const {
    return titled(object.get(), lang, existing, "title");
}

std::optional<QString> OnboardingQuestion::subtitleFor(QStringView lang, bool existing) const {
    return titled(object.get(), lang, existing, "subtitle");
}

// The pointer leads into this question's own list, so it holds only while the question lives and
// the list is unchanged. On duplicate values the first wins.
const OnboardingOption* OnboardingQuestion::optionByValue(QStringView value) const {
    for (const OnboardingOption& o : options)
        if (o.value == value) return &o;
    return nullptr;
}

OnboardingQuizContent OnboardingQuizContent::fromJson(const Json& body) {
    if (!body.is_object()) throw ParseError("onboarding quiz content: not an object");
    OnboardingQuizContent content;
    auto data = body.find("data");
    if (data == body.end() || data->is_null()) return content;
    if (!data->is_array()) throw ParseError("onboarding quiz content: data is not a list");
    for (const Json& item : *data)
        if (item.is_object()) content.data.push_back(OnboardingQuestion::fromJson(item));
    return content;
}

Json OnboardingQuizContent::toJson() const {
    Json list = Json::array();
    for (const OnboardingQuestion& q : data) list.push_back(q.toJson());
    return Json{{"data", std::move(list)}};
}

const OnboardingQuestion* OnboardingQuizContent::bySlug(QStringView slug) const {
    for (const OnboardingQuestion& q : data)
        if (q.slug == slug) return &q;
    return nullptr;
}

// Optional fields are sent whenever they hold a value, even an empty text; only acq_source_other
// and the gap list are also dropped when empty. The order of the statements sets the key order.
Json OnboardingQuizRequest::toJson() const {
    Json o = Json::object();
    if (accountType) o["account_type"] = accountType->toStdString();
    if (teamSize) o["team_size"] = teamSize->toStdString();
    if (usageScale) o["usage_scale"] = usageScale->toStdString();
    if (!awarenessGaps.isEmpty()) {
        Json gaps = Json::array();
        for (const QString& g : awarenessGaps) gaps.push_back(g.toStdString());
        o["awareness_gaps"] = std::move(gaps);
    }
    if (primaryPain) o["primary_pain"] = primaryPain->toStdString();
    if (acqSource) o["acq_source"] = acqSource->toStdString();
    if (nonEmpty(acqSourceOther)) o["acq_source_other"] = acqSourceOther->toStdString();
    return o;
}

std::optional<bool> OnboardingQuizState::awareness(QStringView value) const {
    for (const auto& [key, knows] : awarenessAnswers)
        if (key == value) return knows;
    return std::nullopt;
}

// An unanswered value is no gap: with customer_debts false, net_profit true and the rest
// unanswered, the result is customer_debts alone.
QStringList OnboardingQuizState::awarenessGaps() const {
    QStringList gaps;
    for (const auto& [key, knows] : awarenessAnswers)
        if (!knows) gaps << key;
    return gaps;
}

OnboardingQuizRequest OnboardingQuizState::toRequest() const {
    OnboardingQuizRequest r;
    r.accountType = accountType;
    // An unset account type takes the second branch too, since isB2B is true for biznes alone.
    if (isB2B()) {
        r.teamSize = teamSize;
        r.awarenessGaps = awarenessGaps();
    } else {
        r.usageScale = usageScale;
        r.primaryPain = primaryPain;
    }
    r.acqSource = acqSource;
    if (!acqSourceOther.isEmpty()) r.acqSourceOther = acqSourceOther;
    return r;
}
