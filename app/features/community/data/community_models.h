#pragma once
// What the community's answers carry. The readers are strict about types: an integer is any
// JSON number (truncated), never a number written as text; a text is a string or null; a flag
// is only the literal true. A wrong type fails the whole answer.
#include "shared/models/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <utility>

namespace community {

// An object of the answer kept whole, for the pages that read their own keys from it.
using CommunityMap = std::shared_ptr<const Json>;

struct CommunityReplyRef {
    qint64 id = 0;
    std::optional<QString> authorName;
    std::optional<QString> excerpt;
    bool hidden = false;
    static CommunityReplyRef fromJson(const Json& map);
};

struct CommunityMessage {
    qint64 id = 0;
    QString content;
    std::optional<QDateTime> createdAt;
    qint64 authorId = 0;
    std::optional<QString> authorName;
    std::optional<QString> avatarUrl;
    std::optional<QString> shopName;
    std::optional<CommunityReplyRef> replyTo;
    static CommunityMessage fromJson(const Json& map);
};

struct CommunityBusiness {
    std::optional<QString> name, category, address, phone, description;
    static CommunityBusiness fromJson(const Json& map);
};

struct CommunityMember {
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<QString> avatarUrl;
    qint64 businessesCount = 0;
    QList<CommunityBusiness> businesses;
    bool isBlocked = false;
    static CommunityMember fromJson(const Json& map);
};

struct CommunityBlockedUser {
    qint64 userId = 0;
    std::optional<QString> name;
    std::optional<QString> avatarUrl;
    std::optional<QDateTime> blockedAt;
    static CommunityBlockedUser fromJson(const Json& map);
};

struct CommunityChatUnread {
    qint64 count = 0;
    std::optional<QString> channel;
    std::optional<QString> event;
    static CommunityChatUnread fromJson(const Json& map);
};

struct CommunityChatPage {
    QList<CommunityMessage> messages;
    static CommunityChatPage fromJson(const Json& map);
};

struct CommunityPageData {
    QList<CommunityMap> data;
    qint64 currentPage = 0;
    qint64 lastPage = 0;
    static CommunityPageData fromJson(const Json& body);
};

// A kept object's "id" when it is a number (truncated); none otherwise, or for no object.
std::optional<qint64> communityMapId(const CommunityMap& map);

// The shop the directory is opened for: its location from the answer's "data", both
// coordinates read from their text form, finite, |latitude| <= 90 and |longitude| <= 180; else
// none. Lenient, unlike the other readers: a shop without a usable location is still a shop.
struct CommunityShopContext {
    std::optional<std::pair<double, double>> location;
    static CommunityShopContext fromJson(const Json& body);
};

// The community profile form as saved; blank texts are sent as null.
struct CommunityProfileDraft {
    QString name;
    QString description;
    QString phone;
    QString address;
    std::optional<qint64> categoryId;
    bool published = false;
    Json toJson() const;
};

}  // namespace community
