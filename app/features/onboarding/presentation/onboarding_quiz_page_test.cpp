/*
 * Drives the onboarding questionnaire page with simulated clicks and keys against a stubbed
 * service, and checks the texts, the step changes, the posted answers and the route taken at the
 * end. Each test builds its own rig, signs a user in, opens the page and then taps through one
 * path. The account type picked on step 1 decides which questions follow, and an existing user
 * goes from step 3 straight to the closing view on step 5. Content replies and the language have
 * to be set before the page opens, because opening it requests the content.
 */
#include "features/onboarding/presentation/onboarding_quiz_page.h"

#include "features/onboarding/data/onboarding_quiz_controller.h"
#include "features/onboarding/onboarding_gate.h"
#include "features/onboarding/presentation/onboarding_page_test_support.h"
#include "shared/widgets/app_button.h"
#include "testkit/test_registry.h"

#include <QtWidgets/QLineEdit>

using namespace Qt::StringLiterals;
using testkit::Reply;

namespace {
// Used both to stub the content reply and to count requests in openQuiz, so the two always match.
// With a different spelling in the wait, it could only end by running out of time.
const QString quizContentRoute = u"api/mobile/onboarding/quiz/content"_s;

// Waits up to 5000 ms for the content request to reach the service, then lets the pending work
// settle, so a test reads the titles after the reply has been handled and not before.
OnboardingQuizPage* openQuiz(onbtest::PageRig& r) {
    auto* page = r.host.setContent(new OnboardingQuizPage(r.rig.container()));
    r.rig.tc->runUntil([&] { return r.rig.service.count("GET", quizContentRoute) > 0; }, 5000);
    r.rig.tc->settle();
    return page;
}

// QVERIFY2 returns from this helper only. A missing tile is recorded as a failure under its value,
// but the calling test carries on, so later failures in the same test may just follow from the
// first.
void tap(OnboardingQuizPage* page, const QString& value) {
    QuizOptionTile* t = page->tile(value);
    QVERIFY2(t, qPrintable(value));
    QTest::mouseClick(t, Qt::LeftButton);
}

// Keeps the order of the tiles, so comparing the result checks the order of the answers as well as
// their texts.
QStringList labels(OnboardingQuizPage* page) {
    QStringList out;
    for (QuizOptionTile* t : page->tiles()) out << t->label();
    return out;
}
}  // namespace

class OnboardingQuizPageTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test, so the application is prepared before any
    // widget is built.
    void initTestCase() { widgettest::prepareApplication(); }

    // The service is down and nothing is cached: every text is built in, and the flow works.
    void anExistingBiznesUserWithoutContent() {
        onbtest::PageRig r(false);
        r.rig.service.reply("GET", quizContentRoute, Reply::json(503, Json{{"message", "down"}}));
        r.signIn(5, true);
        r.rig.service.reply("POST", u"api/mobile/onboarding/quiz"_s, Reply::json(200, Json::object()));
        OnboardingQuizPage* page = openQuiz(r);
        // The step 1 title differs for existing users, so the comparison has to wait until the
        // state carries that flag.
        r.rig.tc->runUntil([&] { return page->state().isExistingUser; });
        QCOMPARE(page->titleText(), u"Bexlorani asosan qanday ishlatasiz?"_s);
        QCOMPARE(page->subtitleText(), u"Tajribangizga asoslanib moslaymiz"_s);
        QVERIFY(!page->backButton()->isVisible());
        QVERIFY(page->skipButton()->isVisible());
        QCOMPARE(labels(page), QStringList({u"Biznes"_s, u"O'zim uchun"_s}));
        QCOMPARE(page->tile(u"biznes"_s)->emoji(), u"🏪"_s);
        r.shoot(u"onboarding_quiz_1_uz"_s);

        tap(page, u"biznes"_s);
        QCOMPARE(page->titleText(), u"Biznesingizda nechta kishi ishlaydi?"_s);
        QVERIFY(page->backButton()->isVisible());
        // Dots count from zero while steps count from one: step 2 lights dot 1.
        QCOMPARE(page->dots()->current(), 1);
        r.shoot(u"onboarding_quiz_2_uz"_s);
        tap(page, u"multi_shop"_s);

        QCOMPARE(page->titleText(), u"Biznesingiz haqida bularni bilasizmi?"_s);
        QVERIFY(!page->continueButton()->isEnabled());
        QTest::mouseClick(page->awarenessPart(u"customer_debts"_s, true), Qt::LeftButton);
        QTest::mouseClick(page->awarenessPart(u"receivables_total"_s, true), Qt::LeftButton);
        QTest::mouseClick(page->awarenessPart(u"supplier_debts"_s, true), Qt::LeftButton);
        QTest::mouseClick(page->awarenessPart(u"supplier_debts"_s, true), Qt::LeftButton);  // chosen stays chosen
        QVERIFY(page->awarenessPart(u"supplier_debts"_s, true)->isChecked());
        // Three of the four statements are answered here, and the repeated tap on supplier_debts
        // adds nothing. Continue opens only with the fourth answer, net_profit, and a "don't know"
        // counts as an answer too.
        QVERIFY(!page->continueButton()->isEnabled());
        QTest::mouseClick(page->awarenessPart(u"net_profit"_s, false), Qt::LeftButton);
        QVERIFY(page->continueButton()->isEnabled());
        r.shoot(u"onboarding_quiz_3_awareness_uz"_s);
        QTest::mouseClick(page->continueButton(), Qt::LeftButton);

        // Existing user: no acquisition step; the suggestion is the one for existing users.
        QCOMPARE(page->state().currentStep, 5);
        QCOMPARE(page->titleText(), u"Hammasi tayyor!"_s);
        QVERIFY(!page->backButton()->isVisible());
        QVERIFY(!page->dots()->isVisible());
        QVERIFY(!page->skipButton()->isVisible());
        r.shoot(u"onboarding_quiz_5_existing_uz"_s);
        QTest::mouseClick(page->continueButton(), Qt::LeftButton);
        QCOMPARE(r.gone(), QStringList{u"/home"_s});
        // Leaving the closing view must also set the done flag, not just navigate.
        QVERIFY(r.rig.container().read(onboardingQuizDoneProvider));
    }

    // The closing suggestion for a new biznes user whose only gap is the net profit.
    void theCashSuggestion() {
        onbtest::PageRig r(false);
        r.signIn(5, false);
        r.setLanguage(u"ru"_s);
        OnboardingQuizPage* page = openQuiz(r);
        tap(page, u"biznes"_s);
        tap(page, u"solo"_s);
        // The second argument picks the "knows" half of a row. It is false for net_profit alone,
        // so that is the single gap, and it leads to the income suggestion and /kassa.
        for (const QString& v : quiz::awarenessValues())
            QTest::mouseClick(page->awarenessPart(v, v != u"net_profit"), Qt::LeftButton);
        r.shoot(u"onboarding_quiz_3_awareness_ru"_s);
        QTest::mouseClick(page->continueButton(), Qt::LeftButton);
        // A new user gets the acquisition question on step 4, which the existing user above never
        // sees.
        QCOMPARE(page->state().currentStep, 4);
        QCOMPARE(page->titleText(), u"Откуда узнали о нас?"_s);
        tap(page, u"search"_s);
        QCOMPARE(page->titleText(), u"Запишем доход за сегодня"_s);
        r.shoot(u"onboarding_quiz_5_cash_ru"_s);
        QTest::mouseClick(page->continueButton(), Qt::LeftButton);
        QCOMPARE(r.gone(), QStringList{u"/kassa"_s});
    }

    void theOtherSource() {
        onbtest::PageRig r(false);
        r.signIn(5, false);
        OnboardingQuizPage* page = openQuiz(r);
        tap(page, u"mijoz"_s);
        QCOMPARE(page->titleText(), u"Qaysi turdagi qarzlarni yuritasiz?"_s);
        tap(page, u"personal_circle"_s);
        QCOMPARE(page->titleText(), u"Sizga eng zarur yordam qaysi?"_s);
        r.shoot(u"onboarding_quiz_3_pain_uz"_s);
        tap(page, u"memory"_s);
        // The text input exists only once "other" has been tapped; until then the accessor gives
        // null.
        QVERIFY(!page->otherField());
        tap(page, u"other"_s);
        QVERIFY(page->tile(u"other"_s)->isSelected());
        QLineEdit* field = page->otherField();
        QVERIFY(field && field->hasFocus());
        // Three characters are typed but only one is left without the blanks, which is too short.
        // Neither Continue nor Return may get past it, while "ab" with two is enough.
        QTest::keyClicks(field, u" a "_s);
        QVERIFY(!page->continueButton()->isEnabled());
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(page->state().currentStep, 4);
        // The pointer taken earlier is still in use, so this relies on typing not replacing the
        // step 4 view.
        field->clear();
        QTest::keyClicks(field, u"ab"_s);
        QVERIFY(page->continueButton()->isEnabled());
        QCOMPARE(page->state().acqSourceOther, u"ab"_s);
        r.shoot(u"onboarding_quiz_4_other_uz"_s);

        // Back to step 3 clears the text; on step 4 again the input is closed.
        QTest::mouseClick(page->backButton(), Qt::LeftButton);
        QCOMPARE(page->state().currentStep, 3);
        QCOMPARE(page->state().acqSourceOther, QString());
        tap(page, u"memory"_s);
        QVERIFY(!page->otherField());
        tap(page, u"other"_s);
        QCOMPARE(page->otherField()->text(), QString());
        QTest::keyClicks(page->otherField(), u"bozorda"_s);
        QTest::keyClick(page->otherField(), Qt::Key_Return);
        QCOMPARE(page->titleText(), u"Birinchi qarzni yozaylik"_s);
        // The closing view appears without waiting for the service, so the request is awaited
        // separately. The count must be exactly one: the answers are sent once.
        QVERIFY(r.rig.tc->runUntil([&] { return r.rig.service.count("POST", u"api/mobile/onboarding/quiz"_s) == 1; }));
        // Compares the dumped text, so the order of the keys matters and an extra key fails too.
        // On the mijoz path there is no awareness entry, and the typed source travels beside
        // "other".
        QCOMPARE(
            QByteArray::fromStdString(
                r.rig.service.lastRequest("POST", u"api/mobile/onboarding/quiz"_s)->json().dump()),
            QByteArray(
                R"({"account_type":"mijoz","usage_scale":"personal_circle","primary_pain":"memory","acq_source":"other","acq_source_other":"bozorda"})"));
        QTest::mouseClick(page->continueButton(), Qt::LeftButton);
        QCOMPARE(r.gone(), QStringList{u"/clients"_s});
    }

    // Skipping with nothing answered jumps directly to the closing view, whose general suggestion
    // leads to /home.
    void skipOnStepOneShowsTheDefault() {
        onbtest::PageRig r(false);
        r.signIn(5, false);
        OnboardingQuizPage* page = openQuiz(r);
        QCOMPARE(page->titleText(), u"Bexlorani nima uchun ishlatasiz?"_s);
        QTest::mouseClick(page->skipButton(), Qt::LeftButton);
        QCOMPARE(page->titleText(), u"Birinchi qadamni qo'yaylik"_s);
        r.shoot(u"onboarding_quiz_5_default_uz"_s);
        QTest::mouseClick(page->continueButton(), Qt::LeftButton);
        QCOMPARE(r.gone(), QStringList{u"/home"_s});
    }

    // The service's texts where present; built-in ones for what it leaves out.
    void contentTexts() {
        onbtest::PageRig r(false);
        r.signIn(5, true);
        // Built as a value: an apostrophe inside a raw string trips moc.
        Json option{
            {"value", "biznes"}, {"label_uz", "Do'kon"}, {"label_ru", ""}, {"emoji", "🛒"}, {"helper_ru", "   "}};
        // The title for existing users is filled while title_ru is empty, so the check below shows
        // that it is preferred to the Uzbek title as well.
        Json q1{{"slug", "q1_account_type"},
                {"title_uz", "Xizmat sarlavhasi"},
                {"title_ru", ""},
                {"title_existing_ru", "Для старых"},
                {"options", Json::array({option})}};
        // The second question has a title of blanks and no options, so its step must fall back to
        // built-in texts.
        const Json content{{"data", Json::array({q1, Json{{"slug", "q2_usage_scale"}, {"title_ru", "   "}}})}};
        r.rig.service.reply("GET", quizContentRoute, Reply::json(200, content));
        r.setLanguage(u"ru"_s);
        OnboardingQuizPage* page = openQuiz(r);
        r.rig.tc->runUntil([&] { return page->state().isExistingUser; });
        QCOMPARE(page->titleText(), u"Для старых"_s);
        QuizOptionTile* biznes = page->tile(u"biznes"_s);
        // The Russian label is empty, so the service's Uzbek one is shown even though the language
        // is Russian.
        QCOMPARE(biznes->label(), u"Do'kon"_s);
        QCOMPARE(biznes->emoji(), u"🛒"_s);
        QCOMPARE(biznes->helper(), u"Учёт долгов клиентов в магазине"_s);  // a blank helper is not present
        // The service lists only biznes. The other answer must still appear, with its built-in
        // label and emoji.
        QCOMPARE(page->tile(u"mijoz"_s)->label(), u"Для себя"_s);
        QCOMPARE(page->tile(u"mijoz"_s)->emoji(), u"👤"_s);
        r.shoot(u"onboarding_quiz_1_ru"_s);
        tap(page, u"mijoz"_s);
        QCOMPARE(page->titleText(), u"Какие долги ведёте?"_s);
        r.shoot(u"onboarding_quiz_2_ru"_s);
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so the moc output has to be included after
// it.
BEXLORA_TEST(OnboardingQuizPageTest)
#include "onboarding_quiz_page_test.moc"
