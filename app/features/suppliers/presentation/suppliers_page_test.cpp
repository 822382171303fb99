// The suppliers page as a shop owner sees it at the smallest and a wide window, in both
// languages: its title and its notice are whole (build/screenshots/suppliers_*.png).
#include "features/suppliers/presentation/suppliers_page.h"

#include "shared/l10n/l10n.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/pump.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

class SuppliersPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void noTextIsCutOff_data() { testkit::addWindowRows(); }
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        testkit::TestContainer tc;
        SuppliersPage page(tc.container());
        page.resize(testkit::pageSizeIn(window));
        page.show();
        testkit::settle(50);
        QCOMPARE(page.size(), testkit::pageSizeIn(window));  // it asks for no more room than it has
        const QStringList problems = testkit::textFitProblems(&page);
        QVERIFY(!testkit::saveScreenshot(&page, u"suppliers_%1_%2"_s.arg(window.width()).arg(language)).isEmpty());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

BEXLORA_TEST(SuppliersPageTest)
#include "suppliers_page_test.moc"
