/*
 * Drives the list of a user's own video submissions, and the dialog that sends a share link, with
 * real mouse and key events while a scripted service answers. A test sets the replies, shows the
 * tab, acts on a row, then checks model roles, toasts, opened links and the number of requests on
 * each route. UgcSubsUi is the rig the tests share: it holds the tab and looks the dialog up at
 * each call, because dialogs come and go during a test. The replies a load needs must be set
 * before the tab is shown, since showing it fetches the list.
 */
#include "features/engagement/ugc/presentation/ugc_view_submissions.h"

#include "core/state/container.h"
#include "features/engagement/ugc/presentation/ugc_view_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/text_field.h"
#include "testkit/test_registry.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace ugc;

namespace {

// The {id} stays in the route as a pattern: requests are counted by the pattern, and the id really
// sent is read from the request's params.
const QString ugcSubsShareRoute = u"api/mobile/ugc/submissions/{id}/share-proof"_s;
const QString ugcSubsWithdrawRoute = u"api/mobile/ugc/submissions/{id}/showcase-consent"_s;

struct UgcSubsUi : ugcviewtest::UiRig {
    // Texts made by the app are expected in Russian and messages of the service in Uzbek, so a
    // comparison also tells which of the two a text came from.
    UgcSubsUi() { l10n::setLanguage(u"ru"); }
    // The language outlives the test, so it is put back here; a destructor also runs when a failed
    // check returns from the test early.
    ~UgcSubsUi() { l10n::setLanguage(u"uz"); }
    // The list reply is set before the tab exists, so its first load gets these items. Tests that
    // need a failed load or a series of replies show the tab themselves and set the tab field.
    MySubmissionsTab* open(Json items) {
        rig.service.reply("GET", ugctest::submissionsRoute,
                          devserver::Reply::json(200, ugcviewtest::listBody(std::move(items))));
        tab = show(new MySubmissionsTab(container()));
        return tab;
    }
    // Made anew at each call, because a plain QModelIndex must not be kept over a reload of the
    // model.
    QModelIndex row(int r) const { return tab->model()->index(r); }
    // The rectangle is in viewport coordinates, as QListView::visualRect gives them, so the click
    // goes to the viewport and not to the list itself.
    void click(const QRect& rect) {
        QTest::mouseClick(tab->list()->viewport(), Qt::LeftButton, {}, rect.center());
        settle();
    }
    // The layout comes from the row's rectangle alone, not from its data. A row without a share or
    // withdraw button thus still gives the place where it would be, and tests click there to prove
    // that nothing happens.
    UgcSubmissionRowLayout layout(int r) const {
        return UgcSubmissionRowDelegate::layoutFor(tab->list()->visualRect(row(r)));
    }
    // Null when no dialog is open, and also when the open one has other content, such as the
    // question before a withdrawal.
    UgcShareProofDialog* shareDialog() const {
        return dialog() ? qobject_cast<UgcShareProofDialog*>(dialog()->content()) : nullptr;
    }
    AppButton* dialogButton(const QString& name) const {
        return dialog() ? dialog()->content()->findChild<AppButton*>(name) : nullptr;
    }
    // Null until a tab is shown; row, click and layout use it unchecked.
    MySubmissionsTab* tab = nullptr;
};

// Takes its argument by value, so the flag is set on a copy unless the caller passes a temporary.
Json ugcShowcased(Json s) {
    s["is_showcased"] = true;
    return s;
}

}  // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills a table, and the
// slot of the same name then runs once for each row of it with a fresh UgcSubsUi.
class UgcSubmissionsTabTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // The row column is an index into the list of seven submissions built in the test itself, so
    // the two orders must be changed together.
    void rowsSayWhatTheServiceSent_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("green");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("shareLine");
        QTest::addColumn<bool>("canShare");
        // The amount is reward plus bonus: 50 000 + 50 000 gives +100 000. With no share status
        // yet this is the one row that offers sharing.
        QTest::newRow("approved with a bonus, no share status")
            << 0 << u"+100 000 UZS"_s << true << u"Одобрено"_s << QString() << QString() << true;
        // A pending reward is shown with its plus sign but not in green; the green rows are the
        // approved ones.
        QTest::newRow("pending with a reward")
            << 1 << u"+30 000 UZS"_s << false << u"На модерации"_s << QString() << QString() << false;
        // No reward gives a dash and not a zero. The reason for rejecting the video has its own
        // role, apart from the line about the share proof.
        QTest::newRow("rejected without a reward")
            << 2 << u"—"_s << false << u"Отклонено"_s << u"Ovoz eshitilmayapti"_s << QString() << false;
        // The video stays approved while its share proof is rejected, and the reason follows a
        // colon. A rejected proof does not bring the share button back.
        QTest::newRow("share proof rejected with a reason")
            << 3 << u"+50 000 UZS"_s << true << u"Одобрено"_s << QString() << u"Публикация отклонена: Story topilmadi"_s
            << false;
        QTest::newRow("share proof under review")
            << 4 << u"+50 000 UZS"_s << true << u"Одобрено"_s << QString() << u"Публикация на проверке"_s << false;
        QTest::newRow("bonus credited") << 5 << u"+100 000 UZS"_s << true << u"Одобрено"_s << QString()
                                        << u"Бонус 2x начислен"_s << false;
        // The reason sent here is an empty string, not null; the line must then end without the
        // colon.
        QTest::newRow("share proof rejected without a reason")
            << 6 << u"+50 000 UZS"_s << true << u"Одобрено"_s << QString() << u"Публикация отклонена"_s << false;
    }
    void rowsSayWhatTheServiceSent() {
        QFETCH(int, row);
        QFETCH(QString, amount);
        QFETCH(bool, green);
        QFETCH(QString, status);
        QFETCH(QString, reason);
        QFETCH(QString, shareLine);
        QFETCH(bool, canShare);
        UgcSubsUi ui;
        Json rejected = ugcviewtest::submissionJson(3, "rejected", nullptr);
        rejected["rejection_reason"] = "Ovoz eshitilmayapti";
        // A null campaign name makes the row fall back to a general title, checked below on row 1.
        Json noCampaign = ugcviewtest::submissionJson(2, "pending", 30000);
        noCampaign["campaign_name"] = nullptr;
        // Ids 1 to 7 land in rows 0 to 6, in the order given here.
        ui.open(Json::array({ugcviewtest::submissionJson(1, "approved", 50000, 50000, nullptr), noCampaign, rejected,
                             ugcviewtest::submissionJson(4, "approved", 50000, nullptr, "rejected", "Story topilmadi"),
                             ugcviewtest::submissionJson(5, "approved", 50000, nullptr, "submitted"),
                             ugcviewtest::submissionJson(6, "approved", 50000, 50000, "approved"),
                             ugcviewtest::submissionJson(7, "approved", 50000, nullptr, "rejected", "")}));
        // The tester checks the model's contract when it is made and again on the model's signals
        // while it lives; in this mode a breach fails the test.
        QAbstractItemModelTester tester(ui.tab->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(ui.tab->model()->rowCount(), 7);
        const QModelIndex i = ui.row(row);
        QCOMPARE(i.data(UgcSubmissionListModel::AmountRole).toString(), amount);
        QCOMPARE(i.data(UgcSubmissionListModel::AmountGreenRole).toBool(), green);
        QCOMPARE(i.data(UgcSubmissionListModel::StatusTextRole).toString(), status);
        QCOMPARE(i.data(UgcSubmissionListModel::ReasonRole).toString(), reason);
        QCOMPARE(i.data(UgcSubmissionListModel::ShareLineRole).toString(), shareLine);
        QCOMPARE(i.data(UgcSubmissionListModel::CanShareRole).toBool(), canShare);
        // The next three checks do not depend on the table: they look at rows 0 and 1 in each run.
        QCOMPARE(ui.row(1).data().toString(), u"Программа амбассадоров"_s);
        QCOMPARE(ui.row(0).data().toString(), u"Bexlora ambassadorlari"_s);
        QVERIFY(ui.row(0).data(UgcSubmissionListModel::MetaRole).toString().endsWith(u" · 32 s"_s));

        // The share button is there only where the row offers it.
        ui.click(ui.layout(row).share);
        // Only row 0 may open the dialog. For the other six the click falls where the button would
        // be, and nothing may open.
        QCOMPARE(ui.shareDialog() != nullptr, canShare);
    }

    // The row without a link is clicked first: the empty list shows that it opened nothing, and
    // the exact list at the end that the other row opened one link.
    void playOpensTheVideo() {
        UgcSubsUi ui;
        Json none = ugcviewtest::submissionJson(2, "approved", 50000);
        none["video_url"] = nullptr;
        ui.open(Json::array({ugcviewtest::submissionJson(1, "pending", 50000), none}));
        ui.click(ui.layout(1).play);
        QVERIFY(ui.opened.isEmpty());
        ui.click(ui.layout(0).play);
        QCOMPARE(ui.opened, QStringList{u"https://cdn.example.test/v.mp4"_s});
    }

    // Enter or Space fires the button moved to with Right: play, share, withdraw, as their clicks do.
    void keysReachEachButtonOfARow() {
        UgcSubsUi ui;
        // Row 0 is approved, not shared yet and in the showcase, so it offers all three buttons at
        // once.
        ui.open(Json::array({ugcShowcased(ugcviewtest::submissionJson(1, "approved", 50000, 50000, nullptr)),
                             ugcviewtest::submissionJson(2, "pending", 1)}));
        QListView* list = ui.tab->list();
        QVERIFY(widgettest::tabTo(list));
        widgettest::keyOnRow(list, 0, Qt::Key_Return);
        ui.settle();
        QCOMPARE(ui.opened, QStringList{u"https://cdn.example.test/v.mp4"_s});
        // The last argument chooses the button: 1 is share, 2 below is withdraw, and without it
        // the key above played the video.
        widgettest::keyOnRow(list, 0, Qt::Key_Space, 1);
        ui.settle();
        QVERIFY(ui.shareDialog());
        QTest::mouseClick(ui.shareDialog()->cancelButton(), Qt::LeftButton);
        // Closing takes some turns of the event loop. The share dialog must be gone before the
        // next key, or the check of the title could look into the wrong dialog.
        QVERIFY(ui.runUntil([&] { return !ui.dialog(); }));
        widgettest::keyOnRow(list, 0, Qt::Key_Return, 2);
        ui.settle();
        QCOMPARE(ui.dialog()->findChild<QLabel*>(u"confirmTitle"_s)->text(), u"Убрать из витрины"_s);
    }

    void withdrawalAsksFirst_data() {
        QTest::addColumn<bool>("agree");
        QTest::addColumn<int>("status");
        // Declining sends no request, so the status has no effect in this run beyond the reply
        // prepared for it.
        QTest::newRow("declined") << false << 200;
        QTest::newRow("accepted") << true << 200;
        QTest::newRow("refused by the service") << true << 422;
    }
    void withdrawalAsksFirst() {
        QFETCH(bool, agree);
        QFETCH(int, status);
        UgcSubsUi ui;
        ui.rig.service.reply(
            "DELETE", ugcSubsWithdrawRoute,
            status == 200 ? devserver::Reply::json(200, Json{{"message", "ok"}})
                          : devserver::Reply::json(status, Json{{"message", "Video allaqachon olib tashlangan"}}));
        ui.open(Json::array({ugcShowcased(ugcviewtest::submissionJson(1, "approved", 50000)),
                             ugcviewtest::submissionJson(2, "pending", 1)}));
        // Loads are compared with this count, so the test does not depend on how many requests
        // showing the tab took.
        const qsizetype loads = ui.count("GET", ugctest::submissionsRoute);
        // A row not in the showcase has no such button.
        ui.click(ui.layout(1).withdraw);
        QVERIFY(!ui.dialog());
        // The click alone sends nothing: it opens the question, and the request depends on the
        // button pressed there.
        ui.click(ui.layout(0).withdraw);
        QVERIFY(ui.dialog());
        QCOMPARE(ui.dialog()->findChild<QLabel*>(u"confirmTitle"_s)->text(), u"Убрать из витрины"_s);
        QTest::mouseClick(ui.dialogButton(agree ? u"confirmButton"_s : u"cancelButton"_s), Qt::LeftButton);
        QVERIFY(ui.runUntil([&] { return !ui.dialog(); }));
        // Settling lets a request that starts only after the dialog has closed be counted too.
        ui.settle();
        QCOMPARE(ui.count("DELETE", ugcSubsWithdrawRoute), agree ? 1 : 0);
        if (agree) QCOMPARE(ui.rig.service.lastRequest("DELETE", ugcSubsWithdrawRoute)->params.value(u"id"_s), u"1"_s);
        // The list is loaded again only after a withdrawal that worked: accepted gives loads + 1,
        // while declined and 422 leave the number as it was.
        QCOMPARE(ui.count("GET", ugctest::submissionsRoute), loads + (agree && status == 200 ? 1 : 0));
        // Success is silent; a refusal shows the service's own message unchanged.
        QCOMPARE(ui.toasts(), status == 200 ? QStringList() : QStringList{u"Video allaqachon olib tashlangan"_s});
    }

    void aFailedLoadRetries() {
        UgcSubsUi ui;
        // The tab is shown by hand here because open() would set a good reply for the first load.
        ui.rig.service.reply("GET", ugctest::submissionsRoute,
                             devserver::Reply::json(500, Json{{"message", "Server xatosi"}}));
        ui.tab = ui.show(new MySubmissionsTab(ui.container()));
        QVERIFY(ui.runUntil([&] { return ui.tab->stack()->page() == AsyncStack::Page::Error; }));
        const qsizetype before = ui.count("GET", ugctest::submissionsRoute);
        // The good reply must be in place before the retry button is pressed, or the retry would
        // get the 500 again. The page on screen does not change by this, so its message can still
        // be checked.
        ui.rig.service.reply("GET", ugctest::submissionsRoute,
                             devserver::Reply::json(200, ugcviewtest::listBody(Json::array())));
        QCOMPARE(ui.tab->stack()->errorView()->message(), u"Server xatosi"_s);
        QTest::mouseClick(ui.tab->stack()->errorView()->retryButton(), Qt::LeftButton);
        QVERIFY(ui.runUntil([&] { return ui.tab->stack()->page() == AsyncStack::Page::Content; }));
        QVERIFY(ui.count("GET", ugctest::submissionsRoute) > before);
        // An empty list counts as content: the stack shows its content page, with the label in it,
        // and no error.
        QVERIFY(ui.tab->emptyLabel()->isVisible());
        QCOMPARE(ui.tab->emptyLabel()->text(), u"Вы ещё не отправляли видео"_s);
    }
};

// These tests reach the dialog through the share button of an approved row, as a user does, so
// they also cover the way from the list to the dialog and back.
class UgcShareProofDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // One dialog goes through the whole sequence, and each step starts from the platform and text
    // the step before left.
    void aLinkOfTheOtherPlatformIsRefused() {
        UgcSubsUi ui;
        ui.open(Json::array({ugcviewtest::submissionJson(1, "approved", 50000)}));
        ui.click(ui.layout(0).share);
        UgcShareProofDialog* d = ui.shareDialog();
        QVERIFY(d);
        QCOMPARE(d->platform(), u"telegram"_s);
        QVERIFY(d->telegramSegment()->isChecked());
        QVERIFY(d->instructionsLabel()->text().startsWith(u"Опубликуйте ваше видео в Telegram-сторис и отметьте @"_s));
        // Empty: no error, nothing to send.
        QCOMPARE(d->linkField()->error(), QString());
        QVERIFY(!d->sendButton()->isEnabled());
        // The field has the focus as soon as the dialog is open, so the link can be typed or
        // pasted without a click.
        QCOMPARE(QApplication::focusWidget(), d->linkField()->edit());
        QCOMPARE(d->linkField()->edit()->placeholderText(), u"https://t.me/username/s/123"_s);
        // The characters go in one by one; only the state after the last is checked, not the
        // partial links on the way.
        QTest::keyClicks(d->linkField()->edit(), u"https://t.me/aziza/s/5"_s);
        QVERIFY(d->sendButton()->isEnabled());
        QCOMPARE(d->linkField()->error(), QString());
        // The typed link stays when the platform changes, and no longer fits it.
        d->instagramSegment()->setFocus();
        QTest::keyClick(d->instagramSegment(), Qt::Key_Space);
        QCOMPARE(d->platform(), u"instagram"_s);
        QVERIFY(d->instagramSegment()->isChecked() && !d->telegramSegment()->isChecked());
        QCOMPARE(d->linkField()->text(), u"https://t.me/aziza/s/5"_s);
        QVERIFY(!d->sendButton()->isEnabled());
        // The text did not change, only the platform, so the link is checked again on a change of
        // either.
        QCOMPARE(d->linkField()->error(), u"Неверный формат ссылки"_s);
        QCOMPARE(d->linkField()->edit()->placeholderText(), u"https://www.instagram.com/stories/..."_s);
        QVERIFY(d->instructionsLabel()->text().startsWith(u"Опубликуйте ваше видео в Instagram-сторис"_s));
        // Enter does not send an invalid link.
        QTest::keyClick(d->linkField()->edit(), Qt::Key_Return);
        // Without this wait a count of 0 would prove little, as a request might still be about to
        // start.
        ui.settle();
        QCOMPARE(ui.count("POST", ugcSubsShareRoute), 0);
        // An Instagram post is not a story.
        d->linkField()->edit()->clear();
        // The host is right and the path is wrong: /p/abc is refused, while /stories/aziza/1 below
        // is accepted. The field is cleared before each, since typing adds to what is there.
        QTest::keyClicks(d->linkField()->edit(), u"https://www.instagram.com/p/abc"_s);
        QVERIFY(!d->sendButton()->isEnabled());
        d->linkField()->edit()->clear();
        QTest::keyClicks(d->linkField()->edit(), u"https://www.instagram.com/stories/aziza/1"_s);
        QVERIFY(d->sendButton()->isEnabled());
        QCOMPARE(d->linkField()->error(), QString());
    }

    void aValidLinkIsSentTrimmed() {
        UgcSubsUi ui;
        // The first load has no share status and the second says "submitted". The reply to the
        // POST says so too, so the check of the row holds whichever of the two updates it.
        ui.rig.service.sequence(
            "GET", ugctest::submissionsRoute,
            {devserver::Reply::json(
                 200, ugcviewtest::listBody(Json::array({ugcviewtest::submissionJson(1, "approved", 50000)}))),
             devserver::Reply::json(200, ugcviewtest::listBody(Json::array({ugcviewtest::submissionJson(
                                             1, "approved", 50000, nullptr, "submitted")})))});
        ui.rig.service.reply(
            "POST", ugcSubsShareRoute,
            devserver::Reply::json(
                200, Json{{"data", ugcviewtest::submissionJson(1, "approved", 50000, nullptr, "submitted")}}));
        ui.tab = ui.show(new MySubmissionsTab(ui.container()));
        ui.click(ui.layout(0).share);
        UgcShareProofDialog* d = ui.shareDialog();
        QVERIFY(d);
        QTest::keyClick(d->instagramSegment(), Qt::Key_Space);
        // The button is enabled despite two spaces on either side, so the link is judged without
        // them, and the body checked below carries it trimmed.
        QTest::keyClicks(d->linkField()->edit(), u"  https://www.instagram.com/stories/aziza/31  "_s);
        QVERIFY(d->sendButton()->isEnabled());
        // Enter sends a valid link just as the button does.
        QTest::keyClick(d->linkField()->edit(), Qt::Key_Return);
        QVERIFY(ui.runUntil([&] { return !ui.dialog(); }));
        ui.settle();
        const auto sent = ui.rig.service.lastRequest("POST", ugcSubsShareRoute);
        QVERIFY(sent);
        QCOMPARE(sent->params.value(u"id"_s), u"1"_s);
        // The whole body is compared, so a field too many fails the test as well as a wrong value.
        QCOMPARE(ugcviewtest::dumped(sent->json()),
                 ugcviewtest::dumped(Json{{"share_platform", "instagram"},
                                          {"share_proof_link", "https://www.instagram.com/stories/aziza/31"}}));
        QCOMPARE(ui.toasts(), QStringList{u"Ваша публикация отправлена на проверку"_s});
        // The row may change later than the dialog closes, so the test waits for its new line
        // before it looks at the share button.
        QVERIFY(ui.runUntil([&] {
            return ui.row(0).data(UgcSubmissionListModel::ShareLineRole).toString() == u"Публикация на проверке"_s;
        }));
        QVERIFY(!ui.row(0).data(UgcSubmissionListModel::CanShareRole).toBool());
    }

    void aFailureKeepsTheLink() {
        UgcSubsUi ui;
        ui.rig.service.reply("POST", ugcSubsShareRoute,
                             devserver::Reply::json(422, Json{{"message", "Havola ochilmadi"}}));
        ui.open(Json::array({ugcviewtest::submissionJson(1, "approved", 50000)}));
        ui.click(ui.layout(0).share);
        UgcShareProofDialog* d = ui.shareDialog();
        QTest::keyClicks(d->linkField()->edit(), u"https://t.me/aziza/s/5"_s);
        QTest::mouseClick(d->sendButton(), Qt::LeftButton);
        // Checked right after the click, before the event loop is run for the reply, which would
        // end the busy state.
        QVERIFY(d->isBusy());
        // Cancel is off while the request runs, so the dialog cannot be left by that button before
        // the answer is known.
        QVERIFY(!d->cancelButton()->isEnabled());
        // The pointer d is read again and again here, which works because a refusal leaves the
        // dialog open.
        QVERIFY(ui.runUntil([&] { return !d->isBusy(); }));
        // The same dialog object is still there, not a new one opened after the failure.
        QCOMPARE(ui.dialog()->content(), d);
        QCOMPARE(ui.toasts(), QStringList{u"Havola ochilmadi"_s});
        QCOMPARE(d->linkField()->text(), u"https://t.me/aziza/s/5"_s);
        QVERIFY(d->sendButton()->isEnabled());
    }

    void cancelSendsNothing_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("the Cancel button") << false;
        QTest::newRow("Esc") << true;
    }
    void cancelSendsNothing() {
        QFETCH(bool, escape);
        UgcSubsUi ui;
        ui.open(Json::array({ugcviewtest::submissionJson(1, "approved", 50000)}));
        const qsizetype loads = ui.count("GET", ugctest::submissionsRoute);
        ui.click(ui.layout(0).share);
        UgcShareProofDialog* d = ui.shareDialog();
        // A valid link is typed first, so that there is something that could be sent when the
        // dialog is left.
        QTest::keyClicks(d->linkField()->edit(), u"https://t.me/aziza/s/5"_s);
        QCOMPARE(d->cancelButton()->text(), u"Отмена"_s);
        if (escape)
            QTest::keyClick(d->linkField()->edit(), Qt::Key_Escape);
        else
            QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
        QVERIFY(ui.runUntil([&] { return !ui.dialog(); }));
        ui.settle();
        QCOMPARE(ui.count("POST", ugcSubsShareRoute), 0);
        // Nothing changed on the service, so closing the dialog does not load the list again.
        QCOMPARE(ui.count("GET", ugctest::submissionsRoute), loads);
        QVERIFY(ui.row(0).data(UgcSubmissionListModel::CanShareRole).toBool());
    }

    void theHandleIsCopied() {
        UgcSubsUi ui;
        ui.open(Json::array({ugcviewtest::submissionJson(1, "approved", 50000)}));
        ui.click(ui.layout(0).share);
        UgcShareProofDialog* d = ui.shareDialog();
        // The clipboard belongs to the whole desktop session; text left from before could
        // otherwise pass the check.
        QGuiApplication::clipboard()->clear();
        const QString telegram = d->handleLabel()->text();
        QVERIFY(telegram.startsWith(u'@'));
        QTest::mouseClick(d->copyButton(), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), telegram);
        QCOMPARE(ui.toasts(), QStringList{u"Скопировано"_s});
        QTest::keyClick(d->instagramSegment(), Qt::Key_Space);
        // Each platform has its own handle, so the second copy below must put a different text on
        // the clipboard.
        QVERIFY(d->handleLabel()->text() != telegram);
        QTest::mouseClick(d->copyButton(), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), d->handleLabel()->text());
        // The video opens from the dialog too.
        QVERIFY(d->openVideoButton());
        QTest::mouseClick(d->openVideoButton(), Qt::LeftButton);
        QCOMPARE(ui.opened, QStringList{u"https://cdn.example.test/v.mp4"_s});
    }
};

// Both classes use Q_OBJECT inside a .cpp file, so the moc output has to be included here, after
// their definitions.
BEXLORA_TEST(UgcSubmissionsTabTest)
BEXLORA_TEST(UgcShareProofDialogTest)
#include "ugc_view_submissions_test.moc"
