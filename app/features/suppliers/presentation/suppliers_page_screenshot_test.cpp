// The suppliers page over the demo shop at the smallest and a wide window in both languages,
// on its own and as the debtors home shows it (with a title widget): nothing is cut off, the
// header actions wrap rather than squeeze (build/screenshots/suppliers_*.png).
#include "features/suppliers/presentation/suppliers_page.h"

#include "core/permissions/capabilities.h"
#include "features/suppliers/presentation/suppliers_page_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/table_header_row.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;
using supplierspagetest::PageRig;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

class SuppliersPageScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void noTextIsCutOff_data() { testkit::addWindowRows(); }
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        PageRig rig({}, true, Json::object(), true);
        l10n::setLanguage(language);
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        SuppliersPage* page = rig.showPage(testkit::pageSizeIn(window));
        (void)rig.tc->waitForSettled(capabilitiesProvider);
        QVERIFY(rig.tc->runUntil([&] { return page->model()->rowCount() > 0; }, 10'000));
        rig.settle();
        QVERIFY(page->quickButton()->isVisible());
        // The demo holds balances in a third currency.
        QVERIFY(page->tableHead()->columnCount() > 5);
        const QString size = u"%1_%2"_s.arg(window.width()).arg(language);
        QStringList problems = testkit::textFitProblems(page);
        problems << testkit::squeezedButtons(page);
        QVERIFY(!testkit::saveScreenshot(page, u"suppliers_"_s + size).isEmpty());
        // Every head label has the room its text needs.
        for (int i = 0; i < page->tableHead()->columnCount(); ++i) {
            QLabel* label = page->tableHead()->label(i);
            if (label->fontMetrics().horizontalAdvance(label->text()) > label->width())
                problems << u"head label cut: "_s + label->text();
        }

        // As the debtors home shows it: a title widget in place of the heading.
        delete page;
        auto* title = new QLabel(u"Mijozlar    Ta'minotchilar"_s);
        title->setProperty("role", u"largeTitle"_s);
        rig.page = new SuppliersPage(rig.container(), title, rig.window.get());
        rig.window->layout()->addWidget(rig.page);
        rig.page->show();
        rig.settle();
        QCOMPARE(rig.page->title(), title);
        problems << testkit::textFitProblems(rig.page) << testkit::squeezedButtons(rig.page);
        QVERIFY(!testkit::saveScreenshot(rig.page, u"suppliers_titled_"_s + size).isEmpty());

        // Narrower than any window the shell gives: the actions wrap under each other whole.
        rig.window->setFixedSize(640, window.height());
        rig.settle();
        QVERIFY(rig.page->addButton()->y() > rig.page->nearbyButton()->y());
        problems << testkit::squeezedButtons(rig.page->headerActions());
        QVERIFY(!testkit::saveScreenshot(rig.page, u"suppliers_narrow_"_s + size).isEmpty());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

BEXLORA_TEST(SuppliersPageScreenshotTest)
#include "suppliers_page_screenshot_test.moc"
