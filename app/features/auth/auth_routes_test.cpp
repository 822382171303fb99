/*
 * Checks the auth routes twice: as a plain list of patterns, and by clicking through real pages in
 * a window. Each navigation test builds its own RoutedRig, so no history carries over. A click
 * changes the router, the view follows, and page<Page>() settles the event work before handing out
 * the page.
 */
#include "features/auth/auth_routes.h"

#include "features/auth/presentation/auth_layout.h"
#include "features/auth/presentation/forgot_password_page.h"
#include "features/auth/presentation/otp_page.h"
#include "features/auth/presentation/sign_in_page.h"
#include "router/router.h"
#include "router/router_test_support.h"
#include "router/router_view.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// The program's router over a signed-out session, shown in a window.
struct RoutedRig {
    // The folder is declared before the container because its path is needed here; destruction
    // runs the other way, so the window goes before the container and the folder last.
    RoutedRig() : tc(routertest::overrides(dir.path())) {
        router = &tc.container().read(routerProvider);
        view = host.setContent(new RouterView(tc.container(), *router));
        testkit::settle();
    }
    template <class Page>
    Page* page() {
        testkit::settle();
        // Null when the current page is of another class, so a QVERIFY on the result also proves
        // which page is shown.
        return qobject_cast<Page*>(view->currentPage());
    }

    QTemporaryDir dir;
    testkit::TestContainer tc;
    widgettest::HostFixture host;
    Router* router = nullptr;
    RouterView* view = nullptr;
};

}  // namespace

class AuthRoutesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void theFourPagesInOrder() {
        QStringList patterns;
        for (const RouteDef& r : authRoutes()) patterns << r.pattern;
        QCOMPARE(patterns, (QStringList{u"/sign-in"_s, u"/sign-up"_s, u"/otp"_s, u"/forgot-password"_s}));
    }

    // Depth tells a push from a replacement: sign-in is 1, the forgotten-password page makes it 2,
    // two back clicks return to 1, and sign-up keeps it at 1.
    void thePagesNavigateThroughTheRouter() {
        RoutedRig r;
        QCOMPARE(r.router->location(), u"/sign-in"_s);
        auto* signIn = r.page<SignInPage>();
        QVERIFY(signIn);

        QTest::mouseClick(signIn->forgotButton(), Qt::LeftButton);
        QCOMPARE(r.router->location(), u"/forgot-password"_s);
        QCOMPARE(r.router->depth(), 2);
        auto* forgot = r.page<ForgotPasswordPage>();
        QVERIFY(forgot);

        // The true in the arguments is what makes the page show a password field.
        r.router->push(u"/otp"_s, QVariant::fromValue(OtpArgs{u"901234567"_s, true}));
        auto* otp = r.page<OtpPage>();
        QVERIFY(otp && otp->hasArgs());
        QVERIFY(otp->passwordField());
        QTest::mouseClick(otp->frame()->backButton(), Qt::LeftButton);  // pops back to the form
        QCOMPARE(r.router->location(), u"/forgot-password"_s);
        // The same pointer as before: the form stayed alive under the code page instead of being
        // rebuilt.
        QCOMPARE(r.page<ForgotPasswordPage>(), forgot);

        QTest::mouseClick(forgot->frame()->backButton(), Qt::LeftButton);
        QCOMPARE(r.router->location(), u"/sign-in"_s);
        QCOMPARE(r.router->depth(), 1);

        QTest::mouseClick(r.page<SignInPage>()->signUpButton(), Qt::LeftButton);
        QCOMPARE(r.router->location(), u"/sign-up"_s);
        QCOMPARE(r.router->depth(), 1);  // replaced, not pushed
    }

    void theCodePageWithoutItsArgumentsShowsTheWayBack() {
        RoutedRig r;
        // An int is no OtpArgs, so the route hands the page nullopt instead of failing.
        r.router->push(u"/otp"_s, QVariant(5));
        auto* otp = r.page<OtpPage>();
        QVERIFY(otp && !otp->hasArgs());
        QTest::mouseClick(otp->signInButton(), Qt::LeftButton);
        QCOMPARE(r.router->location(), u"/sign-in"_s);
    }
};

BEXLORA_TEST(AuthRoutesTest)
#include "auth_routes_test.moc"
