/*
 * Drives the tasks view through a real window against scripted service replies. Each test sets the
 * reply first, opens the view or reloads it, lets the work settle and then reads the widgets, the
 * model's roles or what the rig wrote down. Mouse and key events are sent to the widgets
 * themselves, so the signal wiring is tested along with the drawing. The language is shared by all
 * the tests and is put back after each.
 */
#include "features/engagement/social_tasks/presentation/social_tasks_view.h"

#include "core/state/container.h"
#include "features/engagement/social_tasks/presentation/social_task_detail.h"
#include "features/engagement/social_tasks/presentation/social_task_list_model.h"
#include "features/engagement/social_tasks/presentation/social_task_pages_test_support.h"
#include "features/engagement/social_tasks/presentation/social_task_widgets.h"
#include "features/engagement/social_tasks/presentation/task_submit_dialog.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/error_view.h"
#include "testkit/test_registry.h"
#include "theme/icons.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace socialtasks;
using namespace socialtaskstest;

namespace {

// The rig with the view in its window. open() has to come before the other helpers, which go
// through the view pointer; it is null until then.
struct ViewUi : UiRig {
    SocialTasksView* open() {
        view = show(new SocialTasksView(container()));
        return view;
    }
    SocialTaskDetail* detail() const { return view->detail(); }
    // Empty when the detail holds no task, so a comparison fails cleanly instead of reading
    // through null.
    QString shownTitle() const { return detail()->task() ? detail()->task()->title : QString(); }
    QStringList rowStates() const {
        QStringList out;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            out << view->model()->index(r).data(SocialTaskListModel::StateTextRole).toString();
        return out;
    }
    // The reply has to be in place before the reload asks for it, and the checks need the wait at
    // the end.
    void reload(Json list) {
        rig.tasks(std::move(list));
        view->reload();
        settle();
    }
    SocialTasksView* view = nullptr;
};

// Works on its own copy and returns it, so the caller's task stays without steps.
Json withSteps(Json task, Json steps) {
    task["steps"] = std::move(steps);
    return task;
}

}  // namespace

class SocialTasksViewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Runs after each test, a failed one too; some tests switch to Russian while others compare
    // Uzbek texts.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // The first task shows untapped; the arrows and a click choose another; a chosen task gone
    // after a reload gives way to the first.
    void theSelectionFallsBackToTheFirst() {
        ViewUi ui;
        // Nothing is chosen yet, so this task is shown by the fallback to row 0.
        ui.rig.tasks(Json::array({taskJson(1, "Bir")}));
        ui.open();
        QCOMPARE(ui.shownTitle(), u"Bir"_s);
        QVERIFY(ui.view->model()->index(0).data(SocialTaskListModel::SelectedRole).toBool());

        ui.reload(Json::array({taskJson(1, "Bir"), taskJson(2, "Ikki"), taskJson(3, "Uch")}));
        // Attached once there are rows, it checks the model through the moves and the reload below
        // and reports a breach as a test failure.
        QAbstractItemModelTester tester(ui.view->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        ui.view->list()->setFocus();
        // Moves from row 0, which render() made current without a signal, to row 1.
        QTest::keyClick(ui.view->list(), Qt::Key_Down);
        QCOMPARE(ui.shownTitle(), u"Ikki"_s);
        const QRect third = ui.view->list()->visualRect(ui.view->model()->index(2));
        // visualRect() is in the viewport's coordinates, so the click goes to the viewport and not
        // to the list around it.
        QTest::mouseClick(ui.view->list()->viewport(), Qt::LeftButton, {}, third.center());
        QCOMPARE(ui.shownTitle(), u"Uch"_s);
        QVERIFY(ui.view->model()->index(2).data(SocialTaskListModel::SelectedRole).toBool());
        // The mark has to leave the old row as well as reach the new one.
        QVERIFY(!ui.view->model()->index(1).data(SocialTaskListModel::SelectedRole).toBool());

        // Task 3, the chosen one, is missing from this reply.
        ui.reload(Json::array({taskJson(4, "To'rt"), taskJson(2, "Ikki")}));
        QCOMPARE(ui.shownTitle(), u"Ikki"_s);
        // The view's current index has to follow the fallback, or the next arrow key would start
        // from the wrong place.
        QCOMPARE(ui.view->list()->currentIndex().row(), 0);
    }

    void anEmptyListAndAFailedLoad() {
        ViewUi ui;
        // The replies are used in order: the first load gets the 403, the retry the empty list.
        ui.rig.service.sequence("GET", tasksRoute,
                                {devserver::Reply::json(403, Json{{"message", "Server xatosi"}}),
                                 devserver::Reply::json(200, Json{{"data", Json::array()}})});
        ui.open();
        QCOMPARE(ui.view->stack()->page(), AsyncStack::Page::Error);
        QCOMPARE(ui.view->stack()->errorView()->message(), u"Server xatosi"_s);
        // The button runs the callback the view gave its stack, which is reload().
        QTest::mouseClick(ui.view->stack()->errorView()->retryButton(), Qt::LeftButton);
        ui.settle();
        QCOMPARE(ui.view->stack()->page(), AsyncStack::Page::Content);
        QVERIFY(ui.view->emptyLabel()->isVisible());
        QCOMPARE(ui.view->emptyLabel()->text(), u"Hozircha vazifalar yo'q"_s);

        // A failed reload keeps the list on screen.
        ui.reload(Json::array({taskJson(1, "Bir")}));
        // From here on the route fails, while the list with one task is already loaded.
        ui.rig.service.reply("GET", tasksRoute, devserver::Reply::json(403, Json{{"message", "Server xatosi"}}));
        // Sent to the list, a child of the view: the shortcut's context takes in the children.
        QTest::keyClick(ui.view->list(), Qt::Key_F5);
        ui.settle();
        QCOMPARE(ui.view->stack()->page(), AsyncStack::Page::Content);
        QCOMPARE(ui.shownTitle(), u"Bir"_s);
    }

    // Own steps hide the description; without them it shows with the five default steps.
    void theStepsAndTheDescription() {
        l10n::setLanguage(u"ru");
        ViewUi ui;
        // Two steps of its own, so neither the default steps nor the description may appear.
        ui.rig.tasks(Json::array({withSteps(taskJson(1, "Bir"), Json::array({"Oching", "Obuna bo'ling"}))}));
        ui.open();
        QVERIFY(!ui.detail()->descriptionLabel());
        QStringList steps;
        for (QLabel* l : ui.detail()->stepLabels()) steps << l->text();
        QCOMPARE(steps, (QStringList{u"Oching"_s, u"Obuna bo'ling"_s}));

        // The same id comes back without steps: the detail has to be rebuilt although the chosen
        // task is the same.
        ui.reload(Json::array({taskJson(1, "Bir")}));
        QVERIFY(ui.detail()->descriptionLabel() && ui.detail()->descriptionLabel()->isVisible());
        QCOMPARE(ui.detail()->descriptionLabel()->text(), u"Kanalga obuna bo'ling"_s);
        QCOMPARE(ui.detail()->stepLabels().size(), 5);
        QCOMPARE(ui.detail()->stepLabels().first()->text(), u"Откройте задание (перейдите к посту или каналу)"_s);
        QCOMPARE(ui.detail()->stepLabels().last()->text(), u"Отправьте скриншот и username"_s);
        // A change of language while it is shown.
        l10n::setLanguage(u"uz");
        // There is no settle() before this: the labels must already be in the new language. They
        // are asked for again, since the old ones may have been replaced.
        QCOMPARE(ui.detail()->stepLabels().first()->text(), u"Vazifani oching (post yoki kanalga o'ting)"_s);
        QCOMPARE(ui.detail()->submitButton()->text(), u"Yuborish"_s);
    }

    // Completion is read before rejection, in the list and in the detail's chip; the rejection
    // box shows whenever a reason came with a rejected proof.
    void theStatesOfATask_data() {
        // The names and types here must match the QFETCH lines of the test. An empty chip stands
        // for no chip at all, and its glyph of 0 is not compared.
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("approved");
        QTest::addColumn<bool>("rejected");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<int>("glyph");
        QTest::newRow("approved") << true << true << false << u"Выполнено"_s << u"Выполнено"_s
                                  << int(icons::checkCircle);
        QTest::newRow("waiting") << true << false << false << u"На проверке"_s << u"На проверке"_s
                                 << int(icons::hourglass);
        // Both flags are set: the chip tells of the new proof, while the box still gives the
        // reason for the old one.
        QTest::newRow("sent again after a rejection")
            << true << false << true << u"На проверке"_s << u"На проверке"_s << int(icons::hourglass);
        // Not completed, so there is no chip and the task can be sent again.
        QTest::newRow("rejected") << false << false << true << u"Отклонено"_s << QString() << 0;
        QTest::newRow("new") << false << false << false << QString() << QString() << 0;
    }
    void theStatesOfATask() {
        QFETCH(bool, completed);
        QFETCH(bool, approved);
        QFETCH(bool, rejected);
        QFETCH(QString, subtitle);
        QFETCH(QString, chip);
        QFETCH(int, glyph);
        l10n::setLanguage(u"ru");
        ViewUi ui;
        Json task = taskJson(1, "Bir");
        task["is_completed_by_user"] = completed;
        task["has_approved_submission"] = approved;
        task["has_rejected_submission"] = rejected;
        // Set in every row, also where nothing was rejected, so that the box is seen to depend on
        // the flag and not on the reason alone.
        task["last_rejection_reason"] = "Skrinshot xira";
        ui.rig.tasks(Json::array({task}));
        ui.open();
        QCOMPARE(ui.rowStates(), QStringList{subtitle});
        // The chip and the send button exclude each other: with one present the other must be
        // null, not just hidden.
        if (chip.isEmpty()) {
            QVERIFY(!ui.detail()->stateChip());
            QVERIFY(ui.detail()->submitButton() && ui.detail()->submitButton()->isVisible());
        } else {
            QVERIFY(!ui.detail()->submitButton());
            QCOMPARE(ui.detail()->stateChip()->text(), chip);
            // The chip gives a char16_t, the table holds an int.
            QCOMPARE(int(ui.detail()->stateChip()->glyph()), glyph);
        }
        QCOMPARE(ui.detail()->rejectionLabel() != nullptr, rejected);
        if (rejected) QCOMPARE(ui.detail()->rejectionLabel()->text(), u"Отклонено: Skrinshot xira"_s);
    }

    // The target and the video go to the system's opener; what it refuses, or a link of another
    // kind than the web's, tells so.
    void theLinksOpenOutside() {
        ViewUi ui;
        Json task = taskJson(1, "Bir", 15000);
        task["how_to_video_url"] = "https://youtu.be/howto";
        ui.rig.tasks(Json::array({task}));
        ui.open();
        // The chip and the row must show the amount in the same form: 15000 becomes "+15 000 UZS".
        QCOMPARE(ui.detail()->rewardChip()->text(), u"+15 000 UZS"_s);
        QCOMPARE(ui.view->model()->index(0).data(SocialTaskListModel::RewardRole).toString(), u"+15 000 UZS"_s);
        QTest::mouseClick(ui.detail()->doActionButton(), Qt::LeftButton);
        QTest::mouseClick(ui.detail()->videoButton(), Qt::LeftButton);
        QCOMPARE(ui.opened, (QStringList{u"https://t.me/bexlora_news"_s, u"https://youtu.be/howto"_s}));
        QVERIFY(ui.toasts().isEmpty());
        // The opener still notes the link but now answers false, which is what brings the toast.
        ui.openerTakes = false;
        QTest::mouseClick(ui.detail()->doActionButton(), Qt::LeftButton);
        QCOMPARE(ui.toasts(), QStringList{u"Havolani ochib bo'lmadi"_s});

        // The opener is willing again and its notes are cleared, so a link missing from them below
        // was stopped before it was asked.
        ui.openerTakes = true;
        ui.opened.clear();
        task["target_url"] = "file:///tmp/run.sh";
        // A null video takes its button away, unlike an empty target, which leaves the button
        // there but disabled.
        task["how_to_video_url"] = nullptr;
        ui.reload(Json::array({task}));
        QVERIFY(!ui.detail()->videoButton());
        QTest::mouseClick(ui.detail()->doActionButton(), Qt::LeftButton);
        QVERIFY(ui.opened.isEmpty());
        QCOMPARE(ui.toasts(), QStringList{u"Havolani ochib bo'lmadi"_s});
        task["target_url"] = "";
        ui.reload(Json::array({task}));
        QVERIFY(!ui.detail()->doActionButton()->isEnabled());
    }

    // "Send" opens the proof for this task with its name field; "My submissions" goes to them.
    void theSendAndTheSubmissionsButtons() {
        ViewUi ui;
        // The kind matters here: the dialog is expected to ask for the name field for this task.
        Json task = taskJson(7, "Story", 15000, "share_to_story");
        task["how_to_video_url"] = "https://youtu.be/howto";
        ui.rig.tasks(Json::array({task}));
        ui.open();
        QTest::mouseClick(ui.detail()->submitButton(), Qt::LeftButton);
        ui.settle();
        // Null when no dialog is open or its content is of another type; either way the next check
        // stops the test before the pointer is used.
        auto* dialog = ui.dialog() ? qobject_cast<TaskSubmitDialog*>(ui.dialog()->content()) : nullptr;
        QVERIFY(dialog);
        QCOMPARE(dialog->args().taskId, 7);
        QCOMPARE(dialog->args().title, u"Story"_s);
        QCOMPARE(dialog->args().rewardAmount, 15000.0);
        QCOMPARE(dialog->args().targetUrl.value_or(QString()), u"https://t.me/bexlora_news"_s);
        QCOMPARE(dialog->args().howToVideoUrl.value_or(QString()), u"https://youtu.be/howto"_s);
        // The description is left out of what the dialog is given, though the other fields are
        // passed on.
        QVERIFY(!dialog->args().description && dialog->args().requireHandle);
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        // The dialog has to be gone before the button in the view behind it is clicked.
        ui.settle();
        QVERIFY(!ui.dialog());
        QTest::mouseClick(ui.detail()->submissionsButton(), Qt::LeftButton);
        // The navigator only writes the move down, so the test sees the route and no page is
        // opened.
        QCOMPARE(ui.nav.moves(), QStringList{u"push /social-tasks/submissions"_s});
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
BEXLORA_TEST(SocialTasksViewTest)
#include "social_tasks_view_test.moc"
