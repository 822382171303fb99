// The pages before and right after signing in (the language, the intro slides, the short
// questionnaire and the onboarding quiz, every view of it) at the smallest and a wide window, in
// both languages: nothing is cut off. Their pictures are for review (build/screenshots/).
#include "features/onboarding/data/onboarding_quiz_models.h"
#include "features/onboarding/presentation/intro_page.h"
#include "features/onboarding/presentation/onboarding_page_test_support.h"
#include "features/onboarding/presentation/onboarding_quiz_page.h"
#include "features/onboarding/presentation/pre_auth_quiz_page.h"
#include "features/onboarding/presentation/select_language_page.h"
#include "shared/widgets/app_button.h"
#include "testkit/screens.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {
// Checks the whole window as it is now and saves its picture.
void expectWhole(onbtest::PageRig& r, const QString& name) {
    // Both waits come before the check: text measured while state or layout is still changing
    // would judge a view that no user sees.
    r.rig.tc->settle();
    testkit::settle(50);
    const QStringList problems = testkit::textFitProblems(r.host.window.get());
    // The message starts with the picture's name, so a failure tells which view and window it
    // means. A failed check leaves this function only; the calling test goes on to its next view.
    QVERIFY2(problems.isEmpty(), qPrintable(name + u":\n"_s + problems.join(u'\n')));
    // An empty result counts as a failure, so a picture that was not saved does not go unnoticed.
    QVERIFY(!testkit::saveScreenshot(r.host.window.get(), name).isEmpty());
}
}  // namespace

// The data functions supply pairs of window size and language, and each test walks its pages once
// per pair.
class OnboardingPagesFitTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void beforeSignInNothingIsCut_data() { testkit::addWindowRows(); }
    void beforeSignInNothingIsCut() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        // Width and language go into the picture names, so the rows do not overwrite each other: a
        // 1280 px wide row in Uzbek ends in "1280_uz".
        const QString tag = u"%1_%2"_s.arg(window.width()).arg(language);
        {
            // Each block has its own rig. Its end resets the global language to Uzbek, so the next
            // block has to set the row's language again before it builds a page.
            onbtest::PageRig r(true, window);
            r.setLanguage(language);
            auto* page = r.host.setContent(new SelectLanguagePage(r.rig.container()));
            // The click puts the row into its chosen state, so that state is what gets measured.
            QTest::mouseClick(page->languageRow(language), Qt::LeftButton);
            expectWhole(r, u"onboarding_fit_language_"_s + tag);
        }
        {
            onbtest::PageRig r(true, window);
            r.setLanguage(language);
            auto* page = r.host.setContent(new IntroPage(r.rig.container()));
            for (int i = 0; i < IntroPage::slideCount; ++i) {
                // The index is set directly, as clicking next once more on the last slide would
                // leave the intro.
                page->setIndex(i);
                expectWhole(r, u"onboarding_fit_intro_%1_"_s.arg(i + 1) + tag);
            }
        }
        {
            onbtest::PageRig r(true, window);
            r.setLanguage(language);
            auto* page = r.host.setContent(new PreAuthQuizPage(r.rig.container()));
            // The questions have to be there first: during loading the picture would show the
            // wrong view and the answering loop might have nothing to answer.
            QVERIFY(r.rig.tc->runUntil([page] { return page->view() != PreAuthQuizPage::View::loading; }));
            expectWhole(r, u"onboarding_fit_pre_auth_question_"_s + tag);
            // Answers alternate, yes for index 0, no for index 1 and so on; after the last one the
            // page must show its result.
            for (int i = 0; i < page->questions().size(); ++i) page->answer(i % 2 == 0);
            QCOMPARE(page->view(), PreAuthQuizPage::View::result);
            expectWhole(r, u"onboarding_fit_pre_auth_result_"_s + tag);
        }
    }

    // A new owner's way through the quiz: each step as it shows.
    void theQuizIsWholeAtEveryStep_data() { testkit::addWindowRows(); }
    void theQuizIsWholeAtEveryStep() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        const QString tag = u"%1_%2"_s.arg(window.width()).arg(language);
        onbtest::PageRig r(false, window);
        // Signing in as a user who is not an existing one leads to the questions for new users,
        // and it has to happen before the page is built.
        r.signIn(5, false);
        r.setLanguage(language);
        auto* page = r.host.setContent(new OnboardingQuizPage(r.rig.container()));
        QVERIFY(r.rig.tc->runUntil([&] { return !page->tiles().isEmpty(); }));
        // The check inside ends the lambda only, so after a missing tile the test still runs on to
        // its later checks.
        const auto tap = [&](const QString& value) {
            QuizOptionTile* t = page->tile(value);
            QVERIFY2(t, qPrintable(value));
            QTest::mouseClick(t, Qt::LeftButton);
        };
        expectWhole(r, u"onboarding_fit_quiz_1_"_s + tag);
        // Picks the business branch, where step 2 asks for the team size and step 3 shows the
        // awareness cards.
        tap(u"biznes"_s);
        expectWhole(r, u"onboarding_fit_quiz_2_"_s + tag);
        tap(u"solo"_s);
        // Continue is enabled once every card is answered. net_profit gets the gap part and the
        // others the know part, so both chosen states are in the picture.
        for (const QString& v : quiz::awarenessValues())
            QTest::mouseClick(page->awarenessPart(v, v != u"net_profit"), Qt::LeftButton);
        expectWhole(r, u"onboarding_fit_quiz_3_"_s + tag);
        QTest::mouseClick(page->continueButton(), Qt::LeftButton);
        // Proves that Continue was enabled and took the click, before the next tap relies on step
        // 4.
        QCOMPARE(page->state().currentStep, 4);
        // This tile does not move on to the next step; it opens the text input under the tiles.
        tap(u"other"_s);
        QVERIFY(page->otherField());
        // A long answer of 44 characters, still within the field's limit of 50, so none of it is
        // dropped.
        QTest::keyClicks(page->otherField(), u"Chilonzor bozoridagi qo'shni do'kondor aytdi"_s);
        expectWhole(r, u"onboarding_fit_quiz_4_"_s + tag);
        // A listed source can still be chosen while the input is open, and it leads straight to
        // the closing view.
        tap(u"search"_s);
        QCOMPARE(page->state().currentStep, 5);
        expectWhole(r, u"onboarding_fit_quiz_5_"_s + tag);
    }
};

BEXLORA_TEST(OnboardingPagesFitTest)
#include "onboarding_pages_fit_test.moc"
