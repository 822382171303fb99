/*
 * Drives the voice mailings page and its three tabs with real clicks and keys against canned
 * service answers, then compares what the page shows, where it navigates and which requests went
 * out. Page tests build a PageRig of their own, adjust its replies before the page is shown, and
 * let pending work finish with settle() before they look at the result. Tabs are switched with
 * selectTab(), and currentTab() is cast to the tab's own type afterwards. The rig keeps the opened
 * addresses, toasts and request counts that the checks read. The interface language is shared by
 * the whole process, so it is put back after each test.
 */
#include "features/voice_mailings/presentation/voice_mailings_page.h"

#include "features/mailings_common/presentation/mailing_widgets.h"
#include "features/voice_mailings/presentation/voice_mailing_detail_page.h"
#include "features/voice_mailings/presentation/voice_pages_test_support.h"
#include "features/voice_mailings/presentation/voice_speech_settings_page.h"
#include "features/voice_mailings/presentation/voice_template_editor_dialog.h"
#include "features/voice_mailings/voice_mailings_routes.h"
#include "router/router.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/unsettled_writes_band.h"
#include "testkit/test_registry.h"

#include <QtGui/QContextMenuEvent>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace voicepagestest;
using namespace mailings;

// Requests, replies and navigation live in a test's own rig, so the order of the tests does not
// matter to them.
class VoiceMailingsPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // PageRig and callStatusWords switch the language to Russian. Without this reset a later test
    // would start in whatever language the previous one left.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Several statuses share one label: completed and delivered read the same, and so do no_answer
    // and busy. The last row feeds a status that has no label of its own, "ringing", and expects
    // the waiting label instead of an empty text.
    void callStatusWords_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::newRow("completed") << u"completed"_s << u"Выполнен"_s;
        QTest::newRow("delivered") << u"delivered"_s << u"Выполнен"_s;
        QTest::newRow("no_answer") << u"no_answer"_s << u"Нет ответа"_s;
        QTest::newRow("busy") << u"busy"_s << u"Нет ответа"_s;
        QTest::newRow("calling") << u"calling"_s << u"В процессе"_s;
        QTest::newRow("scheduled") << u"scheduled"_s << u"Запланировано"_s;
        QTest::newRow("unknown") << u"ringing"_s << u"Ожидает"_s;
    }
    void callStatusWords() {
        QFETCH(QString, status);
        QFETCH(QString, label);
        // The expected labels are the Russian ones, so the language is set before the first label
        // is asked for.
        l10n::setLanguage(u"ru");
        QCOMPARE(voiceCallStatusLabel(status), label);
        // The two colour checks do not use the row's data. They show that busy is muted although
        // the call did not go through, while failed takes the error colour.
        QCOMPARE(voiceCallStatusColor(u"failed"_s), AppColors::errorColor());
        QCOMPARE(voiceCallStatusColor(u"busy"_s), mutedColor());
    }

    void headerAndTiles() {
        PageRig rig;
        auto* page = rig.show(new VoiceMailingsPage(rig.container()));
        QVERIFY(page->newMailingButton()->isVisible());
        QVERIFY(page->settingsButton()->isVisible());
        // The rig's statistics are total 40, completed 30, scheduled 2 and failed 7. Only
        // completed is 30, so this pins the second tile to the completed count.
        QCOMPARE(page->statsRow()->tiles()[1]->value(), u"30"_s);
        page->settingsButton()->click();
        QCOMPARE(rig.nav.lastLocation(), u"/voice-mailings/settings"_s);
        // The button for a new mailing belongs to the first tab and hides on the history, while
        // the settings button stays.
        page->selectTab(1);
        rig.settle();
        QVERIFY(!page->newMailingButton()->isVisible());
        QVERIFY(page->settingsButton()->isVisible());
    }

    void mailingRows() {
        PageRig rig;
        // Replaces the rig's empty list and must come before the page is shown, because the first
        // load asks for this route. Mailing 15 has calls finished both ways; mailing 16 has no
        // template type and no calls, for the fallbacks.
        rig.service.reply("GET", voicemailingstest::mailingsRoute,
                          Reply::json(200, Json::parse(R"({"voice_call_actions":[
                {"id":15,"status":"processing","template_type":"debt","total_calls":4,"completed_calls":1,"failed_calls":1},
                {"id":16,"status":"completed","total_calls":0}]})")));
        auto* page = rig.show(new VoiceMailingsPage(rig.container()));
        auto* tab = qobject_cast<VoiceMailingsTab*>(page->currentTab());
        // Qt's tester watches the model's signals and indexes from here on and reports a broken
        // model contract as a failure of this test.
        QAbstractItemModelTester tester(tab->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(tab->model()->rowCount(), 2);
        QCOMPARE(tab->model()->index(0).data().toString(), u"debt"_s);
        // Failed calls count as done too: 1 completed + 1 failed = 2 of 4.
        QCOMPARE(mailingRowCountsText(voiceMailingRowFields(tab->model()->at(0))), u"2 / 4"_s);
        // With a total of 0 the progress has to be 0.0, not the result of a division by zero.
        QCOMPARE(mailingRowProgress(voiceMailingRowFields(tab->model()->at(1))), 0.0);
        // A mailing without a template type shows a dash, so the row is never blank.
        QCOMPARE(tab->model()->index(1).data().toString(), u"—"_s);
        // A click opens the mailing, Enter on the current row too.
        QListView* list = tab->table()->list();
        // visualRect() is in viewport coordinates, so the mouse event goes to the viewport and not
        // to the list. Key events go to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(tab->model()->index(0)).center());
        QCOMPARE(rig.nav.lastLocation(), u"/voice-mailings/15"_s);
        list->setFocus();
        list->setCurrentIndex(tab->model()->index(1));
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(rig.nav.lastLocation(), u"/voice-mailings/16"_s);
    }

    void callRowsAndCancel() {
        PageRig rig;
        // Three calls, one for each case: 21 is scheduled and can be cancelled, 22 failed with a
        // recording, an error text and code 17, and 23 is completed with an empty recording
        // address.
        rig.service.reply("GET", voicemailingstest::historyRoute,
                          Reply::json(200, Json{{"voice_calls",
                                                 {callJson(21, "scheduled"),
                                                  callJson(22, "failed", "https://cdn.example/22.wav", "SIP 486", 17),
                                                  callJson(23, "completed", "")}}}));
        rig.service.reply("POST", voicemailingstest::cancelCallRoute, Reply::json(200, Json::object()));
        auto* page = rig.show(new VoiceMailingsPage(rig.container()));
        // currentTab() gives the history only once its tab is selected, so the cast below depends
        // on this order.
        page->selectTab(1);
        rig.settle();
        auto* tab = qobject_cast<VoiceHistoryTab*>(page->currentTab());
        QAbstractItemModelTester tester(tab->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        VoiceCallList* list = tab->list();
        VoiceCallRowDelegate* rows = list->rowDelegate();
        QCOMPARE(tab->model()->rowCount(), 3);
        // Worked out anew at each use, because a row's height, and with it the place of the
        // buttons, changes when a row is expanded. A stored rectangle would go stale.
        const auto rect = [&](int row) { return list->visualRect(tab->model()->index(row)); };
        // The delegate answers with an empty rectangle for a button that the row does not have, so
        // the rectangles tell both whether a button is there and where to click.
        QVERIFY(!rows->cancelRect(rect(0), 0).isEmpty() && rows->audioRect(rect(0), 0).isEmpty());
        QVERIFY(rows->cancelRect(rect(1), 1).isEmpty() && !rows->audioRect(rect(1), 1).isEmpty());
        QVERIFY(rows->audioRect(rect(2), 2).isEmpty());  // an empty address is none
        // The buttons sit inside their rows, on the right.
        QVERIFY(rect(1).contains(rows->audioRect(rect(1), 1)));
        QVERIFY(rows->audioRect(rect(1), 1).left() > rect(1).center().x());

        // The error only when expanded in the history; the row grows to hold it.
        QVERIFY(!rows->showsErrorBox(1));
        // The closed height is taken before the click, to be compared with the row's height once
        // it is open.
        const int closed = rect(1).height();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect(1).center());
        QVERIFY(tab->model()->isExpanded(1));
        QVERIFY(rows->showsErrorBox(1));
        // The code comes on the first line and the service's message on the second.
        QCOMPARE(voiceCallErrorText(tab->model()->at(1)), u"Код ошибки: 17\nSIP 486"_s);
        // The list may lay out its rows again only on a later turn of the event loop, so the
        // height is polled and not compared at once.
        QTRY_VERIFY(rect(1).height() > closed);
        // The box is painted at the foot of the row, on its faint error tone: redder than the row beside it.
        const QImage shot = list->viewport()->grab().toImage();
        // Both samples are 14 pixels above the row's foot: one 24 pixels in, on the box, the other
        // 6 pixels in, beside it. Comparing red minus blue keeps the check free of the theme's
        // exact colours. For example, (250, 235, 235) gives 15 against 0 for a plain grey, and 15
        // > 0 + 6 passes.
        const QColor tone = shot.pixelColor(rect(1).left() + 24, rect(1).bottom() - 14);
        const QColor beside = shot.pixelColor(rect(1).left() + 6, rect(1).bottom() - 14);
        QVERIFY2(tone.red() - tone.blue() > beside.red() - beside.blue() + 6,
                 qPrintable(tone.name() + u' ' + beside.name()));
        // Space on the current row closes it again.
        list->setFocus();
        list->setCurrentIndex(tab->model()->index(1));
        QTest::keyClick(list, Qt::Key_Space);
        QVERIFY(!tab->model()->isExpanded(1));

        // A click on the recording opens it and leaves the row as it was.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rows->audioRect(rect(1), 1).center());
        // The list holds this one address, so neither expanding nor closing the row had opened
        // anything before.
        QCOMPARE(rig.opened, QStringList{u"https://cdn.example/22.wav"_s});
        QVERIFY(!tab->model()->isExpanded(1));
        // From the keyboard: the row's menu has it too, and no cancel for a call that cannot be.
        QMenu* menu = list->openActionsMenu(1);
        QVERIFY(menu);
        QVERIFY(menu->findChild<QAction*>(u"voiceCallMenuAudio"_s));
        QVERIFY(!menu->findChild<QAction*>(u"voiceCallMenuCancel"_s));
        menu->findChild<QAction*>(u"voiceCallMenuAudio"_s)->trigger();
        // The menu's action opens the same recording again, so the list grows from one address to
        // two.
        QCOMPARE(rig.opened.size(), 2);
        QVERIFY(!list->openActionsMenu(2));  // nothing to do with a finished call without a recording
        // A right click opens the menu of the row under the mouse, whatever row is current.
        list->setCurrentIndex(tab->model()->index(2));
        // Row 2 is current and has no actions, so a menu with a cancel in it can only have come
        // from row 0 under the mouse. The event carries the position twice, local to the viewport
        // and on the screen.
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, rect(0).center(),
                                     list->viewport()->mapToGlobal(rect(0).center()));
        QApplication::sendEvent(list->viewport(), &rightClick);
        QVERIFY(list->actionsMenu());
        QVERIFY(list->actionsMenu()->findChild<QAction*>(u"voiceCallMenuCancel"_s));
        list->actionsMenu()->close();

        // Counted before the first try, so the final check covers the declined and the confirmed
        // cancel together.
        const int historyLoads = rig.requests("GET", voicemailingstest::historyRoute);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rows->cancelRect(rect(0), 0).center());
        rig.settle();
        // A click on the row's cancel button must not also expand the row.
        QVERIFY(!tab->model()->isExpanded(0));
        // This cancelButton is the confirmation dialog's way out, not the one painted in the row.
        QVERIFY(rig.press(u"cancelButton"_s));  // declined: nothing asked
        QCOMPARE(rig.requests("POST", voicemailingstest::cancelCallRoute), 0);
        // The menu key on the current row, then its cancel.
        list->setCurrentIndex(tab->model()->index(0));
        QTest::keyClick(list, Qt::Key_Menu);
        QVERIFY(list->actionsMenu());
        list->actionsMenu()->findChild<QAction*>(u"voiceCallMenuCancel"_s)->trigger();
        rig.settle();
        QVERIFY(rig.press(u"confirmButton"_s));
        // The path shows that the selected shop, 3, and the call of the clicked row, 21, were
        // used.
        QCOMPARE(rig.pathOf("POST", voicemailingstest::cancelCallRoute),
                 u"api/mobile/shops/3/voice-mailings/21/cancel"_s);
        QCOMPARE(rig.toasts(), QStringList{u"Звонок отменён"_s});
        // Exactly one more load: the declined dialog reloaded nothing and the confirmed cancel
        // reloaded the history once.
        QCOMPARE(rig.requests("GET", voicemailingstest::historyRoute), historyLoads + 1);
    }

    void historyChips() {
        PageRig rig;
        auto* page = rig.show(new VoiceMailingsPage(rig.container()));
        page->selectTab(1);
        rig.settle();
        auto* tab = qobject_cast<VoiceHistoryTab*>(page->currentTab());
        // Chips are reached by position: 4 filters by failed and 0 removes the filter.
        tab->chips()[4]->click();
        rig.settle();
        QCOMPARE(tab->status(), u"failed"_s);
        // Choosing a filter asks for the first page again, with the status added to the usual
        // paging.
        QCOMPARE(rig.queryOf("GET", voicemailingstest::historyRoute),
                 (QStringList{u"page=1"_s, u"per_page=20"_s, u"status=failed"_s}));
        // The chosen chip alone shows as chosen.
        QVERIFY(tab->chips()[4]->isChecked());
        QVERIFY(!tab->chips()[0]->isChecked());
        tab->chips()[0]->click();
        rig.settle();
        // No filter is an absent status, not an empty string.
        QCOMPARE(tab->status(), std::nullopt);
    }

    void templateCards() {
        PageRig rig;
        // One system template (7), an active own one (8) and an inactive own one (9), sent with
        // the system one first. The cards come out as 8, 9, 7.
        rig.service.reply(
            "GET", voicemailingstest::templatesRoute,
            Reply::json(200, Json{{"templates",
                                   {templateJson(7, true), templateJson(8, false), templateJson(9, false, false)}}}));
        auto* page = rig.show(new VoiceMailingsPage(rig.container()));
        page->selectTab(2);
        rig.settle();
        auto* tab = qobject_cast<VoiceTemplatesTab*>(page->currentTab());
        QVERIFY(tab->newButton()->isVisible());
        const QList<VoiceTemplateTile*> cards = tab->cards();
        QCOMPARE(cards.size(), 3);
        // Own ones first.
        QCOMPARE(cards[0]->voiceTemplate().id, 8);
        // An own card can be edited and deleted but not copied; a system card is the other way
        // round. A missing button is a null pointer, so callers must know the kind of card before
        // they click.
        QVERIFY(cards[0]->editButton() && cards[0]->deleteButton() && !cards[0]->copyButton());
        QVERIFY(cards[0]->audioPreview() && cards[0]->sendButton());
        QCOMPARE(cards[0]->height(), 230);
        // Card 1 is template 9. Being inactive it gets a pill saying so and loses the listening
        // and sending controls.
        QCOMPARE(cards[1]->pill()->label(), u"Неактивен"_s);
        QVERIFY(!cards[1]->audioPreview() && !cards[1]->sendButton());
        QVERIFY(cards[2]->copyButton() && !cards[2]->editButton() && !cards[2]->deleteButton());
        // A tap on a system card copies it.
        QTest::mouseClick(cards[2], Qt::LeftButton, {}, QPoint(20, 60));
        rig.settle();
        // The cast is null when the open dialog is some other one, and the check after it stops
        // the test before the editor is used.
        auto* editor = dynamic_cast<VoiceTemplateEditorDialog*>(rig.host->topDialog()->content());
        QVERIFY(editor);
        QCOMPARE(editor->mode(), VoiceTemplateEditorDialog::Mode::Copy);
    }

    void deleteTemplate() {
        PageRig rig;
        rig.service.reply("DELETE", voicemailingstest::templateRoute, Reply::json(200, Json::object()));
        auto* page = rig.show(new VoiceMailingsPage(rig.container()));
        page->selectTab(2);
        rig.settle();
        auto* tab = qobject_cast<VoiceTemplatesTab*>(page->currentTab());
        // Taken after the tab's own first load, so the last check counts just the reload that
        // follows the deletion.
        const int loads = rig.requests("GET", voicemailingstest::templatesRoute);
        // The rig's default templates are 7 (system) and 8 (own). Own ones come first, so card 0
        // is 8, which is also the id expected in the path.
        tab->cards()[0]->deleteButton()->click();
        rig.settle();
        QVERIFY(rig.press(u"confirmButton"_s));
        QCOMPARE(rig.pathOf("DELETE", voicemailingstest::templateRoute),
                 u"api/mobile/shops/3/voice-mailings/templates/8"_s);
        QCOMPARE(rig.toasts(), QStringList{u"Шаблон удалён"_s});
        QCOMPARE(rig.requests("GET", voicemailingstest::templatesRoute), loads + 1);
    }

    // The fixed settings path comes before the parameter one; a bad id finds no mailing.
    // A mailing whose answer was lost and could not be checked shows on the band as soon as it
    // was kept; the band's check finds it, takes it off and reloads the lists. Nothing is sent
    // again.
    void anUnsettledMailingWaitsOnTheBand() {
        PageRig rig;
        voicemailingstest::MailingBook book(rig.service, rig.serviceClock, voicemailingstest::voiceChannel);
        auto* page = rig.show(new VoiceMailingsPage(rig.container()));
        UnsettledWritesBand* band = page->unsettledBand();
        QVERIFY(band->isHidden());

        // Two faults together make the outcome unknown: the answer to the send is dropped, and the
        // list that could tell whether it arrived fails as well. With one of them alone the state
        // would not have to stay unsettled.
        book.arm(voicemailingstest::MailingBook::Fault::drop);
        book.book().listFails = true;
        // Sent past the page, straight through the provider container, so the band has to learn of
        // it from what was kept and not from a dialog on this page. The last argument is the name
        // that the band's row begins with.
        const auto sent =
            rig.run(sendVoiceMailing(rig.container(), BatchVoiceMailingPayload{7, {2, 4}, std::nullopt}, 3, u"Qarz"_s));
        QCOMPARE(sent->state, WriteState::unsettled);
        rig.settle();
        QVERIFY(!band->isHidden());
        QCOMPARE(band->rowLabels().size(), 1);
        QVERIFY(band->rowLabels().at(0)->text().startsWith(u"Qarz · "_s));

        // The list answers again, so the band's check can now find the mailing.
        book.book().listFails = false;
        const int listed = rig.requests("GET", voicemailingstest::mailingsRoute);
        QTest::mouseClick(band->checkButtons().at(0), Qt::LeftButton);
        rig.settle();
        // Still the single send from above: the check reads the list and does not post again.
        QCOMPARE(rig.requests("POST", voicemailingstest::sendRoute), 1);
        QCOMPARE(book.recorded(), 1);
        QVERIFY(band->isHidden());
        // The kept record for shop 3 is gone too, so the band would not come back with a new page.
        QVERIFY(readUnsettledWrites(rig.store(), voiceMailingFamily, 3).isEmpty());
        QVERIFY(rig.toasts().contains(settledWriteMessage(WriteState::found)));
        // The check itself needs one load of the list, so more than one new load shows that the
        // tab was reloaded as well.
        QVERIFY(rig.requests("GET", voicemailingstest::mailingsRoute) > listed + 1);
    }

    void routes() {
        PageRig rig;
        rig.service.reply("GET", voicemailingstest::mailingRoute, Reply::json(200, Json{{"id", 15}}));
        const QList<RouteDef> routes = voiceMailingsRoutes();
        Router router(rig.container(), RouteTable{{}, routes});
        // Follows the router's choice: the path is matched first, then the route with the matched
        // pattern builds the page. A path that matches nothing gives null.
        const auto build = [&](const QString& path) -> QWidget* {
            const std::optional<RouteMatch> m = router.match(path);
            if (!m) return nullptr;
            for (const RouteDef& r : routes)
                if (r.pattern == m->pattern) return r.build(rig.container(), *m);
            return nullptr;
        };
        // This path would also fit the pattern with a parameter, where "settings" would be taken
        // for an id.
        std::unique_ptr<QWidget> settings(build(u"/voice-mailings/settings"_s));
        QVERIFY(qobject_cast<VoiceSpeechSettingsPage*>(settings.get()));
        std::unique_ptr<QWidget> detail(build(u"/voice-mailings/15"_s));
        QVERIFY(qobject_cast<VoiceMailingDetailPage*>(detail.get()));
        QCOMPARE(qobject_cast<VoiceMailingDetailPage*>(detail.get())->mailingId(), 15);
        std::unique_ptr<QWidget> list(build(u"/voice-mailings"_s));
        QVERIFY(qobject_cast<VoiceMailingsPage*>(list.get()));
        // "1e3" reads as 1000 in floating-point notation, but it is not a plain whole number and
        // must not open a mailing.
        std::unique_ptr<QWidget> bad(build(u"/voice-mailings/1e3"_s));
        QVERIFY(!qobject_cast<VoiceMailingDetailPage*>(bad.get()));
        // Lets whatever the built pages started finish while they and the rig still exist. The
        // pages are declared after the rig and so are destroyed before it.
        rig.settle();
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in a source file and not
// in a header.
BEXLORA_TEST(VoiceMailingsPageTest)
#include "voice_mailings_page_test.moc"
