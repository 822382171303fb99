/*
 * Tests the page of one task and the page of submissions against a service whose answers are set
 * by hand. Each test sets the answers first, then builds a page on the rig's container and checks
 * its widgets or its model. For a failure the service gets two answers, a 403 and then a good one,
 * and a click on the retry button leads from the first to the second. The helpers build a page
 * from a path, as a router would, and read one role of all rows as texts.
 */
#include "features/engagement/social_tasks/presentation/social_task_detail_page.h"
#include "features/engagement/social_tasks/presentation/social_task_submissions_page.h"

#include "core/state/container.h"
#include "features/engagement/engagement_routes.h"
#include "features/engagement/social_tasks/presentation/social_task_detail.h"
#include "features/engagement/social_tasks/presentation/social_task_pages_test_support.h"
#include "features/engagement/social_tasks/presentation/social_task_widgets.h"
#include "features/engagement/social_tasks/presentation/submission_list_model.h"
#include "router/route.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/table_header_row.h"
#include "testkit/test_registry.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace socialtasks;
using namespace socialtaskstest;

namespace {

// Takes the first route whose pattern has as many parts as the path and the same fixed parts; a
// part with a colon takes any text and stores it under its name without the colon. The caller owns
// the page. Null when no route fits.
QWidget* buildRoute(ProviderContainer& c, const QString& path) {
    for (const RouteDef& route : socialTaskRoutes()) {
        // Made anew for each route, so parameters taken from a pattern that failed halfway do not
        // reach the next one.
        RouteMatch m;
        m.pattern = route.pattern;
        m.path = m.location = path;
        const QStringList want = route.pattern.split(u'/'), got = path.split(u'/');
        // The leading slash gives an empty first part: "/social-tasks/5" splits into "",
        // "social-tasks" and "5". Equal lengths also keep got[i] within range below.
        if (want.size() != got.size()) continue;
        bool fits = true;
        for (qsizetype i = 0; i < want.size() && fits; ++i) {
            if (want[i].startsWith(u':'))
                m.params.insert(want[i].mid(1), got[i]);
            else
                fits = want[i] == got[i];
        }
        if (fits) return route.build(c, m);
    }
    return nullptr;
}

// A missing value and an empty text both come out as an empty string, so the checks cannot tell
// them apart.
QStringList modelColumn(const SubmissionListModel* model, int role) {
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r) out << model->index(r).data(role).toString();
    return out;
}

}  // namespace

class SocialTaskPagesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // The last test sets no language and expects Uzbek texts, so it depends on this reset after
    // the Russian ones.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // The first matching route wins: "submissions" is never read as an id, and an id that is
    // no number is task 0, which no task has.
    void theRoutesBuildTheirPages() {
        UiRig ui;
        ui.rig.tasks(Json::array({taskJson(5, "Besh")}));
        std::unique_ptr<QWidget> submissions(buildRoute(ui.container(), u"/social-tasks/submissions"_s));
        QVERIFY(qobject_cast<SocialTaskSubmissionsPage*>(submissions.get()));
        std::unique_ptr<QWidget> five(buildRoute(ui.container(), u"/social-tasks/5"_s));
        QCOMPARE(qobject_cast<SocialTaskDetailPage*>(five.get())->taskId(), 5);
        std::unique_ptr<QWidget> word(buildRoute(ui.container(), u"/social-tasks/abc"_s));
        QCOMPARE(qobject_cast<SocialTaskDetailPage*>(word.get())->taskId(), 0);
    }

    void theTaskPage() {
        l10n::setLanguage(u"ru");
        UiRig ui;
        // Given out in turn: the first load gets the 403, the retry gets the list with task 5.
        ui.rig.service.sequence(
            "GET", tasksRoute,
            {devserver::Reply::json(403, Json{{"message", "Server xatosi"}}),
             devserver::Reply::json(200, Json{{"data", Json::array({taskJson(5, "Besh", 15000)})}})});
        auto* page = ui.show(new SocialTaskDetailPage(ui.container(), 5));
        QCOMPARE(page->frame()->titleLabel()->text(), u"Задания"_s);
        QVERIFY(!page->frame()->backButton()->isVisible());
        QCOMPARE(page->stack()->page(), AsyncStack::Page::Error);
        QTest::mouseClick(page->stack()->errorView()->retryButton(), Qt::LeftButton);
        ui.settle();
        QVERIFY(page->detail()->isVisible());
        QCOMPARE(page->detail()->titleLabel()->text(), u"Besh"_s);
        QCOMPARE(page->detail()->rewardChip()->text(), u"+15 000 UZS"_s);

        ui.nav.poppable = true;
        // The list holds only task 5, so 999 is a good answer without the task: the page shows its
        // note and not the error view. The back button is there this time, since poppable was set
        // before the page was built.
        auto* missing = new SocialTaskDetailPage(ui.container(), 999);
        delete page;
        ui.show(missing);
        QVERIFY(missing->emptyLabel()->isVisible());
        QCOMPARE(missing->emptyLabel()->text(), u"Пока заданий нет"_s);
        QCOMPARE(missing->frame()->titleLabel()->text(), u"Задания"_s);
        QTest::mouseClick(missing->frame()->backButton(), Qt::LeftButton);
        // Going back is a single pop, not a move to some fixed location.
        QCOMPARE(ui.nav.moves(), QStringList{u"<pop>"_s});
    }

    // In the order sent; the reward only once approved; the reason only of a rejection.
    void theSubmissionsTable() {
        l10n::setLanguage(u"ru");
        UiRig ui;
        Json approved = submissionJson(1, "approved", "Kanal");
        Json pending = submissionJson(2, "pending", "Like");
        pending["note"] = "Bosdim";
        Json rejected = submissionJson(3, "rejected", "Repost");
        rejected["rejection_reason"] = "Username ko'rinmayapti";
        // An entry with an unknown state and without task, reward or date still has to give a row:
        // it reads as waiting for review, with dashes for the title, the reward and the date.
        Json odd = submissionJson(4, "in_review");
        odd.erase("task");
        odd["reward_amount"] = nullptr;
        odd["submitted_at"] = nullptr;
        approved["reward_amount"] = 15000;
        ui.rig.service.reply(
            "GET", submissionsRoute,
            devserver::Reply::json(200, Json{{"data", Json::array({approved, pending, rejected, odd})}}));
        auto* page = ui.show(new SocialTaskSubmissionsPage(ui.container()));
        QCOMPARE(page->frame()->titleLabel()->text(), u"Мои отправки"_s);
        QStringList heads;
        for (int i = 0; i < 4; ++i) heads << page->table().header->label(i)->text();
        QCOMPARE(heads, (QStringList{u"Задание"_s, u"Статус"_s, u"Награда, UZS"_s, u"Дата"_s}));
        const SubmissionListModel* m = page->model();
        // Checks the model's indexes, parents and row counts against Qt's rules when it is
        // attached and on later changes, and reports a breach as a failure of this test.
        QAbstractItemModelTester tester(page->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(modelColumn(m, Qt::DisplayRole), (QStringList{u"Kanal"_s, u"Like"_s, u"Repost"_s, u"—"_s}));
        QCOMPARE(modelColumn(m, SubmissionListModel::StateTextRole),
                 (QStringList{u"Подтверждено"_s, u"На проверке"_s, u"Отклонено"_s, u"На проверке"_s}));
        // The currency stands in the column's head, so the cell has the bare "+15 000", where the
        // chip of a task reads "+15 000 UZS".
        QCOMPARE(modelColumn(m, SubmissionListModel::RewardRole), (QStringList{u"+15 000"_s, u"—"_s, u"—"_s, u"—"_s}));
        QCOMPARE(modelColumn(m, SubmissionListModel::ReasonRole),
                 (QStringList{QString(), QString(), u"Username ko'rinmayapti"_s, QString()}));
        // A missing note stays an empty text, unlike a missing title or date, which becomes a
        // dash.
        QCOMPARE(modelColumn(m, SubmissionListModel::NoteRole),
                 (QStringList{QString(), u"Bosdim"_s, QString(), QString()}));
        QCOMPARE(modelColumn(m, SubmissionListModel::DateRole).last(), u"—"_s);
        QCOMPARE(modelColumn(m, SubmissionListModel::DateRole).first(), u"01.03.2025 10:00"_s);
        QVERIFY(page->table().list->isVisible());
    }

    void noSubmissionsAndAFailure() {
        UiRig ui;
        ui.rig.service.sequence("GET", submissionsRoute,
                                {devserver::Reply::json(403, Json{{"message", "Server xatosi"}}),
                                 devserver::Reply::json(200, Json{{"data", Json::array()}})});
        auto* page = ui.show(new SocialTaskSubmissionsPage(ui.container()));
        QCOMPARE(page->table().body->page(), AsyncStack::Page::Error);
        // The service's own message is shown word for word.
        QCOMPARE(page->table().body->errorView()->message(), u"Server xatosi"_s);
        QTest::mouseClick(page->table().body->errorView()->retryButton(), Qt::LeftButton);
        ui.settle();
        // An empty list is a good answer: the table shows its empty state, which is apart from the
        // error page seen before the retry.
        QVERIFY(page->table().empty->isVisible());
        QCOMPARE(page->table().empty->title(), u"Hali vazifa yubormagansiz"_s);
    }
};

BEXLORA_TEST(SocialTaskPagesTest)
#include "social_task_pages_test.moc"
