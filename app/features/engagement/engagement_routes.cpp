/*
 * Builds the routes of the reward pages, each pairing a path with a factory that makes the page
 * from the container. The rewards page serves three paths, which differ only in the tab it opens
 * on. The routes from socialTaskRoutes are spliced in between them, with their own order kept.
 */
#include "features/engagement/engagement_routes.h"

#include "features/engagement/presentation/rewards_page.h"
#include "features/engagement/social_tasks/presentation/social_task_detail_page.h"
#include "features/engagement/social_tasks/presentation/social_task_submissions_page.h"
#include "features/engagement/social_tasks/presentation/social_tasks_view.h"
#include "router/route.h"

using namespace Qt::StringLiterals;

namespace socialtasks {

QString SocialTaskPaths::detail(qint64 taskId) { return u"/social-tasks/"_s + QString::number(taskId); }

QList<RouteDef> socialTaskRoutes() {
    return {{QStringView(SocialTaskPaths::submissions).toString(),
             [](ProviderContainer& c, const RouteMatch&) -> QWidget* { return new SocialTaskSubmissionsPage(c); }},
            {QStringView(SocialTaskPaths::detailPattern).toString(),
             [](ProviderContainer& c, const RouteMatch& m) -> QWidget* {
                 // The name "id" must match the ":id" placeholder in detailPattern.
                 // "/social-tasks/7" gives 7.
                 return new SocialTaskDetailPage(c, m.intParam(u"id"_s).value_or(0));
             }}};
}

QWidget* makeSocialTasksView(ProviderContainer& container, QWidget* parent) {
    return new SocialTasksView(container, parent);
}

}  // namespace socialtasks

namespace engagement {

QList<RouteDef> engagementRoutes() {
    // Makes a page factory for one tab. The tab is captured by value because the factory lives on
    // in the returned list after this call ends.
    auto rewards = [](int tab) {
        return [tab](ProviderContainer& c, const RouteMatch&) -> QWidget* { return new RewardsPage(c, tab); };
    };
    QList<RouteDef> routes{
        {QStringView(socialtasks::SocialTaskPaths::rewards).toString(), rewards(RewardsPage::tasksTab)},
        {QStringView(EngagementPaths::socialTasks).toString(), rewards(RewardsPage::tasksTab)}};
    routes << socialtasks::socialTaskRoutes();
    routes << RouteDef{QStringView(EngagementPaths::ugc).toString(), rewards(RewardsPage::videoTab)};
    return routes;
}

}  // namespace engagement
