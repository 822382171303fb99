/*
 * Tests the rewards page in two settings. RewardsUi shows a page built straight from the route
 * table, which suits checks of tabs, captions and recorded navigation. RewardsRouted runs the real
 * router over the same table, which is needed where going back or moving to another path must keep
 * or replace a page. Both answer the task list request from a test service, and the language,
 * which is shared by all the tests, is put back after each one.
 */
#include "features/engagement/presentation/rewards_page.h"

#include "core/state/container.h"
#include "features/engagement/engagement_routes.h"
#include "features/engagement/social_tasks/presentation/social_task_detail_page.h"
#include "features/engagement/social_tasks/presentation/social_task_submissions_page.h"
#include "features/engagement/social_tasks/presentation/social_tasks_view.h"
#include "features/engagement/social_tasks/social_tasks_test_support.h"
#include "features/engagement/ugc/presentation/ugc_view.h"
#include "features/engagement/ugc/presentation/ugc_view_test_support.h"
#include "router/route.h"
#include "router/router.h"
#include "router/router_view.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/page_tab_bar.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <memory>

#include <QtCore/QPointer>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace engagement;

namespace {

// The page of the first route that matches path, as the router would build it.
QWidget* rewardsRouteBuild(ProviderContainer& c, const QString& path, QString* pattern = nullptr) {
    // Routes are tried in table order, and the order decides between overlapping patterns:
    // "/social-tasks/submissions" also fits "/social-tasks/:id", so the fixed path has to come
    // first in the table.
    for (const RouteDef& route : engagementRoutes()) {
        RouteMatch m;
        m.pattern = route.pattern;
        m.path = m.location = path;
        // The leading slash gives an empty first part on both sides, so "/social-tasks/5" becomes
        // "", "social-tasks" and "5". Patterns with another number of parts are passed over, which
        // also keeps got[i] within range below.
        const QStringList want = route.pattern.split(u'/'), got = path.split(u'/');
        if (want.size() != got.size()) continue;
        bool fits = true;
        for (qsizetype i = 0; i < want.size() && fits; ++i) {
            // A part with a colon accepts whatever stands in its place and stores it under the
            // name without the colon: ":id" against "5" stores "5" as "id". Other parts must be
            // equal.
            if (want[i].startsWith(u':'))
                m.params.insert(want[i].mid(1), got[i]);
            else
                fits = want[i] == got[i];
        }
        if (!fits) continue;
        if (pattern) *pattern = route.pattern;
        return route.build(c, m);
    }
    // No route fits; a cast of this null in a test gives null too.
    return nullptr;
}

struct RewardsUi : ugcviewtest::UiRig {
    // One task, with id 5, is served, so a page asking for another id finds no match.
    RewardsUi() {
        rig.service.reply(
            "GET", socialtaskstest::tasksRoute,
            devserver::Reply::json(200, Json{{"data", Json::array({socialtaskstest::taskJson(5, "Besh")})}}));
    }
};

// The program's router over the reward routes alone, its pages shown in a window.
struct RewardsRouted {
    // The routing override is set before start(), and the router is first read after it, so the
    // router is built with this table.
    RewardsRouted() : rig(false) {
        Routing routing;
        routing.table.shell = engagementRoutes();
        routing.home = u"/rewards"_s;
        rig.extraOverrides = {routingProvider.overrideWithValue(routing)};
        rig.start();
        rig.signIn();
        rig.service.reply("GET", socialtaskstest::tasksRoute,
                          devserver::Reply::json(200, Json{{"data", Json::array()}}));
        view = std::make_unique<RouterView>(rig.container(), router());
        host.setContent(view.get());
    }
    // Taken out of its parent, the view belongs to the unique_ptr alone when that deletes it.
    ~RewardsRouted() {
        if (view) view->setParent(nullptr);
    }
    Router& router() { return rig.container().read(routerProvider); }
    // Null when the current page is of another type, such as the submissions page.
    RewardsPage* page() const { return qobject_cast<RewardsPage*>(view->currentPage()); }
    void settle() { rig.tc->settle(); }

    // Members are destroyed from last to first, so the view goes before the rig whose container
    // and router it uses.
    ugctest::Rig rig;
    widgettest::HostFixture host;
    std::unique_ptr<RouterView> view;
};

}  // namespace

class RewardsPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Runs after each test, even a failed one, so a test that switched to "ru" does not change the
    // texts the next one sees.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void theRoutesComeInTheirOrder() {
        QStringList patterns;
        for (const RouteDef& r : engagementRoutes()) patterns << r.pattern;
        QCOMPARE(patterns, (QStringList{u"/rewards"_s, u"/social-tasks"_s, u"/social-tasks/submissions"_s,
                                        u"/social-tasks/:id"_s, u"/ugc"_s}));
    }

    void eachPathOpensItsPage_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("tab");
        QTest::newRow("rewards") << u"/rewards"_s << 0;
        QTest::newRow("social-tasks") << u"/social-tasks"_s << 0;
        QTest::newRow("ugc") << u"/ugc"_s << 1;
    }
    void eachPathOpensItsPage() {
        QFETCH(QString, path);
        QFETCH(int, tab);
        RewardsUi ui;
        auto* page = qobject_cast<RewardsPage*>(ui.show(rewardsRouteBuild(ui.container(), path)));
        QVERIFY(page);
        QCOMPARE(page->currentTab(), tab);
        QCOMPARE(page->tasksView()->isVisible(), tab == 0);
        QCOMPARE(page->videoView()->isVisible(), tab == 1);
        QVERIFY(qobject_cast<socialtasks::SocialTasksView*>(page->tasksView()));
        // A new visit starts on its route's tab, whatever the last one showed.
        page->setCurrentTab(1 - tab);
        // The tab was just flipped, so the video view is visible exactly when the route started on
        // tab 0: 1 - 0 gives 1, the video tab, and 1 - 1 gives 0, the tasks tab.
        QCOMPARE(page->videoView()->isVisible(), tab == 0);
        auto* again = qobject_cast<RewardsPage*>(ui.show(rewardsRouteBuild(ui.container(), path)));
        QCOMPARE(again->currentTab(), tab);
    }

    void taskPathsOpenTheTaskPages() {
        l10n::setLanguage(u"ru");
        RewardsUi ui;
        // This page is built without being shown, so the unique_ptr has to delete it.
        std::unique_ptr<QWidget> submissions(rewardsRouteBuild(ui.container(), u"/social-tasks/submissions"_s));
        QVERIFY(qobject_cast<socialtasks::SocialTaskSubmissionsPage*>(submissions.get()));
        std::unique_ptr<QWidget> five(rewardsRouteBuild(ui.container(), u"/social-tasks/5"_s));
        QCOMPARE(qobject_cast<socialtasks::SocialTaskDetailPage*>(five.get())->taskId(), 5);
        auto* word = qobject_cast<socialtasks::SocialTaskDetailPage*>(
            ui.show(rewardsRouteBuild(ui.container(), u"/social-tasks/abc"_s)));
        QVERIFY(word);
        // "abc" is no number, and the page then holds id 0, which matches no served task and ends
        // in the empty text.
        QCOMPARE(word->taskId(), 0);
        QVERIFY(ui.runUntil([&] { return word->emptyLabel()->isVisible(); }));
        QCOMPARE(word->emptyLabel()->text(), u"Пока заданий нет"_s);
    }

    // Back from the submissions returns to the same page on the tab it showed; a new visit
    // starts on its route's tab.
    void backReturnsToThePage() {
        RewardsRouted r;
        r.router().start(u"/rewards"_s);
        r.settle();
        // A QPointer turns null if the page is deleted, so the comparison after the pop fails for
        // a rebuilt page instead of reading a dead one.
        QPointer<RewardsPage> first = r.page();
        QVERIFY(first);
        // The tab is moved off the one "/rewards" opens, otherwise a kept page and a fresh one
        // would look the same after going back.
        first->setCurrentTab(RewardsPage::videoTab);
        QTest::mouseClick(first->submissionsButton(), Qt::LeftButton);
        r.settle();
        QVERIFY(qobject_cast<socialtasks::SocialTaskSubmissionsPage*>(r.view->currentPage()));
        r.router().pop();
        r.settle();
        QCOMPARE(r.page(), first.data());
        QCOMPARE(first->currentTab(), int(RewardsPage::videoTab));
        r.router().go(u"/social-tasks"_s);
        r.settle();
        QVERIFY(r.page());
        QCOMPARE(r.page()->currentTab(), int(RewardsPage::tasksTab));
        r.router().go(u"/ugc"_s);
        r.settle();
        QCOMPARE(r.page()->currentTab(), int(RewardsPage::videoTab));
    }

    void theHeaderLeadsToTheSubmissions() {
        l10n::setLanguage(u"ru");
        RewardsUi ui;
        auto* page = ui.show(new RewardsPage(ui.container(), RewardsPage::tasksTab));
        QCOMPARE(page->titleLabel()->text(), u"Задания и награды"_s);
        QCOMPARE(page->tabBar()->tabText(0), u"Задания"_s);
        QCOMPARE(page->tabBar()->tabText(1), u"Программа амбассадоров"_s);
        QCOMPARE(page->submissionsButton()->text(), u"Мои отправки"_s);
        QTest::mouseClick(page->submissionsButton(), Qt::LeftButton);
        // Pushed, so that back returns to this page.
        QCOMPARE(ui.nav.moves(), QStringList{u"push /social-tasks/submissions"_s});
        // The page stays open during the switch, so the new captions can come only from its answer
        // to the language change.
        l10n::setLanguage(u"uz");
        ui.settle();
        QCOMPARE(page->submissionsButton()->text(), u"Mening yuborganlarim"_s);
        QCOMPARE(page->tabBar()->tabText(1), u"Ambassador dasturi"_s);
    }
};

BEXLORA_TEST(RewardsPageTest)
#include "rewards_page_test.moc"
