// The road a new user walks on the demo service: the tasks tab opened, the story task read, its
// post opened, two screenshots sent with a handle, and the proof found waiting for review under
// "My submissions". The tab with its detail, the proof dialog with the service's refusal and the
// submissions are saved as pictures at the smallest and a wide window in both languages
// (build/screenshots/social_tasks_*.png).
#include "core/state/container.h"
#include "features/engagement/engagement_routes.h"
#include "features/engagement/social_tasks/presentation/social_task_detail.h"
#include "features/engagement/social_tasks/presentation/social_task_detail_page.h"
#include "features/engagement/social_tasks/presentation/social_task_list_model.h"
#include "features/engagement/social_tasks/presentation/social_task_pages_test_support.h"
#include "features/engagement/social_tasks/presentation/social_task_submissions_page.h"
#include "features/engagement/social_tasks/presentation/social_task_widgets.h"
#include "features/engagement/social_tasks/presentation/social_tasks_view.h"
#include "features/engagement/social_tasks/presentation/submission_list_model.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/text_field.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace socialtasks;
using namespace socialtaskstest;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

// The common rig with the steps of this walk. openTasks stores the view that choose works on, so
// it has to run first, and the view has to be alive for as long as choose is used.
struct DemoUi : UiRig {
    explicit DemoUi(QSize window = {1280, 800}) : UiRig(true, window) {}
    SocialTasksView* openTasks() {
        view = qobject_cast<SocialTasksView*>(show(makeSocialTasksView(container())));
        return view;
    }
    // Picks a task as a user does, by a click on its row, and tells whether the detail then shows
    // it. A title that no row bears gives false without a click.
    bool choose(const QString& title) {
        const int row = [&] {
            for (int r = 0; r < view->model()->rowCount(); ++r)
                if (view->model()->index(r).data().toString() == title) return r;
            return -1;
        }();
        if (row < 0) return false;
        // visualRect counts from the viewport's corner, so the click goes to the viewport and not
        // to the list. Nothing scrolls to the row first: it has to be in sight for the click to
        // land.
        const QRect rect = view->list()->visualRect(view->model()->index(row));
        QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, rect.center());
        settle();
        return view->detail()->task() && view->detail()->task()->title == title;
    }
    // A real picture, so the tiles show it.
    QString screenshot(const QString& name, QColor color) {
        QImage image(540, 960, QImage::Format_RGB32);
        image.fill(color);
        const QString path = rig.images.filePath(name);
        // save reports a failure only by its result; stopping here names the cause, where a path
        // without a file would fail later and less clearly.
        if (!image.save(path, "PNG")) qFatal("cannot write a picture");
        return path;
    }
    // Null both when no dialog is open and when the open one holds something else. It is looked up
    // anew on each call, so it follows the dialogs as they open and close.
    TaskSubmitDialog* proofDialog() const {
        return dialog() ? qobject_cast<TaskSubmitDialog*>(dialog()->content()) : nullptr;
    }
    SocialTasksView* view = nullptr;
};

// Has to equal the demo service's title letter for letter, since choose compares whole texts.
const QString storyTitle = u"Instagram story'da ulashing"_s;

}  // namespace

// Qt Test runs the private slots in their order, with initTestCase once at the start and cleanup
// after each test. As Q_OBJECT stands in a source file, the .moc has to be included at the end of
// it.
class SocialTaskPagesDemoTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // The language is global and outlives a test; cleanup also runs after a failed check, so no
    // test passes its language on to the next.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void aNewUserProvesAStory() {
        l10n::setLanguage(u"ru");
        DemoUi ui;
        ui.openTasks();
        QCOMPARE(ui.view->model()->rowCount(), 6);
        QVERIFY(ui.choose(storyTitle));
        SocialTaskDetail* detail = ui.view->detail();
        // This task has steps of its own, so there is no description label at all, rather than an
        // empty one.
        QVERIFY(!detail->descriptionLabel());
        QCOMPARE(detail->stepLabels().size(), 4);
        QTest::mouseClick(detail->doActionButton(), Qt::LeftButton);
        QCOMPARE(ui.opened, QStringList{u"https://www.instagram.com/p/bexlora-demo/"_s});

        QTest::mouseClick(detail->submitButton(), Qt::LeftButton);
        ui.settle();
        TaskSubmitDialog* proof = ui.proofDialog();
        QVERIFY(proof);
        // Typed without the @ sign; the request checked at the end of the test carries
        // @aziza_shop.
        QTest::keyClicks(proof->handleField()->edit(), u"aziza_shop"_s);
        // Has to be filled before the click on the add tile, which takes its files from here: two
        // paths give the two tiles counted below.
        ui.picked = {ui.screenshot(u"story.png"_s, QColor(0x7C3AED)),
                     ui.screenshot(u"profile.png"_s, QColor(0x229ED9))};
        QTest::mouseClick(proof->addTile(), Qt::LeftButton);
        ui.settle();
        QCOMPARE(proof->imageTiles().size(), 2);
        QTest::mouseClick(proof->sendButton(), Qt::LeftButton);
        // The answer comes some time after the click, so the closing of the dialog is waited for
        // and not checked at once.
        QVERIFY(ui.runUntil([&] { return !ui.dialog(); }));
        QCOMPARE(ui.toasts(), QStringList{u"Задание отправлено на проверку"_s});
        // The task now waits for review.
        QVERIFY(ui.runUntil([&] { return ui.view->detail()->stateChip() != nullptr; }));
        // The detail has to stay on the task just proved and not move to another one when the
        // state changes.
        QCOMPARE(ui.view->detail()->task()->title, storyTitle);
        QCOMPARE(ui.view->detail()->stateChip()->text(), u"На проверке"_s);

        QTest::mouseClick(ui.view->detail()->submissionsButton(), Qt::LeftButton);
        QCOMPARE(ui.nav.lastLocation(), u"/social-tasks/submissions"_s);
        // Built by hand on the same container, as the click above is checked only by the location
        // it asked for.
        auto* page = ui.show(new SocialTaskSubmissionsPage(ui.container()));
        const QModelIndex first = page->model()->index(0);
        QCOMPARE(first.data().toString(), storyTitle);
        QCOMPARE(first.data(SubmissionListModel::StateTextRole).toString(), u"На проверке"_s);
        QCOMPARE(first.data(SubmissionListModel::RewardRole).toString(), u"—"_s);
        const auto sent = ui.rig.service.lastRequest("POST", submitRoute);
        QVERIFY(sent);
        // Looks at what the service received, not at what the form showed: each picture is a field
        // of its own under the repeated name proofs[].
        QCOMPARE(formFields(sent->body), (Fields{{u"handle"_s, u"@aziza_shop"_s},
                                                 {u"proofs[]"_s, u"story.png"_s},
                                                 {u"proofs[]"_s, u"profile.png"_s}}));
    }

    void noTextIsCutOff_data() { testkit::addWindowRows(); }
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        DemoUi ui(testkit::pageSizeIn(window));
        // Goes into the picture's name: the list at a width of 1280 in ru is saved as
        // social_tasks_list_1280_ru. The width is that of the whole window, not of the page size
        // handed to the rig.
        const QString size = QString::number(window.width()) + u'_' + language;
        // Misfits are gathered over all the pictures and tested once at the end, so one bad page
        // does not keep the later ones from being measured and saved.
        QStringList problems;
        auto check = [&](const QString& name) {
            problems << testkit::textFitProblems(ui.host.window.get()) << testkit::squeezedButtons(ui.host.window.get())
                     << testkit::widerThanTheirView(ui.host.window.get());
            // QVERIFY leaves the function it stands in, here only the lambda: a picture that
            // cannot be saved fails the test, but the walk goes on to the next page.
            QVERIFY(!testkit::saveScreenshot(ui.host.window.get(), u"social_tasks_%1_%2"_s.arg(name, size)).isEmpty());
        };

        // The tab, on the rejected task, whose reason shows.
        ui.openTasks();
        QVERIFY(ui.choose(u"Postni repost qiling"_s));
        check(u"list"_s);
        // The proof as a banner opens it (no name field), refused by the service.
        openTaskSubmitDialog(ui.view, ui.container(),
                             TaskSubmitArgs{.taskId = 2,
                                            .title = storyTitle,
                                            .description = u"Bizning postimizni story'ingizga joylang"_s,
                                            .targetUrl = u"https://www.instagram.com/p/bexlora-demo/"_s,
                                            .howToVideoUrl = u"https://youtu.be/howto"_s,
                                            .rewardAmount = 15000,
                                            .requireHandle = false});
        ui.settle();
        TaskSubmitDialog* proof = ui.proofDialog();
        QVERIFY(proof);
        ui.picked = {ui.screenshot(u"a.png"_s, QColor(0xE1306C)), ui.screenshot(u"b.png"_s, QColor(0x17B26A)),
                     ui.screenshot(u"c.png"_s, QColor(0x229ED9))};
        QTest::mouseClick(proof->addTile(), Qt::LeftButton);
        ui.settle();
        QTest::mouseClick(proof->sendButton(), Qt::LeftButton);
        // A refusal leaves the dialog open, so the wait is for the end of the sending and not, as
        // in the walk above, for the dialog to close.
        QVERIFY(ui.runUntil([&] { return !proof->isBusy(); }));
        QVERIFY(proof->errorText());
        check(u"dialog_error"_s);
        QTest::mouseClick(proof->cancelButton(), Qt::LeftButton);
        ui.settle();
        // The proof from the detail, with its name field.
        QVERIFY(ui.choose(storyTitle));
        QTest::mouseClick(ui.view->detail()->submitButton(), Qt::LeftButton);
        ui.settle();
        QVERIFY(ui.proofDialog());
        // Sent with nothing filled in, which brings up the message checked next.
        QTest::mouseClick(ui.proofDialog()->sendButton(), Qt::LeftButton);
        ui.settle();
        // The message is scrolled into sight, also where the window leaves the form no room.
        QVERIFY(!ui.proofDialog()->errorLabel()->visibleRegion().isEmpty());
        check(u"dialog_handle"_s);
        QTest::mouseClick(ui.proofDialog()->cancelButton(), Qt::LeftButton);
        ui.settle();

        // Set before the pages are built: with a place to go back to they show their back button,
        // and the title has to fit beside it.
        ui.nav.poppable = true;
        auto* submissions = new SocialTaskSubmissionsPage(ui.container());
        // The old page goes before the next one is shown, so the measures and the picture cover
        // one page alone.
        delete ui.view;
        ui.show(submissions);
        check(u"submissions"_s);
        auto* task = new SocialTaskDetailPage(ui.container(), 1);
        delete submissions;
        ui.show(task);
        check(u"page"_s);
        // One line for each misfit, so a failure lists them all for this size and language.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

BEXLORA_TEST(SocialTaskPagesDemoTest)
#include "social_task_pages_demo_test.moc"
