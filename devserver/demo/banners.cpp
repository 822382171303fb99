/*
 * Serves in-app banners to a signed-in user one at a time, and records what users do with them.
 * The stage names the banners that may be shown, and the sets of dismissed and pressed ids take
 * them away again for that user. The dismiss and events routes fill these sets and the active
 * route reads them afresh on each request, with one shared book behind all the handlers. A
 * realtime notice goes out when the stage changes or a user first takes up the task; a dismissal
 * is silent.
 */
#include "devserver/demo/banners.h"

#include "devserver/demo/kept_json.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/shops.h"
#include "devserver/realtime_server.h"

#include <QtCore/QDebug>
#include <QtCore/QHash>
#include <QtCore/QSet>

#include <map>
#include <memory>
#include <string>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

// What the users did with the banners, kept with the world.
struct DemoBannerKept {
    // A set for each user, so a banner dismissed both by the dismiss route and by a dismiss event
    // still counts once.
    std::map<qint64, QSet<qint64>> dismissed;  // by user
    std::map<qint64, QSet<qint64>> pressed;    // by user: banners whose button was pressed
    // Its size is the events_taken figure that the switch route answers.
    Json events = Json::array();               // every event taken, with its banner and user
};
DEMO_KEPT_FIELDS(DemoBannerKept, dismissed, pressed, events)

struct DemoBannerBook : DemoBannerKept {
    // The demo's switches, not kept.
    QString stage = u"faq"_s;
    // While on, the events route answers 404 whatever the banner; the dismiss route doesn't look
    // at it.
    bool eventsGone = false;
};

// Looks up with find and not with operator[], so that asking about a user who did nothing adds no
// empty set to the map that is kept. The caller gets a copy.
QSet<qint64> demoBannersOf(const std::map<qint64, QSet<qint64>>& byUser, qint64 userId) {
    const auto it = byUser.find(userId);
    return it == byUser.end() ? QSet<qint64>() : it->second;
}

// Gives a banner with every key present and the unused ones null; demoBanner then overwrites those
// that its banner needs.
Json demoBannerBase(qint64 id, const std::string& title, const char* severity, bool engagement) {
    return Json{{"id", id},
                {"title", title},
                {"cta_label", nullptr},
                {"deep_link", nullptr},
                {"external_url", nullptr},
                {"severity", severity},
                {"is_dismissible", true},
                {"dismiss_after_seconds", 0},
                {"ends_at", nullptr},
                {"slug", nullptr},
                {"engagement_enabled", engagement},
                {"modal", nullptr}};
}

// Ids other than the FAQ and the task fall through to the critical banner, so the caller must pass
// a known id. demoActiveBanner returns only the three constants.
Json demoBanner(qint64 id, const Request& r) {
    if (id == demoFaqBannerId) {
        Json b = demoBannerBase(id, demoText(r, "Есть вопросы?", "Savollaringiz bormi?"), "info", true);
        b["dismiss_after_seconds"] = 5;
        b["deep_link"] = "bexlora://faq";
        b["slug"] = "faq";
        return b;
    }
    if (id == demoTaskBannerId) {
        Json b = demoBannerBase(id,
                                demoText(r, "Подпишитесь на наш Telegram-канал и получите 5 000 сум",
                                         "Telegram kanalimizga obuna bo'ling va 5 000 so'm oling"),
                                "warning", true);
        b["cta_label"] = demoText(r, "Выполнить задание", "Vazifani bajarish");
        b["deep_link"] = "bexlora://social_tasks";
        b["modal"] = Json{{"social_task_id", 1},
                          {"title", "Telegram kanalimizga obuna bo'ling"},
                          {"description", "Bexlora yangiliklari kanaliga qo'shiling"},
                          {"how_to_video_url", "https://www.youtube.com/watch?v=bexlora-howto"},
                          {"target_url", "https://t.me/bexlora_news"},
                          {"reward_amount", 5000},
                          {"task_type", "telegram"},
                          {"icon_slug", "telegram"}};
        return b;
    }
    Json b = demoBannerBase(id,
                            demoText(r, "Подписка закончится через 3 дня — не забудьте продлить",
                                     "Obunangiz 3 kundan keyin tugaydi — uzaytirishni unutmang"),
                            "critical", false);
    b["cta_label"] = demoText(r, "Тарифы", "Tariflar");
    // Only a program that takes https links gets one; loopback, so the demo reaches nobody.
    if (r.queryValue(u"supports_https"_s) == u"true") b["external_url"] = "https://127.0.0.1/bexlora-demo/tariffs";
    return b;
}

// Picks the first banner of the stage that is still open to the user. In the stage "offers" a user
// who did nothing gets 102; once he presses or dismisses it he gets 103; once he dismisses that
// too there is none.
std::optional<qint64> demoActiveBanner(const DemoBannerBook& book, qint64 userId) {
    const QSet<qint64> gone = demoBannersOf(book.dismissed, userId);
    const QSet<qint64> pressed = demoBannersOf(book.pressed, userId);
    // Pressing doesn't end the FAQ banner: this stage asks only about dismissals.
    if (book.stage == u"faq") {
        if (!gone.contains(demoFaqBannerId)) return demoFaqBannerId;
        return std::nullopt;
    }
    // Only the task banner is also ended by its button. The critical one below stays until it is
    // dismissed.
    if (!gone.contains(demoTaskBannerId) && !pressed.contains(demoTaskBannerId)) return demoTaskBannerId;
    if (!gone.contains(demoCriticalBannerId)) return demoCriticalBannerId;
    return std::nullopt;
}

// Does nothing when the server has no shops or the shops have no realtime server; the change
// itself is already made and the next read of the active banner shows it.
void demoBannersChanged(FakeServer& server, const QString& why) {
    DemoShops* shops = DemoShops::of(server);
    if (RealtimeServer* realtime = shops ? shops->realtime() : nullptr)
        realtime->push(u"in-app-banners"_s, u"banners.changed"_s, Json{{"reason", why.toStdString()}});
}

// Relies on the three ids being consecutive, 101 to 103. A banner with an id outside them would
// get 404 from the dismiss and events routes until this range is widened.
bool demoKnownBanner(qint64 id) { return id >= demoFaqBannerId && id <= demoCriticalBannerId; }

}  // namespace

void installDemoBanners(DemoKit& kit) {
    // Each handler and both keeping functions hold this pointer, so the book lives as long as the
    // last of them.
    auto book = std::make_shared<DemoBannerBook>();
    // The handlers take the server's address and not the kit, which may be gone when a request
    // comes: the test rig drops its kit right after installing.
    FakeServer* server = &kit.server();
    // Saving cuts the book down to its kept base and restoring assigns only that base, so the
    // stage and eventsGone are not touched by a restore.
    kit.world().keepPart(
        u"banners"_s, [book] { return Json(static_cast<const DemoBannerKept&>(*book)); },
        [book](const Json& j) { static_cast<DemoBannerKept&>(*book) = j.get<DemoBannerKept>(); });

    kit.signedIn("GET", u"api/mobile/in-app-banners/active"_s, [book](DemoWorld&, const Request& r, qint64 userId) {
        const std::optional<qint64> id = demoActiveBanner(*book, userId);
        return Reply::json(200, Json{{"data", id ? demoBanner(*id, r) : Json(nullptr)}});
    });

    kit.signedIn("POST", u"api/mobile/in-app-banners/{id}/dismiss"_s,
                 [book](DemoWorld&, const Request& r, qint64 userId) {
                     const std::optional<qint64> id = demoId(r.params.value(u"id"_s));
                     if (!id || !demoKnownBanner(*id))
                         return demoMessage(r, 404, "Баннер не найден", "Banner topilmadi");
                     // Inserting twice changes nothing, so a repeated dismissal also answers
                     // success. The banner need not be the one now shown.
                     book->dismissed[userId].insert(*id);
                     qInfo().noquote() << u"demo banners: user %1 dismissed banner %2"_s.arg(userId).arg(*id);
                     return Reply::json(200, Json{{"success", true}});
                 });

    kit.signedIn("POST", u"api/mobile/in-app-banners/{id}/events"_s,
                 [book, server](DemoWorld&, const Request& r, qint64 userId) {
                     const std::optional<qint64> id = demoId(r.params.value(u"id"_s));
                     if (book->eventsGone || !id || !demoKnownBanner(*id))
                         return demoMessage(r, 404, "Баннер не найден", "Banner topilmadi");
                     const Json body = r.json();
                     if (!body.is_object() || !body.contains("events") || !body["events"].is_array())
                         return demoInvalid(r, "events", "Нужен список событий", "Hodisalar ro'yxati kerak");
                     Json accepted = Json::array();
                     bool moved = false;
                     for (const Json& e : body["events"]) {
                         // A malformed event is passed over and the rest are still taken; its id
                         // is then missing from accepted_event_ids.
                         if (!e.is_object() || !e.contains("event_id") || !e["event_id"].is_string()) continue;
                         const QString type = demoField(e, "type");
                         qInfo().noquote() << u"demo banners: banner %1 %2 %3 at %4"_s.arg(*id).arg(
                             type, demoField(e, "launch_outcome"), demoField(e, "occurred_at"));
                         Json kept = e;
                         // Set after the copy, so the route's banner and the signed-in user win
                         // over fields of the same name in the event.
                         kept["banner_id"] = *id;
                         kept["user_id"] = userId;
                         book->events.push_back(std::move(kept));
                         accepted.push_back(e["event_id"]);
                         if (type == u"dismiss") book->dismissed[userId].insert(*id);
                         // The check for an earlier press lets only the first click raise the
                         // notice; later clicks are still stored as events.
                         if (type == u"cta_click" && *id == demoTaskBannerId && !book->pressed[userId].contains(*id)) {
                             book->pressed[userId].insert(*id);
                             moved = true;
                         }
                     }
                     // The offer was taken up: the next banner of the stage follows.
                     if (moved) demoBannersChanged(*server, u"task taken"_s);
                     return Reply::json(200, Json{{"data", {{"accepted_event_ids", accepted}}}});
                 });

    // Open to anyone, so the demo can be moved on from a shell beside the program.
    kit.open("POST", demoBannerSwitchRoute, [book, server](DemoWorld&, const Request& r) {
        const Json body = r.json();
        bool changed = false;
        if (body.is_object()) {
            const QString stage = demoField(body, "stage");
            // An unknown stage, or the one already set, is passed over without an error and sends
            // no notice.
            if ((stage == u"faq" || stage == u"offers") && stage != book->stage) {
                book->stage = stage;
                changed = true;
            }
            if (body.contains("events_gone") && body["events_gone"].is_boolean())
                book->eventsGone = body["events_gone"].get<bool>();
        }
        // Only a new stage is announced; turning eventsGone on or off is not.
        if (changed) demoBannersChanged(*server, book->stage);
        return Reply::json(200, Json{{"stage", book->stage.toStdString()},
                                     {"events_gone", book->eventsGone},
                                     {"events_taken", book->events.size()}});
    });
}

}  // namespace devserver
