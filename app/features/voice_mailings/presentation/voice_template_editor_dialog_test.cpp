/*
 * Drives the voice template editor, the preview of a stored template and openAudioUrl against a
 * scripted service, then checks request bodies, toasts and the addresses that reached the opener.
 * Where a request is expected, its reply is scripted before the click, and the rig settles before
 * the outcome is read. EditorRig awaits the dialog in the background, so a test can work on the
 * open dialog and read its result afterwards. Texts are expected in Russian until the preview test
 * switches the language.
 */
#include "features/voice_mailings/presentation/voice_template_editor_dialog.h"

#include "core/state/spawn.h"
#include "features/voice_mailings/presentation/voice_pages_test_support.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/text_field.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTabWidget>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace voicepagestest;
using namespace mailings;

namespace {
// Leaves saved empty until the awaited dialog has finished, so a test can tell a dialog still open
// from one closed without saving.
struct EditorRig : PageRig {
    std::optional<bool> saved;
    // Static with by-value parameters: the coroutine frame owns both templates while the dialog is
    // open, and only the rig is reached through a pointer, so the rig must outlive the dialog.
    static QCoro::Task<void> await(EditorRig* rig, std::optional<VoiceTemplate> existing,
                                   std::optional<VoiceTemplate> copyFrom) {
        auto showing = showVoiceTemplateEditorDialog(rig->window.get(), rig->container(), existing, copyFrom);
        rig->saved = co_await std::move(showing);
    }
    VoiceTemplateEditorDialog* open(std::optional<VoiceTemplate> existing, std::optional<VoiceTemplate> copyFrom) {
        spawn(await(this, std::move(existing), std::move(copyFrom)), window.get());
        // The dialog is looked up on the host only after this, once the spawned coroutine has had
        // its chance to put it there.
        settle();
        return dynamic_cast<VoiceTemplateEditorDialog*>(host->topDialog()->content());
    }
};
// Expected as exact text, so a stray member fails the test as well. There is no title_ru, because
// the test blanks it, and no type, which only the edit test expects.
const std::string voiceCopiedBody = Json{
    {"name", "Qarz"},
    {"title_uz", "Qarz eslatmasi"},
    {"content_uz", "Hurmatli mijoz, qarzingiz <b>150 000</b> so'm."},
    {"content_ru", "Уважаемый клиент, ваш долг <b>150 000</b> сум."},
    {"content_en", "Dear client"},
    {"is_active", true},
    {"voice_id", "lola"}}.dump();
VoiceTemplate voiceSystemTemplate() { return VoiceTemplate::fromJson(templateJson(7, true)); }
}  // namespace

// Q_OBJECT stands in a .cpp here, so the moc output has to be included at the end of the file. Qt
// Test runs the private slots as test functions.
class VoiceTemplateEditorDialogTest : public QObject {
    Q_OBJECT
private slots:
    void copyKeepsTheVoiceAndSendsNoType() {
        EditorRig rig;
        rig.service.reply("POST", voicemailingstest::templatesRoute,
                          Reply::json(201, Json{{"template", {{"id", 30}}}}));
        VoiceTemplateEditorDialog* editor = rig.open(std::nullopt, voiceSystemTemplate());
        QCOMPARE(editor->mode(), VoiceTemplateEditorDialog::Mode::Copy);
        QCOMPARE(editor->titleLabel()->text(), u"Создать из шаблона"_s);
        editor->titleEdit(1)->setText(u"   "_s);  // blanks are left out
        // Saved without the outer blanks: the expected body has "Dear client".
        editor->contentEdit(2)->setPlainText(u"  Dear client  "_s);
        editor->saveButton()->click();
        rig.settle();
        QCOMPARE(rig.bodyOf("POST", voicemailingstest::templatesRoute), voiceCopiedBody);
        // Fails for an empty optional as well as for false, so it also proves that the dialog has
        // closed.
        QCOMPARE(rig.saved, true);
        QCOMPARE(rig.toasts(), QStringList{u"Шаблон создан"_s});
    }

    // Starts from an inactive own template, so a flag that fell back to the dialog's default of
    // true would show up in the body.
    void editSendsTypeAndActiveFlag() {
        EditorRig rig;
        rig.service.reply("PUT", voicemailingstest::templateRoute, Reply::json(200, Json{{"id", 8}}));
        VoiceTemplate own = VoiceTemplate::fromJson(templateJson(8, false, false));
        VoiceTemplateEditorDialog* editor = rig.open(own, std::nullopt);
        QVERIFY(!editor->isActive());
        editor->saveButton()->click();
        rig.settle();
        const std::string body = rig.bodyOf("PUT", voicemailingstest::templateRoute);
        QVERIFY(body.find("\"type\":\"custom\"") != std::string::npos);
        // The flag and the voice are matched as one piece, which also pins their order in the
        // body.
        QVERIFY(body.find("\"is_active\":false,\"voice_id\":\"lola\"") != std::string::npos);
        QCOMPARE(rig.pathOf("PUT", voicemailingstest::templateRoute),
                 u"api/mobile/shops/3/voice-mailings/templates/8"_s);
        QCOMPARE(rig.toasts(), QStringList{u"Шаблон обновлён"_s});
    }

    // With both fields empty the name is reported first; the text error appears only once a name
    // is there. The errors are read straight after the click, so submit() has to set them without
    // waiting for the event loop.
    void validation() {
        EditorRig rig;
        VoiceTemplateEditorDialog* editor = rig.open(std::nullopt, std::nullopt);
        editor->saveButton()->click();
        QCOMPARE(editor->errorText(), u"Название обязательно"_s);
        editor->nameField()->edit()->setText(u"Yangi"_s);
        editor->contentEdit(0)->setPlainText(u"   "_s);
        editor->saveButton()->click();
        QCOMPARE(editor->errorText(), u"Узбекский текст обязателен"_s);
        QCOMPARE(rig.requests("POST", voicemailingstest::templatesRoute), 0);
    }

    // Goes through the tabs by index: 1 is Russian, 0 Uzbek, 2 English. The language sent must be
    // that of the open tab, and the voice that of the template being copied.
    void listenSendsTheTabsFirst500() {
        EditorRig rig;
        rig.service.reply("POST", voicemailingstest::audioRoute,
                          Reply::json(200, Json{{"audio_url", "https://cdn.example/p.wav"}}));
        VoiceTemplateEditorDialog* editor = rig.open(std::nullopt, voiceSystemTemplate());
        editor->tabs()->setCurrentIndex(1);
        editor->contentEdit(1)->setPlainText(u"   "_s);
        QVERIFY(!editor->listenButton()->isEnabled());  // blanks: nothing to hear
        editor->tabs()->setCurrentIndex(0);
        QVERIFY(editor->listenButton()->isEnabled());  // follows the tab
        editor->tabs()->setCurrentIndex(2);
        // Plain ASCII, so the byte count of the sent std::string equals the number of characters:
        // 600 typed, 500 sent.
        editor->contentEdit(2)->setPlainText(QString(600, u'a'));
        editor->listenButton()->click();
        rig.settle();
        const Json sent = Json::parse(rig.bodyOf("POST", voicemailingstest::audioRoute));
        QCOMPARE(sent["text"].get<std::string>().size(), 500u);
        QCOMPARE(sent["language"].get<std::string>(), "en");
        QCOMPARE(sent["voice_id"].get<std::string>(), "lola");
        QCOMPARE(rig.opened, QStringList{u"https://cdn.example/p.wav"_s});
    }

    // The first press makes two requests, one for the rendered text and one for its audio. The
    // second press opens the held address, so both counts stay at 1 while the opener has been
    // called twice.
    void previewFetchesOnce() {
        PageRig rig;
        rig.service.reply("POST", voicemailingstest::previewRoute,
                          Reply::json(200, Json{{"preview", {{"text", std::string(600, 'b')}}}}));
        rig.service.reply("POST", voicemailingstest::audioRoute,
                          Reply::json(200, Json{{"audio_url", "https://cdn.example/t.wav"}}));
        auto* preview = rig.show(new VoiceTemplateAudioPreview(rig.container(), 3, voiceSystemTemplate()));
        preview->button()->click();
        rig.settle();
        QCOMPARE(Json::parse(rig.bodyOf("POST", voicemailingstest::audioRoute))["text"].get<std::string>().size(),
                 500u);
        QCOMPARE(preview->button()->text(), u"Открыть аудио"_s);
        preview->button()->click();
        rig.settle();
        QCOMPARE(rig.requests("POST", voicemailingstest::previewRoute), 1);
        QCOMPARE(rig.requests("POST", voicemailingstest::audioRoute), 1);
        QCOMPARE(rig.opened, (QStringList{u"https://cdn.example/t.wav"_s, u"https://cdn.example/t.wav"_s}));
        // Another language makes its own audio.
        l10n::setLanguage(u"uz");
        rig.settle();
        // The held address belongs to the language it was made for, so after the switch the button
        // offers to generate again, now with its Uzbek label.
        QCOMPARE(preview->button()->text(), u"Eshitish"_s);
    }

    // A successful answer without audio_url counts as an error: the general message is shown and
    // nothing is opened.
    void previewWithoutAddressShowsTheFallback() {
        PageRig rig;
        rig.service.reply("POST", voicemailingstest::previewRoute,
                          Reply::json(200, Json{{"preview", {{"text", "Salom"}}}}));
        rig.service.reply("POST", voicemailingstest::audioRoute, Reply::json(200, Json::object()));
        auto* preview = rig.show(new VoiceTemplateAudioPreview(rig.container(), 3, voiceSystemTemplate()));
        preview->button()->click();
        rig.settle();
        QCOMPARE(preview->errorText(), u"Произошла ошибка"_s);
        QVERIFY(rig.opened.isEmpty());
    }

    // Call and preview addresses come from the service: only the web reaches the opener.
    void onlyWebAddressesOpen_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << u"https://cdn.example/a.wav"_s << true;
        QTest::newRow("http loopback") << u"http://127.0.0.1:8080/a.wav"_s << true;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("smb") << u"smb://host/a.wav"_s << false;
        QTest::newRow("no scheme") << u"/audio/a.wav"_s << false;
        // The scheme alone would pass here; the address is turned down because no host follows it.
        QTest::newRow("unreadable") << u"http://"_s << false;
    }
    void onlyWebAddressesOpen() {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        PageRig rig;
        QCOMPARE(openAudioUrl(rig.window.get(), rig.container(), address), opens);
        QCOMPARE(rig.opened, opens ? QStringList{address} : QStringList());
        QCOMPARE(rig.toasts(), opens ? QStringList() : QStringList{u"Не удалось открыть аудио"_s});
        // Only an address that passes the check gets as far as the opener, so the refusal below
        // can be tried with the web rows alone.
        if (!opens) return;
        // An opener that refuses is told too.
        rig.opens = false;
        QVERIFY(!openAudioUrl(rig.window.get(), rig.container(), address));
        // One toast in total, since the successful opening before it showed none.
        QCOMPARE(rig.toasts(), QStringList{u"Не удалось открыть аудио"_s});
    }
};

BEXLORA_TEST(VoiceTemplateEditorDialogTest)
#include "voice_template_editor_dialog_test.moc"
