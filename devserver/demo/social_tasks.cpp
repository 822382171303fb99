/*
 * Serves the demo's social tasks: the list of tasks, a user's submissions, and the sending of a
 * new one with screenshots. All handlers share one book, which is seeded at installation and then
 * handed to demoKeepBook to be kept with the world. The demo user's progress is stored twice, as
 * flags on the tasks and as submissions in the book, and the two have to be changed together. A
 * sent form is checked first, then added as a pending submission, and for the demo user the task's
 * flags follow. Nothing here moves a submission on from pending.
 */
#include "devserver/demo/social_tasks.h"

#include "core/time/clock.h"
#include "devserver/demo/kept_json.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/sheet_reader.h"
#include "devserver/demo/world.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QTimeZone>

#include <map>
#include <memory>
#include <optional>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

// One sending of proofs for a task. The seed and the POST handler fill it by position, so a new or
// moved field has to be followed there and in the list of kept fields below. The rejection reason
// is none unless the submission was rejected, and the proofs are the uploaded files' bytes.
struct DemoSocialSubmission {
    qint64 id = 0;
    qint64 taskId = 0;
    QString status;
    QString note;
    std::optional<QString> rejectionReason;
    qint64 submittedAt = 0;
    QList<QByteArray> proofs;
};
DEMO_KEPT_FIELDS(DemoSocialSubmission, id, taskId, status, note, rejectionReason, submittedAt, proofs)

// The tasks with the demo user's state of each, and every user's submissions: kept with the world.
struct DemoSocialBook {
    Json tasks = Json::array();
    // Each user's submissions are in the order they were sent, oldest first; the list call turns
    // them round.
    std::map<qint64, QList<DemoSocialSubmission>> byUser;
    // Starts above the seeded submissions' ids, 401 to 403, so that new ones can't collide with
    // them.
    qint64 nextId = 500;

    // Null for an unknown id. The pointer leads into the tasks array itself, so it holds as long
    // as no task is added or removed.
    const Json* task(qint64 id) const {
        for (const Json& t : tasks)
            if (t["id"].get<qint64>() == id) return &t;
        return nullptr;
    }
};
DEMO_KEPT_FIELDS(DemoSocialBook, tasks, byUser, nextId)

qint64 socialSecs(int d, int h) {
    // A day and hour of March 2026 at a fixed offset of five hours, so the result doesn't depend
    // on the machine's time zone: socialSecs(2, 10) is 2 March, 05:00 UTC.
    return QDateTime(QDate(2026, 3, d), QTime(h, 0), QTimeZone(5 * 3600)).toSecsSinceEpoch();
}

// A task in its untouched state. The slug serves as both the task's type and its icon. The user's
// flags aren't set here; the seed adds them where the demo user has already done something.
Json socialTask(qint64 id, const char* title, const char* description, const char* slug, const char* url, double reward,
                int order) {
    return Json{{"id", id},
                {"slug", "task-" + std::to_string(id)},
                {"task_type", slug},
                {"title", title},
                {"description", description},
                {"target_url", url},
                {"how_to_video_url", nullptr},
                {"reward_amount", reward},
                {"icon_slug", slug},
                {"max_completions_per_user", 1},
                {"user_completion_count", 0},
                {"sort_order", order},
                {"steps", Json::array()}};
}

// Covers the states a client has to show: three tasks still open, then one approved, one pending
// and one rejected. Every flag set here has its submission at the end of the function, and the two
// have to agree.
void socialSeed(DemoSocialBook& book) {
    Json channel = socialTask(1, "Telegram kanalimizga obuna bo'ling", "Bexlora yangiliklari kanaliga qo'shiling",
                              "telegram", "https://t.me/bexlora_news", 5000, 1);
    channel["how_to_video_url"] = "https://www.youtube.com/watch?v=bexlora-howto";
    // The slug matters beyond the icon: the POST handler asks for a username when it is
    // "share_to_story".
    Json story = socialTask(2, "Instagram story'da ulashing", "Bizning postimizni story'ingizga joylang",
                            "share_to_story", "https://www.instagram.com/p/bexlora-demo/", 15000, 2);
    story["steps"] = Json::array({"Postni oching", "Story'ga joylang va 24 soat qoldiring", "Story skrinshotini oling",
                                  "Username va skrinshotni yuboring"});
    Json youtube = socialTask(3, "YouTube kanaliga obuna bo'ling", "Kanalga obuna bo'ling va qo'ng'iroqchani bosing",
                              "youtube", "https://www.youtube.com/@bexlora", 7000, 3);
    Json approved = socialTask(4, "Instagram sahifamizga obuna bo'ling", "Sahifaga obuna bo'ling", "instagram",
                               "https://www.instagram.com/bexlora/", 3000, 4);
    approved["is_completed_by_user"] = true;
    approved["has_approved_submission"] = true;
    approved["user_completion_count"] = 1;
    Json pending = socialTask(5, "Postga like bosing", "Oxirgi postimizga like bosing", "like_post",
                              "https://www.instagram.com/p/bexlora-like/", 1000, 5);
    // A pending task counts as completed already, just without the approved flag. The POST handler
    // leaves a task in this same state.
    pending["is_completed_by_user"] = true;
    pending["user_completion_count"] = 1;
    Json rejected = socialTask(6, "Postni repost qiling", "Postimizni sahifangizda ulashing", "repost",
                               "https://t.me/bexlora_news/12", 4000, 6);
    // A rejected task isn't marked completed and its count stays 0. The reason is repeated in
    // submission 403.
    rejected["has_rejected_submission"] = true;
    rejected["last_rejection_reason"] = "Skrinshotda username ko'rinmayapti";
    book.tasks = Json::array({channel, story, youtube, approved, pending, rejected});
    book.byUser[demoUserId] = {
        DemoSocialSubmission{401, 4, u"approved"_s, QString(), std::nullopt, socialSecs(2, 10), {}},
        DemoSocialSubmission{402, 5, u"pending"_s, u"Like bosdim"_s, std::nullopt, socialSecs(3, 12), {}},
        DemoSocialSubmission{
            403, 6, u"rejected"_s, QString(), u"Skrinshotda username ko'rinmayapti"_s, socialSecs(4, 15), {}}};
}

Json submissionJson(const DemoSocialBook& book, const DemoSocialSubmission& s) {
    const Json* task = book.task(s.taskId);
    Json proofs = Json::array();
    // The addresses are made from the submission's id and the proof's place, counted from 1, and
    // not from the bytes: two screenshots of submission 500 give 500-1 and 500-2. The seeded
    // submissions have no proofs and get an empty list.
    for (qsizetype i = 0; i < s.proofs.size(); ++i)
        proofs.push_back("storage/social-proofs/" + std::to_string(s.id) + "-" + std::to_string(i + 1));
    // The reward and title are looked up in the task and not stored with the submission. Without
    // such a task the reward is null and the "task" key is left out.
    Json out{{"id", s.id},
             {"status", s.status.toStdString()},
             {"note", s.note.isEmpty() ? Json(nullptr) : Json(s.note.toStdString())},
             {"reward_amount", task ? (*task)["reward_amount"] : Json(nullptr)},
             {"rejection_reason", s.rejectionReason ? Json(s.rejectionReason->toStdString()) : Json(nullptr)},
             {"submitted_at", demoTime(s.submittedAt)},
             {"reviewed_at", nullptr},
             {"proof_urls", proofs}};
    if (task) out["task"] = Json{{"id", s.taskId}, {"title", (*task)["title"]}, {"icon_slug", (*task)["icon_slug"]}};
    return out;
}

}  // namespace

void installDemoSocialTasks(DemoKit& kit) {
    auto book = std::make_shared<DemoSocialBook>();
    socialSeed(*book);
    demoKeepBook(kit.world(), u"social_tasks"_s, book);
    // A bare pointer kept by the POST handler, so the server has to outlive the handlers.
    Clock* clock = &kit.server().clock();

    kit.signedIn("GET", u"api/mobile/social-tasks"_s, [book](DemoWorld&, const Request&, qint64 userId) {
        Json data = Json::array();
        // Each task is copied on purpose: the flags cleared below for another user must not reach
        // the book, where they belong to the demo user.
        for (Json t : book->tasks) {
            // The user's own state of each task, from his submissions.
            if (userId != demoUserId) {
                t["is_completed_by_user"] = false;
                t["has_approved_submission"] = false;
                t["has_rejected_submission"] = false;
                t["last_rejection_reason"] = nullptr;
            }
            data.push_back(t);
        }
        return Reply::json(200, Json{{"data", data}});
    });
    kit.signedIn("GET", u"api/mobile/social-tasks/submissions"_s, [book](DemoWorld&, const Request&, qint64 userId) {
        Json data = Json::array();
        // A user without submissions gets an empty list. The meta below is fixed at one page
        // because the whole list goes out in one answer.
        const QList<DemoSocialSubmission> mine = book->byUser[userId];
        for (auto it = mine.crbegin(); it != mine.crend(); ++it) data.push_back(submissionJson(*book, *it));
        return Reply::json(200, Json{{"data", data}, {"meta", {{"current_page", 1}, {"last_page", 1}}}});
    });
    // Every check comes before the first change to the book, so a refused form uses up no id and
    // leaves no trace.
    kit.signedIn("POST", u"api/mobile/social-tasks/{taskId}/submissions"_s,
                 [book, clock](DemoWorld&, const Request& r, qint64 userId) {
                     const std::optional<qint64> taskId = demoId(r.params.value(u"taskId"_s));
                     const Json* task = taskId ? book->task(*taskId) : nullptr;
                     if (!task) return demoMessage(r, 404, "Задание не найдено", "Vazifa topilmadi");
                     QString note, handle;
                     QList<QByteArray> proofs;
                     // Parts may come in any order. If the note or the handle is repeated the last
                     // one counts, while every "proofs[]" part with a file name adds a screenshot.
                     for (const DemoFormPart& p : demoFormParts(r.header("Content-Type"), r.body)) {
                         if (p.name == u"note")
                             note = QString::fromUtf8(p.data);
                         else if (p.name == u"handle")
                             handle = QString::fromUtf8(p.data).trimmed();
                         else if (p.name == u"proofs[]" && !p.fileName.isEmpty())
                             proofs << p.data;
                     }
                     if (proofs.isEmpty())
                         return demoInvalid(r, "proofs", "Загрузите хотя бы один скриншот",
                                            "Kamida bitta skrinshot yuklang");
                     if (proofs.size() > 5)
                         return demoInvalid(r, "proofs", "Не более 5 скриншотов", "Ko'pi bilan 5 ta skrinshot");
                     // The handle was trimmed above, so one made of spaces is refused as well.
                     if ((*task)["icon_slug"] == "share_to_story" && handle.isEmpty())
                         return demoInvalid(r, "handle", "Укажите username, чтобы мы нашли вашу сторис",
                                            "Story'ingizni topishimiz uchun username kiriting");
                     // The clock gives milliseconds and the book keeps whole seconds. The first
                     // submission sent in a fresh world gets id 500.
                     DemoSocialSubmission s{book->nextId++,        *taskId, u"pending"_s, note, std::nullopt,
                                            clock->nowMs() / 1000, proofs};
                     book->byUser[userId].push_back(s);
                     // The tasks' flags describe the demo user alone, so another user's submission
                     // leaves them as they are. The count is set to 1 and not raised, which keeps
                     // it at the task's max_completions_per_user however often the form is sent.
                     for (Json& t : book->tasks)
                         if (t["id"] == *taskId && userId == demoUserId) {
                             t["is_completed_by_user"] = true;
                             t["has_approved_submission"] = false;
                             t["user_completion_count"] = 1;
                         }
                     return Reply::json(201, Json{{"data", submissionJson(*book, s)}});
                 });
}

}  // namespace devserver
