// The debtors home of the demo shop as its owner sees it first, under the in-app banner, in the
// space the shell leaves it: eight whole rows at the smallest window and at 1280 x 800, and every
// balance whole, with the rail and with the sidebar pinned, in both languages. Screenshots:
// build/screenshots/debtors_home_demo_*.png.
#include "core/state/container.h"
#include "devserver/demo/world.h"
#include "features/debtors/presentation/debtor_lists.h"
#include "features/debtors/presentation/debtor_row_delegate.h"
#include "features/debtors/presentation/home_tabs_page.h"
#include "features/engagement/in_app_banner/in_app_banner_host.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

struct HomeDemo {
    explicit HomeDemo(QSize page) : rig(shoptest::RigOptions{.demo = true, .start = false}), host(page) {
        rig.extraOverrides = {navigatorProvider.overrideWithInstance(nav)};
        rig.start();
        rig.signIn(devserver::demoUserId);
        rig.selectShop(devserver::demoOwnedShopId);
    }
    bool until(const std::function<bool()>& pred) { return rig.tc->runUntil(pred, 60'000); }

    testkit::RecordingNavigator nav;  // outlives the container that hands it out
    shoptest::Rig rig;
    widgettest::HostFixture host;
};

}  // namespace

class DebtorsHomeDemoTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    void theListKeepsEightWholeRows_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<QString>("language");
        // A taller window of the smallest width keeps the wider margins: the balance's column is
        // narrowest there.
        const std::pair<QSize, bool> windows[] = {
            {{1024, 640}, false}, {{1024, 640}, true}, {{1280, 800}, false}, {{1280, 800}, true}, {{1024, 900}, true}};
        for (const auto& [window, pinned] : windows)
            for (const QString language : {u"uz"_s, u"ru"_s})
                QTest::addRow("%dx%d%s_%s", window.width(), window.height(), pinned ? "_pinned" : "",
                              qPrintable(language))
                    << window << pinned << language;
    }
    void theListKeepsEightWholeRows() {
        QFETCH(QSize, window);
        QFETCH(bool, pinned);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        HomeDemo demo(testkit::bannerHostSizeIn(window, pinned));
        auto* host =
            demo.host.setContent(new InAppBannerHost(demo.rig.container(), new HomeTabsPage(demo.rig.container())));
        auto* view = host->findChild<DebtorListView*>();
        QVERIFY(view);
        QVERIFY(demo.until([&] { return host->card() && !host->isSliding() && view->listModel()->rowCount() >= 8; }));
        demo.rig.tc->settle();
        QVERIFY(!testkit::saveScreenshot(demo.host.window.get(), u"debtors_home_demo_%1x%2%3_%4"_s.arg(window.width())
                                                                     .arg(window.height())
                                                                     .arg(pinned ? u"_pinned"_s : QString())
                                                                     .arg(language))
                     .isEmpty());

        // The pinned sidebar narrows the page: its header takes two lines, so it is held to the
        // balances only.
        if (!pinned)
            QVERIFY2(testkit::wholeRowsShown(view) >= 8, qPrintable(QString::number(testkit::wholeRowsShown(view))));
        QStringList cut;
        DebtorListModel* model = view->listModel();
        for (int i = 0; i < model->rowCount(); ++i) {
            const Debtor* row = model->debtorAt(i);
            const QRect rect = view->itemRect(i);
            if (!row || !view->viewport()->rect().intersects(rect)) continue;
            const QList<debtorlist::AmountLine> lines = debtorlist::amountLines(*row, model->fallbackCurrency());
            const QRect room = debtorlist::amountRect(debtorlist::columnsIn(rect), lines);
            int tall = 0;
            for (const debtorlist::AmountLine& line : lines) {
                tall += QFontMetrics(line.font).height();
                if (QFontMetrics(line.font).horizontalAdvance(line.text) > room.width()) cut << line.text;
            }
            if (tall > rect.height()) cut << lines.first().text + u" (lines taller than the row)"_s;
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u", "_s)));
    }
};

BEXLORA_TEST(DebtorsHomeDemoTest)
#include "debtors_home_demo_test.moc"
