// The voice screens on the demo data, in a wide window and in both languages
// (build/screenshots/voice_*.png), for a look by eye.
#include "devserver/demo/voice_mailings.h"
#include "features/mailings_common/presentation/mailing_widgets.h"
#include "features/voice_mailings/presentation/create_voice_mailing_dialog.h"
#include "features/voice_mailings/presentation/voice_mailing_detail_page.h"
#include "features/voice_mailings/presentation/voice_mailings_page.h"
#include "features/voice_mailings/presentation/voice_pages_test_support.h"
#include "features/voice_mailings/presentation/voice_rows.h"
#include "features/voice_mailings/presentation/voice_speech_settings_page.h"
#include "features/voice_mailings/presentation/voice_template_editor_dialog.h"
#include "shared/format/display_text.h"
#include "shared/widgets/app_button.h"
#include "testkit/painted_text.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace mailings;
using namespace voicepagestest;

// The first test only checks that its pictures could be saved and leaves judging them to a person.
// The second one measures the texts itself.
class VoicePagesScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { l10n::setLanguage(u"uz"); }

    void screens() {
        // A new rig for each language, so the second round starts from the same demo data and not
        // from what the first one left.
        for (const char16_t* language : {u"ru", u"uz"}) {
            DemoPageRig rig;
            l10n::setLanguage(language);
            const QString lang = QString::fromUtf16(language);
            // The clock is moved before the page is shown, so the first load already has the calls
            // under way and needs no refresh.
            rig.later(devserver::demoVoiceCallDelayMs + 3 * devserver::demoVoiceCallStepMs);
            auto* page = rig.show(new VoiceMailingsPage(rig.container()));
            QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"voice_mailings_"_s + lang).isEmpty());
            page->selectTab(1);
            rig.settle();
            auto* history = qobject_cast<VoiceHistoryTab*>(page->currentTab());
            // Opens the first call that has an error message, so the picture includes an expanded
            // row. If there is none, the history is pictured with its rows closed.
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
            // Own templates come first, and they are the ones with an edit button. On a system
            // card editButton() would be null.
            templates->cards().first()->editButton()->click();
            rig.settle();
            QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"voice_editor_"_s + lang).isEmpty());
            // The editor has to be closed first, since the sending dialog is looked up below as
            // the topmost one.
            rig.press(u"voiceEditorCancel"_s);
            templates->cards().first()->sendButton()->click();
            rig.settle();
            auto* dialog = dynamic_cast<CreateVoiceMailingDialog*>(rig.host->topDialog()->content());
            QVERIFY(dialog);
            // Picks the debtors, so the dialog is pictured with recipients chosen.
            dialog->picker()->debtorsChip()->click();
            rig.settle();
            QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"voice_dialog_"_s + lang).isEmpty());
            rig.press(u"voiceDialogCancel"_s);
            // The list page makes room for the detail page in the same window, as the detail does
            // for the settings below.
            delete page;
            auto* detail = rig.show(new VoiceMailingDetailPage(rig.container(), 1));
            QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"voice_detail_"_s + lang).isEmpty());
            delete detail;
            rig.show(new VoiceSpeechSettingsPage(rig.container()));
            QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"voice_settings_"_s + lang).isEmpty());
        }
    }

    // A mailing's detail with calls in every state shows each call's phone, status and date whole,
    // and its tiles and times uncut, at the smallest window and a common laptop's, in both
    // languages; the client's name and the call's text may give way.
    void theDetailShowsItsFiguresWhole_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("language");
        // Two sizes by two languages make four rows, named for example "1024x640 uz", so a failure
        // tells which window and language it came from.
        for (const QSize window : {QSize(1024, 640), QSize(1280, 800)})
            for (const QString& language : {u"uz"_s, u"ru"_s})
                QTest::newRow(qPrintable(u"%1x%2 %3"_s.arg(window.width()).arg(window.height()).arg(language)))
                    << window << language;
    }
    void theDetailShowsItsFiguresWhole() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        DemoPageRig rig;
        l10n::setLanguage(language);
        // The window gets the size that is left for a page in an app window of the given size.
        // This comes before the page is shown, so it is laid out at that size from the start.
        rig.window->resize(testkit::pageSizeIn(window));
        rig.later(devserver::demoVoiceCallDelayMs + 3 * devserver::demoVoiceCallStepMs);
        auto* detail = rig.show(new VoiceMailingDetailPage(rig.container(), 1));
        rig.settle();
        // The body and its list may be null while the mailing is not loaded, so the test stops
        // here before it uses them.
        QVERIFY(detail->body() && detail->body()->calls());
        // The width and the language are enough to keep the four pictures apart.
        QVERIFY(
            !testkit::saveScreenshot(rig.window.get(), u"voice_detail_fit_%1_%2"_s.arg(window.width()).arg(language))
                 .isEmpty());
        const QStringList problems = testkit::textFitProblems(detail);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u"; "_s)));
        // Asked chip by chip for shortened texts, so a failure names the text that was cut.
        for (QWidget* chip : detail->body()->chips())
            QVERIFY2(testkit::elidedTexts(chip).isEmpty(), qPrintable(testkit::elidedTexts(chip).join(u"; "_s)));

        // The rows are painted by a delegate and are not made of labels, so their texts are
        // collected from what the viewport paints.
        VoiceCallList* list = detail->body()->calls();
        QStringList painted;
        for (const testkit::PaintedText& t : testkit::paintedTexts(list->viewport())) painted << t.text;
        bool seen = false;
        for (int row = 0; row < list->callModel()->rowCount(); ++row) {
            const QRect at = list->visualRect(list->callModel()->index(row));
            // A row cut by the edge of the viewport may not have all its texts painted, so only
            // rows that are wholly in view are compared.
            if (at.top() < 0 || at.bottom() > list->viewport()->height()) continue;
            seen = true;
            const VoiceCall& call = list->callModel()->at(row);
            const QString date = voiceCallDateText(call);
            // An empty text has nothing to paint and passes. The others must be found whole, and a
            // shortened text with an ellipsis would not be equal.
            for (const QString& whole : {voiceCallPhoneText(call), voiceCallStatusLabel(call.status)})
                QVERIFY2(whole.isEmpty() || painted.contains(whole),
                         qPrintable(whole + u" in "_s + painted.join(u" | "_s)));
            // The date may be painted in one piece or broken over two lines at its first space. A
            // text "A B C" is accepted whole, or as "A" and "B C".
            QVERIFY2(painted.contains(date) ||
                         (painted.contains(date.section(u' ', 0, 0)) && painted.contains(date.section(u' ', 1))),
                     qPrintable(date + u" in "_s + painted.join(u" | "_s)));
        }
        // Without a single row in view the loop would check nothing and the test would pass for no
        // reason.
        QVERIFY(seen);
        delete detail;
    }
};

BEXLORA_TEST(VoicePagesScreenshotTest)
#include "voice_pages_screenshot_test.moc"
