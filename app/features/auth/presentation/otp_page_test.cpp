/*
 * Drives the code page with simulated keys and clicks against a demo service and a manual clock. A
 * test opens the page in a rig of its own, acts on it, waits with waitFor() where a coroutine has
 * to finish, and then checks widgets, toasts, recorded requests or navigator calls. Replies come
 * from the demo unless a test sets its own before the action. Time moves when advance() is called,
 * so the two-minute count needs no real waiting.
 */
#include "features/auth/presentation/otp_page.h"

#include "core/state/container.h"
#include "devserver/demo/auth.h"
#include "features/auth/data/auth_repository.h"
#include "features/auth/presentation/auth_layout.h"
#include "features/auth/presentation/auth_page_test_support.h"
#include "testkit/test_registry.h"

#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;
using devserver::DemoAuth;
using testkit::Reply;

namespace {
const QString otpPhone = QString::fromLatin1(DemoAuth::demoPhone);
const QString otpCode = QString::fromLatin1(DemoAuth::demoOtp);

// The demo sends a code to the phone, as the page before this one would have.
void sendCode(authpagetest::PageRig& r, const QString& phone) {
    QVERIFY(r.rig.run(r.rig.container().read(authRepositoryProvider).generateOtp(phone))->isSuccess());
    // Forgets the request just made, so that later lookups find what the page itself sent.
    r.rig.service.clearRequests();
}

ManualClock& clock(authpagetest::PageRig& r) { return r.rig.tc->clock(); }
}  // namespace

class OtpPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void theCountdownRunsTwoMinutesThenOffersAResend() {
        authpagetest::PageRig r;
        auto* page = r.open<OtpPage>(OtpArgs{otpPhone, false});
        QCOMPARE(page->countdownLabel()->text(), u"02:00"_s);
        QVERIFY(page->countdownLabel()->isVisible());
        QVERIFY(!page->resendButton()->isVisible());
        // One tick takes 120 to 119 seconds, which is 01:59.
        testkit::advance(clock(r), 1000);
        QCOMPARE(page->countdownLabel()->text(), u"01:59"_s);
        // 118 more ticks bring 119 down to 1, the last second in which the button is still hidden.
        testkit::advance(clock(r), 118'000);
        QCOMPARE(page->countdownLabel()->text(), u"00:01"_s);
        QVERIFY(!page->resendButton()->isVisible());
        testkit::advance(clock(r), 1000);
        QVERIFY(!page->countdownLabel()->isVisible());
        QVERIFY(page->resendButton()->isVisible());
        QCOMPARE(clock(r).pendingCount(), 0);  // the ticker stopped

        // A failed resend keeps the button; a good one restarts the count.
        r.rig.service.sequence("POST", u"api/mobile/otp/generate"_s,
                               {Reply::json(429, Json{{"message", "Juda ko'p urinish"}}),
                                Reply::json(200, Json{{"data", {{"success", true}}}})});
        // This click gets the 429 and the next one the 200, in the order of the sequence.
        QTest::mouseClick(page->resendButton(), Qt::LeftButton);
        // resend() reports a failure as a toast and not in the error line, so the toast is what to
        // wait for.
        QVERIFY(r.waitFor([&] { return !r.toasts().isEmpty(); }));
        QCOMPARE(r.toasts(), QStringList{u"Juda ko'p urinish"_s});
        QVERIFY(page->resendButton()->isVisible());
        QTest::mouseClick(page->resendButton(), Qt::LeftButton);
        QVERIFY(r.waitFor([&] { return page->countdownLabel()->isVisible(); }));
        // A successful resend sets the count back to the full 120 seconds.
        QCOMPARE(page->countdownLabel()->text(), u"02:00"_s);
        QCOMPARE(authpagetest::dump(r.rig.service.lastRequest("POST", u"api/mobile/otp/generate"_s)->json()),
                 u"{\"phone_number\":\"+998901234567\"}"_s);
    }

    void leavingThePageStopsTheTicker() {
        authpagetest::PageRig r;
        QPointer<OtpPage> page = r.open<OtpPage>(OtpArgs{otpPhone, false});
        // Proves that a ticker was pending; without this the 0 at the end would say nothing.
        QVERIFY(clock(r).pendingCount() > 0);
        delete page.data();
        testkit::settle();
        // A ticker that outlived the page would fire five times here and still be pending
        // afterwards.
        testkit::advance(clock(r), 5000);
        QCOMPARE(clock(r).pendingCount(), 0);
    }

    void theCodeTakesFourDigitsOnly() {
        authpagetest::PageRig r;
        // Reset mode, because in registration the fourth digit would submit and disable the field.
        auto* page = r.open<OtpPage>(OtpArgs{u"901234567"_s, true});
        QVERIFY(page->codeField()->edit()->hasFocus());
        // The validator refuses the letters, and the 5 comes after the field is full, so 1234 is
        // left.
        QTest::keyClicks(page->codeField()->edit(), u"1a2b345"_s);
        QCOMPARE(page->codeField()->text(), u"1234"_s);
        // Reset mode waits for the password: 7 characters are not enough, 8 are.
        QVERIFY(!page->submitButton()->isEnabled());
        authpagetest::type(page->passwordField()->edit(), u"1234567"_s);
        QVERIFY(!page->submitButton()->isEnabled());
        QTest::keyClicks(page->passwordField()->edit(), u"8"_s);
        QVERIFY(page->submitButton()->isEnabled());
        // Filling both fields sends nothing: a reset waits for Return or the button.
        QCOMPARE(r.rig.service.count("POST", u"api/mobile/users/change-password"_s), 0);

        QTest::mouseClick(page->clearButton(), Qt::LeftButton);
        QCOMPARE(page->codeField()->text(), QString());
        QVERIFY(page->codeField()->edit()->hasFocus());
        // The password still has its 8 characters, so it is the missing code that disables the
        // button.
        QVERIFY(!page->submitButton()->isEnabled());
    }

    void thePhoneLineShowsTheNumberGrouped_data() {
        QTest::addColumn<OtpArgs>("args");
        // One number in the two forms that OtpArgs may hold; both rows must give the same line.
        QTest::newRow("registration") << OtpArgs{u"+998901234567"_s, false};
        QTest::newRow("reset") << OtpArgs{u"901234567"_s, true};
    }
    void thePhoneLineShowsTheNumberGrouped() {
        QFETCH(OtpArgs, args);
        authpagetest::PageRig r;
        auto* page = r.open<OtpPage>(args);
        QCOMPARE(page->phoneLine()->text(),
                 u"Biz hozirgina telefon raqamingizga 4 xonali kod yubordik: +998 90 123 45 67"_s);
        // The password field exists for the reset row and is null for the registration row.
        QCOMPARE(page->passwordField() != nullptr, args.isReset);
    }

    void aWrongCodeClearsTheFieldAndTheRightOneSignsIn() {
        authpagetest::PageRig r;
        sendCode(r, otpPhone);
        auto* page = r.open<OtpPage>(OtpArgs{otpPhone, false});
        QTest::keyClicks(page->codeField()->edit(), u"9999"_s);  // verifies at the fourth digit
        QVERIFY(r.waitFor([&] { return page->errorLabel()->isVisible(); }));
        QCOMPARE(page->errorLabel()->text(), u"SMS kod noto'g'ri"_s);
        QCOMPARE(page->codeField()->text(), QString());
        // Holds because verifyCode() ends the loading before it asks for focus: a disabled field
        // would not take it.
        QVERIFY(page->codeField()->edit()->hasFocus());
        QVERIFY(!page->isLoading());
        QVERIFY(!r.signedIn());  // a 401-free public call never touches the session

        // Asks for a code again and drops the record of the failed attempt.
        sendCode(r, otpPhone);
        // A paste of the whole code verifies at once.
        page->codeField()->edit()->insert(otpCode);
        // insert() fires textChanged at once and verify() raises loading_ before it spawns, so no
        // waiting is needed here.
        QVERIFY(page->isLoading());
        // The count still runs, so the button is hidden at this point; being disabled would do as
        // well.
        QVERIFY(!page->resendButton()->isEnabled() || !page->resendButton()->isVisible());
        QVERIFY(r.waitFor([&] { return r.signedIn(); }));
        // The session becomes active while completeLogin() runs, and loading_ falls after that, so
        // the two need separate waits.
        QVERIFY(r.waitFor([&] { return !page->isLoading(); }));
        QVERIFY(!page->errorLabel()->isVisible());
        const auto login = r.rig.service.lastRequest("POST", u"api/mobile/otp/login"_s);
        QCOMPARE(login->json()["otp"].get<std::string>(), otpCode.toStdString());
        // The terms were recorded with the new token before the session changed.
        const auto terms = r.rig.service.lastRequest("PUT", u"api/mobile/users/update-terms/{id}"_s);
        // Stops the test if no such request was made, before the next line looks into it.
        QVERIFY(terms);
        QVERIFY(terms->header("Authorization").startsWith("Bearer "));
    }

    void termsThatFailToSaveStillSignIn() {
        authpagetest::PageRig r;
        // Overrides the answer to the terms request alone; the login itself still goes to the
        // demo.
        r.rig.service.reply("PUT", u"api/mobile/users/update-terms/{id}"_s,
                            Reply::json(500, Json{{"message", "Shartlar saqlanmadi"}}));
        sendCode(r, otpPhone);
        auto* page = r.open<OtpPage>(OtpArgs{otpPhone, false});
        QTest::keyClicks(page->codeField()->edit(), otpCode);
        QVERIFY(r.waitFor([&] { return r.signedIn(); }));
        // The hook shows its toast before the session becomes active, so it is there without
        // another wait.
        QCOMPARE(r.toasts(), QStringList{u"Shartlar saqlanmadi"_s});
    }

    void aResetChangesThePasswordAndSignsInWithIt() {
        authpagetest::PageRig r;
        // The code is asked for through the forgotten-password call, not through the one
        // registration uses.
        QVERIFY(r.rig.run(r.rig.container().read(authRepositoryProvider).forgotPassword(u"901234567"_s)));
        auto* page = r.open<OtpPage>(OtpArgs{u"901234567"_s, true});
        // Four digits submit nothing in a reset, so the password can follow before Return sends
        // both.
        QTest::keyClicks(page->codeField()->edit(), u"0000"_s);
        authpagetest::type(page->passwordField()->edit(), u"newpass12"_s);
        // Return in the password field reaches verify() just as the submit button does further
        // down.
        QTest::keyClick(page->passwordField()->edit(), Qt::Key_Return);
        QVERIFY(r.waitFor([&] { return page->errorLabel()->isVisible(); }));
        QCOMPARE(page->errorLabel()->text(), u"SMS kod noto'g'ri"_s);
        QCOMPARE(page->codeField()->text(), QString());
        QCOMPARE(page->passwordField()->text(), u"newpass12"_s);  // the password stays

        QTest::keyClicks(page->codeField()->edit(), otpCode);
        QVERIFY(!r.signedIn());  // no verify at the fourth digit in reset mode
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        QVERIFY(r.waitFor([&] { return r.signedIn(); }));
        QVERIFY(r.waitFor([&] { return !page->isLoading(); }));
        // The wrong code went to the error line, so the success message is the one toast.
        QCOMPARE(r.toasts(), QStringList{u"So'rov muvofaqqiyatli bajarildi."_s});
        const Json change = r.rig.service.lastRequest("POST", u"api/mobile/users/change-password"_s)->json();
        // The page was opened with nine national digits, yet the number is sent with +998 in
        // front.
        QCOMPARE(
            authpagetest::dump(change),
            u"{\"phone_number\":\"+998901234567\",\"otp\":\"1234\",\"new_password\":\"newpass12\",\"fcm_token\":\"\"}"_s);
        // Shows that the page signed in with the new password after changing it.
        QCOMPARE(r.rig.service.lastRequest("POST", u"api/mobile/login"_s)->json()["password"].get<std::string>(),
                 std::string("newpass12"));
        // A successful reset makes no navigator call from the page.
        QVERIFY(r.calls.empty());
    }

    void aResetWhoseSignInsBothFailReturnsToSignIn() {
        authpagetest::PageRig r;
        r.rig.service.reply("POST", u"api/mobile/users/change-password"_s,
                            Reply::json(200, Json{{"data", {{"token", ""}}}}));
        // The 422 fails the sign-in with the new password, so changePassword() turns to the reply
        // of the change, which fails here too.
        r.rig.service.reply("POST", u"api/mobile/login"_s, Reply::json(422, Json{{"message", "Parol noto'g'ri"}}));
        auto* page = r.open<OtpPage>(OtpArgs{u"901234567"_s, true});
        QTest::keyClicks(page->codeField()->edit(), otpCode);
        authpagetest::type(page->passwordField()->edit(), u"newpass12"_s);
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        // The replace call is the last step of changePassword(), so the toasts are already there
        // when it arrives.
        QVERIFY(r.waitFor([&] { return !r.calls.empty(); }));
        QCOMPARE(r.calls.back().kind, u"replace"_s);
        QCOMPARE(r.calls.back().location, u"/sign-in"_s);
        // The toast has the error of the second attempt and not the 422 message, because the later
        // result overwrites the first. The success toast is in the list as well, hence contains().
        QVERIFY(r.toasts().contains(u"Kechirasiz, noma'lum xatolik yuz berdi"_s));
        QVERIFY(!r.signedIn());
    }

    void withoutArgumentsOnlyTheWayBackIsShown() {
        authpagetest::PageRig r;
        auto* page = r.open<OtpPage>(std::nullopt);
        QVERIFY(!page->hasArgs());
        QVERIFY(overlaytest::labelTexts(page).contains(u"Sahifa ma'lumotlari topilmadi"_s));
        QCOMPARE(page->signInButton()->text(), u"Kirish"_s);
        // Without arguments the constructor starts no countdown, so nothing is pending on the
        // clock.
        QCOMPARE(clock(r).pendingCount(), 0);
        QTest::mouseClick(page->signInButton(), Qt::LeftButton);
        r.canPop = true;  // even with a page below, the back button goes to sign-in
        QTest::mouseClick(page->frame()->backButton(), Qt::LeftButton);
        // One call comes from the sign-in button and one from the back button.
        QCOMPARE(r.calls.size(), 2u);
        for (const auto& call : r.calls) {
            QCOMPARE(call.kind, u"replace"_s);
            QCOMPARE(call.location, u"/sign-in"_s);
        }
    }

    void backPopsWhenItCanElseGoesToSignIn() {
        authpagetest::PageRig r;
        auto* page = r.open<OtpPage>(OtpArgs{otpPhone, false});
        // Nothing can be popped at the first click, so it falls back to sign-in; the second, with
        // canPop set, pops. The rig records the calls and leaves the page open, so one page serves
        // both.
        QTest::mouseClick(page->frame()->backButton(), Qt::LeftButton);
        r.canPop = true;
        QTest::mouseClick(page->frame()->backButton(), Qt::LeftButton);
        QCOMPARE(r.calls.size(), 2u);
        QCOMPARE(r.calls[0].kind, u"replace"_s);
        QCOMPARE(r.calls[0].location, u"/sign-in"_s);
        QCOMPARE(r.calls[1].kind, u"pop"_s);
    }
};

BEXLORA_TEST(OtpPageTest)
#include "otp_page_test.moc"
