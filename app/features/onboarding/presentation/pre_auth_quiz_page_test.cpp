/*
 * Plays the quiz page inside a test rig: the whole way of a new device from the language choice to
 * sign-up, answers by keyboard, skipping, and a run with the service closed. Each test makes its
 * own rig and opens the page through openPreAuthQuiz(), which waits for the loading to end. The
 * checks find widgets by the object names the page gives them, read navigation from the rig's
 * record, and read the device mark through seen().
 */
#include "features/onboarding/presentation/pre_auth_quiz_page.h"

#include "features/onboarding/device_prefs.h"
#include "features/onboarding/onboarding_gate.h"
#include "features/onboarding/presentation/onboarding_page_test_support.h"
#include "features/onboarding/presentation/select_language_page.h"
#include "shared/widgets/app_button.h"
#include "testkit/test_registry.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>

using namespace Qt::StringLiterals;

namespace {
// Runs the event loop until the view is no longer loading, so a test starts with the questions in
// place.
PreAuthQuizPage* openPreAuthQuiz(onbtest::PageRig& r) {
    auto* page = r.host.setContent(new PreAuthQuizPage(r.rig.container()));
    r.rig.tc->runUntil([page] { return page->view() != PreAuthQuizPage::View::loading; });
    return page;
}

bool seen(onbtest::PageRig& r) {
    // Comparing with true makes a flag that was never written count as not seen.
    return r.rig.container().read(devicePrefsProvider).readBool(QString::fromLatin1(DevicePrefs::preAuthQuizSeenKey)) ==
           true;
}

// Goes through quiz_result_0, quiz_result_1 and so on until a number is missing, so it needs no
// count. Before the result is shown the list is empty.
QStringList tags(PreAuthQuizPage* page) {
    QStringList out;
    for (int i = 0;; ++i) {
        auto* card = page->findChild<QWidget*>(u"quiz_result_"_s + QString::number(i));
        if (!card) return out;
        out << card->findChild<QLabel*>(u"tag"_s)->text();
    }
}

QString titleOf(PreAuthQuizPage* page) {
    auto* l = page->findChild<QLabel*>(u"quiz_title"_s);
    // The page hides replaced content and deletes it later, so the label found may be a leftover;
    // only a visible one counts.
    return l && l->isVisible() ? l->text() : QString();
}
}  // namespace

class PreAuthQuizPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // A new device: the language page, then the quiz from the service, then sign-in is free.
    void aNewDeviceGoesThroughToSignUp() {
        onbtest::PageRig r;
        QVERIFY(r.rig.tc->waitForSettled(shouldSelectLanguageProvider).value());
        auto* language = r.host.setContent(new SelectLanguagePage(r.rig.container()));
        QTest::mouseClick(language->languageRow(u"ru"_s), Qt::LeftButton);
        QTest::mouseClick(language->continueButton(), Qt::LeftButton);
        // The language page navigates after several waits, so the call is not there yet when the
        // click returns.
        QVERIFY(r.rig.tc->runUntil([&] { return !r.gone().isEmpty(); }));
        QCOMPARE(r.gone(), QStringList{u"/pre-auth-quiz"_s});
        delete language;
        // Clears the recorded navigation, so the later check of gone() sees only what the quiz
        // page did.
        r.nav.calls.clear();

        PreAuthQuizPage* page = openPreAuthQuiz(r);
        QCOMPARE(r.rig.service.count("GET", u"api/mobile/pre-auth-quiz"_s), 1);
        QCOMPARE(page->questions().size(), 4);
        QCOMPARE(titleOf(page), u"Ведёте ли вы долги клиентов вручную?"_s);
        r.shoot(u"onboarding_pre_auth_question_ru"_s);
        // Each answer builds new buttons, so the button is looked up again for every click. The
        // answers are yes, yes, no, yes, and the tags below follow that order.
        for (const char* button : {"quiz_yes", "quiz_yes", "quiz_no", "quiz_yes"})
            QTest::mouseClick(page->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
        QCOMPARE(page->view(), PreAuthQuizPage::View::result);
        QCOMPARE(tags(page), QStringList({u"Автоматизируйте"_s, u"Автоматизируйте"_s, u"Bexlora решит это"_s,
                                          u"Автоматизируйте"_s}));
        QVERIFY(r.rig.tc->runUntil([&] { return seen(r); }));  // before any button: closing here keeps it
        r.shoot(u"onboarding_pre_auth_result_ru"_s);
        QTest::mouseClick(page->findChild<QPushButton*>(u"quiz_start"_s), Qt::LeftButton);
        QCOMPARE(r.gone(), QStringList{u"/sign-up"_s});

        // Both providers are settled again after the marks were written, before their values are
        // read.
        r.rig.tc->waitForSettled(shouldSelectLanguageProvider);
        r.rig.tc->waitForSettled(shouldShowPreAuthQuizProvider);
        QVERIFY(!r.rig.container().read(shouldSelectLanguageProvider).value());
        QVERIFY(!r.rig.container().read(shouldShowPreAuthQuizProvider).value());
        // No value means no redirect: sign-in opens directly now that both marks are set.
        QCOMPARE(onboardingRedirect(r.rig.container(), u"/sign-in"_s), std::nullopt);
    }

    void keysAnswer() {
        onbtest::PageRig r;
        PreAuthQuizPage* page = openPreAuthQuiz(r);
        QTest::keyClick(page, Qt::Key_N);
        QCOMPARE(page->index(), 1);
        // value(0) is the first question's slot; the key stored a no there and moved index() from
        // 0 to 1.
        QCOMPARE(page->answers().value(0), std::optional(false));
        QTest::keyClick(page, Qt::Key_Y, Qt::ControlModifier);  // with a modifier: nothing
        QCOMPARE(page->index(), 1);
        QTest::keyClick(page, Qt::Key_H);
        QCOMPARE(page->answers().value(1), std::optional(true));
        r.shoot(u"onboarding_pre_auth_question_uz"_s);
    }

    void skipMarksAndLeaves() {
        onbtest::PageRig r;
        PreAuthQuizPage* page = openPreAuthQuiz(r);
        QTest::mouseClick(page->findChild<QPushButton*>(u"quiz_skip"_s), Qt::LeftButton);
        QCOMPARE(r.gone(), QStringList{u"/sign-up"_s});
        QVERIFY(r.rig.tc->runUntil([&] { return seen(r); }));
        // Leaving does not touch the index, so the view stays on the first question.
        QCOMPARE(page->view(), PreAuthQuizPage::View::question);  // the result view never showed
    }

    void offlineShowsTheBuiltInQuestions() {
        onbtest::PageRig r(false);
        // With the service closed the page still gets a list of questions, so the failed view does
        // not appear.
        r.rig.service.close();
        PreAuthQuizPage* page = openPreAuthQuiz(r);
        QCOMPARE(page->questions(), builtInPreAuthQuestions());
        QCOMPARE(titleOf(page), u"Mijozlar qarzini qo'lda yozib, kuzatib borasizmi?"_s);
        // Even indexes get a yes and odd ones a no, so the tag at 1 must be the text for a no.
        for (int i = 0; i < 4; ++i) page->answer(i % 2 == 0);
        r.shoot(u"onboarding_pre_auth_result_uz"_s);
        QCOMPARE(tags(page).value(1), u"Bexlora hal qiladi"_s);
    }
};

BEXLORA_TEST(PreAuthQuizPageTest)
#include "pre_auth_quiz_page_test.moc"
