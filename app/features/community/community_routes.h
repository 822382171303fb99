#pragma once
// Where the community's pages live, for the features that open them, and the routes that build
// them from a navigation's path, query and extra value.
#include "router/route.h"
#include "shared/models/json.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>
#include <optional>

namespace community {

struct CommunityRoutes {
    static constexpr auto page = u"/community";
    static constexpr auto profile = u"/community/profile";
    static constexpr auto blocked = u"/community/blocked";
    static constexpr auto memberPattern = u"/community/members/:userId";

    static QString member(qint64 userId);
    // "/community?tab=directory": the page opened on its businesses.
    static QString directory();
};

// The routes in matching order: the page, the own profile, the blocked users, a member.
QList<RouteDef> communityRoutes();

// The tab the page opens on: 1 (the businesses) only for tab=directory, written exactly so.
int communityTabOf(const RouteMatch& match);
// The categories the profile page is handed: the objects of a list extra (a CommunityMap or a
// QVariantMap each), every other element dropped; none when the extra is no list.
std::optional<QList<std::shared_ptr<const Json>>> communityCategoriesOf(const QVariant& extra);
// The member id of the path: its decimal digits, else 0.
qint64 communityMemberIdOf(const RouteMatch& match);

}  // namespace community
