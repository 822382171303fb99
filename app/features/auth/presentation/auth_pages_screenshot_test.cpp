// The four pages and their dialogs in both languages at the smallest and a wide window: nothing
// is cut off. Their pictures are for review (written under the build folder, never committed).
#include "core/state/spawn.h"
#include "devserver/demo/auth.h"
#include "features/auth/presentation/auth_layout.h"
#include "features/auth/presentation/auth_page_test_support.h"
#include "features/auth/presentation/forgot_password_page.h"
#include "features/auth/presentation/legal_docs.h"
#include "features/auth/presentation/otp_page.h"
#include "features/auth/presentation/phone_input.h"
#include "features/auth/presentation/sign_in_page.h"
#include "features/auth/presentation/sign_up_page.h"
#include "shared/widgets/spinner.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QFileInfo>

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

class AuthPagesScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Supplies the rows with the language and window columns that the test fetches.
    void everyPageInBothLanguagesAndSizes_data() { testkit::addWindowRows(); }
    void everyPageInBothLanguagesAndSizes() {
        QFETCH(QString, language);
        QFETCH(QSize, window);
        const QSize size = window;
        // Waits for the page to come to rest, checks that all texts fit, then saves the picture.
        // The QVERIFY lines inside return from this lambda only, so a failed picture is reported
        // while the steps after the call still run.
        const auto shoot = [&](authpagetest::PageRig& r, QWidget* page, const QString& name) {
            // Holds the picture back while a spinner of diameter 16 is visible; spinners of other
            // sizes are not waited for. The result is ignored, so one that never stops delays the
            // shot but does not fail it here.
            r.waitFor([page] {
                for (Spinner* s : page->findChildren<Spinner*>())
                    if (s->isVisible() && s->diameter() == 16) return false;
                return true;
            });
            testkit::settle();
            auto* frame = page->findChild<AuthSplitLayout*>();
            QVERIFY(frame->isWide());  // both sizes are wider than 900
            // Examines the whole window and not just the page, so a dialog lying over the page is
            // checked as well.
            const QStringList problems = testkit::textFitProblems(r.host.window.get());
            QVERIFY2(problems.isEmpty(), qPrintable(name + u":\n"_s + problems.join(u'\n')));
            // The name carries everything that varies, so no picture overwrites another: sign_in
            // in uz at 1280 by 800 gives auth_sign_in_uz_1280x800.
            const QString file = testkit::saveScreenshot(
                r.host.window.get(), u"auth_%1_%2_%3x%4"_s.arg(name, language).arg(size.width()).arg(size.height()));
            QVERIFY(QFileInfo::exists(file));
        };
        {
            // Each block has its own rig, so scripted replies, open dialogs and typed text end
            // with it. The language is set before the page opens, so the page is built in it.
            authpagetest::PageRig r(size);
            r.setLanguage(language);
            auto* page = r.open<SignInPage>();
            shoot(r, page, u"sign_in"_s);
            // The theme changes under the open page.
            AppTheme::apply(Brightness::Dark);
            shoot(r, page, u"sign_in_dark"_s);
            // The theme belongs to the whole process and cleanup() restores only the language, so
            // it must be put back before the next block.
            AppTheme::apply(Brightness::Light);
        }
        {
            authpagetest::PageRig r(size);
            r.setLanguage(language);
            auto* page = r.open<SignUpPage>();
            // A long name with several apostrophes, to put the field under strain.
            authpagetest::type(page->nameField()->edit(), u"Abdurashidxo'jayev Nurmuhammad Saidakbar o'g'li"_s);
            shoot(r, page, u"sign_up"_s);
            // The country picker over it.
            QTest::mouseClick(page->phoneField()->countryButton(), Qt::LeftButton);
            shoot(r, page, u"country_picker"_s);
            // The picker has to go first, or it would still be in the picture of the legal
            // document.
            overlaytest::topDialog(*r.host.host)->dismiss();
            testkit::settle();
            // A legal document.
            page->policyLine()->openDocument();
            shoot(r, page, u"legal_document"_s);
        }
        {
            // A long answer of the service under the form.
            authpagetest::PageRig r(size);
            r.setLanguage(language);
            // Scripted before the form is sent, so that the sign-in meets this answer. The text is
            // long on purpose, to make the error label wrap.
            r.rig.service.reply(
                "POST", u"api/mobile/login"_s,
                devserver::Reply::json(500, Json{{"message",
                                                  "Server vaqtincha ishlamayapti: texnik ishlar olib "
                                                  "borilmoqda, iltimos, birozdan keyin qayta urinib ko'ring"}}));
            auto* page = r.open<SignInPage>();
            authpagetest::type(page->phoneField()->numberEdit(), u"901234567"_s);
            authpagetest::type(page->passwordField()->edit(), u"demo1234"_s);
            QTest::mouseClick(page->submitButton(), Qt::LeftButton);
            // shoot() waits only for spinners, so the error must be seen here before the picture
            // is taken.
            QVERIFY(r.waitFor([&] { return page->errorLabel()->isVisible(); }));
            shoot(r, page, u"sign_in_error"_s);
        }
        {
            authpagetest::PageRig r(size);
            r.setLanguage(language);
            auto* page = r.open<SignInPage>();
            // Nobody answers this dialog; it stays open for the picture and goes away with the
            // rig.
            spawn(showTermsConsentDialog(r.host.page, r.rig.container()));
            shoot(r, page, u"terms_consent"_s);
        }
        {
            authpagetest::PageRig r(size);
            r.setLanguage(language);
            auto* page = r.open<OtpPage>(OtpArgs{u"+998901234567"_s, false});
            shoot(r, page, u"otp"_s);
            AppTheme::apply(Brightness::Dark);
            shoot(r, page, u"otp_dark"_s);
            // Back to light for the blocks and rows that follow.
            AppTheme::apply(Brightness::Light);
        }
        {
            authpagetest::PageRig r(size);
            r.setLanguage(language);
            // The same page with the other value of the flag and a number without its country
            // prefix, so both forms of the page are checked for fit.
            shoot(r, r.open<OtpPage>(OtpArgs{u"901234567"_s, true}), u"otp_reset"_s);
        }
        {
            authpagetest::PageRig r(size);
            r.setLanguage(language);
            shoot(r, r.open<ForgotPasswordPage>(), u"forgot_password"_s);
        }
        {
            // The e-mail way, at the step of the code and the new password.
            authpagetest::PageRig r(size);
            r.setLanguage(language);
            auto* page = r.open<ForgotPasswordPage>();
            QTest::mouseClick(page->emailSegment(), Qt::LeftButton);
            authpagetest::type(page->emailField()->edit(), QString::fromLatin1(devserver::DemoAuth::demoEmail));
            QTest::keyClick(page->emailField()->edit(), Qt::Key_Return);
            // Return sends the address, and the answer comes later. Waiting for sentTo() keeps the
            // picture from showing the step before.
            QVERIFY(r.waitFor([page] { return page->sentTo().has_value(); }));
            shoot(r, page, u"forgot_password_code"_s);
        }
    }
};

BEXLORA_TEST(AuthPagesScreenshotTest)
#include "auth_pages_screenshot_test.moc"
