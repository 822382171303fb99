// The road a new user walks on the demo service: a voice and a speed for Uzbek, an own template
// written and heard, sent to five debtors past the call limit with the cost confirmed, a
// recording opened, and a planned call cancelled.
#include <algorithm>

#include "devserver/demo/mailings.h"
#include "devserver/demo/voice_mailings.h"
#include "features/mailings_common/presentation/mailing_widgets.h"
#include "features/voice_mailings/presentation/create_voice_mailing_dialog.h"
#include "features/voice_mailings/presentation/voice_mailing_detail_page.h"
#include "features/voice_mailings/presentation/voice_mailings_page.h"
#include "features/voice_mailings/presentation/voice_pages_test_support.h"
#include "features/voice_mailings/presentation/voice_speech_settings_page.h"
#include "features/voice_mailings/presentation/voice_template_editor_dialog.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/text_field.h"
#include "testkit/test_registry.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolButton>
#include <algorithm>

#include <memory>

using namespace Qt::StringLiterals;
using namespace mailings;
using namespace voicepagestest;

namespace {
// What the address serves, fetched as the system's player would.
QByteArray voiceFetch(DemoPageRig& rig, const QString& address) {
    // A network manager of its own, apart from the app's client, so the address has to work
    // without anything the app would add to a request.
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(address))));
    // get() returns at once. Without running the event loop until the reply is finished, readAll()
    // would come back empty.
    rig.tc->runUntil([&] { return reply->isFinished(); });
    return reply->readAll();
}
}  // namespace

// One long test whose steps build on each other: the template saved early is the one sent later,
// and the calls made from the demo data are then read in the history.
class VoicePagesDemoTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { l10n::setLanguage(u"uz"); }

    void theNewUsersRoad() {
        DemoPageRig rig;
        // Set after the rig and before the first page, because the toasts and questions below are
        // compared in Russian.
        l10n::setLanguage(u"ru");

        // A voice and a speed for Uzbek.
        {
            auto* settings = rig.show(new VoiceSpeechSettingsPage(rig.container()));
            QCOMPARE(settings->cards().size(), 3);  // the fourth language is not offered
            VoiceLanguageCard* uz = settings->cards()[0];
            // setCurrentIndex() does not emit activated(), which Qt sends only for a user's own
            // choice. The signal is therefore emitted by hand, or a page listening for it would
            // not notice the new voice.
            uz->voiceBox()->setCurrentIndex(2);
            emit uz->voiceBox()->activated(2);
            rig.settle();
            // The card is fetched from the page again, so this step does not rely on the earlier
            // pointer after the page has settled.
            settings->cards()[0]->slider()->setValue(11);  // 0.1 + 11 × 0.1
            rig.settle();
            settings->saveButton()->click();
            rig.settle();
            QCOMPARE(rig.toasts(), QStringList{u"Настройки голоса сохранены"_s});
            // Only the changed language is sent, not all three cards. The speed goes out as 1.2,
            // which is 0.1 + 11 × 0.1, without a floating-point tail.
            QCOMPARE(rig.bodyOf("PUT", voicemailingstest::speechRoute),
                     R"({"speech_settings":{"uz":{"voice":"jasur","speed":1.2}}})");
            // The page is removed before the next one is shown in the same window, and the settle
            // lets its pending work end.
            delete settings;
            rig.settle();
        }

        auto* page = rig.show(new VoiceMailingsPage(rig.container()));

        // A template of the shop's own, heard before it is saved.
        page->selectTab(2);
        rig.settle();
        auto* templates = qobject_cast<VoiceTemplatesTab*>(page->currentTab());
        templates->newButton()->click();
        rig.settle();
        auto* editor = dynamic_cast<VoiceTemplateEditorDialog*>(rig.host->topDialog()->content());
        QVERIFY(editor);
        editor->nameField()->edit()->setText(u"Eslatma"_s);
        editor->contentEdit(0)->setPlainText(u"Hurmatli mijoz, qarzingizni to'lashni unutmang."_s);
        // Listening comes before saving, so the sound is made from the text in the editor and not
        // from a stored template.
        editor->listenButton()->click();
        rig.settle();
        QCOMPARE(rig.opened.size(), 1);
        // The demo service runs on this machine, so the address is a local one. RIFF is how a WAV
        // file begins, which tells real sound from an error page.
        QVERIFY(rig.opened[0].startsWith(u"http://127.0.0.1:"_s));
        QVERIFY(voiceFetch(rig, rig.opened[0]).startsWith("RIFF"));
        editor->saveButton()->click();
        rig.settle();
        QVERIFY(rig.toasts().contains(u"Шаблон создан"_s));
        // Looked up by name after the save, because the new template's id is not known here. It
        // stays null if the tab did not take the template in.
        VoiceTemplateTile* mine = nullptr;
        for (VoiceTemplateTile* t : templates->cards())
            if (t->voiceTemplate().name == u"Eslatma"_s) mine = t;
        QVERIFY(mine);
        // The service's templates mark words bold; a tile shows the words plainly.
        const QList<VoiceTemplateTile*> tiles = templates->cards();
        for (VoiceTemplateTile* t : tiles) QVERIFY(!t->textLabel()->text().contains(u"<b>"_s));
        QVERIFY(std::any_of(tiles.begin(), tiles.end(), [](VoiceTemplateTile* t) {
            return t->textLabel()->text().contains(u"Просим в ближайшие дни погасить"_s);
        }));
        // The shop's own before the service's.
        QVERIFY(!templates->cards().first()->voiceTemplate().isSystem);
        QVERIFY(templates->cards().last()->voiceTemplate().isSystem);

        // Sent to five debtors: 10 calls, 8 made, so three are paid from the wallet.
        mine->sendButton()->click();
        rig.settle();
        auto* dialog = dynamic_cast<CreateVoiceMailingDialog*>(rig.host->topDialog()->content());
        QVERIFY(dialog);
        dialog->picker()->debtorsChip()->click();
        rig.settle();
        // mid(0, 5) returns fewer ids without complaint when the list is short, and the sum asked
        // for below would then be different.
        QVERIFY(dialog->selectedIds().size() >= 5);
        dialog->setSelectedIds(dialog->selectedIds().mid(0, 5));
        dialog->sendButton()->click();
        rig.settle();
        // Two calls are left within the limit, so 5 − 2 = 3 are extra, and 1 500 for three is 500
        // a call. The amount is written with no-break spaces, which an ordinary space in the
        // expected text would not match.
        QVERIFY(
            overlaytest::labelTexts(rig.host->topDialog())
                .contains(u"3 звонков сверх лимита тарифа — с кошелька спишется 1\u00A0500\u00A0сум. Продолжить?"_s));
        QVERIFY(rig.press(u"confirmButton"_s));
        QVERIFY(rig.toasts().contains(u"Голосовая рассылка создана"_s));

        // The calls are made; a recording opens in the player.
        rig.later(devserver::demoVoiceCallDelayMs + 6 * devserver::demoVoiceCallStepMs);
        page->refresh();
        page->selectTab(1);
        rig.settle();
        auto* history = qobject_cast<VoiceHistoryTab*>(page->currentTab());
        VoiceCallList* list = history->list();
        VoiceCallsListModel* calls = history->model();
        // -1 means not found yet. The loop keeps the first row of each kind, and the check after
        // it stops the test before a -1 is used as a row.
        int recorded = -1;
        int planned = -1;
        QSet<QString> statuses;
        for (int row = 0; row < calls->rowCount(); ++row) {
            statuses << calls->at(row).status.value_or(QString());
            if (recorded < 0 && voiceCallHasAudio(calls->at(row))) recorded = row;
            if (planned < 0 && calls->at(row).isCancellable()) planned = row;
        }
        // The demo calls have to show every one of these outcomes, so a missing one is named in
        // the failure.
        for (const QString& s : {u"completed"_s, u"no_answer"_s, u"busy"_s, u"failed"_s, u"scheduled"_s})
            QVERIFY2(statuses.contains(s), qPrintable(s));
        QVERIFY(recorded >= 0 && planned >= 0);
        // Drops the address opened from the editor, so that the count below is for this click
        // alone.
        rig.opened.clear();
        // The row is scrolled into view before its rectangle is taken, since the rectangle is
        // relative to the viewport and a row outside it could not be clicked.
        list->scrollTo(calls->index(recorded));
        const QRect recordedRow = list->visualRect(calls->index(recorded));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->rowDelegate()->audioRect(recordedRow, recorded).center());
        QCOMPARE(rig.opened.size(), 1);
        QVERIFY(voiceFetch(rig, rig.opened[0]).startsWith("RIFF"));

        // A planned call is cancelled.
        const qint64 callId = calls->at(planned).id;
        list->scrollTo(calls->index(planned));
        const QRect plannedRow = list->visualRect(calls->index(planned));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->rowDelegate()->cancelRect(plannedRow, planned).center());
        rig.settle();
        QVERIFY(rig.press(u"confirmButton"_s));
        QVERIFY(rig.toasts().contains(u"Звонок отменён"_s));
        // Searches all rows for the same id with the new status; one match is enough.
        bool cancelled = false;
        for (int row = 0; row < calls->rowCount(); ++row)
            cancelled |= calls->at(row).id == callId && calls->at(row).status == u"cancelled"_s;
        QVERIFY(cancelled);
    }
};

BEXLORA_TEST(VoicePagesDemoTest)
#include "voice_pages_demo_test.moc"
