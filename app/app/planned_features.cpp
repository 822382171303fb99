/*
 * Builds features out of route lists, each route pairing a path pattern with a function that makes
 * its page. The functions in the planned namespace pass their lists through shellPages, which
 * names the feature and files the routes under the shell. No page is made at that point: a widget
 * comes into being when a route's builder is called with the container and the match. Most routes
 * give a placeholder, while the rewards tasks routes wrap a working view.
 */
#include "app/planned_features.h"

#include "features/engagement/engagement_routes.h"
#include "router/placeholder_page.h"

#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The name is captured by value, since the builder runs after this function has returned.
RouteDef page(QString pattern, QString name) {
    return {std::move(pattern),
            [name](ProviderContainer&, const RouteMatch& m) { return makePlaceholderPage(name, m); }};
}

Feature shellPages(QString name, QList<RouteDef> routes) {
    // PlannedPagesTest picks its features by this prefix, as in "planned:faq"; a name without it
    // would drop out of that test.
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

QList<RouteDef> aiImportRoutes() { return {page(u"/ai-support/imports/:draftId"_s, u"AiImportReviewPage"_s)}; }

QList<RouteDef> transactionsFeedRoutes() { return {page(u"/transactions-feed"_s, u"TransactionsFeedPage"_s)}; }

QList<RouteDef> faqRoutes() { return {page(u"/faq"_s, u"FaqPage"_s)}; }

// Until the rewards page is built its tasks tab stands in for it; the video tab's route stays a
// placeholder.
RouteDef rewardsTasks(QString pattern) {
    return {std::move(pattern), [](ProviderContainer& c, const RouteMatch&) -> QWidget* {
                // Made without a parent, so the caller of the builder owns the page.
                auto* page = new QWidget;
                page->setObjectName(u"rewardsStandIn"_s);
                auto* column = new QVBoxLayout(page);
                column->setContentsMargins(24, 20, 24, 16);
                column->addWidget(socialtasks::makeSocialTasksView(c, page));
                return page;
            }};
}

// Two paths lead to the same tasks view; the first comes from the social tasks feature's own
// constant, so it follows a change there.
QList<RouteDef> engagementRoutes() {
    return {rewardsTasks(QStringView(socialtasks::SocialTaskPaths::rewards).toString()),
            rewardsTasks(u"/social-tasks"_s), page(u"/ugc"_s, u"RewardsPage"_s)};
}
}  // namespace

namespace planned {
Feature aiImport() { return shellPages(u"ai_import"_s, aiImportRoutes()); }
Feature transactionsFeed() { return shellPages(u"transactions_feed"_s, transactionsFeedRoutes()); }
Feature faq() { return shellPages(u"faq"_s, faqRoutes()); }
Feature engagement() { return shellPages(u"engagement"_s, engagementRoutes()); }
}  // namespace planned
