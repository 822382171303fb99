/*
 * Drives the intro page with mouse events in a hosted window and checks button texts, slide index,
 * dots and the navigator's recorded moves. Each test builds its own PageRig, which brings
 * container, window and navigator and sets the language back to Uzbek when it goes, so the tests
 * do not depend on their order.
 */
#include "features/onboarding/presentation/intro_page.h"

#include "features/onboarding/device_prefs.h"
#include "features/onboarding/presentation/onboarding_page_test_support.h"
#include "shared/widgets/app_button.h"
#include "testkit/test_registry.h"

using namespace Qt::StringLiterals;

class IntroPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void slidesAndButtons() {
        onbtest::PageRig r;
        auto* page = r.host.setContent(new IntroPage(r.rig.container()));
        QVERIFY(!page->backButton()->isVisible());
        // The interface is in Uzbek here, so the button offers the other language.
        QCOMPARE(page->languageButton()->text(), u"RU"_s);
        QCOMPARE(page->nextButton()->text(), u"Keyingi  →"_s);
        r.shoot(u"onboarding_intro_1_uz"_s);
        // Four clicks take the index from 0 to 4; a fifth would end the intro and navigate away.
        for (int i = 1; i < IntroPage::slideCount; ++i) QTest::mouseClick(page->nextButton(), Qt::LeftButton);
        QCOMPARE(page->index(), 4);
        QCOMPARE(page->dots()->current(), 4);
        QCOMPARE(page->nextButton()->text(), u"Davom etish  →"_s);
        QVERIFY(page->backButton()->isVisible());
        r.shoot(u"onboarding_intro_5_uz"_s);

        // A swipe to the right goes back; from slide 2 to 1 the back button goes away.
        page->setIndex(1);
        // From x 300 to 500 is a drag of 200 px, well over the 60 px the page asks for.
        QTest::mousePress(page, Qt::LeftButton, {}, QPoint(300, 300));
        QTest::mouseRelease(page, Qt::LeftButton, {}, QPoint(500, 300));
        QCOMPARE(page->index(), 0);
        QCOMPARE(page->dots()->current(), 0);
        QVERIFY(!page->backButton()->isVisible());
        // Paging in both directions must not have reached the navigator.
        QVERIFY(r.gone().isEmpty());
    }

    // A language switch inside the intro changes the setting, yet must not set the stored flag
    // that a language was selected.
    void theLanguageButtonSwitchesWithoutMarking() {
        onbtest::PageRig r;
        auto* page = r.host.setContent(new IntroPage(r.rig.container()));
        page->setIndex(2);
        QTest::mouseClick(page->languageButton(), Qt::LeftButton);
        // The new locale is set by a task, so pending work has to run before the texts are read.
        r.rig.tc->settle();
        QCOMPARE(page->languageButton()->text(), u"UZ"_s);
        QCOMPARE(page->slideTitle(2), u"Взыскание долга через SMS"_s);
        QCOMPARE(page->backButton()->text(), u"←  Назад"_s);
        // A switch changes the texts in place and must not throw the user back to the first slide.
        QCOMPARE(page->index(), 2);
        r.shoot(u"onboarding_intro_3_ru"_s);
        QVERIFY(!r.rig.container()
                     .read(devicePrefsProvider)
                     .readBool(QString::fromLatin1(DevicePrefs::languageSelectedKey)));
    }

    // The rows cross session, page stack and way out. The first one has a page to pop and still
    // expects the sign-up page, so being signed out counts before popping.
    void finishing_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("canPop");
        QTest::addColumn<bool>("viaSkip");
        QTest::addColumn<QString>("target");
        QTest::newRow("signed out, skip") << false << true << true << u"/sign-up"_s;
        QTest::newRow("signed out, last slide") << false << false << false << u"/sign-up"_s;
        QTest::newRow("signed in, over a page") << true << true << true << u"<pop>"_s;
        QTest::newRow("signed in, alone") << true << false << false << u"/home"_s;
    }
    void finishing() {
        QFETCH(bool, signedIn);
        QFETCH(bool, canPop);
        QFETCH(bool, viaSkip);
        QFETCH(QString, target);
        onbtest::PageRig r(false);
        if (signedIn) r.signIn(5, false);
        // canPop refers to the recording navigator's own flag, so this sets what the page will be
        // told when it asks.
        r.canPop = canPop;
        auto* page = r.host.setContent(new IntroPage(r.rig.container()));
        if (viaSkip) {
            QTest::mouseClick(page->skipButton(), Qt::LeftButton);
        } else {
            page->setIndex(IntroPage::slideCount - 1);
            QTest::mouseClick(page->nextButton(), Qt::LeftButton);
        }
        // Comparing the whole list also catches a second move after the right one.
        QCOMPARE(r.gone(), QStringList{target});
    }
};

BEXLORA_TEST(IntroPageTest)
#include "intro_page_test.moc"
