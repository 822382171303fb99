#pragma once
// Where the reward pages are, the routes of the social task pages, and all the reward routes.
#include <QtCore/QList>
#include <QtCore/QString>

class ProviderContainer;
class QWidget;
struct RouteDef;

namespace socialtasks {

struct SocialTaskPaths {
    static constexpr auto rewards = u"/rewards";
    static constexpr auto submissions = u"/social-tasks/submissions";
    static constexpr auto detailPattern = u"/social-tasks/:id";

    // "/social-tasks/7".
    static QString detail(qint64 taskId);
};

// The submissions page, then one task's page (so "submissions" is never read as an id); an id
// that is not a number opens the page of task 0, which no task has.
QList<RouteDef> socialTaskRoutes();

}  // namespace socialtasks

namespace engagement {

struct EngagementPaths {
    static constexpr auto socialTasks = u"/social-tasks";
    static constexpr auto ugc = u"/ugc";
};

// The rewards page on the tasks tab (rewards, social-tasks), the submissions, one task, then the
// rewards page on the video tab (ugc).
QList<RouteDef> engagementRoutes();

}  // namespace engagement

namespace socialtasks {

// The tasks tab with its detail, for the rewards page.
QWidget* makeSocialTasksView(ProviderContainer& container, QWidget* parent = nullptr);

}  // namespace socialtasks
