/*
 * Walks through sending a video, mostly by keyboard, on the real widgets of the three-tab view
 * while a scripted service answers. A test sets the campaign and the user's eligibility, opens the
 * view, then chooses a style card, a file and both consents, sends, and checks the widgets, the
 * tab's state and the form fields the service received. UgcTabUi holds the view and its first tab
 * and does the steps before sending. The clips are generated with a chosen length, and a reply can
 * be held back on the service's clock, so the tab can be looked at in the middle of an upload.
 */
#include "features/engagement/ugc/presentation/ugc_view.h"

#include "features/engagement/social_tasks/social_tasks_test_support.h"
#include "features/engagement/ugc/presentation/ugc_view_new_video.h"
#include "features/engagement/ugc/presentation/ugc_view_test_support.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/page_tab_bar.h"
#include "shared/widgets/progress_line.h"
#include "testkit/test_registry.h"

#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using ugc::UgcNewVideoTab;
using ugc::UgcTemplateCard;
using ugc::UgcView;
using ugctest::campaignJson;
using ugctest::eligibilityJson;
using ugcviewtest::ugcClipBytes;

namespace {

// The key on the widget, which has the focus as it would under the user's hand.
void ugcPress(QWidget* w, Qt::Key key = Qt::Key_Space) {
    // Qt gives a disabled widget neither the focus nor the key, so pressing one is a fair way to
    // show that it does nothing.
    w->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w, key);
}

struct UgcTabUi : ugcviewtest::UiRig {
    UgcTabUi() { l10n::setLanguage(u"ru"); }
    // The campaign has to be set before the view is made, because the tab loads it on opening. The
    // tab pointer belongs to the view and is valid only as long as the view is.
    UgcNewVideoTab* open(Json campaign, Json eligibility) {
        rig.campaign(std::move(campaign), std::move(eligibility));
        view = show(new UgcView(container()));
        tab = view->newVideoTab();
        return tab;
    }
    // The style chosen, the file picked and both consents ticked, all from the keyboard.
    void readyToSend(int card, const QString& path) {
        ugcPress(tab->cards().at(card));
        // The file the picker will return; it must be set before the pick button is pressed.
        picked = path;
        ugcPress(tab->pickButton());
        // The pick reaches the state only after some turns of the event loop. A failed check here
        // returns from this helper alone: the test is marked as failed, but its body goes on.
        QVERIFY(runUntil([this, path] { return tab->state().filePath == path; }));
        ugcPress(tab->consent18Box());
        ugcPress(tab->consentShowcaseBox());
    }
    // The duration is the third field of the form, found by its place, so a change in the order of
    // the fields breaks this. Empty when nothing was sent.
    QString sentDuration() {
        const auto sent = rig.service.lastRequest("POST", ugctest::submissionsRoute);
        return sent ? socialtaskstest::formFields(sent->body).at(2).second : QString();
    }
    UgcView* view = nullptr;
    UgcNewVideoTab* tab = nullptr;
};

// The reply names no amount, so the reward in the dialog after sending has to come from the
// campaign's styles.
Json ugcSubmitted() { return Json{{"data", {{"id", 5}, {"status", "pending"}}}}; }

}  // namespace

// The tests cover the view and its first tab: which parts show for which user, the keyboard order,
// the values sent, and what is kept or cleared after success and failure.
class UgcNewVideoTabTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Runs after each test and each table row, also when a check failed, so the Russian set by
    // UgcTabUi does not leak into the next one.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void theViewHasThreeTabs() {
        UgcTabUi ui;
        ui.open(campaignJson(), eligibilityJson(true));
        PageTabBar* tabs = ui.view->tabBar();
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(0), u"Новое видео"_s);
        QCOMPARE(tabs->tabText(1), u"Ваши видео"_s);
        QCOMPARE(tabs->tabText(2), u"Другие"_s);
        QCOMPARE(ui.view->pages()->currentWidget(), ui.tab);
        // A change made through the view must move the page and the tab bar together, so both
        // indexes are checked.
        ui.view->setCurrentTab(2);
        QCOMPARE(ui.view->pages()->currentIndex(), 2);
        QCOMPARE(tabs->currentIndex(), 2);
        ui.view->setCurrentTab(1);
        QCOMPARE(ui.view->pages()->currentIndex(), 1);
        // The view is already open here: its labels must follow a change of language without being
        // built again.
        l10n::setLanguage(u"uz");
        QCOMPARE(tabs->tabText(0), u"Yangi video"_s);
        QCOMPARE(ui.tab->selectHint()->text(), u"Davom etish uchun uslubni tanlang"_s);
    }

    // What the tab shows by the campaign and the eligibility; "reason" empty: no box.
    void theTabByEligibility_data() {
        QTest::addColumn<bool>("campaign");
        QTest::addColumn<bool>("eligible");
        QTest::addColumn<QString>("reasonKey");
        QTest::addColumn<int>("days");  // -1: none
        QTest::addColumn<QString>("reason");
        const QString tooNew = u"Ваш аккаунт слишком новый — попробуйте через несколько дней."_s;
        QTest::newRow("no campaign") << false << false << QString() << -1 << QString();
        QTest::newRow("too new, 3 days") << true << false << u"account_too_new"_s << 3
                                         << u"Ваш аккаунт слишком новый — отправка будет доступна через 3 дн."_s;
        // With 0 days left, as with none given, the text names no number, so the user is not told
        // "in 0 days".
        QTest::newRow("too new, 0 days") << true << false << u"account_too_new"_s << 0 << tooNew;
        QTest::newRow("too new, no days") << true << false << u"account_too_new"_s << -1 << tooNew;
        QTest::newRow("pending") << true << false << u"pending_exists"_s << -1 << u"Ваше видео уже на проверке."_s;
        // A reason the app does not know shows no box, yet the user still may not send: the cards
        // below stay untappable.
        QTest::newRow("unknown reason") << true << false << u"banned_forever"_s << -1 << QString();
        QTest::newRow("eligible") << true << true << QString() << -1 << QString();
    }
    void theTabByEligibility() {
        QFETCH(bool, campaign);
        QFETCH(bool, eligible);
        QFETCH(QString, reasonKey);
        QFETCH(int, days);
        QFETCH(QString, reason);
        UgcTabUi ui;
        // The table's empty key and -1 become JSON null here, since its QString and int columns
        // hold plain values.
        const Json reasonJson = reasonKey.isEmpty() ? Json(nullptr) : Json(reasonKey.toStdString());
        const Json daysJson = days < 0 ? Json(nullptr) : Json(days);
        UgcNewVideoTab* tab =
            ui.open(campaign ? campaignJson() : Json(nullptr), eligibilityJson(eligible, reasonJson, daysJson));
        QCOMPARE(tab->stack()->page(), AsyncStack::Page::Content);
        if (!campaign) {
            QVERIFY(tab->noCampaignLabel()->isVisible());
            QCOMPARE(tab->noCampaignLabel()->text(), u"Сейчас нет активной кампании."_s);
            QVERIFY(!tab->nameLabel()->isVisible());
            QVERIFY(tab->cards().isEmpty());
            // The rest of the test needs a card, and without a campaign the list of cards is
            // empty.
            return;
        }
        QVERIFY(!tab->noCampaignLabel()->isVisible());
        QCOMPARE(tab->nameLabel()->text(), u"Ambassador"_s);
        QCOMPARE(tab->reasonBox()->isVisible(), !reason.isEmpty());
        if (!reason.isEmpty()) QCOMPARE(tab->reasonLabel()->text(), reason);
        // The cards are shown to users who may not send as well; only choosing one is blocked.
        QCOMPARE(tab->cards().size(), 2);
        QCOMPARE(tab->selectHint()->isVisible(), eligible);
        // Even for an eligible user the upload part stays hidden until a style is chosen.
        QVERIFY(!tab->uploadBlock()->isVisible());
        // A tap on a card of a user who may not send changes nothing.
        UgcTemplateCard* first = tab->cards().first();
        QCOMPARE(first->isTappable(), eligible);
        // Without focus the cards drop out of the Tab order too, so the keyboard skips them as the
        // mouse does.
        QCOMPARE(first->focusPolicy(), eligible ? Qt::StrongFocus : Qt::NoFocus);
        QTest::mouseClick(first, Qt::LeftButton);
        // The card gets a click and then a key. For an eligible user it must still be selected
        // after both, so a second tap does not undo the choice.
        QTest::keyClick(first, Qt::Key_Space);
        QCOMPARE(first->isSelected(), eligible);
        QCOMPARE(tab->uploadBlock()->isVisible(), eligible);
        QCOMPARE(tab->scriptBox()->isVisible(), eligible);
        // Hidden in both cases: for an eligible user because a style is now chosen, for the others
        // because it was not shown at all.
        QVERIFY(!tab->selectHint()->isVisible());
    }

    // The whole road from the tab bar with Tab and Space only.
    void theKeyboardWalksTheTab() {
        UgcTabUi ui;
        UgcNewVideoTab* tab = ui.open(campaignJson(), eligibilityJson(true));
        ui.rig.service.reply("POST", ugctest::submissionsRoute, testkit::Reply::json(201, ugcSubmitted()));
        ui.view->tabBar()->setFocus(Qt::TabFocusReason);
        // Sends Tab to whatever has the focus and returns the widget that has it afterwards, so
        // the checks below fix the exact order of the focus.
        const auto next = [] {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            return QApplication::focusWidget();
        };
        QCOMPARE(next(), tab->cards().at(0));
        QCOMPARE(next(), tab->cards().at(1));
        QTest::keyClick(tab->cards().at(1), Qt::Key_Space);
        // Choosing one style leaves the other unselected, and the script shown belongs to the
        // chosen one.
        QVERIFY(tab->cards().at(1)->isSelected() && !tab->cards().at(0)->isSelected());
        QVERIFY(tab->uploadBlock()->isVisible());
        QCOMPARE(tab->scriptLabel()->text(), u"Salom! Bu mening do'konim."_s);
        QWidget* w = next();
        if (w == tab->scriptLabel()) w = next();  // the script can be selected from the keyboard
        QCOMPARE(w, tab->pickButton());
        // The clip lasts 30 500 ms. It is shown as 30 s and sent as "30" below: the half second is
        // cut off, not rounded.
        ui.picked = ui.rig.file(u"clip.mp4"_s, ugcClipBytes(30'500));
        QTest::keyClick(w, Qt::Key_Space);
        QVERIFY(ui.runUntil([tab] { return tab->fileLine()->isVisible(); }));
        QCOMPARE(tab->fileLine()->text(), u"clip.mp4 · Длительность: 30 s · 0.0 MB"_s);
        // Sending needs the file and both consents. They are given one at a time here, and the
        // button must stay off until the last.
        QVERIFY(!tab->submitButton()->isEnabled());
        QVERIFY(tab->consentHint()->isVisible());
        QCOMPARE(next(), tab->consent18Box());
        QTest::keyClick(tab->consent18Box(), Qt::Key_Space);
        // One consent is not enough.
        QVERIFY(!tab->submitButton()->isEnabled());
        QCOMPARE(next(), tab->consentShowcaseBox());
        QTest::keyClick(tab->consentShowcaseBox(), Qt::Key_Space);
        QVERIFY(!tab->consentHint()->isVisible());
        QVERIFY(tab->submitButton()->isEnabled());
        // The button is reachable by Tab only now that it is enabled, since Qt skips disabled
        // widgets.
        QCOMPARE(next(), tab->submitButton());
        QTest::keyClick(tab->submitButton(), Qt::Key_Space);
        QVERIFY(ui.runUntil([&] { return ui.dialog() != nullptr; }));
        QCOMPARE(ui.sentDuration(), u"30"_s);
        // The first field of the form is the id of the chosen style, and the second card gives
        // "2".
        QCOMPARE(socialtaskstest::formFields(ui.rig.service.lastRequest("POST", ugctest::submissionsRoute)->body)
                     .at(0)
                     .second,
                 u"2"_s);
        // The dialog's one button has the focus and closes it.
        QCOMPARE(ui.dialog()->findChild<QLabel*>(u"ugcPostSubmitBody"_s)->text(),
                 u"После одобрения на ваш баланс будет зачислено 30 000 UZS. Проверка занимает 1–3 рабочих дня."_s);
        auto* ok = ui.dialog()->findChild<AppButton*>(u"ugcPostSubmitOk"_s);
        // The focus may arrive a little after the dialog appears, so the test waits for it before
        // it presses Space.
        QVERIFY(ui.runUntil([ok] { return QApplication::focusWidget() == ok; }));
        QTest::keyClick(ok, Qt::Key_Space);
        QVERIFY(ui.runUntil([&] { return ui.dialog() == nullptr; }));
    }

    // The seconds sent: the read length truncated, else the minimum, within the campaign's range.
    void theDurationSent_data() {
        QTest::addColumn<qint64>("ms");  // -1: a file the reader cannot read
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("sent");
        // A clip that is too long is not refused; only the number is limited, so 100 000 ms is
        // sent as 60.
        QTest::newRow("100 s, at most 60") << qint64(100'000) << 60 << u"60"_s;
        // The same at the other end: 5 s is below the minimum and is sent as 15.
        QTest::newRow("5 s, at least 15") << qint64(5'000) << 60 << u"15"_s;
        QTest::newRow("unreadable") << qint64(-1) << 60 << u"15"_s;
        // A maximum of 0 means no upper limit; taken literally it would cut 100 down to 0.
        QTest::newRow("100 s, no maximum") << qint64(100'000) << 0 << u"100"_s;
    }
    void theDurationSent() {
        QFETCH(qint64, ms);
        QFETCH(int, max);
        QFETCH(QString, sent);
        UgcTabUi ui;
        ui.open(campaignJson(15, max), eligibilityJson(true));
        ui.rig.service.reply("POST", ugctest::submissionsRoute, testkit::Reply::json(201, ugcSubmitted()));
        // The sign is tested before the cast, because -1 as a quint32 would be a length of
        // 4294967295 ms.
        const QByteArray bytes = ms < 0 ? QByteArray("not a movie at all") : ugcClipBytes(quint32(ms));
        ui.readyToSend(0, ui.rig.file(u"v.MOV"_s, bytes));
        // A file whose length cannot be read can still be sent; its line just leaves the duration
        // out.
        QVERIFY(ui.tab->fileLine()->text().contains(u"Длительность"_s) == (ms >= 0));
        ugcPress(ui.tab->submitButton());
        QVERIFY(ui.runUntil([&] { return ui.dialog() != nullptr; }));
        QCOMPARE(ui.sentDuration(), sent);
    }

    // The range line shows when either limit is above 0, as the campaign gives them.
    void theRangeLine_data() {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("line");  // empty: hidden
        QTest::newRow("15 to 60") << 15 << 60 << u"Длительность: 15–60 s"_s;
        QTest::newRow("no maximum") << 15 << 0 << u"Длительность: 15–0 s"_s;
        QTest::newRow("no limits") << 0 << 0 << QString();
    }
    void theRangeLine() {
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(QString, line);
        UgcTabUi ui;
        UgcNewVideoTab* tab = ui.open(campaignJson(min, max), eligibilityJson(true));
        // A style is chosen first, because the upload part is hidden until then.
        ugcPress(tab->cards().at(0));
        QCOMPARE(tab->rangeLine()->isVisible(), !line.isEmpty());
        if (!line.isEmpty()) QCOMPARE(tab->rangeLine()->text(), line);
    }

    // While the video goes up nothing of the upload can be changed, but the style can; the
    // dialog names the reward of the style the upload started with.
    void duringAnUpload() {
        UgcTabUi ui;
        UgcNewVideoTab* tab = ui.open(campaignJson(), eligibilityJson(true));
        // The reply is held back for 1000 ms of the service's clock, which moves only when the
        // test advances it, so the upload stays under way as long as the checks need.
        ui.rig.service.reply("POST", ugctest::submissionsRoute, testkit::Reply::json(201, ugcSubmitted()).after(1'000));
        // The size is given in bytes: 3 * 1024 * 1024 is shown as 3.0 MB, so a megabyte is counted
        // as 1024 * 1024.
        ui.readyToSend(0, ui.rig.file(u"clip.mp4"_s, ugcClipBytes(20'000, 3 * 1024 * 1024)));
        QCOMPARE(tab->fileLine()->text(), u"clip.mp4 · Длительность: 20 s · 3.0 MB"_s);
        QVERIFY(!tab->progressBar()->isVisible());
        // Changes what the next load will get. The open tab keeps its first answer, so it can
        // still send, and meets the new one when it loads again after the upload.
        ui.rig.campaign(campaignJson(), eligibilityJson(false, "pending_exists"));
        ugcPress(tab->submitButton());
        ui.settle();
        QVERIFY(tab->state().submitting);
        QVERIFY(tab->progressBar()->isVisible());
        QVERIFY(!tab->pickButton()->isEnabled());
        QVERIFY(!tab->consent18Box()->isEnabled());
        QVERIFY(!tab->consentShowcaseBox()->isEnabled());
        QVERIFY(!tab->submitButton()->isEnabled());
        ugcPress(tab->pickButton());
        ui.settle();
        // The one pick was made in readyToSend; the press on the disabled button added none.
        QCOMPARE(ui.picks, 1);
        // The other style is chosen in the middle of the upload, to tell the style being sent from
        // the one on screen.
        ugcPress(tab->cards().at(1));
        QVERIFY(tab->cards().at(1)->isSelected());
        QVERIFY(!tab->cards().at(0)->isSelected());

        // Releases the reply, and with it the end of the upload.
        ui.rig.serviceClock.advance(1'000);
        QVERIFY(ui.runUntil([&] { return ui.dialog() != nullptr; }));
        QCOMPARE(ui.dialog()->findChild<QLabel*>(u"ugcPostSubmitTitle"_s)->text(), u"Видео отправлено! 🎉"_s);
        // 50 000 belongs to the first style, with which the upload began, although the second,
        // worth 30 000, is selected by now.
        QCOMPARE(ui.dialog()->findChild<QLabel*>(u"ugcPostSubmitBody"_s)->text(),
                 u"После одобрения на ваш баланс будет зачислено 50 000 UZS. Проверка занимает 1–3 рабочих дня."_s);
        // The form names the first style as well, so the dialog and the request agree.
        QCOMPARE(socialtaskstest::formFields(ui.rig.service.lastRequest("POST", ugctest::submissionsRoute)->body)
                     .at(0)
                     .second,
                 u"1"_s);
        // The pick and the consents are cleared, the style kept; the campaign came again.
        const UgcNewVideoTab::State& s = tab->state();
        QVERIFY(!s.filePath && !s.durationMs && !s.consent18 && !s.consentShowcase && !s.submitting && !s.progress);
        // An unset style would give 0 here and fail the comparison, where reading an empty
        // optional would be undefined.
        QCOMPARE(s.selectedTemplateId.value_or(0), qint64(2));
        // The second load ends later than the dialog opens, so the test waits for the box that its
        // answer brings.
        QVERIFY(ui.runUntil([tab] { return tab->reasonBox()->isVisible(); }));
        QCOMPARE(tab->reasonLabel()->text(), u"Ваше видео уже на проверке."_s);
        // One load when the view opened and one after the upload.
        QCOMPARE(ui.rig.service.count("GET", ugctest::campaignRoute), 2);
        // The style is still selected, but the user may no longer send, and that alone hides the
        // upload part.
        QVERIFY(!tab->uploadBlock()->isVisible());
        QVERIFY(tab->cards().at(1)->isSelected() && !tab->cards().at(1)->isTappable());
    }

    // A refused upload keeps the file and the consents for another try; a file gone since it was
    // picked sends nothing and asks for it again.
    void failedUploads() {
        UgcTabUi ui;
        UgcNewVideoTab* tab = ui.open(campaignJson(), eligibilityJson(true));
        ui.rig.service.reply("POST", ugctest::submissionsRoute,
                             testkit::Reply::json(422, Json{{"message", "Video juda katta"}}));
        const QString path = ui.rig.file(u"clip.mp4"_s, ugcClipBytes(20'000));
        ui.readyToSend(0, path);
        ugcPress(tab->submitButton());
        QVERIFY(ui.runUntil([&] { return !ui.toasts().isEmpty(); }));
        QCOMPARE(ui.toasts(), QStringList{u"Video juda katta"_s});
        QVERIFY(!tab->progressBar()->isVisible());
        // The dialog is for a successful upload only; a refusal is told in a toast.
        QVERIFY(!ui.dialog());
        QCOMPARE(tab->state().filePath.value_or(QString()), path);
        QVERIFY(tab->consent18Box()->isChecked() && tab->consentShowcaseBox()->isChecked());
        // Both buttons are on again, so the user can send the same file once more or choose
        // another.
        QVERIFY(tab->submitButton()->isEnabled() && tab->pickButton()->isEnabled());
        QCOMPARE(ui.rig.service.count("POST", ugctest::submissionsRoute), 1);

        // A cancelled dialog keeps the pick.
        ui.picked.reset();
        ugcPress(tab->pickButton());
        ui.settle();
        QCOMPARE(tab->state().filePath.value_or(QString()), path);

        // The tab still holds the path, but the file is gone from the disk.
        QVERIFY(QFile::remove(path));
        ugcPress(tab->submitButton());
        QVERIFY(ui.runUntil([&] { return ui.toasts() == QStringList{u"Видео не найдено. Выберите файл ещё раз."_s}; }));
        // Still the one request from before: the loss is noticed before anything is sent to the
        // service.
        QCOMPARE(ui.rig.service.count("POST", ugctest::submissionsRoute), 1);
        // The stale path is dropped, so the button goes off and the user has to pick a file again.
        // The first try kept its path, as that file was still there.
        QVERIFY(!tab->state().filePath);
        QVERIFY(!tab->fileLine()->isVisible());
        QVERIFY(!tab->submitButton()->isEnabled());
    }

    void aFailedLoadOffersRetry() {
        UgcTabUi ui;
        // The view is made by hand below, since open() would set a good campaign for the first
        // load.
        ui.rig.service.reply("GET", ugctest::campaignRoute, testkit::Reply::json(500, Json{{"message", "Xato"}}));
        ui.view = ui.show(new UgcView(ui.container()));
        UgcNewVideoTab* tab = ui.view->newVideoTab();
        QVERIFY(ui.runUntil([tab] { return tab->stack()->page() == AsyncStack::Page::Error; }));
        QCOMPARE(tab->stack()->errorView()->message(), u"Xato"_s);
        // The good replies must be set before the retry, which would otherwise get the 500 again.
        ui.rig.campaign(campaignJson(), eligibilityJson(true));
        ugcPress(tab->stack()->errorView()->retryButton());
        QVERIFY(ui.runUntil([tab] { return tab->stack()->page() == AsyncStack::Page::Content; }));
        QCOMPARE(tab->cards().size(), 2);
    }

    void thePickerOffersTheVideoKinds() {
        QStringList expected{u"mp4"_s, u"mov"_s, u"m4v"_s};
#ifndef Q_OS_WIN
        // Outside Windows the upper-case forms are expected too, as the case of letters can matter
        // in a file filter there. The lists are compared in order.
        expected << u"MP4"_s << u"MOV"_s << u"M4V"_s;
#endif
        QCOMPARE(ugc::ugcVideoExtensions(), expected);
    }
};

BEXLORA_TEST(UgcNewVideoTabTest)
#include "ugc_view_test.moc"
