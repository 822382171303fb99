/*
 * Checks the notices tab, the notice details, the send dialog and the choice labels by driving
 * real widgets against scripted HTTP answers. Most tests build their own PageRig, register answers
 * by method and path, open a widget, act on it, and let the rig settle before reading texts,
 * dialogs, toasts or the recorded requests. Answers have to be in place before the step that
 * triggers the request, and settling has to come between an action and its checks. The smstest
 * helpers supply the JSON bodies and paths for client 7; the timeline and label tests call plain
 * functions and need no rig.
 */
#include "features/client_profile/presentation/sms_tab.h"

#include "features/client_profile/presentation/client_profile_page.h"
#include "features/client_profile/presentation/profile_page_test_support.h"
#include "features/client_profile/presentation/send_sms_dialog.h"
#include "features/client_profile/presentation/telegram_tab.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/overlay_testing.h"
#include "testkit/pump.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;

namespace {
namespace smstest {

// One path serves two methods: GET lists the notices and POST sends a new one. The tests append
// "/3", "/3/jobs" and "/3/cancel" for a single notice, and the 7 has to agree with
// profilepagetest::clientId, which the widgets are opened with.
const QString actionsPath = u"api/mobile/sms/client/7/actions"_s;
const QString previewPath = u"api/mobile/sms/client/7/preview"_s;

// Builds a complete notice so that a test names only what matters to it. Fields in extra are
// added, or replace a default of the same name.
Json action(qint64 id, const char* status, Json extra = Json::object()) {
    Json a{{"id", id},
           {"created_at", "2026-12-10 10:00:00"},
           {"type", "current_balance"},
           {"title", "Hozirgi hisob"},
           {"content", "Qarzingiz 900 000 so'm"},
           {"status", status}};
    // Runs after the defaults are set, so extra wins: {"content", nullptr} turns the default text
    // into a null rather than leaving it in place.
    for (auto it = extra.begin(); it != extra.end(); ++it) a[it.key()] = it.value();
    return a;
}

// Answers the history request with a single full page: last_page is 1 and total equals the list
// size, so nothing is left to page through. It can be called again later in a test to change what
// the next load receives.
void answerActions(profilepagetest::PageRig& rig, Json list) {
    rig.answer("GET", actionsPath,
               Json{{"data", list},
                    {"paginator", {{"current_page", 1}, {"last_page", 1}, {"per_page", 20}, {"total", list.size()}}}});
}

// Only debt_deadline_soon carries the flags that ask for a debt and for days; the other types need
// no context. The two promo types are interchangeable plain ones, which lets a test switch quickly
// between them.
Json templates() {
    return Json{{"data", Json::array({{{"type", "current_balance"}, {"title", "Hozirgi hisob"}},
                                      {{"type", "debt_deadline_soon"},
                                       {"title", "Qarz vaqti yaqin"},
                                       {"requires_debt_selection", true},
                                       {"requires_days_input", true}},
                                      {{"type", "repayment_created"}, {"title", "To'lov qabul qilindi"}},
                                      {{"type", "promo_a"}, {"title", "Aksiya A"}},
                                      {{"type", "promo_b"}, {"title", "Aksiya B"}}})}};
}

Json preview(const char* text) { return Json{{"data", {{"preview", text}}}}; }

// Opens the send dialog and waits until its templates and first preview have loaded. The caller
// registers the preview answer beforehand, because the opening preview is requested inside this
// settle; it therefore counts as one POST to previewPath in every test that uses this helper.
SendSmsDialog* openDialog(profilepagetest::PageRig& rig) {
    rig.answer("GET", u"api/mobile/sms/templates"_s, templates());
    rig.selectShop();
    SendSmsDialog* dialog = openSendSmsDialog(rig.window.get(), rig.container(), profilepagetest::clientId);
    rig.settle();
    return dialog;
}

}  // namespace smstest
}  // namespace

class SmsTabTest : public QObject {
    Q_OBJECT
private slots:
    // Row 0 has id 3 and a null content, shown as a dash; row 1 has no id and must not react to
    // activation.
    void theHistoryListsNoticesAndOpensOnlyThoseWithAnId() {
        profilepagetest::PageRig rig;
        Json noId = smstest::action(0, "delivered");
        // The key is removed, not left at 0, so the parser sees a notice that really lacks an id.
        noId.erase("id");
        smstest::answerActions(rig, Json::array({smstest::action(3, "PENDING", {{"content", nullptr}}), noId}));
        rig.selectShop();
        auto* tab = rig.show(new SmsTab(rig.container(), profilepagetest::clientId));
        SmsHistoryView* history = tab->smsHistory();
        QCOMPARE(history->card()->current(), history->card()->list());
        // Checks the consistency of the model for as long as it lives, and reports a violation as
        // a failure of this test.
        QAbstractItemModelTester tester(history->card()->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QList<ColumnRow> rows = history->card()->model()->rows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].cells, (QStringList{u"10.12.2026 10:00"_s, u"Hozirgi hisob"_s, u"—"_s}));
        QCOMPARE(rows[0].chip.label, u"Kutilmoqda"_s);  // the chip compares lower-cased
        QVERIFY(!rows[1].clickable);
        // The row without an id goes first: the dialog list is still empty at that point, so the
        // single dialog counted at the end can only come from row 0.
        history->card()->activate(1);
        rig.settle();
        QVERIFY(rig.host->dialogs().isEmpty());
        history->card()->activate(0);
        rig.settle();
        QCOMPARE(rig.host->dialogs().size(), 1);
    }

    void anEmptyOrFailedHistorySaysSo() {
        profilepagetest::PageRig rig;
        smstest::answerActions(rig, Json::array());
        rig.selectShop();
        auto* tab = rig.show(new SmsTab(rig.container(), profilepagetest::clientId));
        ColumnListCard* card = tab->smsHistory()->card();
        // The empty state is a third view of the card, distinct from both the list and the error
        // view.
        QVERIFY(card->current() != card->list() && card->current() != card->errorView());
        QCOMPARE(card->emptyLabel()->text(), u"SMS bildirishnomalar yuborish, qarzni qaytarishga yordam beradi"_s);

        profilepagetest::PageRig failing;
        // The message in the 422 body is the text the error view is expected to show.
        failing.service.reply("GET", smstest::actionsPath, testkit::Reply::json(422, Json{{"message", "Xato"}}));
        failing.selectShop();
        auto* broken = failing.show(new SmsTab(failing.container(), profilepagetest::clientId));
        ColumnListCard* failed = broken->smsHistory()->card();
        QCOMPARE(failed->current(), failed->errorView());
        QCOMPARE(failed->errorView()->message(), u"Xato"_s);
        // Replaces the failing answer before retry is clicked, since the click triggers the new
        // request.
        smstest::answerActions(failing, Json::array({smstest::action(3, "sent")}));
        failed->errorView()->retryButton()->click();
        failing.settle();
        QCOMPARE(failed->current(), failed->list());
    }

    // The pairs of spellings matter. Cancel is offered for "pending" exactly as written, so
    // "PENDING" leaves only the close button, while resend is offered for "Failed" and "CANCELLED"
    // despite their capitals. The lists also fix the order of the buttons, with close last.
    void theDetailsOfferCancelForPendingAsSentAndResendForFailures_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("buttons");
        const QString close = u"smsClose"_s;
        QTest::newRow("pending") << u"pending"_s << QStringList{u"smsCancel"_s, close};
        QTest::newRow("PENDING") << u"PENDING"_s << QStringList{close};
        QTest::newRow("Failed") << u"Failed"_s << QStringList{u"smsResend"_s, close};
        QTest::newRow("CANCELLED") << u"CANCELLED"_s << QStringList{u"smsResend"_s, close};
        QTest::newRow("error") << u"error"_s << QStringList{u"smsResend"_s, close};
        QTest::newRow("delivered") << u"delivered"_s << QStringList{close};
    }
    void theDetailsOfferCancelForPendingAsSentAndResendForFailures() {
        QFETCH(QString, status);
        QFETCH(QStringList, buttons);
        profilepagetest::PageRig rig;
        // The temporary std::string lives until the end of this statement, by which time action()
        // has copied the characters into the JSON. The same object then feeds both the detail
        // answer and the listed action, so the two sources agree on the status.
        const Json a = smstest::action(3, status.toStdString().c_str());
        rig.answer("GET", smstest::actionsPath + u"/3"_s, Json{{"data", a}});
        rig.answer("GET", smstest::actionsPath + u"/3/jobs"_s, Json{{"data", {{"jobs", Json::array()}}}});
        SmsDetailsDialog* dialog =
            openSmsDetails(rig.window.get(), rig.container(), profilepagetest::clientId, SmsAction::fromJson(a));
        rig.settle();
        QCOMPARE(dialog->visibleButtons(), buttons);
    }

    // Each row names the times a job has and the steps expected from them. In the first, four
    // times give three steps: created, sent and delivered are kept and failed_at is dropped,
    // because delivery outranks failure. In the last, cancelled_at likewise suppresses failed_at,
    // and no created step appears as its time is absent.
    void theTimelineShowsOneOutcome_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("delivered wins") << QStringList{u"created_at"_s, u"sent_at"_s, u"delivered_at"_s, u"failed_at"_s}
                                        << QStringList{u"Yaratildi"_s, u"Jo'natildi"_s, u"Yetkazildi"_s};
        QTest::newRow("created only") << QStringList{u"created_at"_s} << QStringList{u"Yaratildi"_s};
        QTest::newRow("cancelled before failed") << QStringList{u"scheduled_at"_s, u"cancelled_at"_s, u"failed_at"_s}
                                                 << QStringList{u"Rejalashtirilgan"_s, u"Bekor qilingan"_s};
    }
    void theTimelineShowsOneOutcome() {
        QFETCH(QStringList, keys);
        QFETCH(QStringList, labels);
        Json job = Json::object();
        // All times are equal on purpose: the outcome has to be picked by rank, not by which time
        // is later.
        for (const QString& k : keys) job[k.toStdString()] = "2026-12-10 10:00:00";
        QStringList shown;
        for (const SmsTimelineStep& s : smsTimelineSteps(SmsJob::fromJson(job))) shown << s.label;
        QCOMPARE(shown, labels);
    }

    // Follows a cancel through two dialogs: the details, then a confirmation above them.
    // Afterwards both must be closed, the cancel posted once, and one toast shown.
    void aConfirmedCancelCallsOffTheNoticeAndReloadsTheHistory() {
        profilepagetest::PageRig rig;
        const Json a = smstest::action(3, "pending");
        smstest::answerActions(rig, Json::array({a}));
        rig.answer("GET", smstest::actionsPath + u"/3"_s, Json{{"data", a}});
        rig.answer("GET", smstest::actionsPath + u"/3/jobs"_s, Json{{"data", {{"jobs", Json::array()}}}});
        rig.answer("POST", smstest::actionsPath + u"/3/cancel"_s, Json{{"message", "ok"}});
        rig.selectShop();
        // The tab has to be on screen, since its history makes the first of the two list requests
        // counted below; the second is the reload after the cancel.
        rig.show(new SmsTab(rig.container(), profilepagetest::clientId));
        SmsDetailsDialog* dialog =
            openSmsDetails(rig.window.get(), rig.container(), profilepagetest::clientId, SmsAction::fromJson(a));
        rig.settle();
        dialog->button(u"smsCancel"_s)->click();
        rig.settle();
        // The first click has only opened the confirmation, which is now the top dialog; nothing
        // is posted until this button is pressed.
        overlaytest::button(rig.host->topDialog(), u"confirmButton"_s)->click();
        rig.settle();
        QCOMPARE(rig.count("POST", smstest::actionsPath + u"/3/cancel"_s), 1);
        QVERIFY(rig.host->dialogs().isEmpty());
        QCOMPARE(rig.count("GET", smstest::actionsPath), 2);
        QCOMPARE(overlaytest::toastTexts(*rig.host), QStringList{u"So'rov muvofaqqiyatli bajarildi."_s});
    }

    void theDialogOpensOnACurrentBalancePreviewOnly() {
        profilepagetest::PageRig rig;
        rig.answer("POST", smstest::previewPath, smstest::preview("Hurmatli Mirzo, qarzingiz 900 000 so'm"));
        SendSmsDialog* dialog = smstest::openDialog(rig);
        QCOMPARE(rig.count("POST", smstest::previewPath), 1);
        // The whole body is compared, so a stray debt or days field would fail here too.
        QCOMPARE(rig.lastBody("POST", smstest::previewPath),
                 (Json{{"client_id", 7}, {"template_type", "current_balance"}}));
        QCOMPARE(dialog->previewLabel()->text(), u"Hurmatli Mirzo, qarzingiz 900 000 so'm"_s);
        // Plain text keeps QLabel from interpreting markup in text that came from the server.
        QCOMPARE(dialog->previewLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(dialog->typeBox()->currentText(), u"Hozirgi hisob"_s);
        // isHidden() reports the row's own hidden flag, whereas isVisible() would also be false if
        // a parent were not shown.
        QVERIFY(dialog->contextRow()->isHidden());
        QVERIFY(dialog->sendButton()->isEnabled());
        // Its settings button opens the shop's debt reminders over it.
        auto* settings = dialog->findChild<QToolButton*>(u"smsDebtSettings"_s);
        // QVERIFY returns from the test on failure, so the click below never runs on a null
        // button.
        QVERIFY(settings && settings->isVisible());
        settings->click();
        rig.settle();
        QVERIFY(rig.host->topDialog() && rig.host->topDialog()->findChild<QWidget*>(u"debtSettingsDialog"_s));
    }

    // With an empty debt list there is nothing to preview or send. The hint must stay after a
    // click on send, and no request may go out for the chosen type.
    void aDebtTemplateWithoutDebtsSaysWhatToDoAndSendsNothing() {
        profilepagetest::PageRig rig;
        rig.answer("POST", smstest::previewPath, smstest::preview("x"));
        rig.answer("GET", u"api/mobile/sms/client/7/debts"_s, Json{{"data", Json::array()}});
        SendSmsDialog* dialog = smstest::openDialog(rig);
        dialog->chooseType(u"debt_deadline_soon"_s);
        rig.settle();
        const QString text = u"Ushbu turdagi SMS yuborish uchun muddatli chiqim qiling"_s;
        QCOMPARE(dialog->errorLabel()->text(), text);
        QCOMPARE(dialog->previewLabel()->text(), u"—"_s);
        QCOMPARE(rig.count("POST", smstest::previewPath), 1);  // only the opening one
        dialog->sendButton()->click();
        rig.settle();
        QCOMPARE(dialog->errorLabel()->text(), text);
        QCOMPARE(rig.count("POST", smstest::actionsPath), 0);
    }

    // Two debts are offered and the first, 41, is preselected. Its "-1 250 000" is shown without
    // the sign, followed by the deadline as a date. The days shown are the shop's
    // days_to_deadline, 3.
    void aDebtTemplateTakesTheFirstDebtAndTheShopsDays() {
        profilepagetest::PageRig rig;
        rig.answer("POST", smstest::previewPath, smstest::preview("x"));
        rig.answer("GET", u"api/mobile/sms/client/7/debts"_s,
                   Json{{"data", Json::array({{{"id", 41},
                                               {"amount", "-1 250 000"},
                                               {"currency_code", "UZS"},
                                               {"deadline", "2026-12-20 00:00:00"}},
                                              {{"id", 42}, {"amount", "300"}, {"currency_code", "USD"}}})}});
        rig.answer("GET", u"api/mobile/shops/5/sms-settings"_s,
                   Json{{"data", {{"days_to_deadline", 3}, {"days_passed", 2}}}});
        rig.answer("POST", smstest::actionsPath, Json{{"message", "ok"}});
        // Same path as the answer above but for GET, so the history list and the send do not
        // collide.
        smstest::answerActions(rig, Json::array());
        SendSmsDialog* dialog = smstest::openDialog(rig);
        dialog->chooseType(u"debt_deadline_soon"_s);
        rig.settle();
        QCOMPARE(dialog->contextId(), 41);
        QCOMPARE(dialog->contextBox()->currentText(), u"1 250 000 UZS — 20.12.2026"_s);
        QCOMPARE(dialog->daysValue()->text(), u"3"_s);
        // The preview carries the debt and both day counts from the shop settings. The send
        // request checked further down carries the debt but no days.
        QCOMPARE(rig.lastBody("POST", smstest::previewPath), (Json{{"client_id", 7},
                                                                   {"template_type", "debt_deadline_soon"},
                                                                   {"debt_id", 41},
                                                                   {"days_to_deadline", 3},
                                                                   {"days_passed", 2}}));
        dialog->sendButton()->click();
        rig.settle();
        QCOMPARE(rig.lastBody("POST", smstest::actionsPath),
                 (Json{{"template_type", "debt_deadline_soon"}, {"client_id", 7}, {"debt_id", 41}}));
        QVERIFY(rig.host->dialogs().isEmpty());
        QCOMPARE(overlaytest::toastTexts(*rig.host), QStringList{u"SMS muvaffaqiyatli yuborildi"_s});
    }

    void onlyTheLatestPreviewIsShown() {
        profilepagetest::PageRig rig;
        // Replies are handed out in the order of the requests: the opening preview at once,
        // promo_a's "A" only after 500 on the service clock, promo_b's "B" at once.
        rig.service.sequence("POST", smstest::previewPath,
                             {testkit::Reply::json(200, smstest::preview("opening")),
                              testkit::Reply::json(200, smstest::preview("A")).after(500),
                              testkit::Reply::json(200, smstest::preview("B"))});
        SendSmsDialog* dialog = smstest::openDialog(rig);
        // There is no settle between the two choices, so the second is made while the first
        // preview is still unanswered.
        dialog->chooseType(u"promo_a"_s);
        dialog->chooseType(u"promo_b"_s);
        rig.settle();
        QCOMPARE(dialog->previewLabel()->text(), u"B"_s);
        rig.serviceClock.advance(600);  // the first type's answer arrives last
        // Waits until the delayed reply has really been delivered; otherwise the checks below
        // could pass merely because "A" had not arrived yet.
        QVERIFY(testkit::waitFor([&] { return rig.service.pendingReplies() == 0; }));
        rig.settle();
        // Three requests prove that promo_a was actually asked for, so its late answer was
        // received and ignored. It must not leave the loading state on either.
        QCOMPARE(rig.count("POST", smstest::previewPath), 3);
        QCOMPARE(dialog->previewLabel()->text(), u"B"_s);
        QVERIFY(!dialog->isLoadingPreview());
    }

    void aFailedSendKeepsTheDialogOpenWithTheMessage() {
        profilepagetest::PageRig rig;
        rig.answer("POST", smstest::previewPath, smstest::preview("x"));
        rig.service.reply("POST", smstest::actionsPath,
                          testkit::Reply::json(422, Json{{"message", "SMS limiti tugagan"}}));
        SendSmsDialog* dialog = smstest::openDialog(rig);
        dialog->chooseType(u"repayment_created"_s);
        rig.settle();
        dialog->sendButton()->click();
        rig.settle();
        // This type needs no context, so the body has no debt_id.
        QCOMPARE(rig.lastBody("POST", smstest::actionsPath),
                 (Json{{"template_type", "repayment_created"}, {"client_id", 7}}));
        QCOMPARE(dialog->errorLabel()->text(), u"SMS limiti tugagan"_s);
        QCOMPARE(rig.host->dialogs().size(), 1);
        // The button has to come back after a failure so that the user can try again from the same
        // dialog.
        QVERIFY(dialog->sendButton()->isEnabled());
    }

    // An unset part is drawn as a dash. The installment reads as amount, separator, dash for the
    // unset part, separator, description, and "-2 000" loses its sign. The rent keeps its minus,
    // and its two unset parts are joined by a shorter dash. A debt without an id yields no choice
    // at all.
    void contextLabelsShowAbsoluteDebtsAndSignedRents() {
        ClientSmsInstallment plan;
        plan.id = 5;
        plan.amount = u"-2 000"_s;
        plan.currencyCode = u"UZS"_s;
        plan.description = u"Muzlatgich"_s;
        QCOMPARE(smsInstallmentChoices({plan}).first().label, u"2 000 UZS — — — Muzlatgich"_s);
        ClientSmsRental rent;
        rent.id = 6;
        rent.ratePerPeriod = u"-150"_s;
        rent.currencyCode = u"USD"_s;
        QCOMPARE(smsRentalChoices({rent}).first().label, u"-150 USD — — – —"_s);
        ClientSmsDebt noId;
        QVERIFY(smsDebtChoices({noId}).isEmpty());
    }

    // For review, not a check: the notices tab with every status, the send dialog, Telegram.
    void screenshots() {
        profilepagetest::PageRig rig;
        Json list = Json::array();
        qint64 id = 1;
        for (const char* st : {"pending", "PENDING", "scheduled", "sent", "delivered", "Failed", "CANCELLED"})
            list.push_back(
                smstest::action(id++, st, {{"created_at", "2026-12-1" + std::to_string(id % 10) + " 10:00:00"}}));
        smstest::answerActions(rig, list);
        rig.answer("POST", smstest::previewPath,
                   smstest::preview("Hurmatli Mirzo Karimov, Baraka do'konidan qarzingiz 900 000 UZS."));
        rig.answer("GET", u"api/mobile/sms/templates"_s, smstest::templates());
        // The three messages differ in what the view has to cope with: markup in the content, a
        // status in capitals, and a failure with its reason.
        rig.answer("GET", u"api/mobile/clients/7/telegram-history"_s,
                   Json{{"data", Json::array({{{"template_type", "debt"},
                                               {"status", "sent"},
                                               {"content", "<i>Eslatma</i> <b>900 000 UZS</b> qarz"},
                                               {"created_at", "2026-12-10 10:00:00"},
                                               {"telegram_message_id", "881"}},
                                              {{"template_type", "debt_due_today"},
                                               {"status", "SENT"},
                                               {"content", "Bugun to'lov kuni"},
                                               {"created_at", "2026-12-11 09:00:00"}},
                                              {{"template_type", "custom"},
                                               {"status", "failed"},
                                               {"content", "Salom"},
                                               {"failed_reason", "Bot bloklangan"},
                                               {"created_at", "2026-12-12 09:00:00"}}})}});
        rig.client(Json{{"telegram_chat_id", "555"}, {"sending_telegram_message", true}});
        rig.selectShop();
        auto* page = rig.show(new ClientProfilePage(rig.container(), profilepagetest::clientId));
        // Index 2 is where the notices tab is expected; the visibility check below fails if the
        // tabs are reordered.
        page->tabs()->setCurrentIndex(2);
        rig.settle();
        auto* tab = page->findChild<SmsTab*>();
        QVERIFY(tab && tab->isVisible());
        testkit::saveScreenshot(rig.window.get(), u"sms_tab"_s);
        SendSmsDialog* send = openSendSmsDialog(page, rig.container(), profilepagetest::clientId);
        rig.settle();
        QVERIFY(send->isVisible());
        testkit::saveScreenshot(rig.window.get(), u"sms_send_dialog"_s);
        // Closes the dialog so that the next picture does not show it beneath the details.
        rig.host->topDialog()->dismiss();
        // Id 6 is the "Failed" row of the list above. The error text exists only in the action
        // passed here, so finding it in the body shows that the listed action reaches the dialog.
        SmsDetailsDialog* details = openSmsDetails(
            page, rig.container(), profilepagetest::clientId,
            SmsAction::fromJson(smstest::action(6, "Failed", {{"error_message", "Abonent tarmoqda emas"}})));
        rig.settle();
        QVERIFY2(details->texts().join(u'|').contains(u"Abonent tarmoqda emas"_s),
                 qPrintable(details->texts().join(u'|')));
        testkit::saveScreenshot(rig.window.get(), u"sms_details"_s);
        rig.host->topDialog()->dismiss();
        // Segment 1 is Telegram; the tab starts on segment 0, SMS.
        tab->setSegment(1);
        rig.settle();
        QVERIFY(tab->telegramHistory()->isVisible());
        // Also guarantees that first() below has an item to return.
        QCOMPARE(tab->telegramHistory()->items().size(), 3);
        testkit::saveScreenshot(rig.window.get(), u"telegram_tab"_s);
        TelegramDetailsDialog* message = openTelegramDetails(page, tab->telegramHistory()->items().first());
        rig.settle();
        QVERIFY(message->isVisible() && !message->texts().isEmpty());
        testkit::saveScreenshot(rig.window.get(), u"telegram_details"_s);
    }
};

// The moc include that follows is needed because a class with Q_OBJECT is defined in this .cpp and
// not in a header.
BEXLORA_TEST(SmsTabTest)
#include "sms_tab_test.moc"
