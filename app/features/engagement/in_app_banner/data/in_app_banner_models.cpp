/*
 * Builds a banner from the service's JSON. fromResponse picks the "data" object out of the body
 * and hands it to InAppBanner::fromJson, which reads key by key, mostly through small helpers that
 * give an empty optional for a missing or null key and throw ParseError on a wrong type. Three
 * keys are milder, and a wrong type there does not fail the banner: engagement_enabled,
 * external_url and modal.
 */
#include "features/engagement/in_app_banner/data/in_app_banner_models.h"

#include "core/network/parse_date.h"
#include "core/network/parse_error.h"
#include "core/shop/strict_json.h"

#include <QtCore/QUrl>

#include "shared/models/json_io.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

using namespace Qt::StringLiterals;

namespace inappbanner {

namespace {

// Declared as never returning, so a helper can go straight on to v->get after its check. For the
// key id the text reads: "id" must be a number.
[[noreturn]] void fail(const char* key, const char* expected) {
    throw ParseError(std::string("\"") + key + "\" must be " + expected);
}

std::optional<bool> flag(const Json& o, const char* key) {
    const Json* v = strictjson::find(o, key);
    if (!v) return std::nullopt;
    if (!v->is_boolean()) fail(key, "true or false");
    return v->get<bool>();
}

// A number truncated toward zero, clamped into an int's range.
std::optional<int> seconds(const Json& o, const char* key) {
    const Json* v = strictjson::find(o, key);
    if (!v) return std::nullopt;
    if (!v->is_number()) fail(key, "a number");
    const double d = std::trunc(v->get<double>());
    // Infinity and NaN have no int value, and the clamp would let NaN through.
    if (!std::isfinite(d)) return 0;
    // The clamp comes before the cast because casting a double outside int's range is undefined:
    // 1e12 becomes 2147483647.
    return int(std::clamp(d, double(INT_MIN), double(INT_MAX)));
}

std::optional<double> real(const Json& o, const char* key) {
    const Json* v = strictjson::find(o, key);
    if (!v) return std::nullopt;
    if (!v->is_number()) fail(key, "a number");
    return v->get<double>();
}

// Unlike the helpers above, drops a bad value without throwing. The text is returned as it came,
// not as QUrl would write it.
std::optional<QString> httpsUrl(const Json& o, const char* key) {
    const auto it = o.find(key);
    if (it == o.end() || !it->is_string()) return std::nullopt;
    const QString text = QString::fromStdString(it->get<std::string>());
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"https" || url.host().isEmpty()) return std::nullopt;
    return text;
}

std::optional<InAppBannerModalTask> modalOf(const Json& o) {
    const auto it = o.find("modal");
    if (it == o.end() || !it->is_object()) return std::nullopt;
    try {
        return InAppBannerModalTask::fromJson(*it);
    } catch (const ParseError&) {
        // A task that cannot be read leaves the banner without one, never without the banner.
        return std::nullopt;
    }
}

}  // namespace

InAppBannerModalTask InAppBannerModalTask::fromJson(const Json& json) {
    strictjson::requireObject(json, "a task");
    InAppBannerModalTask t;
    const std::optional<qint64> id = strictjson::truncated(json, "social_task_id");
    if (!id) fail("social_task_id", "a number");
    t.socialTaskId = *id;
    t.title = strictjson::text(json, "title").value_or(QString());
    t.description = strictjson::text(json, "description");
    t.howToVideoUrl = strictjson::text(json, "how_to_video_url");
    t.targetUrl = strictjson::text(json, "target_url");
    // The two reads after this keep nothing, yet a wrong type in either still fails the task.
    t.rewardAmount = real(json, "reward_amount").value_or(0);
    (void)strictjson::text(json, "task_type");
    (void)strictjson::text(json, "icon_slug");
    return t;
}

InAppBanner InAppBanner::fromJson(const Json& json) {
    strictjson::requireObject(json, "a banner");
    InAppBanner b;
    const auto engagement = json.find("engagement_enabled");
    // Only a literal true counts; 1 or "true" leaves it off.
    b.engagementEnabled = engagement != json.end() && engagement->is_boolean() && engagement->get<bool>();
    // A text that is no date, such as "soon", leaves endsAt empty; a value that is not text
    // throws.
    if (const auto end = strictjson::text(json, "ends_at")) b.endsAt = parseDate(*end);
    const std::optional<qint64> id = strictjson::truncated(json, "id");
    if (!id) fail("id", "a number");
    b.id = *id;
    b.title = strictjson::text(json, "title").value_or(QString());
    b.ctaLabel = strictjson::text(json, "cta_label").value_or(QString());
    b.deepLink = strictjson::text(json, "deep_link");
    b.externalUrl = httpsUrl(json, "external_url");
    b.severity = strictjson::text(json, "severity").value_or(u"info"_s);
    b.isDismissible = flag(json, "is_dismissible").value_or(true);
    b.dismissAfterSeconds = seconds(json, "dismiss_after_seconds").value_or(0);
    // The slug read next is not kept, but a wrong type in it fails the banner.
    b.modal = modalOf(json);
    (void)strictjson::text(json, "slug");
    return b;
}

// No object under "data" is an ordinary answer without a banner; once there is one, its ParseError
// goes on to the caller.
std::optional<InAppBanner> InAppBanner::fromResponse(const Json& body) {
    if (!body.is_object()) return std::nullopt;
    const auto data = body.find("data");
    if (data == body.end() || !data->is_object()) return std::nullopt;
    return fromJson(*data);
}

}  // namespace inappbanner
