/*
 * Gives the community tests their route patterns, builders for the JSON the service answers with,
 * and a rig that shows what was sent. A test scripts a reply for a method and pattern, runs a
 * repository or controller call, then asks the rig for the query, body or path of the latest
 * matching request. Those lookups change nothing, and they give an empty value when no such
 * request was made.
 */
#pragma once
// The rig of the community tests: the fake service, scripted, and a run signed in over it.
#include "core/shop/shop_test_support.h"
#include "features/community/data/community_repository.h"

#include <QtCore/QStringList>
#include <QtCore/QUrlQuery>

#include "shared/models/json_io.h"

namespace communitytest {

using testkit::Reply;

// A braced part stands for a value in the path: the tests script blockRoute with {id}, and the
// request arrives at a path ending in blocks/7.
inline const QString searchRoute = QStringLiteral("api/mobile/community");
inline const QString categoriesRoute = QStringLiteral("api/mobile/community/categories");
inline const QString profileRoute = QStringLiteral("api/mobile/shops/{shop}/community-profile");
inline const QString memberRoute = QStringLiteral("api/mobile/community/members/{id}");
inline const QString blocksRoute = QStringLiteral("api/mobile/community/chat/blocks");
inline const QString blockRoute = QStringLiteral("api/mobile/community/chat/blocks/{id}");
inline const QString unreadRoute = QStringLiteral("api/mobile/community/chat/unread");
inline const QString readRoute = QStringLiteral("api/mobile/community/chat/read");
inline const QString messagesRoute = QStringLiteral("api/mobile/community/chat/messages");
inline const QString reportRoute = QStringLiteral("api/mobile/community/chat/messages/{id}/report");

inline Json messageJson(qint64 id, qint64 authorId = 7, const char* content = "hello",
                        const char* createdAt = "2026-01-05T10:00:00Z") {
    return Json{{"id", id},
                {"content", content},
                {"created_at", createdAt},
                {"author", {{"id", authorId}, {"name", "Ali"}, {"avatar_url", nullptr}}},
                {"shop", nullptr},
                {"reply_to", nullptr}};
}
inline Json pageJson(Json messages) {
    return Json{{"success", true},
                {"data", {{"messages", std::move(messages)}, {"room_key", "main"}, {"channel", "community-chat"}}}};
}
// A null channel or event goes out as JSON null; building Json from a null char pointer would read
// through it.
inline Json unreadJson(qint64 count, const char* channel = "community-chat", const char* event = "message.created") {
    Json data{{"count", count}};
    data["channel"] = channel ? Json(channel) : Json(nullptr);
    data["event"] = event ? Json(event) : Json(nullptr);
    return Json{{"data", std::move(data)}};
}

struct Rig : shoptest::Rig {
    explicit Rig(bool realtime = false) : shoptest::Rig(shoptest::RigOptions{.realtime = realtime}) {}

    community::CommunityRepository& repo() { return container().read(community::communityRepositoryProvider); }

    // Each item is key=value with percent-encoding decoded, in the query's own order.
    QStringList queryOf(QByteArrayView method, const QString& path) const {
        QStringList items;
        if (const auto r = service.lastRequest(method, path))
            for (const auto& [k, v] : r->query.queryItems(QUrl::FullyDecoded)) items << k + u'=' + v;
        return items;
    }
    // The body comes as compact JSON text with its keys in order, so a comparison checks the order
    // too.
    std::string bodyOf(QByteArrayView method, const QString& path) const {
        const auto r = service.lastRequest(method, path);
        return r ? r->json().dump() : std::string();
    }
    QString pathOf(QByteArrayView method, const QString& pattern) const {
        const auto r = service.lastRequest(method, pattern);
        return r ? r->path : QString();
    }
};

}  // namespace communitytest
