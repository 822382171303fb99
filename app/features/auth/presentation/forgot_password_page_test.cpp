/*
 * Drives the recovery page as a user would, by typing and clicking, with a demo auth service
 * behind it. Each test opens the page on its own rig, which records navigation calls, toasts and
 * requests, and the tests compare those along with the widgets' state. Answers come
 * asynchronously, so a test waits with waitFor() before it reads the outcome of a request. Tests
 * that need the code step get there through openCodeStep(). The expected texts are the Uzbek ones.
 */
#include "features/auth/presentation/forgot_password_page.h"

#include "devserver/demo/auth.h"
#include "features/auth/presentation/auth_layout.h"
#include "features/auth/presentation/auth_page_test_support.h"
#include "features/auth/presentation/otp_page.h"
#include "features/auth/presentation/phone_input.h"
#include "shared/widgets/phone_field.h"
#include "testkit/test_registry.h"

#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;
using devserver::DemoAuth;
using testkit::Reply;

namespace {
// Taken from the demo service's own constants, so the typed address and code match the account it
// knows.
const QString demoEmail = QString::fromLatin1(DemoAuth::demoEmail);
const QString demoCode = QString::fromLatin1(DemoAuth::demoOtp);

// The e-mail mode with a code sent to the demo's address.
ForgotPasswordPage* openCodeStep(authpagetest::PageRig& r) {
    auto* page = r.open<ForgotPasswordPage>();
    QTest::mouseClick(page->emailSegment(), Qt::LeftButton);
    // The blanks are deliberate: the page has to accept them and drop them before it sends or
    // remembers the address.
    authpagetest::type(page->emailField()->edit(), u"  "_s + demoEmail + u" "_s);
    QTest::keyClick(page->emailField()->edit(), Qt::Key_Return);
    // sentTo() gets its value only after a successful answer, so it marks the arrival at the code
    // step.
    r.waitFor([page] { return page->sentTo().has_value(); });
    return page;
}
}  // namespace

class ForgotPasswordPageTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this slot once, before the test functions.
    void initTestCase() { widgettest::prepareApplication(); }

    void thePhoneWaySendsACodeAndHandsOverToTheCodePage() {
        authpagetest::PageRig r;
        auto* page = r.open<ForgotPasswordPage>();
        QVERIFY(page->phoneField()->edit()->hasFocus());
        // Eight digits are one short of the nine that refresh() asks for; the 7 typed next
        // completes the number and enables the button.
        authpagetest::type(page->phoneField()->edit(), u"90123456"_s);
        QVERIFY(!page->phoneNext()->isEnabled());
        QTest::keyClicks(page->phoneField()->edit(), u"7"_s);
        QVERIFY(page->phoneNext()->isEnabled());
        QTest::mouseClick(page->phoneNext(), Qt::LeftButton);
        // Checked without waiting, because submitPhone() sets busy during the click itself. The
        // other segment is off at the same time, so the mode cannot change under a running
        // request.
        QVERIFY(page->phoneNext()->isBusy());
        QVERIFY(!page->emailSegment()->isEnabled());
        QVERIFY(r.waitFor([&] { return !r.calls.empty(); }));
        QCOMPARE(r.calls.back().kind, u"push"_s);
        QCOMPARE(r.calls.back().location, u"/otp"_s);
        const auto args = r.calls.back().extra.value<OtpArgs>();
        // The code page receives the nine bare digits, while the request body below carries the
        // same number with +998 in front; the page itself does not add that prefix.
        QCOMPARE(args.phone, u"901234567"_s);
        QVERIFY(args.isReset);
        QCOMPARE(authpagetest::dump(r.rig.service.lastRequest("POST", u"api/mobile/users/forgot-password"_s)->json()),
                 u"{\"phone_number\":\"+998901234567\"}"_s);
    }

    void anUnknownPhoneShowsTheMessageAndAModeSwitchClearsIt() {
        authpagetest::PageRig r;
        auto* page = r.open<ForgotPasswordPage>();
        // A complete number, so it passes the page's own check and it is the service that refuses
        // it. No navigation may follow.
        authpagetest::type(page->phoneField()->edit(), u"991234567"_s);
        QTest::keyClick(page->phoneField()->edit(), Qt::Key_Return);
        QVERIFY(r.waitFor([&] { return page->errorLabel()->isVisible(); }));
        QCOMPARE(page->errorLabel()->text(), u"Foydalanuvchi topilmadi"_s);
        QVERIFY(r.calls.empty());
        // The switch must clear the phone error, as both modes share the one error line.
        QTest::mouseClick(page->emailSegment(), Qt::LeftButton);
        QVERIFY(!page->errorLabel()->isVisible());
        QCOMPARE(page->mode(), ForgotPasswordPage::Mode::email);
        QVERIFY(page->emailField()->edit()->hasFocus());
    }

    void emailShape_data() {
        // Each row is one run of emailShape(), named in the output if it fails. The invalid rows
        // break one part of the pattern each, for example a dot that stands only before the @.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << u"a@b.uz"_s << true;
        QTest::newRow("surrounding blanks") << u"  a@b.uz "_s << true;
        QTest::newRow("blank inside") << u"a b@c.uz"_s << false;
        QTest::newRow("no at") << u"ab.uz"_s << false;
        QTest::newRow("no dot after the at") << u"a.b@uz"_s << false;
        QTest::newRow("two ats") << u"a@b@c.uz"_s << false;
        QTest::newRow("nothing after the dot") << u"a@b."_s << false;
    }
    void emailShape() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(ForgotPasswordPage::isEmail(text), valid);
    }

    void theEmailWayTakesTheCodeAndTheNewPasswordHere() {
        authpagetest::PageRig r;
        auto* page = openCodeStep(r);
        QCOMPARE(*page->sentTo(), demoEmail);
        QVERIFY(r.toasts().contains(u"Agar bu email bilan hisob mavjud boʻlsa, tasdiqlash kodi yuborildi."_s));
        QCOMPARE(
            authpagetest::dump(r.rig.service.lastRequest("POST", u"api/mobile/users/forgot-password-email"_s)->json()),
            u"{\"email\":\"demo@bexlora.uz\"}"_s);
        QVERIFY(overlaytest::labelTexts(page).contains(u"demo@bexlora.uz manziliga yuborilgan kodni kiriting"_s));
        QVERIFY(page->codeField()->edit()->hasFocus());

        // 3 digits, a 5-character password, a mismatch: all keep "Saqlash" off.
        authpagetest::type(page->codeField()->edit(), u"987"_s);
        // Both passwords are "abcde", so they match and no mismatch error is expected; the button
        // stays off because of the lengths alone.
        authpagetest::type(page->newPasswordField()->edit(), u"abcde"_s);
        authpagetest::type(page->confirmField()->edit(), u"abcde"_s);
        QVERIFY(!page->saveButton()->isEnabled());
        QCOMPARE(page->confirmField()->error(), QString());
        // The 6 completes the code, the letter is refused by the validator and the 5 exceeds the
        // length limit. The code is now complete, and the five-character password alone keeps the
        // button off.
        QTest::keyClicks(page->codeField()->edit(), u"6a5"_s);
        QCOMPARE(page->codeField()->text(), u"9876"_s);
        QVERIFY(!page->saveButton()->isEnabled());
        // Only the new password grows, to "abcdef" against "abcde". The error shows at the
        // confirmation although that field was not edited, because a change in one of the three
        // fields refreshes them together.
        QTest::keyClicks(page->newPasswordField()->edit(), u"f"_s);
        QCOMPARE(page->confirmField()->error(), u"Parollar mos emas"_s);
        QVERIFY(!page->saveButton()->isEnabled());
        // Now the code has four digits and both passwords are the same six characters, so each
        // condition of resetValid() holds.
        QTest::keyClicks(page->confirmField()->edit(), u"f"_s);
        QCOMPARE(page->confirmField()->error(), QString());
        QVERIFY(page->saveButton()->isEnabled());

        // One eye shows and hides both.
        QVERIFY(page->confirmField()->isObscured());
        QTest::mouseClick(page->newPasswordField()->eyeButton(), Qt::LeftButton);
        QVERIFY(!page->newPasswordField()->isObscured() && !page->confirmField()->isObscured());

        // A wrong code shows the message; the right one changes the password and leaves.
        QTest::keyClick(page->confirmField()->edit(), Qt::Key_Return);
        QVERIFY(r.waitFor([&] { return page->errorLabel()->isVisible(); }));
        QCOMPARE(page->errorLabel()->text(), u"Kod noto'g'ri"_s);
        QVERIFY(r.calls.empty());
    }

    void aGoodEmailResetReturnsToSignIn() {
        authpagetest::PageRig r;
        auto* page = openCodeStep(r);
        authpagetest::type(page->codeField()->edit(), demoCode);
        // Six characters, the shortest password the page accepts.
        authpagetest::type(page->newPasswordField()->edit(), u"fresh1"_s);
        authpagetest::type(page->confirmField()->edit(), u"fresh1"_s);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QVERIFY(r.waitFor([&] { return !r.calls.empty(); }));
        QCOMPARE(r.calls.back().kind, u"go"_s);
        QCOMPARE(r.calls.back().location, u"/sign-in"_s);
        QVERIFY(r.toasts().contains(u"Parol muvaffaqiyatli oʻzgartirildi."_s));
        QCOMPARE(
            authpagetest::dump(r.rig.service.lastRequest("POST", u"api/mobile/users/change-password-email"_s)->json()),
            u"{\"email\":\"demo@bexlora.uz\",\"otp\":\"1234\",\"new_password\":\"fresh1\"}"_s);
        // The new password works.
        const auto signedIn = r.rig.run(r.rig.container()
                                            .read(authControllerProvider)
                                            .signIn(QString::fromLatin1(DemoAuth::demoPhone), u"fresh1"_s));
        // The sign-in goes straight through the controller with the password just set, which shows
        // that the service stored it and not merely that the page reported success.
        QVERIFY(signedIn && !*signedIn);
    }

    void anotherEmailAndModeSwitchesKeepWhatWasTyped() {
        authpagetest::PageRig r;
        auto* page = openCodeStep(r);
        authpagetest::type(page->codeField()->edit(), u"12"_s);
        // A round trip through phone mode: setMode() touches neither sentTo_ nor the texts, so the
        // code step and the half-typed code must come back.
        QTest::mouseClick(page->phoneSegment(), Qt::LeftButton);
        QTest::mouseClick(page->emailSegment(), Qt::LeftButton);
        QVERIFY(page->codeField()->isVisible());  // still the code step
        QCOMPARE(page->codeField()->text(), u"12"_s);
        QTest::mouseClick(page->otherEmailButton(), Qt::LeftButton);
        QVERIFY(!page->sentTo());
        QVERIFY(page->emailField()->isVisible());
        // The field still holds the blanks typed by openCodeStep(), so the text is trimmed before
        // the comparison. The address is still valid, which is why the Next button is enabled at
        // once.
        QCOMPARE(page->emailField()->text().trimmed(), demoEmail);
        QVERIFY(page->emailNext()->isEnabled());
    }

    void aFailedEmailSendStaysOnTheFirstStep() {
        authpagetest::PageRig r;
        auto* page = r.open<ForgotPasswordPage>();
        QTest::mouseClick(page->emailSegment(), Qt::LeftButton);
        // Well formed, so the page sends it, but unknown to the service. On failure runSendEmail()
        // returns before the toast and before it sets sentTo_, and the last checks rely on that.
        authpagetest::type(page->emailField()->edit(), u"nobody@bexlora.uz"_s);
        QTest::mouseClick(page->emailNext(), Qt::LeftButton);
        QVERIFY(r.waitFor([&] { return page->errorLabel()->isVisible(); }));
        QCOMPARE(page->errorLabel()->text(), u"Foydalanuvchi topilmadi"_s);
        QVERIFY(!page->sentTo());
        QVERIFY(r.toasts().isEmpty());
    }

    void backReturnsToSignIn() {
        authpagetest::PageRig r;
        auto* page = r.open<ForgotPasswordPage>();
        QTest::mouseClick(page->frame()->backButton(), Qt::LeftButton);
        // The first click had nothing to pop and fell back to the sign-in page; from here on the
        // rig reports a page below, so the second click must pop.
        r.canPop = true;
        QTest::mouseClick(page->frame()->backButton(), Qt::LeftButton);
        QCOMPARE(r.calls.size(), 2u);
        QCOMPARE(r.calls[0].location, u"/sign-in"_s);
        QCOMPARE(r.calls[1].kind, u"pop"_s);
    }
};

// The .moc include that follows is needed because a class with Q_OBJECT is defined in this .cpp.
BEXLORA_TEST(ForgotPasswordPageTest)
#include "forgot_password_page_test.moc"
