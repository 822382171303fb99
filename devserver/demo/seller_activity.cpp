/*
 * Answers the demo's routes for a shop's Telegram group and for a user's push setting about
 * sellers' actions. The handlers share one book through a shared pointer in their closures, so it
 * lives as long as they do. Asking for a link code merely marks the shop's group; the next status
 * read turns that mark into a linked group, and a delete ends the link and drops a waiting mark.
 * The group handlers test the 405 switch before the owner, so a non-owner gets 405 rather than 403
 * while the switch is on.
 */
#include "devserver/demo/seller_activity.h"

#include "core/config/env.h"
#include "core/time/clock.h"
#include "devserver/demo/kept_json.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/world.h"

#include <QtCore/QHash>

#include <map>
#include <memory>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

// The status moves between "none", "linked", "bot_removed" and "unlinked". A group whose bot was
// removed still has linked set to true, so the two fields must be read together.
struct ActivityGroupState {
    QString status = u"none"_s;
    bool linked = false;
    QString title;
    qint64 linkedAt = 0;  // seconds since the epoch
    QString unlinkReason;
    // Set when a link code is handed out; cleared by the status read that links the group, or by a
    // delete.
    bool codeAsked = false;
};
DEMO_KEPT_FIELDS(ActivityGroupState, status, linked, title, linkedAt, unlinkReason, codeAsked)

// What the owners set up: kept with the world.
struct ActivityKept {
    // The handlers look shops up with operator[], so a shop without an entry gets a default one
    // and reads as "none".
    std::map<qint64, ActivityGroupState> groups;  // by shop
    std::map<qint64, bool> push;                  // by user; on until switched off
    // One counter for the whole book, not one per shop.
    qint64 nextCode = 1;
};
DEMO_KEPT_FIELDS(ActivityKept, groups, push, nextCode)

struct ActivityBook : ActivityKept {
    // The demo's switches, not kept.
    bool groupMissing = false;
    bool pushMissing = false;
};

std::string activityUtf8(const QString& s) { return s.toStdString(); }

// An empty title or unlink reason goes out as JSON null, not as an empty string.
Json activityGroupJson(const ActivityGroupState& g) {
    return Json{{"status", activityUtf8(g.status)},
                {"linked", g.linked},
                {"chat_title", g.title.isEmpty() ? Json(nullptr) : Json(activityUtf8(g.title))},
                {"linked_at", demoTime(g.linkedAt)},
                {"unlink_reason", g.unlinkReason.isEmpty() ? Json(nullptr) : Json(activityUtf8(g.unlinkReason))},
                {"bot_username", activityUtf8(Env::sellerActivityBotUsername())}};
}

Reply activityMissing(const Request& r) {
    return demoMessage(r, 405, "Метод не поддерживается", "Usul qo'llab-quvvatlanmaydi");
}

// An empty result means the caller may go on; otherwise the caller returns the 403 it holds. The
// role is upper-cased first, so "owner" passes as well as "OWNER".
std::optional<Reply> activityNotOwner(const Request& r, const DemoShop& shop) {
    if (shop.role.toUpper() == u"OWNER"_s) return std::nullopt;
    return demoMessage(r, 403, "Только владелец магазина может это сделать", "Buni faqat do'kon egasi qila oladi");
}

// Leaves the target as it was when the body is no object, the key is absent or the value is not a
// boolean. A body with group_missing alone therefore does not reset push_missing.
void setActivitySwitch(const Json& body, const char* key, bool& target) {
    if (body.is_object() && body.contains(key) && body[key].is_boolean()) target = body[key].get<bool>();
}

}  // namespace

void installDemoSellerActivity(DemoKit& kit) {
    auto book = std::make_shared<ActivityBook>();
    Clock* clock = &kit.server().clock();
    ActivityGroupState lost;
    lost.status = u"bot_removed"_s;
    lost.linked = true;
    lost.title = u"Filial sotuvchilari"_s;
    lost.linkedAt = 1'709'280'000;  // 1 March 2024
    book->groups[demoServedShopId] = lost;
    // Both casts narrow the book to its kept base, so saving leaves the two switches out and
    // loading does not touch them. Loading assigns the whole base, which also replaces the group
    // seeded above.
    kit.world().keepPart(
        u"seller_activity"_s, [book] { return Json(static_cast<const ActivityKept&>(*book)); },
        [book](const Json& j) { static_cast<ActivityKept&>(*book) = j.get<ActivityKept>(); });
    const QString group = u"api/mobile/shops/{shopId}/seller-activity/telegram-group"_s;

    kit.signedIn("POST", demoSellerActivitySwitchRoute, [book](DemoWorld& w, const Request& r, qint64) {
        const Json body = r.json();
        setActivitySwitch(body, "group_missing", book->groupMissing);
        setActivitySwitch(body, "push_missing", book->pushMissing);
        // This is a one-time event, not a stored switch: it lives in a local and does not appear
        // in the answer.
        bool botLeft = false;
        setActivitySwitch(body, "bot_left", botLeft);
        if (botLeft) {
            ActivityGroupState& g = book->groups[demoOwnedShopId];
            // The linked flag stays true, and a group that is not linked is left alone.
            if (g.linked) g.status = u"bot_removed"_s;
        }
        (void)w;
        return Reply::json(200, Json{{"group_missing", book->groupMissing}, {"push_missing", book->pushMissing}});
    });

    kit.inShop("GET", group, [book, clock](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        if (book->groupMissing) return activityMissing(r);
        if (auto denied = activityNotOwner(r, shop)) return *denied;
        ActivityGroupState& g = book->groups[shop.id];
        if (g.codeAsked) {
            // The owner chose the group in Telegram meanwhile.
            g = ActivityGroupState{};
            // The reset above has also cleared the code mark and any old unlink reason, so later
            // reads keep this link and its time instead of linking afresh.
            g.status = u"linked"_s;
            g.linked = true;
            g.title = demoSellerActivityGroupTitle;
            // The clock gives milliseconds, while the field holds seconds.
            g.linkedAt = clock->nowMs() / 1000;
            // A read has changed kept state here, so the world is told of it.
            w.partsChanged();
        }
        return Reply::json(200, Json{{"data", activityGroupJson(g)}});
    });

    kit.inShop("POST", group + u"/link-code"_s, [book](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        if (book->groupMissing) return activityMissing(r);
        if (auto denied = activityNotOwner(r, shop)) return *denied;
        // The status itself does not change yet; asking again before a read keeps the mark and
        // hands out a new number.
        book->groups[shop.id].codeAsked = true;
        const QString bot = Env::sellerActivityBotUsername();
        // For shop 7 with the counter at 1 this gives "sa7x1"; if shop 8 asks next, it gets
        // "sa8x2".
        const QString code = u"sa"_s + QString::number(shop.id) + u'x' + QString::number(book->nextCode++);
        return Reply::json(
            200, Json{{"data",
                       {{"code", activityUtf8(code)},
                        {"deeplink", activityUtf8(u"tg://resolve?domain="_s + bot + u"&startgroup="_s + code)},
                        {"web_deeplink", activityUtf8(u"https://t.me/"_s + bot + u"?startgroup="_s + code)}}}});
    });

    kit.inShop("DELETE", group, [book](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        if (book->groupMissing) return activityMissing(r);
        if (auto denied = activityNotOwner(r, shop)) return *denied;
        ActivityGroupState& g = book->groups[shop.id];
        // A shop that never had a group stays "none" after a delete instead of turning "unlinked".
        if (g.linked || g.status == u"bot_removed"_s) {
            g.status = u"unlinked"_s;
            g.linked = false;
            g.unlinkReason = u"owner"_s;
        }
        // Without this, a code asked for before the delete would link the group again at the next
        // read.
        g.codeAsked = false;
        return Reply::json(
            200, Json{{"data", activityGroupJson(g)}, {"message", demoText(r, "Группа отключена", "Guruh uzildi")}});
    });

    // The push setting is one of the user settings; without the endpoints the whole route fails.
    kit.addUserSettingsPart([book](const Request& r, qint64 user, Json& data) -> std::optional<Reply> {
        if (book->pushMissing) return activityMissing(r);
        const auto set = book->push.find(user);
        // A user without an entry counts as switched on.
        data["seller_activity_push_enabled"] = set == book->push.end() || set->second;
        return std::nullopt;
    });

    kit.signedIn("PATCH", u"api/mobile/user-settings/seller-activity-push"_s,
                 [book](DemoWorld&, const Request& r, qint64 user) {
                     if (book->pushMissing) return activityMissing(r);
                     const Json body = r.json();
                     // A missing key and a value of another type, such as the string "no", are
                     // both refused before anything is stored.
                     if (!body.is_object() || !body.contains("seller_activity_push_enabled") ||
                         !body["seller_activity_push_enabled"].is_boolean())
                         return demoInvalid(r, "seller_activity_push_enabled", "Значение должно быть true или false",
                                            "Qiymat true yoki false bo'lishi kerak");
                     book->push[user] = body["seller_activity_push_enabled"].get<bool>();
                     return Reply::json(200, Json{{"data", {{"seller_activity_push_enabled", book->push[user]}}}});
                 });
}

}  // namespace devserver
