// The voice screens on the demo data, in a wide window and in both languages
// (build/screenshots/voice_*.png), for a look by eye.
#include "devserver/demo/voice_mailings.h"
#include "features/sms_mailings/sms_mailings_feature.h"
#include "features/voice_mailings/presentation/create_voice_mailing_dialog.h"
#include "features/voice_mailings/presentation/voice_mailing_detail_page.h"
#include "features/voice_mailings/presentation/voice_mailings_page.h"
#include "features/voice_mailings/presentation/voice_pages_test_support.h"
#include "features/voice_mailings/presentation/voice_speech_settings_page.h"
#include "features/voice_mailings/presentation/voice_template_editor_dialog.h"
#include "shared/widgets/app_button.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace mailings;
using namespace voicepagestest;

class VoicePagesScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { l10n::setLanguage(u"uz"); }

    void screens() {
        for (const char16_t* language : {u"ru", u"uz"}) {
            DemoPageRig rig;
            l10n::setLanguage(language);
            const QString lang = QString::fromUtf16(language);
            rig.later(devserver::demoVoiceCallDelayMs + 3 * devserver::demoVoiceCallStepMs);
            auto* page = rig.show(new VoiceMailingsPage(rig.container()));
            QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"voice_mailings_"_s + lang).isEmpty());
            page->selectTab(1);
            rig.settle();
            auto* history = qobject_cast<VoiceHistoryTab*>(page->currentTab());
            for (int row = 0; row < history->model()->rowCount(); ++row)
                if (history->model()->at(row).errorMessage) {
                    history->list()->toggleRow(row);
                    break;
                }
            rig.settle();
            QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"voice_history_"_s + lang).isEmpty());
            page->selectTab(2);
            rig.settle();
            QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"voice_templates_"_s + lang).isEmpty());
            auto* templates = qobject_cast<VoiceTemplatesTab*>(page->currentTab());
            templates->cards().first()->editButton()->click();
            rig.settle();
            QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"voice_editor_"_s + lang).isEmpty());
            rig.press(u"voiceEditorCancel"_s);
            templates->cards().first()->sendButton()->click();
            rig.settle();
            auto* dialog = dynamic_cast<CreateVoiceMailingDialog*>(rig.host->topDialog()->content());
            QVERIFY(dialog);
            dialog->picker()->debtorsChip()->click();
            rig.settle();
            QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"voice_dialog_"_s + lang).isEmpty());
            rig.press(u"voiceDialogCancel"_s);
            delete page;
            auto* detail = rig.show(new VoiceMailingDetailPage(rig.container(), 1));
            QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"voice_detail_"_s + lang).isEmpty());
            delete detail;
            rig.show(new VoiceSpeechSettingsPage(rig.container()));
            QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"voice_settings_"_s + lang).isEmpty());
        }
    }
};

BEXLORA_TEST(VoicePagesScreenshotTest)
#include "voice_pages_screenshot_test.moc"
