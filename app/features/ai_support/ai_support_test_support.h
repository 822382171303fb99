/*
 * Gives the assistant's tests their routes, JSON builders and a rig that adds repository access
 * and request lookups to the shop rig. A test scripts replies on the rig's service by route,
 * drives the code through the container, then checks what was sent with bodyOf() and queryOf().
 */
#pragma once
// The rig of the assistant's tests: the fake service, scripted, and a run signed in over it.
#include "core/shop/shop_test_support.h"
#include "features/ai_support/data/ai_support_repository.h"

#include <QtCore/QUrlQuery>

#include "shared/models/json_io.h"

namespace aisupporttest {

using testkit::Reply;

inline const QString askRoute = QStringLiteral("api/mobile/ai-support");
inline const QString messagesRoute = QStringLiteral("api/mobile/ai-support/messages");
inline const QString unreadRoute = QStringLiteral("api/mobile/ai-support/unread");
inline const QString readRoute = QStringLiteral("api/mobile/ai-support/read");

// The creation time is the same for every message, so tests that need to tell messages apart must
// vary the id, role or content.
inline Json messageJson(qint64 id, const char* role, const char* content) {
    return Json{{"id", id}, {"role", role}, {"content", content}, {"created_at", "2026-01-05T10:00:00Z"}};
}
inline Json historyJson(Json messages, const char* channel = "private-ai-support.user.1") {
    Json data{{"channel", channel}, {"messages", std::move(messages)}};
    if (!channel) data["channel"] = nullptr;
    return Json{{"success", true}, {"data", std::move(data)}};
}

struct AiRig : shoptest::Rig {
    explicit AiRig(bool realtime = false) : shoptest::Rig(shoptest::RigOptions{.realtime = realtime}) {}

    ai_support::AiSupportRepository& repo() { return container().read(ai_support::aiSupportRepositoryProvider); }

    // Looks at the last matching request only. An empty string means that none was sent, since
    // even an empty JSON object dumps as "{}".
    std::string bodyOf(QByteArrayView method, const QString& path) const {
        const auto r = service.lastRequest(method, path);
        return r ? r->json().dump() : std::string();
    }
    // Empty both when no request was sent and when one went out without a query; count the
    // requests to tell these apart.
    QString queryOf(QByteArrayView method, const QString& path) const {
        const auto r = service.lastRequest(method, path);
        return r ? r->query.toString(QUrl::FullyDecoded) : QString();
    }
};

}  // namespace aisupporttest
