/*
 * Turns the service's JSON into tasks and submissions. For a list, objectsOfData unwraps "data"
 * and each object goes through its type's fromJson; the answer to a send is first searched for the
 * object that holds the id. The small readers at the top separate an absent value, which gives a
 * default or none, from one of the wrong type, which throws a ParseError. Nothing here catches
 * that error, so one malformed item ends the reading of the whole list.
 */
#include "features/engagement/social_tasks/data/social_task_models.h"

#include "core/network/parse_date.h"
#include "core/network/parse_error.h"
#include "core/shop/strict_json.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

#include <charconv>
#include <string>

using namespace Qt::StringLiterals;

namespace socialtasks {

namespace {

// Marked noreturn because callers go on to use the value right after their check. fail("id",
// "present") throws with the text "id" must be present, the key in quotes.
[[noreturn]] void fail(const char* key, const char* expected) {
    throw ParseError(std::string("\"") + key + "\" must be " + expected);
}

// An absent number stays none, and the caller decides what that means: a task's reward becomes 0,
// while a submission's stays unset.
std::optional<double> real(const Json& o, const char* key) {
    const Json* v = strictjson::find(o, key);
    if (!v) return std::nullopt;
    if (!v->is_number()) fail(key, "a number");
    return v->get<double>();
}

// Absent counts as false, but 0, 1 or "true" in place of a boolean fails.
bool flag(const Json& o, const char* key) {
    const Json* v = strictjson::find(o, key);
    if (!v) return false;
    if (!v->is_boolean()) fail(key, "true or false");
    return v->get<bool>();
}

// A number's text as the service wrote it: 5 stays "5", 2.5 stays "2.5".
QString textForm(const Json& v) {
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    if (v.is_boolean()) return v.get<bool>() ? u"true"_s : u"false"_s;
    if (v.is_number_integer()) {
        // Unsigned values are read as such, since one above the signed 64-bit maximum would
        // otherwise come out negative.
        return v.is_number_unsigned() ? QString::number(v.get<quint64>()) : QString::number(v.get<qint64>());
    }
    if (v.is_number_float()) {
        char buffer[64];
        // Writes the shortest text that reads back as the same double, which fits well within the
        // buffer.
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, v.get<double>());
        QString s = QString::fromLatin1(buffer, r.ptr - buffer);
        // The shortest form of 5.0 is "5", so ".0" is added to keep it apart from the integer 5.
        // Texts with a point or an exponent, and those for infinity or not-a-number, are left
        // alone.
        if (!s.contains(u'.') && !s.contains(u'e') && !s.contains(u'n') && !s.contains(u'i')) s += u".0"_s;
        return s;
    }
    return QString::fromStdString(v.dump());
}

QStringList stepsOf(const Json& o) {
    QStringList out;
    const Json* v = strictjson::find(o, "steps");
    if (!v) return out;
    if (!v->is_array()) fail("steps", "a list");
    for (const Json& item : *v) {
        if (item.is_null()) continue;
        const QString text = textForm(item);
        // Trimming serves the test alone: a blank step is dropped, while a kept one retains its
        // outer spaces.
        if (!text.trimmed().isEmpty()) out << text;
    }
    return out;
}

QList<Json> objectsOfData(const Json& body) {
    strictjson::requireObject(body, "the answer");
    QList<Json> out;
    const Json* list = strictjson::find(body, "data");
    if (!list) return out;
    if (!list->is_array()) fail("data", "a list");
    for (const Json& item : *list)
        if (item.is_object()) out << item;
    return out;
}

}  // namespace

SocialTask SocialTask::fromJson(const Json& json) {
    strictjson::requireObject(json, "a task");
    SocialTask t;
    // A task without an id fails, whereas a missing title, link, reward or order falls back to
    // empty or zero.
    const std::optional<qint64> id = strictjson::truncated(json, "id");
    if (!id) fail("id", "present");
    t.id = *id;
    t.title = strictjson::text(json, "title").value_or(QString());
    t.description = strictjson::text(json, "description");
    t.targetUrl = strictjson::text(json, "target_url").value_or(QString());
    t.howToVideoUrl = strictjson::text(json, "how_to_video_url");
    t.rewardAmount = real(json, "reward_amount").value_or(0);
    t.iconSlug = strictjson::text(json, "icon_slug").value_or(QString());
    t.isCompletedByUser = flag(json, "is_completed_by_user");
    t.hasApprovedSubmission = flag(json, "has_approved_submission");
    t.hasRejectedSubmission = flag(json, "has_rejected_submission");
    t.lastRejectionReason = strictjson::text(json, "last_rejection_reason");
    t.sortOrder = strictjson::truncated(json, "sort_order").value_or(0);
    t.steps = stepsOf(json);
    // Carried but not kept; still checked so a malformed task fails as a whole.
    (void)strictjson::text(json, "slug");
    (void)strictjson::text(json, "task_type");
    strictjson::number(json, "max_completions_per_user");
    strictjson::number(json, "user_completion_count");
    return t;
}

SocialTaskSubmission SocialTaskSubmission::fromJson(const Json& json) {
    strictjson::requireObject(json, "a submission");
    // The id must be there and numeric, though the submission does not keep it.
    const Json* id = strictjson::find(json, "id");
    if (!id || !id->is_number()) fail("id", "a number");
    SocialTaskSubmission s;
    s.status = strictjson::text(json, "status").value_or(u"pending"_s);
    s.note = strictjson::text(json, "note");
    s.rewardAmount = real(json, "reward_amount");
    s.rejectionReason = strictjson::text(json, "rejection_reason");
    if (const Json* at = strictjson::find(json, "submitted_at")) s.submittedAt = parseDate(textForm(*at));
    if (const Json* task = strictjson::object(json, "task")) {
        s.taskTitle = strictjson::text(*task, "title");
        s.taskIconSlug = strictjson::text(*task, "icon_slug");
    }
    // Checked for being a list and not kept; its elements are not looked at.
    if (const Json* proofs = strictjson::find(json, "proof_urls"); proofs && !proofs->is_array())
        fail("proof_urls", "a list");
    return s;
}

SocialTasks socialTasksFromJson(const Json& body) {
    SocialTasks out;
    for (const Json& item : objectsOfData(body)) out << SocialTask::fromJson(item);
    return out;
}

SocialTaskSubmissions submissionsFromJson(const Json& body) {
    SocialTaskSubmissions out;
    for (const Json& item : objectsOfData(body)) out << SocialTaskSubmission::fromJson(item);
    return out;
}

std::optional<SocialTaskSubmission> submitAnswerFromJson(const Json& body) {
    static const Json empty = Json::object();
    const Json* object = &empty;
    if (body.is_object()) {
        const auto data = body.find("data");
        // The submission may be wrapped or bare: {"data": {"id": 7}} is read from "data", and
        // {"id": 7} from the body itself. A body that is no object leaves the empty one in place,
        // which has no id and gives none.
        object = data != body.end() && data->is_object() ? &*data : &body;
    }
    const auto id = object->find("id");
    if (id == object->end() || !id->is_number()) return std::nullopt;
    // With a numeric id found, the remaining fields are read strictly and can still throw.
    return SocialTaskSubmission::fromJson(*object);
}

}  // namespace socialtasks
