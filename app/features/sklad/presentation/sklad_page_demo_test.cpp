// The warehouse of the demo shop as its owner sees it, under the in-app banner and with the
// goods-receipt hooks the program installs, in the space the shell leaves it: eight whole rows
// at the smallest window and at 1280 x 800, in both languages, and no price or stock cut.
// Screenshots: build/screenshots/sklad_demo_*.png.
#include "features/engagement/in_app_banner/in_app_banner_host.h"
#include "features/kirim/kirim_sklad_hooks.h"
#include "features/sklad/presentation/product_table_model.h"
#include "features/sklad/presentation/sklad_page.h"
#include "features/sklad/sklad_test_support.h"
#include "shared/l10n/l10n.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtTest/QTest>
#include <QtWidgets/QTableView>

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {
SkladHooks programHooks() {
    SkladHooks hooks;
    registerKirimSkladHooks(hooks);
    return hooks;
}
}  // namespace

class SkladPageDemoTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    void theTableKeepsEightWholeRows_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("language");
        for (const QSize window : {QSize(1024, 640), QSize(1280, 800)})
            for (const QString language : {u"uz"_s, u"ru"_s})
                QTest::addRow("%dx%d_%s", window.width(), window.height(), qPrintable(language)) << window << language;
    }
    void theTableKeepsEightWholeRows() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        skladtest::Rig rig(true, programHooks());
        rig.signIn();
        rig.selectShop(1);
        skladtest::Window frame(rig, testkit::bannerHostSizeIn(window));
        auto* page = new SkladPage(rig.container());
        auto* host = frame.setContent(new InAppBannerHost(rig.container(), page));
        QVERIFY(rig.tc->runUntil([&] { return host->card() && !host->isSliding() && page->model()->rowCount() >= 8; },
                                 60'000));
        rig.settle();
        QVERIFY(
            !testkit::saveScreenshot(frame.window.get(),
                                     u"sklad_demo_%1x%2_%3"_s.arg(window.width()).arg(window.height()).arg(language))
                 .isEmpty());
        QTableView* table = page->table();
        QVERIFY2(testkit::wholeRowsShown(table) >= 8, qPrintable(QString::number(testkit::wholeRowsShown(table))));
        // Stock and prices whole: the cell keeps 20 px of its width for its padding.
        QStringList cut;
        const QFontMetrics metrics(table->font());
        for (int row = 0; row < page->model()->rowCount(); ++row)
            for (const int column : {ProductTableModel::StockColumn, ProductTableModel::RetailColumn,
                                     ProductTableModel::WholesaleColumn, ProductTableModel::CostColumn}) {
                if (table->isColumnHidden(column)) continue;
                const QString text = page->model()->index(row, column).data().toString();
                QFont bold = table->font();
                bold.setWeight(QFont::DemiBold);
                if (QFontMetrics(bold).horizontalAdvance(text) > table->columnWidth(column) - 20) cut << text;
            }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u", "_s)));
    }
};

BEXLORA_TEST(SkladPageDemoTest)
#include "sklad_page_demo_test.moc"
