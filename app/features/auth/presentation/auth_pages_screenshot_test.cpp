// Pictures of the four pages in both languages at the usual and the smallest window size, for
// review (written under the build folder, never committed).
#include "core/state/spawn.h"
#include "features/auth/presentation/auth_layout.h"
#include "features/auth/presentation/auth_page_test_support.h"
#include "features/auth/presentation/forgot_password_page.h"
#include "features/auth/presentation/legal_docs.h"
#include "features/auth/presentation/otp_page.h"
#include "features/auth/presentation/phone_input.h"
#include "features/auth/presentation/sign_in_page.h"
#include "features/auth/presentation/sign_up_page.h"
#include "shared/widgets/spinner.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtCore/QFileInfo>

using namespace Qt::StringLiterals;

class AuthPagesScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    void everyPageInBothLanguagesAndSizes_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        for (const QString& lang : {u"uz"_s, u"ru"_s})
            for (const QSize& size : {QSize(1280, 800), QSize(1024, 640)})
                QTest::newRow(qPrintable(u"%1 %2x%3"_s.arg(lang).arg(size.width()).arg(size.height()))) << lang << size;
    }
    void everyPageInBothLanguagesAndSizes() {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        const auto shoot = [&](authpagetest::PageRig& r, QWidget* page, const QString& name) {
            r.waitFor([page] {
                for (Spinner* s : page->findChildren<Spinner*>())
                    if (s->isVisible() && s->diameter() == 16) return false;
                return true;
            });
            testkit::settle();
            auto* frame = page->findChild<AuthSplitLayout*>();
            QVERIFY(frame->isWide());  // both sizes are wider than 900
            const QString file = testkit::saveScreenshot(
                r.host.window.get(), u"auth_%1_%2_%3x%4"_s.arg(name, language).arg(size.width()).arg(size.height()));
            QVERIFY(QFileInfo::exists(file));
        };
        {
            authpagetest::PageRig r(size);
            r.setLanguage(language);
            auto* page = r.open<SignInPage>();
            shoot(r, page, u"sign_in"_s);
            // The theme changes under the open page.
            AppTheme::apply(Brightness::Dark);
            shoot(r, page, u"sign_in_dark"_s);
            AppTheme::apply(Brightness::Light);
        }
        {
            authpagetest::PageRig r(size);
            r.setLanguage(language);
            auto* page = r.open<SignUpPage>();
            shoot(r, page, u"sign_up"_s);
            // The country picker over it.
            QTest::mouseClick(page->phoneField()->countryButton(), Qt::LeftButton);
            shoot(r, page, u"country_picker"_s);
            overlaytest::topDialog(*r.host.host)->dismiss();
            testkit::settle();
            // A legal document.
            page->policyLine()->openDocument();
            shoot(r, page, u"legal_document"_s);
        }
        {
            authpagetest::PageRig r(size);
            r.setLanguage(language);
            auto* page = r.open<SignInPage>();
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
            AppTheme::apply(Brightness::Light);
        }
        {
            authpagetest::PageRig r(size);
            r.setLanguage(language);
            shoot(r, r.open<OtpPage>(OtpArgs{u"901234567"_s, true}), u"otp_reset"_s);
        }
        {
            authpagetest::PageRig r(size);
            r.setLanguage(language);
            shoot(r, r.open<ForgotPasswordPage>(), u"forgot_password"_s);
        }
    }
};

BEXLORA_TEST(AuthPagesScreenshotTest)
#include "auth_pages_screenshot_test.moc"
