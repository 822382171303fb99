/*
 * Shows the banner in a host window with a replaced count provider, and checks its text in both
 * languages and that it hides at zero.
 */
#include "features/transaction_confirmation/presentation/pending_confirmations_banner.h"

#include "features/transaction_confirmation/transaction_confirmation_controller.h"
#include "shared/l10n/l10n.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <memory>

using namespace Qt::StringLiterals;

class PendingConfirmationsBannerTest : public QObject {
    Q_OBJECT
private slots:
    // The language is shared by the whole process, and Qt Test runs this after each test function
    // even when a check failed halfway, so Russian does not leak out.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // The count in either language; none waiting takes no space.
    void showsTheCountOrNothing() {
        auto count = std::make_shared<int>(3);
        testkit::TestContainer tc(
            {pendingConfirmationsCountProvider.overrideWith([count](Ref) -> QCoro::Task<ApiResult<int>> {
                // Read on each run, so changing the shared number and invalidating the provider
                // gives the new count.
                const int n = *count;
                co_return n;
            })});
        QWidget host;
        auto* banner = new PendingConfirmationsBanner(tc.container(), &host);
        host.show();
        tc.settle();
        // isVisible() also needs the host to be shown.
        QVERIFY(banner->isVisible());
        QCOMPARE(banner->textLabel()->text(), u"3 ta tasdiq kutilmoqda"_s);
        l10n::setLanguage(u"ru");
        QCoreApplication::processEvents();
        QCOMPARE(banner->textLabel()->text(), u"Ожидают подтверждения: 3"_s);
        *count = 0;
        tc.container().invalidate(pendingConfirmationsCountProvider);
        tc.settle();
        QVERIFY(!banner->isVisible());
    }
};

BEXLORA_TEST(PendingConfirmationsBannerTest)
#include "pending_confirmations_banner_test.moc"
