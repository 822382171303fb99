#include "app/planned_features.h"

#include "router/placeholder_page.h"

using namespace Qt::StringLiterals;

namespace {
RouteDef page(QString pattern, QString name) {
    return {std::move(pattern),
            [name](ProviderContainer&, const RouteMatch& m) { return makePlaceholderPage(name, m); }};
}

Feature shellPages(QString name, QList<RouteDef> routes) {
    Feature f{.name = u"planned:"_s + name};
    f.shellRoutes = std::move(routes);
    return f;
}

// A navigation item and the pages under it; a child's path is appended to its item's path.
Feature navigationItem(QString name, RouteDef item, QList<RouteDef> children = {}) {
    Feature f{.name = u"planned:"_s + name};
    const QString parent = item.pattern;
    f.navigationRoutes << std::move(item);
    for (RouteDef& child : children) {
        child.pattern = parent + u'/' + child.pattern;
        f.navigationRoutes << std::move(child);
    }
    return f;
}

QList<RouteDef> communityRoutes() {
    return {page(u"/community"_s, u"CommunityPage"_s), page(u"/community/profile"_s, u"CommunityProfilePage"_s),
            page(u"/community/blocked"_s, u"CommunityBlockedPage"_s),
            page(u"/community/members/:userId"_s, u"CommunityMemberPage"_s)};
}

QList<RouteDef> transactionsFeedRoutes() { return {page(u"/transactions-feed"_s, u"TransactionsFeedPage"_s)}; }

}  // namespace

namespace planned {
Feature community() { return shellPages(u"community"_s, communityRoutes()); }
Feature transactionsFeed() { return shellPages(u"transactions_feed"_s, transactionsFeedRoutes()); }
}  // namespace planned
