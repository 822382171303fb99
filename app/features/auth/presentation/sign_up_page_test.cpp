/*
 * Takes the registration page through its possible endings: a code page, a direct sign-in, a
 * refusal by the service, and a completion that fails and is tried again. openFilled() brings a
 * page to the point where submit is allowed, and noCodeNeeded() scripts a registration answer that
 * asks for no code. Tests then press the button, wait for a visible effect, and count requests per
 * address, since the count shows whether a kept token was reused or a new registration was made.
 */
#include "features/auth/presentation/sign_up_page.h"

#include "features/auth/presentation/auth_layout.h"
#include "features/auth/presentation/auth_page_test_support.h"
#include "features/auth/presentation/legal_docs.h"
#include "features/auth/presentation/otp_page.h"
#include "features/auth/presentation/phone_input.h"
#include "testkit/test_registry.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;
using testkit::Reply;

namespace {

// Repeats the Uzbek text of the page's own retryText(); the two have to change together.
const QString retryText = u"Davom etishni qayta bosing yoki telefon va parol bilan hisobingizga kiring."_s;

// Opens the page, fills it with valid data and ticks both boxes, but does not submit. The referral
// is typed only when one is given.
SignUpPage* openFilled(authpagetest::PageRig& r, const QString& referral = {}) {
    auto* page = r.open<SignUpPage>();
    // Until the country list arrives the id is 0. Waiting matters twice: the register body is
    // compared with the real id, and a country change arriving later could call edited() and drop
    // a token under test.
    r.waitFor([page] { return page->phoneField()->country().id != 0; });  // the service's entry arrived
    testkit::settle();
    // The blanks around the name are there on purpose; the request must carry it trimmed.
    authpagetest::type(page->nameField()->edit(), u"  Yangi Do'kon "_s);
    authpagetest::type(page->phoneField()->numberEdit(), u"931112233"_s);
    authpagetest::type(page->passwordField()->edit(), u"secret12"_s);
    if (!referral.isEmpty()) authpagetest::type(page->referralField()->edit(), referral);
    QTest::mouseClick(page->policyLine()->checkBox(), Qt::LeftButton);
    QTest::mouseClick(page->offerLine()->checkBox(), Qt::LeftButton);
    return page;
}

// Passing nullptr leaves the token key out altogether, for an answer that asks for no code and
// offers no token either.
Reply noCodeNeeded(const char* token) {
    Json data{{"otp_required", false}};
    if (token) data["registration_token"] = token;
    return Reply::json(200, Json{{"data", data}});
}

}  // namespace

class SignUpPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void theButtonFollowsEveryFieldAndBothTicks() {
        authpagetest::PageRig r;
        auto* page = r.open<SignUpPage>();
        // The first show puts the focus in the name field.
        QVERIFY(page->nameField()->edit()->hasFocus());
        QVERIFY(!page->submitButton()->isEnabled());
        authpagetest::type(page->nameField()->edit(), u"   "_s);  // blanks are no name
        authpagetest::type(page->phoneField()->numberEdit(), u"931112233"_s);
        authpagetest::type(page->passwordField()->edit(), u" "_s);  // a blank is a password
        QTest::mouseClick(page->policyLine()->checkBox(), Qt::LeftButton);
        QTest::mouseClick(page->offerLine()->checkBox(), Qt::LeftButton);
        // Phone, password and both ticks are in order by now, so the name of blanks alone keeps
        // the button off.
        QVERIFY(!page->submitButton()->isEnabled());
        authpagetest::type(page->nameField()->edit(), u"Ali"_s);
        // Read right after typing, without a wait: the text change updates the button at once.
        QVERIFY(page->submitButton()->isEnabled());
        QTest::mouseClick(page->offerLine()->checkBox(), Qt::LeftButton);
        QVERIFY(!page->submitButton()->isEnabled());
        // The tick is put back first, so that the shortened number is the only reason left for a
        // disabled button.
        QTest::mouseClick(page->offerLine()->checkBox(), Qt::LeftButton);
        // Takes the number from nine digits to eight, which is no longer complete.
        QTest::keyClick(page->phoneField()->numberEdit(), Qt::Key_Backspace);
        QVERIFY(!page->submitButton()->isEnabled());
    }

    void aCodeRequiredLeadsToTheCodePage() {
        authpagetest::PageRig r;
        auto* page = openFilled(r);
        QTest::keyClick(page->referralField()->edit(), Qt::Key_Return);  // Enter in the referral submits
        QVERIFY(r.waitFor([&] { return !r.calls.empty(); }));
        QCOMPARE(r.calls.back().kind, u"push"_s);
        QCOMPARE(r.calls.back().location, u"/otp"_s);
        const auto args = r.calls.back().extra.value<OtpArgs>();
        QCOMPARE(args.phone, u"+998931112233"_s);
        // This flag tells the code page that it was opened for a registration and not for a reset.
        QVERIFY(!args.isReset);
        // The referral field is empty, so no check request may go out.
        QCOMPARE(r.rig.service.count("POST", u"api/mobile/check-referal"_s), 0);
        // The body is compared as text, key order included. It shows the trimmed name, the
        // password repeated as its confirmation, and an empty referral code that is sent rather
        // than left out.
        QCOMPARE(authpagetest::dump(r.rig.service.lastRequest("POST", u"api/mobile/register"_s)->json()),
                 u"{\"name\":\"Yangi Do'kon\",\"country_id\":1,\"phone_number\":\"+998931112233\","
                 u"\"password\":\"secret12\",\"password_confirmation\":\"secret12\",\"referal_code\":\"\"}"_s);
        // The busy state must end although the page has moved the user on.
        QVERIFY(!page->submitButton()->isBusy());
        QVERIFY(!r.signedIn());
    }

    void aRefusedRegistrationShowsTheMessage() {
        authpagetest::PageRig r;
        auto* page = r.open<SignUpPage>();
        // Lets the start-up answers arrive before typing.
        testkit::settle();
        authpagetest::type(page->nameField()->edit(), u"Demo"_s);
        authpagetest::type(page->phoneField()->numberEdit(), u"901234567"_s);  // the demo's own number
        authpagetest::type(page->passwordField()->edit(), u"secret12"_s);
        QTest::mouseClick(page->policyLine()->checkBox(), Qt::LeftButton);
        QTest::mouseClick(page->offerLine()->checkBox(), Qt::LeftButton);
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        QVERIFY(r.waitFor([&] { return page->errorLabel()->isVisible(); }));
        QCOMPARE(page->errorLabel()->text(), u"Bu telefon raqam allaqachon ro'yxatdan o'tgan"_s);
        QVERIFY(r.calls.empty());
        // A refusal leaves the form complete, so it can be sent again without an edit.
        QVERIFY(page->submitButton()->isEnabled());
    }

    // In each row either toast or error is empty. An empty error marks a row where the code is
    // accepted and the registration goes on.
    void theReferralIsCheckedAndItsInviterGreeted_data() {
        QTest::addColumn<Reply>("answer");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("error");
        QTest::newRow("three parts keep two") << Reply::json(200, Json{{"data", {{"name", "Ali:Shop:7"}}}})
                                              << u"Sizni Ali:Shop taklif qildi"_s << QString();
        QTest::newRow("no colon") << Reply::json(200, Json{{"data", {{"name", "Ali"}}}}) << u"Sizni Ali taklif qildi"_s
                                  << QString();
        // A refused code shows the service's own message on the error line.
        QTest::newRow("refused") << Reply::json(404, Json{{"message", "Taklif kodi topilmadi"}}) << QString()
                                 << u"Taklif kodi topilmadi"_s;
    }
    void theReferralIsCheckedAndItsInviterGreeted() {
        QFETCH(Reply, answer);
        QFETCH(QString, toast);
        QFETCH(QString, error);
        authpagetest::PageRig r;
        r.rig.service.reply("POST", u"api/mobile/check-referal"_s, answer);
        // Typed with blanks on both sides, to show that the code is trimmed before it is checked.
        auto* page = openFilled(r, u" demo "_s);
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        // run() may end in a registration or at the refused code; the end of the busy state is
        // common to both.
        QVERIFY(r.waitFor([&] { return !page->submitButton()->isBusy(); }));
        testkit::settle();
        QCOMPARE(r.rig.service.lastRequest("POST", u"api/mobile/check-referal"_s)->json()["code"].get<std::string>(),
                 std::string("demo"));
        if (error.isEmpty()) {
            // The greeting depends on the referral check alone and is shown before the
            // registration starts.
            QVERIFY(r.toasts().contains(toast));
            QCOMPARE(
                r.rig.service.lastRequest("POST", u"api/mobile/register"_s)->json()["referal_code"].get<std::string>(),
                std::string("demo"));
        } else {
            QCOMPARE(page->errorLabel()->text(), error);
            // A refused code must stop the run before anything is registered.
            QCOMPARE(r.rig.service.count("POST", u"api/mobile/register"_s), 0);
        }
    }

    void noCodeNeededCompletesTheRegistrationAndSignsIn() {
        authpagetest::PageRig r;
        r.rig.service.reply("POST", u"api/mobile/register"_s, noCodeNeeded("reg-1"));
        // The answer needs both a token and a user id, or completeWithoutOtp() reports a failure.
        r.rig.service.reply("POST", u"api/mobile/register/complete"_s,
                            Reply::json(200, Json{{"data", {{"token", "tok-9"}, {"user", {{"id", 9}}}}}}));
        // Accepting the terms is a separate request, made by the hook that completeLogin() is
        // given.
        r.rig.service.reply("PUT", u"api/mobile/users/update-terms/{id}"_s,
                            Reply::json(200, Json{{"data", Json::object()}}));
        auto* page = openFilled(r);
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        QVERIFY(r.waitFor([&] { return r.signedIn(); }));
        QCOMPARE(r.rig.container().read(sessionProvider).id, 9);
        QCOMPARE(r.rig.service.lastRequest("POST", u"api/mobile/register/complete"_s)
                     ->json()["registration_token"]
                     .get<std::string>(),
                 std::string("reg-1"));
        // The terms are accepted for user 9, the one just registered, and under the new token
        // tok-9, so the token must be in use by the time the hook runs.
        const auto terms = r.rig.service.lastRequest("PUT", u"api/mobile/users/update-terms/{id}"_s);
        QVERIFY(terms && terms->path.endsWith(u"/9"));
        QCOMPARE(terms->header("Authorization"), QByteArray("Bearer tok-9"));
        // The page makes no navigation call of its own after a direct sign-in.
        QVERIFY(r.calls.empty());
    }

    void aFailedCompletionKeepsTheTokenUntilSomethingIsEdited() {
        authpagetest::PageRig r;
        r.rig.service.reply("POST", u"api/mobile/register"_s, noCodeNeeded("reg-1"));
        // A 500 is not a refusal of the token, so the page has to keep it.
        r.rig.service.reply("POST", u"api/mobile/register/complete"_s, Reply::json(500, Json{{"message", "Xato"}}));
        auto* page = openFilled(r);
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        QVERIFY(r.waitFor([&] { return page->errorLabel()->isVisible(); }));
        QCOMPARE(page->errorLabel()->text(), retryText);
        // The token in the page is what lets the next press skip the registration.
        QVERIFY(page->hasRegistrationToken());

        // Pressing again only completes.
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        // Waits for the second completion request first. The busy flag alone would not show that
        // the press had reached the service.
        QVERIFY(r.waitFor([&] { return r.rig.service.count("POST", u"api/mobile/register/complete"_s) == 2; }));
        QVERIFY(r.waitFor([&] { return !page->submitButton()->isBusy(); }));
        // Still one: the second press went straight to the completion.
        QCOMPARE(r.rig.service.count("POST", u"api/mobile/register"_s), 1);
        QCOMPARE(page->errorLabel()->text(), retryText);

        // An edit forgets the token: the next press registers anew.
        QTest::keyClicks(page->passwordField()->edit(), u"3"_s);
        // True at once, because the text change calls edited() directly.
        QVERIFY(!page->hasRegistrationToken());
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        // The second registration proves that the edited data is sent again and not completed
        // under the old token.
        QVERIFY(r.waitFor([&] { return r.rig.service.count("POST", u"api/mobile/register"_s) == 2; }));
    }

    void aCompletionRefusedWith422ForgetsTheToken() {
        authpagetest::PageRig r;
        // The first registration hands out a token, the second is refused. The differing texts
        // tell the two presses apart.
        r.rig.service.sequence("POST", u"api/mobile/register"_s,
                               {noCodeNeeded("reg-1"), Reply::json(422, Json{{"message", "Band"}})});
        // A 422 is the status that makes the page drop its token.
        r.rig.service.reply("POST", u"api/mobile/register/complete"_s, Reply::json(422, Json{{"message", "Eskirgan"}}));
        auto* page = openFilled(r);
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        QVERIFY(r.waitFor([&] { return page->errorLabel()->isVisible(); }));
        QCOMPARE(page->errorLabel()->text(), retryText);
        // The message is the same as after a 500; only the missing token shows the difference.
        QVERIFY(!page->hasRegistrationToken());
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        // Waits for this exact text, since the line may still be showing the retry message or be
        // empty for a moment.
        QVERIFY(r.waitFor([&] { return page->errorLabel()->text() == u"Band"; }));
        // The second press must not send the refused token again, so the count stays at one.
        QCOMPARE(r.rig.service.count("POST", u"api/mobile/register/complete"_s), 1);
    }

    void noCodeAndNoTokenAsksToTryAgain() {
        authpagetest::PageRig r;
        r.rig.service.reply("POST", u"api/mobile/register"_s, noCodeNeeded(nullptr));
        auto* page = openFilled(r);
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        QVERIFY(r.waitFor([&] { return page->errorLabel()->isVisible(); }));
        QCOMPARE(page->errorLabel()->text(), retryText);
        // With no token there is nothing to complete, and the page goes straight to the retry
        // text.
        QCOMPARE(r.rig.service.count("POST", u"api/mobile/register/complete"_s), 0);
    }

    void bothWaysBackGoToSignIn() {
        authpagetest::PageRig r;
        // Even when the navigator could go back, the back button must use replace with "/sign-in".
        r.canPop = true;
        auto* page = r.open<SignUpPage>();
        QTest::mouseClick(page->frame()->backButton(), Qt::LeftButton);
        QTest::mouseClick(page->signInButton(), Qt::LeftButton);
        QCOMPARE(r.calls.size(), 2u);
        // The button in the frame and the link under the form have to produce the same call.
        for (const auto& call : r.calls) {
            QCOMPARE(call.kind, u"replace"_s);
            QCOMPARE(call.location, u"/sign-in"_s);
        }
    }
};

BEXLORA_TEST(SignUpPageTest)
#include "sign_up_page_test.moc"
