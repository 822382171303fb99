// The road a new user walks on the demo service: the rewards page opened, the ambassador
// programme chosen, the approved video's story link sent and its bonus credited, then the
// showcase browsed: one video played, marked useful, another reported. The submissions, the
// share dialog with an invalid link and the showcase are saved as pictures at the smallest and
// a wide window in both languages (build/screenshots/ugc_*.png).
#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/state/container.h"
#include "devserver/demo/ugc.h"
#include "features/engagement/presentation/rewards_page.h"
#include "features/engagement/ugc/presentation/ugc_view.h"
#include "features/engagement/ugc/presentation/ugc_view_showcase.h"
#include "features/engagement/ugc/presentation/ugc_view_submissions.h"
#include "features/engagement/ugc/presentation/ugc_view_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/page_tab_bar.h"
#include "shared/widgets/remote_images.h"
#include "shared/widgets/text_field.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace ugc;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

struct UgcDemoUi : ugcviewtest::UiRig {
    explicit UgcDemoUi(QSize window = {1280, 800}) : ugcviewtest::UiRig(true, window) {}
    // Opens on the tasks tab, and the tests switch to the videos themselves. submissions() and
    // showcase() go through page, so they may be called only after this.
    engagement::RewardsPage* openRewards() {
        page = show(new engagement::RewardsPage(container(), engagement::RewardsPage::tasksTab));
        return page;
    }
    // The inner tabs are found by type among the view's children, which works as long as the view
    // holds one of each.
    MySubmissionsTab* submissions() const { return page->videoView()->findChild<MySubmissionsTab*>(); }
    ShowcaseTab* showcase() const { return page->videoView()->findChild<ShowcaseTab*>(); }
    // Looks the video up by its id, since a reload may change its place. Gives -1 when it isn't in
    // the list, which the tests also use to wait for it.
    int submissionRow(qint64 id) const {
        const UgcSubmissionListModel* m = submissions()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r).data(UgcSubmissionListModel::IdRole).toLongLong() == id) return r;
        return -1;
    }
    // Mouse events of an item view go to its viewport, and visualRect() gives rectangles in the
    // viewport's coordinates, so the two match without any mapping.
    void clickRow(QListView* list, const QRect& rect) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        settle();
    }
    // Share and withdraw are painted by a delegate and are no widgets of their own. Asking the
    // delegate's own layout function for their rectangles makes the click follow any change of the
    // row's layout.
    UgcSubmissionRowLayout rowLayout(int r) const {
        QListView* list = submissions()->list();
        return UgcSubmissionRowDelegate::layoutFor(list->visualRect(submissions()->model()->index(r)));
    }
    // The layout depends on the tile size and on whether the card has a city, so both are taken
    // from the live delegate and model before a part of the card is clicked.
    UgcShowcaseCardLayout cardLayout(int r) const {
        const QModelIndex i = showcase()->model()->index(r);
        return UgcShowcaseCardDelegate::layoutFor(showcase()->grid()->visualRect(i), showcase()->delegate()->tileSize(),
                                                  !i.data(UgcShowcaseGridModel::CityRole).toString().isEmpty());
    }
    // Null when no dialog is open and also when the open one is of another kind, so one QVERIFY
    // checks both.
    UgcShareProofDialog* shareDialog() const {
        return dialog() ? qobject_cast<UgcShareProofDialog*>(dialog()->content()) : nullptr;
    }
    engagement::RewardsPage* page = nullptr;
};

// The same id stands for the video among the user's submissions and in the showcase, which lets a
// test follow it from one list to the other.
constexpr qint64 ugcDemoApprovedId = 801;

}  // namespace

class UgcViewDemoTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    void aNewUserSharesAndBrowses() {
        l10n::setLanguage(u"ru");
        UgcDemoUi ui;
        ui.openRewards();
        QCOMPARE(ui.page->titleLabel()->text(), u"Задания и награды"_s);
        ui.page->setCurrentTab(engagement::RewardsPage::videoTab);
        ui.page->videoView()->setCurrentTab(1);
        // The list has to be laid out before its rows are measured, or the click further down
        // would be aimed at an empty rectangle.
        ui.settle();
        const int row = ui.submissionRow(ugcDemoApprovedId);
        QVERIFY(row >= 0);
        const QModelIndex approved = ui.submissions()->model()->index(row);
        QCOMPARE(approved.data(UgcSubmissionListModel::StatusTextRole).toString(), u"Одобрено"_s);
        QCOMPARE(approved.data(UgcSubmissionListModel::AmountRole).toString(), u"+30 000 UZS"_s);
        QVERIFY(approved.data(UgcSubmissionListModel::CanShareRole).toBool());

        ui.clickRow(ui.submissions()->list(), ui.rowLayout(row).share);
        UgcShareProofDialog* d = ui.shareDialog();
        QVERIFY(d);
        QTest::keyClicks(d->linkField()->edit(), u"https://t.me/aziza_market/s/7"_s);
        // Return in the field sends the form, so this road covers the keyboard; the dialog must
        // then close by itself.
        QTest::keyClick(d->linkField()->edit(), Qt::Key_Return);
        QVERIFY(ui.runUntil([&] { return !ui.dialog(); }));
        QCOMPARE(ui.toasts(), QStringList{u"Ваша публикация отправлена на проверку"_s});
        // The row is searched for afresh in every poll: the list may be empty for a moment while
        // it reloads, and a QModelIndex kept across such a change would no longer be valid.
        QVERIFY(ui.runUntil([&] {
            const int r = ui.submissionRow(ugcDemoApprovedId);
            return r >= 0 && ui.submissions()->model()->index(r).data(UgcSubmissionListModel::ShareLineRole) ==
                                 u"Публикация на проверке"_s;
        }));
        // Ten seconds later the service has credited the bonus; F5 shows it.
        ui.rig.serviceClock.advance(10'000);
        // The page isn't expected to notice the credit by itself; moving the service's clock and
        // then reloading is what brings the new state in.
        ui.submissions()->reload();
        QVERIFY(ui.runUntil([&] {
            const int r = ui.submissionRow(ugcDemoApprovedId);
            return r >= 0 && ui.submissions()->model()->index(r).data(UgcSubmissionListModel::ShareLineRole) ==
                                 u"Бонус 2x начислен"_s;
        }));
        const QModelIndex credited = ui.submissions()->model()->index(ui.submissionRow(ugcDemoApprovedId));
        // The row showed 30 000 before the link was sent, so the credited bonus adds 50 000 to the
        // amount.
        QCOMPARE(credited.data(UgcSubmissionListModel::AmountRole).toString(), u"+80 000 UZS"_s);

        // The showcase: posters from the demo, one played, marked useful, another reported.
        ui.page->videoView()->setCurrentTab(2);
        ui.settle();
        ShowcaseTab* showcase = ui.showcase();
        // Three cards are needed: the first is played and marked useful, the second and the third
        // are reported.
        QVERIFY(ui.runUntil([&] { return showcase->model()->rowCount() >= 3; }));
        const QString poster = showcase->model()->index(0).data(UgcShowcaseGridModel::PosterRole).toString();
        // The poster is fetched separately from the list, so the rows being there doesn't yet mean
        // that its picture has arrived.
        QVERIFY(ui.runUntil([&] { return !showcase->delegate()->images()->image(poster).isNull(); }));
        // Taken before the click, so the check is for exactly one view more whatever number the
        // demo starts with.
        const qint64 views = showcase->model()->index(0).data(UgcShowcaseGridModel::ViewsRole).toLongLong();
        ui.clickRow(showcase->grid(), ui.cardLayout(0).picture);
        QCOMPARE(ui.opened.size(), 1);
        QVERIFY(ui.opened.first().endsWith(u".mp4"_s));
        QVERIFY(ui.runUntil([&] {
            return showcase->model()->index(0).data(UgcShowcaseGridModel::ViewsRole).toLongLong() == views + 1;
        }));
        // Read after the view count has settled and before the mark is set, so the difference of
        // one belongs to the mark alone.
        const qint64 useful = showcase->model()->index(0).data(UgcShowcaseGridModel::UsefulCountRole).toLongLong();
        ui.clickRow(showcase->grid(), ui.cardLayout(0).useful);
        QVERIFY(
            ui.runUntil([&] { return showcase->model()->index(0).data(UgcShowcaseGridModel::IsUsefulRole).toBool(); }));
        QCOMPARE(showcase->model()->index(0).data(UgcShowcaseGridModel::UsefulCountRole).toLongLong(), useful + 1);

        ui.clickRow(showcase->grid(), ui.cardLayout(1).report);
        QVERIFY(ui.dialog());
        QTest::mouseClick(ui.dialog()->content()->findChild<QPushButton*>(u"misleading"_s), Qt::LeftButton);
        // The whole list of toasts is compared, so a second message beside the thanks would keep
        // this from passing.
        QVERIFY(ui.runUntil([&] { return ui.toasts() == QStringList{u"Спасибо, ваша жалоба принята"_s}; }));
        // With the demo's switch on, the service refuses and says why (in the language the program
        // sends, Uzbek here).
        const QString path = devserver::demoUgcSwitchRoute;
        // The request goes through the page's own container, so the switch is set on the very
        // service that will get the next report.
        auto flip = [path](RequestClient& c) { return c.post(path, Json{{"report_fails", true}}); };
        // The answer's content isn't needed; the call asks for a parser, so this one returns an
        // empty value and success alone is checked.
        auto ignore = [](const Json&) { return Unit{}; };
        QVERIFY(ui.rig.run(ui.container().read(apiClientProvider).call(flip, ignore))->isSuccess());
        // A card not yet reported is used, so the refusal comes from the switch and not from an
        // earlier report of the same video.
        ui.clickRow(showcase->grid(), ui.cardLayout(2).report);
        QVERIFY(ui.dialog());
        QTest::mouseClick(ui.dialog()->content()->findChild<QPushButton*>(u"spam"_s), Qt::LeftButton);
        QVERIFY(ui.runUntil([&] {
            return ui.toasts() == QStringList{u"Shikoyatlar hozir qabul qilinmayapti, keyinroq urinib ko'ring"_s};
        }));
    }

    void aWithdrawnVideoLeavesTheShowcase() {
        l10n::setLanguage(u"ru");
        UgcDemoUi ui;
        ui.openRewards();
        ui.page->setCurrentTab(engagement::RewardsPage::videoTab);
        ui.page->videoView()->setCurrentTab(2);
        ui.settle();
        // The video has to be in the showcase first; without this, its absence at the end would
        // prove nothing.
        QVERIFY(ui.runUntil([&] { return ui.showcase()->model()->rowOf(ugcDemoApprovedId) >= 0; }));
        ui.page->videoView()->setCurrentTab(1);
        ui.settle();
        const int row = ui.submissionRow(ugcDemoApprovedId);
        QVERIFY(ui.submissions()->model()->index(row).data(UgcSubmissionListModel::ShowcasedRole).toBool());
        ui.clickRow(ui.submissions()->list(), ui.rowLayout(row).withdraw);
        QVERIFY(ui.dialog());
        QTest::mouseClick(ui.dialog()->content()->findChild<AppButton*>(u"confirmButton"_s), Qt::LeftButton);
        // The video must stay in the user's own list and lose just its showcase mark, hence the
        // check for the row beside the one for the mark.
        QVERIFY(ui.runUntil([&] {
            const int r = ui.submissionRow(ugcDemoApprovedId);
            return r >= 0 && !ui.submissions()->model()->index(r).data(UgcSubmissionListModel::ShowcasedRole).toBool();
        }));
        // Reloaded by hand, so the last check is on what the service lists now and not on what the
        // grid still held.
        ui.showcase()->reload();
        QVERIFY(ui.runUntil([&] { return ui.showcase()->model()->rowOf(ugcDemoApprovedId) < 0; }));
    }

    void noTextIsCutOff_data() { testkit::addWindowRows(); }
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        UgcDemoUi ui(testkit::pageSizeIn(window));
        const QString size = QString::number(window.width()) + u'_' + language;
        QStringList problems;
        // Problems pile up over all states and are judged at the end of the row, so one failure
        // message names every one of them.
        auto check = [&](const QString& name) {
            problems << testkit::textFitProblems(ui.host.window.get()) << testkit::squeezedButtons(ui.host.window.get())
                     << testkit::widerThanTheirView(ui.host.window.get());
            QVERIFY(!testkit::saveScreenshot(ui.host.window.get(), u"ugc_%1_%2"_s.arg(name, size)).isEmpty());
        };
        ui.openRewards();
        check(u"rewards_tasks"_s);
        ui.page->setCurrentTab(engagement::RewardsPage::videoTab);
        ui.page->videoView()->setCurrentTab(1);
        ui.settle();
        QVERIFY(ui.submissionRow(ugcDemoApprovedId) >= 0);
        check(u"submissions"_s);

        ui.clickRow(ui.submissions()->list(), ui.rowLayout(ui.submissionRow(ugcDemoApprovedId)).share);
        UgcShareProofDialog* d = ui.shareDialog();
        QVERIFY(d);
        // The same link was accepted in the first test, where this segment wasn't pressed. With
        // Instagram chosen a t.me address doesn't fit, so the send button must stay disabled and
        // the picture shows the error.
        QTest::keyClick(d->instagramSegment(), Qt::Key_Space);
        QTest::keyClicks(d->linkField()->edit(), u"https://t.me/aziza_market/s/7"_s);
        QVERIFY(!d->sendButton()->isEnabled());
        ui.settle();
        check(u"share_invalid"_s);
        // The dialog has to be gone before the next tab is pictured, or it would cover the
        // showcase.
        QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
        ui.settle();

        ui.page->videoView()->setCurrentTab(2);
        ShowcaseTab* showcase = ui.showcase();
        // The picture waits for the posters of all rows, so no card is saved half loaded. The row
        // count comes first because the loop would pass at once on an empty grid.
        QVERIFY(ui.runUntil([&] {
            if (showcase->model()->rowCount() < 3) return false;
            for (int r = 0; r < showcase->model()->rowCount(); ++r)
                if (showcase->delegate()
                        ->images()
                        ->image(showcase->model()->index(r).data(UgcShowcaseGridModel::PosterRole).toString())
                        .isNull())
                    return false;
            return true;
        }));
        ui.settle();
        check(u"showcase"_s);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

BEXLORA_TEST(UgcViewDemoTest)
#include "ugc_view_demo_test.moc"
