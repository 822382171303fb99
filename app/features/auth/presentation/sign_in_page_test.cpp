/*
 * Drives the sign-in page with real clicks and keys against a scripted service, then looks at the
 * requests sent, the labels on show and the navigation calls recorded. A test opens the page
 * through a PageRig, types with fill(), submits, and waits on a condition because the answer
 * arrives later through the event loop. The cases cover double submits, bad input, service errors,
 * a page deleted during the wait, the links and a language switch.
 */
#include "features/auth/presentation/sign_in_page.h"

#include "devserver/demo/auth.h"
#include "features/auth/presentation/auth_layout.h"
#include "features/auth/presentation/auth_page_test_support.h"
#include "features/auth/presentation/phone_input.h"
#include "shared/widgets/app_button.h"
#include "testkit/test_registry.h"

#include <QtWidgets/QLabel>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using devserver::DemoAuth;
using testkit::Reply;

namespace {
const QString signInPassword = QString::fromLatin1(DemoAuth::demoPassword);

// Types through the line edits, as a user would, and does not submit. The digits go in without a
// country code.
void fill(SignInPage* page, const QString& digits, const QString& password) {
    authpagetest::type(page->phoneField()->numberEdit(), digits);
    authpagetest::type(page->passwordField()->edit(), password);
}
}  // namespace

class SignInPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // The language is shared by the whole process. Resetting it after every test, failed ones
    // included, keeps the Russian of the language test away from tests that compare Uzbek texts.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void aDoubleClickSignsInWithOneRequest() {
        authpagetest::PageRig r;
        auto* page = r.open<SignInPage>();
        QVERIFY(page->phoneField()->numberEdit()->hasFocus());
        fill(page, u"901234567"_s, signInPassword);
        // Drops whatever opening the page requested, so the count below starts at the press.
        r.rig.service.clearRequests();

        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        // No wait is needed: submit() sets the busy state before it starts the request.
        QVERIFY(page->isLoading());
        QVERIFY(page->submitButton()->isBusy());
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        page->submit();  // also a press that slips past the disabled button
        QVERIFY(r.waitFor([&] { return r.signedIn(); }));
        // The session can change before the page's coroutine resumes, hence a second wait.
        QVERIFY(r.waitFor([&] { return !page->isLoading(); }));
        // Three attempts, two clicks and a direct call, must end in a single request.
        QCOMPARE(r.rig.service.count("POST", u"api/mobile/login"_s), 1);
        const Json body = r.rig.service.lastRequest("POST", u"api/mobile/login"_s)->json();
        // The nine digits typed leave with the country code in front: 901234567 becomes
        // +998901234567.
        QCOMPARE(authpagetest::dump(body["phone_number"]), u"\"+998901234567\""_s);
        QCOMPARE(authpagetest::dump(body["password"]), u"\"demo1234\""_s);
        QCOMPARE(r.rig.container().read(sessionProvider).id, DemoAuth::demoUserId);
        QVERIFY(!page->errorLabel()->isVisible());
        QVERIFY(r.calls.empty());  // the router, not the page, leaves
    }

    void enterInEitherFieldSubmits() {
        authpagetest::PageRig r;
        auto* page = r.open<SignInPage>();
        // The phone is complete, so the form passes the page's own checks and it is the service
        // that refuses the password.
        fill(page, u"901234567"_s, u"wrong"_s);
        QTest::keyClick(page->passwordField()->edit(), Qt::Key_Return);
        QVERIFY(r.waitFor([&] { return page->errorLabel()->isVisible(); }));
        QCOMPARE(page->errorLabel()->text(), u"Telefon raqam yoki parol noto'g'ri"_s);

        // Correcting a field keeps the error; the next submit (Enter in the phone) clears it.
        page->passwordField()->edit()->clear();
        authpagetest::type(page->passwordField()->edit(), signInPassword);
        QVERIFY(page->errorLabel()->isVisible());
        QTest::keyClick(page->phoneField()->numberEdit(), Qt::Key_Return);
        // Checked without a wait, because submit() clears the line before the new request goes
        // out.
        QVERIFY(!page->errorLabel()->isVisible());
        QVERIFY(r.waitFor([&] { return r.signedIn(); }));
        // Nothing was cleared in between, so the count holds the refused request and the accepted
        // one.
        QCOMPARE(r.rig.service.count("POST", u"api/mobile/login"_s), 2);
    }

    void invalidInputSendsNothing_data() {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("shown");
        // One digit short of the nine in 901234567. The password is filled, so only the phone can
        // stop the form.
        QTest::newRow("eight digits") << u"90123456"_s << u"x"_s << QStringList{u"Telefon"_s};
        QTest::newRow("no password") << u"901234567"_s << QString() << QStringList{u"Parolni kiriting"_s};
        // Expecting both texts proves that a bad phone does not cut the password check short.
        QTest::newRow("both") << QString() << QString() << QStringList{u"Telefon"_s, u"Parolni kiriting"_s};
    }
    void invalidInputSendsNothing() {
        QFETCH(QString, digits);
        QFETCH(QString, password);
        QFETCH(QStringList, shown);
        authpagetest::PageRig r;
        auto* page = r.open<SignInPage>();
        fill(page, digits, password);
        r.rig.service.clearRequests();
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        // Gives a request started by mistake time to reach the service; without it a count of 0
        // would prove little.
        testkit::settle();
        QVERIFY(!page->isLoading());
        QCOMPARE(r.rig.service.count("POST", u"api/mobile/login"_s), 0);
        const QStringList labels = overlaytest::labelTexts(page);
        // Passing the text as the message names the missing label when a row fails.
        for (const QString& text : shown) QVERIFY2(labels.count(text) >= 1, qPrintable(text));
    }

    void serviceAnswersShowTheirTexts_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("shown");
        // A 200 answer with a user but no token is still a failed sign-in, and shows the general
        // error text.
        QTest::newRow("no token") << Reply::json(200, Json{{"data", {{"user", {{"id", 5}}}}}})
                                  << u"Kechirasiz, noma'lum xatolik yuz berdi"_s;
        // When the service sends a message, it is shown word for word.
        QTest::newRow("server message") << Reply::json(500, Json{{"message", "Server ishlamayapti"}})
                                        << u"Server ishlamayapti"_s;
    }
    void serviceAnswersShowTheirTexts() {
        QFETCH(Reply, reply);
        QFETCH(QString, shown);
        authpagetest::PageRig r;
        // Set before the page opens, so the scripted answer is in place when the form is sent.
        r.rig.service.reply("POST", u"api/mobile/login"_s, reply);
        auto* page = r.open<SignInPage>();
        fill(page, u"901234567"_s, u"   "_s);  // blanks pass and go as typed
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        QVERIFY(r.waitFor([&] { return !page->isLoading(); }));
        QCOMPARE(authpagetest::dump(r.rig.service.lastRequest("POST", u"api/mobile/login"_s)->json()["password"]),
                 u"\"   \""_s);
        QCOMPARE(page->errorLabel()->text(), shown);
        QVERIFY(!r.signedIn());
        // A failed sign-in keeps the number, shown in groups: 901234567 reads 90 123 45 67.
        QCOMPARE(page->phoneField()->numberEdit()->text(), u"90 123 45 67"_s);
    }

    void aPageClosedWhileSigningInStaysQuiet() {
        authpagetest::PageRig r;
        // The answer is held back on the service's clock, which leaves room to delete the page
        // while signIn() is waiting.
        r.rig.service.reply("POST", u"api/mobile/login"_s, Reply::json(422, Json{{"message", "Yo'q"}}).after(1000));
        QPointer<SignInPage> page = r.open<SignInPage>();
        fill(page, u"901234567"_s, signInPassword);
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        delete page.data();
        // Releases the answer after the page has gone. signIn() then resumes, finds its QPointer
        // null and returns; getting to the end without a crash is part of the test.
        r.rig.serviceClock.advance(1000);
        QVERIFY(r.waitFor([&] { return r.rig.service.pendingReplies() == 0; }));
        testkit::settle();
        QVERIFY(r.toasts().isEmpty());
    }

    void linksLeadToRecoveryAndRegistration() {
        authpagetest::PageRig r;
        auto* page = r.open<SignInPage>();
        // The page passes an empty back action to its frame, and so gets no back button.
        QVERIFY(!page->frame()->backButton());
        QTest::mouseClick(page->forgotButton(), Qt::LeftButton);
        QTest::mouseClick(page->signUpButton(), Qt::LeftButton);
        // The rig records navigation, so the page stays open and the second link can be clicked
        // after the first.
        QCOMPARE(r.calls.size(), 2u);
        QCOMPARE(r.calls[0].kind, u"push"_s);
        QCOMPARE(r.calls[0].location, u"/forgot-password"_s);
        QCOMPARE(r.calls[1].kind, u"replace"_s);
        QCOMPARE(r.calls[1].location, u"/sign-up"_s);
    }

    void switchingTheLanguageRetranslatesAndKeepsWhatWasTyped() {
        authpagetest::PageRig r;
        auto* page = r.open<SignInPage>();
        fill(page, u"901234567"_s, u"secret"_s);
        QCOMPARE(page->submitButton()->text(), u"Kirish"_s);
        QCOMPARE(page->forgotButton()->text(), u"Parolni unutdingizmi?"_s);

        l10n::setLanguage(u"ru");
        // Lets the language change reach the page and its child widgets before the texts are read.
        testkit::settle();
        QCOMPARE(page->submitButton()->text(), u"Войти"_s);
        QCOMPARE(page->forgotButton()->text(), u"Забыли пароль?"_s);
        QCOMPARE(page->signUpButton()->text(), u"Регистрация"_s);
        // The list also holds the phone field's labels and the frame's greeting, which
        // SignInPage::retranslate() does not set: the children must translate themselves.
        const QStringList labels = overlaytest::labelTexts(page);
        for (const QString& text : {u"Добро пожаловать! 👋"_s, u"Пароль"_s, u"Телефон номер"_s, u"Страна"_s,
                                    u"У вас нет учетной записи?"_s, u"Добро пожаловать в Bexlora Desktop"_s})
            QVERIFY2(labels.contains(text), qPrintable(text));
        // A placeholder is not a label, so it needs its own check.
        QCOMPARE(page->passwordField()->edit()->placeholderText(), u"Введите ваш пароль"_s);
        QCOMPARE(page->phoneField()->numberEdit()->text(), u"90 123 45 67"_s);
        QCOMPARE(page->passwordField()->text(), u"secret"_s);
    }

    void theEyeShowsAndHidesThePassword() {
        authpagetest::PageRig r;
        auto* page = r.open<SignInPage>();
        TextField* f = page->passwordField();
        QVERIFY(f->isObscured());
        QTest::mouseClick(f->eyeButton(), Qt::LeftButton);
        QVERIFY(!f->isObscured());
        QTest::mouseClick(f->eyeButton(), Qt::LeftButton);
        QVERIFY(f->isObscured());
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output has to be included below for its
// slots to be found.
BEXLORA_TEST(SignInPageTest)
#include "sign_in_page_test.moc"
