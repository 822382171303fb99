/*
 * Turns the JSON answers of the UGC service into model objects. The functions at the end open the
 * "data" envelope and hand what they find to the fromJson of the type, which reads field by field
 * through strictjson and the small helpers. How a missing field is treated depends on the helper:
 * an id must be there, counts become 0, flags become false, and some fields stay without a value.
 * A ParseError is not caught here, so one bad object fails the whole answer it came in.
 */
#include "features/engagement/ugc/data/ugc_models.h"

#include "core/network/parse_date.h"
#include "core/network/parse_error.h"
#include "core/shop/strict_json.h"

#include "shared/models/json_io.h"

#include <string>

using namespace Qt::StringLiterals;

namespace ugc {

namespace {

// For the key id and "a number" the message reads: "id" must be a number.
[[noreturn]] void fail(const char* key, const char* expected) {
    throw ParseError(std::string("\"") + key + "\" must be " + expected);
}

// A missing flag is false, but any other type fails: the text "true" or the number 1 is not
// accepted.
bool flag(const Json& o, const char* key) {
    const Json* v = strictjson::find(o, key);
    if (!v) return false;
    if (!v->is_boolean()) fail(key, "true or false");
    return v->get<bool>();
}

// Unlike count, which puts 0 for a missing number, this one fails.
qint64 requiredNumber(const Json& o, const char* key) {
    const std::optional<qint64> n = strictjson::truncated(o, key);
    if (!n) fail(key, "a number");
    return *n;
}

qint64 count(const Json& o, const char* key) { return strictjson::truncated(o, key).value_or(0); }

// The value turned into text before it is read as a date, so a number is simply unparsable.
std::optional<QDateTime> dateOf(const Json& o, const char* key) {
    // A missing date gives no value and is no error.
    const Json* v = strictjson::find(o, key);
    if (!v) return std::nullopt;
    const QString text =
        v->is_string() ? QString::fromStdString(v->get<std::string>()) : QString::fromStdString(v->dump());
    return parseDate(text);
}

}  // namespace

UgcCampaignTemplate UgcCampaignTemplate::fromJson(const Json& json) {
    strictjson::requireObject(json, "a template");
    UgcCampaignTemplate t;
    t.id = requiredNumber(json, "id");
    t.templateType = strictjson::text(json, "template_type").value_or(QString());
    t.script = strictjson::text(json, "script").value_or(QString());
    t.exampleVideoUrl = strictjson::text(json, "example_video_url");
    t.rewardAmount = count(json, "reward_amount");
    (void)strictjson::text(json, "title");
    return t;
}

// The id is required even though it is not kept, so a campaign without one is refused.
UgcCampaign UgcCampaign::fromJson(const Json& json) {
    strictjson::requireObject(json, "a campaign");
    (void)requiredNumber(json, "id");
    UgcCampaign c;
    c.name = strictjson::text(json, "name").value_or(QString());
    c.minDurationSec = count(json, "min_duration_sec");
    c.maxDurationSec = count(json, "max_duration_sec");
    if (const Json* list = strictjson::find(json, "templates")) {
        if (!list->is_array()) fail("templates", "a list");
        // Entries that are no objects are passed over, but an object without a valid id throws and
        // takes the campaign with it.
        for (const Json& item : *list)
            if (item.is_object()) c.templates << UgcCampaignTemplate::fromJson(item);
    }
    return c;
}

// A missing days_until_eligible stays without a value and can be told from 0, while missing
// cooldown days become 0.
UgcEligibility UgcEligibility::fromJson(const Json& json) {
    strictjson::requireObject(json, "the eligibility");
    UgcEligibility e;
    e.isEligible = flag(json, "is_eligible");
    e.reason = strictjson::text(json, "reason");
    e.daysUntilEligible = strictjson::truncated(json, "days_until_eligible");
    e.cooldownRemainingDays = count(json, "cooldown_remaining_days");
    return e;
}

const UgcActiveCampaign UgcActiveCampaign::empty{};

// An envelope without a "data" object is no error and gives the empty value. Campaign and
// eligibility are read independently, so either can be there alone; one that is an object is
// parsed strictly and can throw.
UgcActiveCampaign UgcActiveCampaign::fromJson(const Json& body) {
    if (!body.is_object()) return empty;
    const auto data = body.find("data");
    if (data == body.end() || !data->is_object()) return empty;
    UgcActiveCampaign out;
    if (const auto c = data->find("campaign"); c != data->end() && c->is_object())
        out.campaign = UgcCampaign::fromJson(*c);
    if (const auto e = data->find("eligibility"); e != data->end() && e->is_object())
        out.eligibility = UgcEligibility::fromJson(*e);
    return out;
}

UgcSubmission UgcSubmission::fromJson(const Json& json) {
    strictjson::requireObject(json, "a submission");
    UgcSubmission s;
    s.id = requiredNumber(json, "id");
    s.campaignName = strictjson::text(json, "campaign_name");
    s.templateType = strictjson::text(json, "template_type").value_or(QString());
    // Missing states get a default text: "pending" for the submission and, below, "none" for the
    // share proof.
    s.status = strictjson::text(json, "status").value_or(u"pending"_s);
    s.durationSec = count(json, "duration_sec");
    s.submittedAt = dateOf(json, "submitted_at");
    // Kept optional, like the bonus, so that no reward given differs from a reward of 0.
    s.rewardAmount = strictjson::truncated(json, "reward_amount");
    s.rejectionReason = strictjson::text(json, "rejection_reason");
    s.isShowcased = flag(json, "is_showcased");
    s.videoUrl = strictjson::text(json, "video_url");
    s.shareProofStatus = strictjson::text(json, "share_proof_status").value_or(u"none"_s);
    s.shareProofRejectionReason = strictjson::text(json, "share_proof_rejection_reason");
    s.bonusAmount = strictjson::truncated(json, "bonus_amount");
    (void)strictjson::text(json, "share_platform");
    return s;
}

UgcShowcaseItem UgcShowcaseItem::fromJson(const Json& json) {
    strictjson::requireObject(json, "a showcase item");
    UgcShowcaseItem i;
    i.id = requiredNumber(json, "id");
    i.templateType = strictjson::text(json, "template_type").value_or(QString());
    i.viewsCount = count(json, "views_count");
    i.usefulCount = count(json, "useful_count");
    i.isUseful = flag(json, "is_useful");
    i.videoUrl = strictjson::text(json, "video_url");
    i.posterUrl = strictjson::text(json, "poster_url");
    i.firstName = strictjson::text(json, "first_name");
    i.shopName = strictjson::text(json, "shop_name");
    i.city = strictjson::text(json, "city");
    return i;
}

// Returns a copy with the counters from the map laid over it; this object stays as it was.
// {"views_count": 8} changes the views and leaves the useful count and flag alone.
UgcShowcaseItem UgcShowcaseItem::withEngagement(const Json& map) const {
    UgcShowcaseItem copy = *this;
    if (!map.is_object()) return copy;
    if (const auto v = strictjson::truncated(map, "views_count")) copy.viewsCount = *v;
    if (const auto v = strictjson::truncated(map, "useful_count")) copy.usefulCount = *v;
    // Looked up first because flag reads a missing key as false, which would clear a mark the map
    // does not mention.
    if (strictjson::find(map, "is_useful")) copy.isUseful = flag(map, "is_useful");
    return copy;
}

// Missing or null "data" is an empty list, while data of any other type but a list fails. Entries
// that are no objects are dropped, so [1, {"id": 2}] gives one entry.
QList<Json> listOf(const Json& body) {
    QList<Json> out;
    if (!body.is_object()) return out;
    const auto data = body.find("data");
    if (data == body.end() || data->is_null()) return out;
    if (!data->is_array()) fail("data", "a list");
    for (const Json& item : *data)
        if (item.is_object()) out << item;
    return out;
}

// Gives no value where there is no "data" object, so the caller must be ready for none. An object
// that is there but malformed still throws.
std::optional<UgcSubmission> singleOf(const Json& body) {
    if (!body.is_object()) return std::nullopt;
    const auto data = body.find("data");
    if (data == body.end() || !data->is_object()) return std::nullopt;
    return UgcSubmission::fromJson(*data);
}

// The strict counterpart of singleOf: an answer without a "data" object is an error here.
Json dataMapOf(const Json& body) {
    if (!body.is_object()) fail("the answer", "an object");
    const auto data = body.find("data");
    if (data == body.end() || !data->is_object()) fail("data", "an object");
    return *data;
}

UgcSubmissions submissionsFromJson(const Json& body) {
    UgcSubmissions out;
    for (const Json& item : listOf(body)) out << UgcSubmission::fromJson(item);
    return out;
}

UgcShowcase showcaseFromJson(const Json& body) {
    UgcShowcase out;
    for (const Json& item : listOf(body)) out << UgcShowcaseItem::fromJson(item);
    return out;
}

}  // namespace ugc
