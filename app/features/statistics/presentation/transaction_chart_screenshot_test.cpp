// The chart page as bars, as lines with a point's tooltip, failed, without the right and in the
// dark theme (build/screenshots/stats_chart_*.png); no text is cut off.
#include "features/statistics/presentation/stats_chart.h"
#include "features/statistics/presentation/stats_chart_body.h"
#include "features/statistics/presentation/stats_page_test_support.h"
#include "shared/l10n/l10n.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"
#include "theme/app_theme.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace stats;
using statspagetest::PageRig;

namespace {
// A month of days with a quiet start and a busy end.
Json shotMonth() {
    // The remainders scatter the days without chance, so each run draws the same picture, while
    // the plain multiples of d raise the level through the month. Day 1 has a debt of 4 * 420000 +
    // 90000 = 1770000, day 31 one of 3 * 420000 + 31 * 90000 = 4050000.
    Json points = Json::array();
    for (int d = 1; d <= 31; ++d)
        points.push_back(Json{{"date", QDate(2024, 3, d).toString(u"dd-MM"_s).toStdString()},
                              {"debt", (d * 37 % 11) * 420000.0 + d * 90000.0},
                              {"payment", (d * 13 % 7) * 380000.0 + d * 60000.0}});
    return Json{{"charts", points}, {"currency", "UZS"}};
}
}  // namespace

class TransactionChartScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void shots_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::newRow("bars") << u"bars"_s << u"uz"_s << false;
        QTest::newRow("lines") << u"lines"_s << u"ru"_s << false;
        QTest::newRow("error") << u"error"_s << u"uz"_s << false;
        QTest::newRow("no access") << u"no_access"_s << u"uz"_s << false;
        QTest::newRow("dark") << u"dark"_s << u"uz"_s << true;
    }
    void shots() {
        QFETCH(QString, name);
        QFETCH(QString, language);
        QFETCH(bool, dark);
        // Language and theme are set for the whole process. A failing QVERIFY returns from the
        // middle of the test, so a guard restores both, and the next row doesn't start in Russian
        // or dark.
        const auto restore = qScopeGuard([] {
            l10n::setLanguage(u"uz");
            AppTheme::apply(Brightness::Light);
        });
        const bool seller = name == u"no_access";
        // The right is denied in every row; only the role tells the no_access row from the others.
        PageRig rig(seller ? u"SELLER"_s : u"OWNER"_s, Json{{"view-charts", false}});
        l10n::setLanguage(language);
        if (dark) AppTheme::apply(Brightness::Dark);
        if (name == u"error") {
            // A text stands where the chart's content belongs. The expected debug message is
            // announced before the page opens, because Qt Test fails a test whose announced
            // message doesn't come.
            rig.answer(Json{{"data", {{"data", "x"}}}});
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^Parse error: "_s));
        } else {
            rig.answer(shotMonth());
        }
        rig.window->setFixedSize(1280, 800);
        TransactionChartPage* page = rig.open();
        if (name == u"lines") {
            page->setLines(true);
            rig.settle();
            StatsChart* chart = page->body()->chart();
            QVERIFY(chart->showTooltipAt(chart->pointPosition(20, 1)));
        }
        rig.settle();
        // The text check comes before the picture is saved, so a row with cut text stops without
        // writing one.
        const QStringList problems = testkit::textFitProblems(page) + testkit::squeezedButtons(page);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"stats_chart_"_s + name).isEmpty());
    }
};

BEXLORA_TEST(TransactionChartScreenshotTest)
#include "transaction_chart_screenshot_test.moc"
