// The road a new user walks on the demo service: an own template waits for moderation and turns
// "Готово", goes to the debtors of one folder at a planned time, the mailing runs and is
// opened, another is cancelled, and a failed SMS tells why in the history.
#include "devserver/demo/mailings.h"
#include "features/mailings_common/presentation/mailing_widgets.h"
#include "features/mailings_common/presentation/recipient_picker.h"
#include "features/sms_mailings/data/sms_failure.h"
#include "features/sms_mailings/presentation/create_sms_mailing_dialog.h"
#include "features/sms_mailings/presentation/sms_error_box.h"
#include "features/sms_mailings/presentation/sms_mailing_detail_page.h"
#include "features/sms_mailings/presentation/sms_mailing_rows.h"
#include "features/sms_mailings/presentation/sms_mailings_page.h"
#include "features/sms_mailings/presentation/sms_pages_test_support.h"
#include "features/sms_mailings/presentation/sms_template_editor_dialog.h"
#include "shared/format/date_format.h"
#include "shared/models/json_io.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/text_field.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

#include <memory>

using namespace Qt::StringLiterals;
using namespace mailings;
using namespace smspagestest;

namespace {
// Returns null when no card bears the name. Callers search again after a refresh instead of
// keeping the earlier pointer.
SmsTemplateTile* demoCardNamed(SmsTemplatesTab& tab, const QString& name) {
    for (SmsTemplateTile* c : tab.cards())
        if (c->smsTemplate().name == name) return c;
    return nullptr;
}
}  // namespace

// Each test builds its own DemoPageRig, so nothing made in one reaches the other. theRoad is a
// single chain: the template id, the folder, the debtors and the first mailing's id found early on
// are compared and reused further down, so a step can't be moved or dropped without checking what
// later ones take from it.
class SmsPagesDemoTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // QtTest runs this after each test function, a failed one included, so the Russian set by
    // theRoad doesn't leak into whatever runs next.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // What the demo offers to walk with.
    void theDemoHasWhatTheRoadNeeds() {
        DemoPageRig rig;
        ProviderContainer& c = rig.container();
        const QList<SmsTemplate> templates = rig.tc->waitForSettled(smsTemplatesProvider(1)).value();
        QSet<QString> states;
        // A template without a status goes in as an empty string, which matches none of the four
        // states looked for below.
        for (const SmsTemplate& t : templates) states << t.status.value_or(QString());
        for (const QString& s : {u"ready"_s, u"queued"_s, u"moderating"_s, u"declined"_s})
            QVERIFY2(states.contains(s), qPrintable(s));
        const QList<MailingFolder> folders = rig.tc->waitForSettled(mailingFoldersProvider(1)).value();
        QVERIFY(folders.size() >= 2);
        // No folder is given here, where theRoad passes a folder's id to the same provider to get
        // that folder's members.
        const QList<MailingClient> clients = rig.tc->waitForSettled(mailingClientsProvider({std::nullopt, 1})).value();
        // A balance below zero is a debt. A client with -500 in one currency and 20 in another
        // adds only the first, and the set counts a currency once however many clients owe in it.
        QSet<QString> debtCurrencies;
        for (const MailingClient& m : clients)
            for (const auto& [currency, amount] : m.inBalances)
                if (amount < 0) debtCurrencies << currency;
        QVERIFY2(debtCurrencies.size() >= 2, qPrintable(QStringList(debtCurrencies.values()).join(u',')));
        (void)c;
    }

    void theRoad() {
        DemoPageRig rig;
        // Set before the page is built, because the labels, toasts and button texts checked below
        // are the Russian ones.
        l10n::setLanguage(u"ru");
        ProviderContainer& c = rig.container();
        auto* page = rig.show(new SmsMailingsPage(c));

        // An own template with the shop's phone, written in the editor: queued, then ready.
        const QString ownName = u"Bayram aksiyasi"_s;
        // The tabs are mailings, history and templates, at indexes 0, 1 and 2, so two presses lead
        // from the first to the templates.
        QTest::keyClick(page, Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyClick(page, Qt::Key_Tab, Qt::ControlModifier);
        rig.settle();
        qobject_cast<SmsTemplatesTab*>(page->currentTab())->newButton()->click();
        rig.settle();
        auto* editor = overlaytest::topDialog(*rig.host)->findChild<SmsTemplateEditorDialog*>();
        QVERIFY(editor);
        editor->nameField()->edit()->setText(ownName);
        // The shop's phone goes in by its chip, braces and all.
        editor->contentEdit(0)->setPlainText(u"{{client_name}}, bayram chegirmalari! Tel: "_s);
        AppButton* phoneChip = nullptr;
        // The chip is found by its tooltip, which holds the raw placeholder and so doesn't depend
        // on the language of the page.
        for (AppButton* chip : editor->variableChips())
            if (chip->toolTip() == u"{{business_phone}}"_s) phoneChip = chip;
        QVERIFY(phoneChip);
        phoneChip->click();
        // The placeholder has to land after the text already there, with both pairs of braces
        // kept.
        QCOMPARE(editor->contentEdit(0)->toPlainText(),
                 u"{{client_name}}, bayram chegirmalari! Tel: {{business_phone}}"_s);
        editor->contentEdit(1)->setPlainText(u"{{client_name}}, праздничные скидки! Тел.: {{business_phone}}"_s);
        editor->submit();
        rig.settle();
        QVERIFY(!overlaytest::topDialog(*rig.host));
        auto* templates = qobject_cast<SmsTemplatesTab*>(page->currentTab());
        QVERIFY(templates);
        SmsTemplateTile* card = demoCardNamed(*templates, ownName);
        QVERIFY(card);
        QCOMPARE(card->pill()->label(), u"В очереди"_s);
        // A template still in the queue offers no way to send it. The button is expected only once
        // the status turns ready.
        QVERIFY(!card->sendButton());
        // The wait comes from the demo's own constant, so the test follows if the moderation time
        // is changed. The card is read only after a refresh.
        rig.later(devserver::demoTemplateModerationMs);
        QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
        rig.settle();
        card = demoCardNamed(*templates, ownName);
        QCOMPARE(card->pill()->label(), u"Готово"_s);
        QVERIFY(card->sendButton() && card->editButton() && card->deleteButton());
        const qint64 ownId = card->smsTemplate().id;

        // To the debtors of one folder, in ten minutes, through the card's dialog.
        MailingFolder folder;
        QList<qint64> debtors;
        const QList<MailingFolder> folders = rig.tc->waitForSettled(mailingFoldersProvider(1)).value();
        for (const MailingFolder& f : folders) {
            // Cleared for each folder, so the list ends up with the debtors of the chosen one
            // alone. With folders of 1, 4 and 6 debtors the loop stops at the second with 4 ids;
            // if none has three, the check after the loop fails.
            debtors.clear();
            const QList<MailingClient> members = rig.tc->waitForSettled(mailingClientsProvider({f.id, 1})).value();
            for (const MailingClient& m : members)
                if (m.isDebtor()) debtors << m.id;
            if (debtors.size() >= 3) {
                folder = f;
                break;
            }
        }
        QVERIFY(debtors.size() >= 3);
        QTest::mouseClick(card->sendButton(), Qt::LeftButton);
        rig.settle();
        // Kept so that the test can tell later that closing the date and time pickers leads back
        // to this same dialog.
        OverlayDialog* sending = overlaytest::topDialog(*rig.host);
        QVERIFY(sending);
        auto* create = sending->findChild<CreateSmsMailingDialog*>();
        QVERIFY(create);
        // The card has already settled the template, so the dialog opens at the choice of
        // recipients.
        QCOMPARE(create->step(), CreateSmsMailingDialog::Step::Recipients);
        QCOMPARE(create->chosenTemplate()->id, ownId);
        // Stays empty until the dialog finishes, which tells "not closed yet" from "closed without
        // a result". The connection has to be made before the send button is clicked, or the
        // result would be missed.
        std::optional<QVariant> closedWith;
        connect(sending, &OverlayDialog::finished, this, [&closedWith](const QVariant& r) { closedWith = r; });
        AppButton* folderChip = nullptr;
        for (AppButton* chip : create->folderChips()->chips())
            if (chip->property("folderId") == QVariant(folder.id)) folderChip = chip;
        QVERIFY(folderChip);
        QTest::mouseClick(folderChip, Qt::LeftButton);
        rig.settle();
        QCOMPARE(create->folderId(), std::optional(folder.id));
        QVERIFY(folderChip->isChecked());
        QTest::mouseClick(create->picker()->debtorsChip(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(QSet<qint64>(create->selectedIds().begin(), create->selectedIds().end()),
                 QSet<qint64>(debtors.begin(), debtors.end()));
        // Sets hide repeats: 5, 5, 7 and 5, 7 are equal as sets, but their sizes are 3 and 2.
        QCOMPARE(create->selectedIds().size(), debtors.size());
        // The model's own marks must agree with the list of ids, for clients left out as well as
        // for those picked.
        for (const MailingClient& m : create->picker()->model()->clients())
            QCOMPARE(create->picker()->model()->isSelected(m.id), debtors.contains(m.id));
        QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"sms_road_dialog_recipients_ru"_s).isEmpty());

        // Ten minutes on the service's clock, to the minute the time picker offers.
        QDateTime at = QDateTime::fromMSecsSinceEpoch(rig.serviceClock.nowMs() + 600'000).toLocalTime();
        // The picker has only hours and minutes, so the seconds are dropped: a service time of
        // 14:03:27 gives 14:13:27 and then 14:13:00. Without this the comparisons with the
        // scheduled time would fail.
        at.setTime(QTime(at.time().hour(), at.time().minute()));
        QTest::mouseClick(create->scheduleField(), Qt::LeftButton);
        rig.settle();
        auto* calendar = overlaytest::topDialog(*rig.host)->findChild<QCalendarWidget*>(u"datePickerCalendar"_s);
        QVERIFY(calendar);
        // The date is taken from the planned moment and not from today, so a run at 23:55 picks
        // the next day together with 00:05.
        calendar->setSelectedDate(at.date());
        QVERIFY(rig.press(u"datePickerOk"_s));
        // Confirming the date brings up the time picker as the new top dialog, so the top dialog
        // is looked up again.
        auto* hour = overlaytest::topDialog(*rig.host)->findChild<QSpinBox*>(u"pickerHour"_s);
        auto* minute = overlaytest::topDialog(*rig.host)->findChild<QSpinBox*>(u"pickerMinute"_s);
        QVERIFY(hour && minute);
        hour->setValue(at.time().hour());
        minute->setValue(at.time().minute());
        QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"sms_road_time_picker_ru"_s).isEmpty());
        QVERIFY(rig.press(u"pickerOk"_s));
        QCOMPARE(overlaytest::topDialog(*rig.host), sending);
        QCOMPARE(create->scheduledAt(), std::optional(at));
        QCOMPARE(create->scheduleField()->shownText(), u"Запланировано: "_s + format::formatDateTime(at));
        QVERIFY(create->sendAllowed());
        QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"sms_road_dialog_scheduled_ru"_s).isEmpty());
        QTest::mouseClick(create->sendButton(), Qt::LeftButton);
        rig.settle();
        QVERIFY(!overlaytest::topDialog(*rig.host));
        // A dialog closed without a result would leave an invalid QVariant, which fails here
        // instead of passing on as id 0.
        QVERIFY(closedWith && closedWith->canConvert<qint64>());
        const qint64 planned = closedWith->toLongLong();
        QVERIFY(rig.toasts().contains(u"SMS-рассылка создана"_s));
        const Json body = Json::parse(rig.bodyOf("POST", smsmailingstest::sendRoute));
        QCOMPARE(body.value("template_id", qint64(0)), ownId);
        // QDateTime compares moments, so the request may carry the time in another zone than the
        // local one used here.
        QCOMPARE(
            QDateTime::fromString(QString::fromStdString(body.value("scheduled_at", std::string())), Qt::ISODateWithMs),
            at);

        // Its progress on the mailings tab: planned, then done.
        QTest::keyClick(page, Qt::Key_Tab, Qt::ControlModifier);
        rig.settle();
        auto* list = qobject_cast<SmsMailingsTab*>(page->currentTab());
        QVERIFY(list);
        QCOMPARE(list->model()->at(0).id, planned);
        QCOMPARE(batchStatusLabel(list->model()->at(0).status), batchStatusLabel(u"scheduled"_s));
        // The wait covers the planned ten minutes, the sending delay, the delivery and one step
        // for each recipient, so it grows with the size of the folder found above.
        rig.later(600'000 + devserver::demoSmsSendDelayMs + devserver::demoSmsDeliveryMs +
                  qint64(debtors.size()) * devserver::demoSmsStepMs);
        QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
        rig.settle();
        const SmsMailing done = list->model()->at(0);
        // Either end state will do, since what matters is that the run is over. The counts must
        // then cover all recipients, such as "4 / 4" for four debtors.
        QVERIFY(done.status == u"completed"_s || done.status == u"failed"_s);
        QCOMPARE(smsMailingCountsText(done), u"%1 / %1"_s.arg(debtors.size()));

        // Opened: the detail of that mailing.
        QListView* view = list->table()->list();
        // Item views take mouse events on their viewport, so the click goes there, at the middle
        // of the first row.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(list->model()->index(0)).center());
        QCOMPARE(rig.nav.lastLocation(), SmsMailingsPaths::detail(planned));
        {
            // The click is checked by the location it asks for; the detail page itself is built by
            // hand from the same id.
            auto* detail = new SmsMailingDetailPage(c, planned);
            rig.show(detail);
            QCOMPARE(detail->jobRows().size(), debtors.size());
            QVERIFY(detail->cancelButton()->isHidden());
            QCOMPARE(detail->chips().at(3)->value(), QString::number(debtors.size()));
            delete detail;
        }

        // Another, sent at once from the template's card through the dialog, cancelled while it waits.
        page->selectTab(2);
        rig.settle();
        templates = qobject_cast<SmsTemplatesTab*>(page->currentTab());
        demoCardNamed(*templates, ownName)->sendButton()->click();
        rig.settle();
        create = overlaytest::topDialog(*rig.host)->findChild<CreateSmsMailingDialog*>();
        QVERIFY(create);
        QCOMPARE(create->step(), CreateSmsMailingDialog::Step::Recipients);
        // The same choices as before, made by direct calls instead of clicks. No time is set, so
        // this mailing isn't scheduled.
        create->chooseFolder(folder.id);
        rig.settle();
        create->setSelectedIds(debtors);
        rig.settle();
        QVERIFY(create->sendAllowed());
        create->submit();
        rig.settle();
        QVERIFY(!overlaytest::topDialog(*rig.host));
        page->selectTab(0);
        rig.settle();
        list = qobject_cast<SmsMailingsTab*>(page->currentTab());
        const qint64 secondId = list->model()->at(0).id;
        // Guards against a list that hasn't been reloaded: its first row would still be the
        // finished mailing, and the steps below would open the wrong one.
        QVERIFY(secondId != planned);
        auto* other = rig.show(new SmsMailingDetailPage(c, secondId));
        // Cancelling is offered while the mailing waits, unlike on the finished one above, and
        // must be gone again once it is cancelled.
        QVERIFY(!other->cancelButton()->isHidden());
        QTest::mouseClick(other->cancelButton(), Qt::LeftButton);
        rig.settle();
        QVERIFY(rig.press(u"Да, отменить"_s));
        QVERIFY(rig.toasts().contains(u"Рассылка отменена"_s));
        QCOMPARE(other->statusPill()->label(), batchStatusLabel(u"cancelled"_s));
        QVERIFY(other->cancelButton()->isHidden());
        delete other;

        // Why an SMS failed, in the history.
        page->selectTab(1);
        rig.settle();
        auto* history = qobject_cast<SmsHistoryTab*>(page->currentTab());
        QVERIFY(history);
        QTest::mouseClick(history->chips().at(4), Qt::LeftButton);
        rig.settle();
        // The first row is read next, so an empty list has to fail here.
        QVERIFY(history->model()->rowCount() > 0);
        // The row is expanded before its error box is asked for.
        history->toggleRow(0);
        const SmsMailingJob failed = history->model()->at(0);
        QCOMPARE(failed.status, u"failed"_s);
        const SmsErrorBox* box = history->delegate()->errorBoxFor(0);
        QVERIFY(box);
        // The expected text is built from the job's own code and message, so this checks that the
        // box shows the reason for this very job and not how the reason is worded.
        QCOMPARE(box->reasonLine(), smsFailureReasonText(failed.errorCode, failed.errorMessage));
    }
};

BEXLORA_TEST(SmsPagesDemoTest)
#include "sms_pages_demo_test.moc"
