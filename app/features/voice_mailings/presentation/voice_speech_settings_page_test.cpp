/*
 * Runs the settings page against scripted service replies and checks what each kind of user sees
 * and what is sent. The tests share one settings answer, act through the page's own widgets and
 * let the rig settle before looking at the result. Covered are an owner's edit and save, a failed
 * save, a seller's read-only view and a failed load followed by a retry.
 */
#include "features/voice_mailings/presentation/voice_speech_settings_page.h"

#include "features/mailings_common/presentation/mailing_widgets.h"
#include "features/voice_mailings/presentation/voice_pages_test_support.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/error_view.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace voicepagestest;
using namespace mailings;

namespace {
// Each language stands for one case: uz has all three settings, ru has a saved voice that is not
// on offer, en has a single voice and no default, and kk is one the page does not show.
const Json voiceSettingsAnswer = Json::parse(R"({
    "speech_settings": {"uz": {"voice": "lola", "role": "calm", "speed": 1.2}, "ru": {"voice": "gone"}},
    "options": {"languages": {
        "uz-UZ": {"default_voice": "lola", "voices": [{"id": "lola", "roles": ["calm", "warm"]}, {"id": "aziz"}]},
        "ru-RU": {"default_voice": "ivan", "voices": [{"id": "ivan"}, {"id": "olga", "roles": ["soft"]}]},
        "en-US": {"voices": [{"id": "amy"}]},
        "kk-KZ": {"voices": [{"id": "aru"}, {"id": "nur"}]}},
     "speed": {"min": 0.5, "max": 2.0, "step": 0.1, "default": 1.0}}})");
}  // namespace

class VoiceSpeechSettingsPageTest : public QObject {
    Q_OBJECT
private slots:
    void ownerEditsAndSaves() {
        PageRig rig;
        rig.service.reply("GET", voicemailingstest::speechRoute, Reply::json(200, voiceSettingsAnswer));
        rig.service.reply("PUT", voicemailingstest::speechRoute,
                          Reply::json(200, Json::parse(R"({"speech_settings":{"uz":{"voice":"aziz","speed":1.2}}})")));
        auto* page = rig.show(new VoiceSpeechSettingsPage(rig.container()));
        QVERIFY(page->mayEdit());
        QVERIFY(!page->sellerBanner()->isVisible());
        const QList<VoiceLanguageCard*> cards = page->cards();
        QCOMPARE(cards.size(), 3);  // the fourth language is not offered here
        QCOMPARE(cards[0]->heading()->text(), u"Узбекский"_s);
        // The default entry names the service's default voice, although "lola" is also the saved
        // choice selected in the next check.
        QCOMPARE(cards[0]->voiceBox()->itemText(0), u"По умолчанию (lola)"_s);
        QCOMPARE(cards[0]->voiceBox()->currentText(), u"lola"_s);
        QCOMPARE(cards[0]->roleBox()->currentText(), u"calm"_s);
        QCOMPARE(cards[0]->speedText()->text(), u"1.2x"_s);
        // (2.0 - 0.5) / 0.1 gives 15 steps, so the last position is 15.
        QCOMPARE(cards[0]->slider()->maximum(), 15);
        // A voice no longer offered: the default entry, and no intonation row.
        QCOMPARE(cards[1]->voiceBox()->currentIndex(), 0);
        QVERIFY(!cards[1]->roleBox());
        // One voice only: shown as text.
        QVERIFY(!cards[2]->voiceBox());
        // en has neither a saved voice nor a default, so the dash appears even though "amy" is
        // listed.
        QCOMPARE(cards[2]->voiceText()->text(), u"—"_s);
        // The loaded settings are not empty, so there is something to reset, but nothing is
        // unsaved yet.
        QVERIFY(page->resetButton()->isVisible());
        QVERIFY(!page->saveButton()->isVisible());

        // Index 0 is the default entry, 1 is lola and 2 is aziz. setCurrentIndex() does not emit
        // activated, so the next line sends it by hand as a user's choice would.
        cards[0]->voiceBox()->setCurrentIndex(2);
        emit cards[0]->voiceBox()->activated(2);
        rig.settle();
        QVERIFY(page->saveButton()->isVisible());
        // cards() is asked again because the edit replaced the cards; the local list still points
        // to the old ones.
        QVERIFY(!page->cards()[0]->roleBox());  // aziz has no intonations, and the old one is gone
        page->saveButton()->click();
        rig.settle();
        // The role "calm" went with the voice it belonged to, the speed stayed, and the unknown ru
        // voice is sent back untouched.
        QCOMPARE(rig.bodyOf("PUT", voicemailingstest::speechRoute),
                 R"({"speech_settings":{"uz":{"voice":"aziz","speed":1.2},"ru":{"voice":"gone"}}})");
        QCOMPARE(rig.toasts(), QStringList{u"Настройки голоса сохранены"_s});
        QVERIFY(!page->saveButton()->isVisible());
    }

    void failedSaveKeepsTheDraft() {
        PageRig rig;
        rig.service.reply("GET", voicemailingstest::speechRoute, Reply::json(200, voiceSettingsAnswer));
        rig.service.reply("PUT", voicemailingstest::speechRoute, Reply::json(500, Json::object()));
        auto* page = rig.show(new VoiceSpeechSettingsPage(rig.container()));
        page->resetButton()->click();
        rig.settle();
        page->saveButton()->click();
        rig.settle();
        // An emptied draft is sent as null, not as an empty object.
        QCOMPARE(rig.bodyOf("PUT", voicemailingstest::speechRoute), R"({"speech_settings":null})");
        QCOMPARE(rig.toasts().size(), 1);
        // The draft still differs from what is saved, so the owner can try again.
        QVERIFY(page->saveButton()->isVisible());
    }

    void sellerOnlyLooks() {
        // false makes the user a seller; the other tests use the rig's default, an owner.
        PageRig rig(false);
        rig.service.reply("GET", voicemailingstest::speechRoute, Reply::json(200, voiceSettingsAnswer));
        auto* page = rig.show(new VoiceSpeechSettingsPage(rig.container()));
        QVERIFY(!page->mayEdit());
        QVERIFY(page->sellerBanner()->isVisible());
        QVERIFY(page->sellerBanner()->text().startsWith(u"Вы продавец"_s));
        QVERIFY(!page->resetButton()->isVisible());
        QVERIFY(!page->discardButton()->isVisible());
        QVERIFY(!page->saveButton()->isVisible());
        const QList<VoiceLanguageCard*> cards = page->cards();
        QVERIFY(!cards.isEmpty());
        // uz is the card to check here: its voice, role and speed are all set, so all four
        // controls exist and none of the pointers is null.
        QVERIFY(!cards[0]->voiceBox()->isEnabled());
        QVERIFY(!cards[0]->slider()->isEnabled());
        QVERIFY(!cards[0]->roleBox()->isEnabled());
        QVERIFY(!cards[0]->speedReset()->isEnabled());
    }

    void failedLoadOffersRetry() {
        PageRig rig;
        // The first load fails with a message; the retry succeeds but brings no languages, which
        // must lead to the empty note and not back to the error.
        rig.service.sequence(
            "GET", voicemailingstest::speechRoute,
            {Reply::json(422, Json{{"message", "Xizmat ishlamayapti"}}), Reply::json(200, Json::object())});
        auto* page = rig.show(new VoiceSpeechSettingsPage(rig.container()));
        QVERIFY(page->errorView()->isVisible());
        QCOMPARE(page->errorView()->message(), u"Xizmat ishlamayapti"_s);
        page->errorView()->retryButton()->click();
        rig.settle();
        QVERIFY(page->emptyText()->isVisible());
        QCOMPARE(page->emptyText()->text(), u"Настройки голоса пока недоступны"_s);
    }
};

// The class has Q_OBJECT inside a .cpp file, so its generated .moc has to be included below, after
// the class.
BEXLORA_TEST(VoiceSpeechSettingsPageTest)
#include "voice_speech_settings_page_test.moc"
