/*
 * Checks the language page in a test rig: that a choice switches the texts and the stored language
 * at once, and that the button marks the device and navigates a single time. The second test runs
 * over two data rows, which differ in whether the quiz was already seen, and so covers both
 * targets.
 */
#include "features/onboarding/presentation/select_language_page.h"

#include "features/onboarding/device_prefs.h"
#include "features/onboarding/onboarding_gate.h"
#include "features/onboarding/presentation/onboarding_page_test_support.h"
#include "shared/widgets/app_button.h"
#include "testkit/test_registry.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>

using namespace Qt::StringLiterals;

namespace {
// Looks for an exact match among the labels below w. A button is not a QLabel, so the button's
// text is compared separately.
bool showsText(QWidget* w, const QString& text) {
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->text() == text) return true;
    return false;
}
}  // namespace

class SelectLanguagePageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void choosingALanguageSwitchesAtOnce() {
        onbtest::PageRig r;
        auto* page = r.host.setContent(new SelectLanguagePage(r.rig.container()));
        // Nothing is preselected, so the button has to wait for a choice.
        QVERIFY(!page->continueButton()->isEnabled());
        QVERIFY(showsText(page, u"Tilni tanlang"_s));
        r.shoot(u"onboarding_select_language_uz"_s);

        QTest::mouseClick(page->languageRow(u"ru"_s), Qt::LeftButton);
        // The locale is set in a spawned task, so it has to finish before the texts and the store
        // are compared.
        r.rig.tc->settle();
        QCOMPARE(page->selected(), std::optional(u"ru"_s));
        QVERIFY(page->continueButton()->isEnabled());
        QVERIFY(showsText(page, u"Выберете язык"_s));
        QCOMPARE(page->continueButton()->text(), u"Продолжать"_s);
        QCOMPARE(r.rig.store().getLang(), u"ru"_s);
        // The choice alone does not mark the device.
        QVERIFY(!r.rig.container()
                     .read(devicePrefsProvider)
                     .readBool(QString::fromLatin1(DevicePrefs::languageSelectedKey)));
        r.shoot(u"onboarding_select_language_ru"_s);
    }

    void theButtonMarksTheDeviceAndMovesOn_data() {
        QTest::addColumn<bool>("quizSeen");
        QTest::addColumn<QString>("target");
        QTest::newRow("new device") << false << u"/pre-auth-quiz"_s;
        QTest::newRow("quiz already seen") << true << u"/sign-in"_s;
    }
    void theButtonMarksTheDeviceAndMovesOn() {
        QFETCH(bool, quizSeen);
        QFETCH(QString, target);
        onbtest::PageRig r;
        DevicePrefs& prefs = r.rig.container().read(devicePrefsProvider);
        // Written before the page exists, so the flag is in place when the button's task asks
        // whether the quiz is due.
        if (quizSeen) QVERIFY(r.rig.run(prefs.writeBool(QString::fromLatin1(DevicePrefs::preAuthQuizSeenKey), true)));
        auto* page = r.host.setContent(new SelectLanguagePage(r.rig.container()));
        QTest::mouseClick(page->languageRow(u"uz"_s), Qt::LeftButton);
        QTest::mouseClick(page->continueButton(), Qt::LeftButton);
        QTest::mouseClick(page->continueButton(), Qt::LeftButton);  // busy: ignored
        QVERIFY(r.rig.tc->runUntil([&] { return !r.gone().isEmpty(); }));
        // Gives a second navigation the time to appear; the next check would then find two entries
        // instead of one.
        r.rig.tc->settle();
        QCOMPARE(r.gone(), QStringList{target});
        QCOMPARE(prefs.readBool(QString::fromLatin1(DevicePrefs::languageSelectedKey)), std::optional(true));
        QVERIFY(!page->isBusy());
        // The route guard has to agree with the page: with the quiz unseen it sends sign-in to the
        // quiz, otherwise it lets it through.
        QCOMPARE(onboardingRedirect(r.rig.container(), u"/sign-in"_s),
                 quizSeen ? std::nullopt : std::optional(u"/pre-auth-quiz"_s));
    }
};

BEXLORA_TEST(SelectLanguagePageTest)
#include "select_language_page_test.moc"
