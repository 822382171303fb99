/*
 * Builds a ready chat environment for a test: JSON builders make the records, ChatWorld holds
 * them, and the handlers registered by Rig answer requests from that shared state. Rig's
 * constructor does the whole setup in a fixed order, ending with the selection of the shop. A test
 * then edits world, puts a page into the window with show(), and calls settle() after an action
 * before it checks toasts, navigation or the body of a request. Handlers look at world at the time
 * of each request, so an edit is seen on the next load and not before.
 */
#pragma once
// The rig of the chat pages' tests: shop 3 selected over a scripted service (its chats, their
// messages, the incoming invitations and the chips' entry states, each changeable by the test),
// a window whose in-window layer runs on the test container's clock, and a navigator that only
// writes down where it was asked to go. The reload table holds the chat's own loaders, and what
// a test adds.
#include "core/shop/ledger_reloads.h"
#include "core/shop/shop_test_support.h"
#include "features/shop_chat/shop_chat_controller.h"
#include "router/navigator.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"

#include <QtWidgets/QVBoxLayout>

#include <functional>
#include <map>
#include <memory>

#include "shared/models/json_io.h"

namespace chatpagestest {

using testkit::Reply;

// The names in braces are what the handlers look up in r.params, so {shop} and {chat} must stay in
// step with the keys used in scriptShops and scriptChats.
inline const QString listRoute = QStringLiteral("api/mobile/shops/{shop}/chats");
inline const QString entryRoute = QStringLiteral("api/mobile/shops/{shop}/chats/entry");
inline const QString summaryRoute = QStringLiteral("api/mobile/shops/{shop}/chats/{chat}");
inline const QString messagesRoute = QStringLiteral("api/mobile/shops/{shop}/chats/{chat}/messages");
inline const QString readRoute = QStringLiteral("api/mobile/shops/{shop}/chats/{chat}/read");
inline const QString invitationsRoute = QStringLiteral("api/mobile/chat-invitations");
inline const QString acceptRoute = QStringLiteral("api/mobile/chat-invitations/{id}/accept");
inline const QString declineRoute = QStringLiteral("api/mobile/chat-invitations/{id}/decline");
inline const QString inviteRoute = QStringLiteral("api/mobile/shops/{shop}/chat-invitations");

// The counterparty's id is derived so that it cannot be mistaken for the chat's own: chat 7
// belongs to client 107.
inline Json chat(qint64 id, const char* name, int unread = 0, const char* last = "Salom") {
    return Json{{"id", id},
                {"status", "active"},
                {"name", name},
                {"unread_count", unread},
                {"counterparty", {{"type", "client"}, {"id", 100 + id}}},
                {"last_message", {{"body", last}, {"kind", "text"}, {"created_at", "2025-03-07T09:30:00"}}}};
}

// A message of mine carries author id 1, the same number the rig passes to signIn; the partner's
// messages carry 50.
inline Json message(qint64 id, bool mine, const char* body, const char* at = "2025-03-07T09:30:00") {
    return Json{{"id", id},
                {"kind", "text"},
                {"side", mine ? "mine" : "theirs"},
                {"author", {{"id", mine ? 1 : 50}, {"name", mine ? "Men" : "Aziz"}, {"is_me", mine}}},
                {"body", body},
                {"created_at", at}};
}

// The host shop's id is 70 plus the invitation's, so invitation 2 comes from shop 72.
// guest_shop_id is left out altogether when no shop is given, rather than sent as null.
inline Json invitation(qint64 id, const char* host, std::optional<qint64> guestShop = std::nullopt) {
    Json o{{"id", id}, {"host_shop", {{"id", 70 + id}, {"name", host}}}, {"invited_by", {{"name", "Aziz Karimov"}}}};
    if (guestShop) o["guest_shop_id"] = *guestShop;
    return o;
}

// What the scripted service holds; the test changes it and reloads.
struct ChatWorld {
    std::vector<Json> chats;
    std::map<qint64, std::vector<Json>> messages;  // by chat, newest first
    std::vector<Json> invitations;
    std::vector<Json> eligible{Json{{"id", 3}, {"name", "Bir"}}};
    std::map<QString, Json> entries;  // "client:5" -> {"state", "chat_id", …}
    // While one of these is set, the matching GET handler returns it instead of the data;
    // resetting it brings the normal answer back.
    std::optional<Reply> listFailure;
    std::optional<Reply> invitationsFailure;
    std::optional<Reply> messagesFailure;
    qint64 nextId = 900;
};

struct Rig : shoptest::Rig {
    // The base is told not to start, because the navigator and reload overrides have to be in
    // extraOverrides before start() runs. The scripts come before selectShop so that requests
    // caused by the selection already find their answers, and the window needs tc, which is used
    // only after the start.
    explicit Rig(QSize size = {1280, 800}, const std::function<void(LedgerReloads&)>& moreReloads = {})
        : shoptest::Rig(shoptest::RigOptions{.realtime = false, .start = false}), world(std::make_shared<ChatWorld>()) {
        widgettest::prepareApplication();
        extraOverrides.push_back(navigatorProvider.overrideWithInstance(nav));
        LedgerReloads reloads;
        addShopChatLedgerReloads(reloads);
        if (moreReloads) moreReloads(reloads);
        extraOverrides.push_back(ledgerReloadsProvider.overrideWithValue(reloads));
        start();
        signIn(1, QStringLiteral("OWNER"));
        scriptShops();
        scriptChats();
        window = std::make_unique<QWidget>();
        window->resize(size);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        host = new OverlayHost(window.get(), tc->clock());
        window->show();
        selectShop(3);
    }
    ~Rig() {
        // The window goes first, as its overlay host was given the container's clock. Without the
        // explicit resets, nav, a member of this struct, would be destroyed before tc, which
        // belongs to the base.
        window.reset();
        tc.reset();  // before the navigator it hands out
    }

    void scriptShops() {
        // Echoes the id from the address, so a test may select a shop other than 3 and still be
        // its owner.
        service.handle("GET", QStringLiteral("api/mobile/shops/{shop}"), [](const testkit::Request& r) {
            return Reply::json(
                200, Json{{"data", {{"id", r.params.value(QStringLiteral("shop")).toInt()}, {"user_type", "OWNER"}}}});
        });
        service.reply("GET", QStringLiteral("api/mobile/shops/user-shops"),
                      Reply::json(200, Json{{"data", {{{"id", 3}, {"name", "Bir"}, {"user_type", "OWNER"}}}}}));
        service.reply("GET", QStringLiteral("api/mobile/shops/{shop}/permissions"),
                      Reply::json(200, Json{{"data", {{"permissions", Json::object()}}}}));
    }

    void scriptChats() {
        // Each handler keeps its own share of the world. The service belongs to the base struct
        // and outlives this one's members, so a bare reference could be left dangling.
        auto w = world;
        service.handle("GET", listRoute, [w](const testkit::Request&) {
            if (w->listFailure) return *w->listFailure;
            Json list = Json::array();
            for (const Json& c : w->chats) list.push_back(c);
            return Reply::json(200, Json{{"data", list}, {"chats_enabled", true}});
        });
        service.handle("GET", summaryRoute, [w](const testkit::Request& r) {
            const qint64 id = r.params.value(QStringLiteral("chat")).toLongLong();
            for (const Json& c : w->chats)
                if (c["id"].get<qint64>() == id) return Reply::json(200, Json{{"data", c}});
            return Reply::json(404, Json{{"message", "Chat topilmadi"}});
        });
        service.handle("GET", entryRoute, [w](const testkit::Request& r) {
            const QString key = r.queryValue(QStringLiteral("type")) + u':' + r.queryValue(QStringLiteral("id"));
            const auto it = w->entries.find(key);
            // A counterparty the test has not listed under "type:id" counts as ineligible, not as
            // an error.
            return Reply::json(200,
                               Json{{"data", it == w->entries.end() ? Json{{"state", "ineligible"}} : it->second}});
        });
        service.handle("GET", messagesRoute, [w](const testkit::Request& r) {
            if (w->messagesFailure) return *w->messagesFailure;
            const qint64 id = r.params.value(QStringLiteral("chat")).toLongLong();
            Json list = Json::array();
            // Indexing the map creates an empty list for an unknown chat, so the answer is an
            // empty page and not a 404. Everything is sent as one page, with a null cursor.
            for (const Json& m : w->messages[id]) list.push_back(m);
            return Reply::json(200, Json{{"data", list}, {"next_cursor", nullptr}});
        });
        // Stores what was sent and returns it. The id is raised before use, so the first message
        // gets 901, and it goes to the front because the lists are newest first. The client_id is
        // echoed back so that the sender can match the stored message to its own. messagesFailure
        // is not consulted here; it affects loading only.
        service.handle("POST", messagesRoute, [w](const testkit::Request& r) {
            const qint64 id = r.params.value(QStringLiteral("chat")).toLongLong();
            const Json body = r.json();
            Json stored = message(++w->nextId, true, body.value("body", std::string()).c_str());
            stored["client_id"] = body.value("client_id", std::string());
            w->messages[id].insert(w->messages[id].begin(), stored);
            return Reply::json(200, Json{{"success", true}, {"data", stored}});
        });
        service.reply("POST", readRoute, Reply::json(200, Json{{"success", true}}));
        service.handle("GET", invitationsRoute, [w](const testkit::Request&) {
            if (w->invitationsFailure) return *w->invitationsFailure;
            Json list = Json::array();
            for (const Json& i : w->invitations) list.push_back(i);
            Json eligible = Json::array();
            for (const Json& s : w->eligible) eligible.push_back(s);
            return Reply::json(200, Json{{"data", list}, {"eligible_shops", eligible}});
        });
        // Accepting, declining and marking as read give fixed answers and leave world as it was. A
        // test that expects an invitation or an unread count to disappear has to change world
        // itself before the reload.
        service.reply("POST", acceptRoute, Reply::json(200, Json{{"success", true}, {"data", {{"chat_id", 7}}}}));
        service.reply("POST", declineRoute, Reply::json(200, Json{{"success", true}}));
        service.reply("POST", inviteRoute, Reply::json(200, Json{{"success", true}, {"data", {{"state", "invited"}}}}));
    }

    template <class Page>
    Page* show(Page* page, QSize size = {}) {
        if (size.isValid()) {
            window->resize(size);
            window->setFixedSize(size);
        }
        window->layout()->addWidget(page);
        page->show();
        settle();
        return page;
    }
    // The second pass picks up work that the zero step of the clock may set off.
    void settle() {
        tc->settle();
        tc->advance(0);
        tc->settle();
    }

    QStringList toasts() const { return overlaytest::toastTexts(*host); }
    // Gives an empty string when no such request was made, which a test can tell apart from a
    // request with a body.
    std::string bodyOf(QByteArrayView method, const QString& path) const {
        const auto r = service.lastRequest(method, path);
        return r ? r->json().dump() : std::string();
    }

    testkit::RecordingNavigator nav;
    std::shared_ptr<ChatWorld> world;
    std::unique_ptr<QWidget> window;
    OverlayHost* host = nullptr;
};

}  // namespace chatpagestest
