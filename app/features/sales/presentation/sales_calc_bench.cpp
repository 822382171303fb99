// A seller typing into a long sheet: the calculator page offscreen on a sheet of 300 lines, 20
// keys typed into line 150's expression, each timed from its key event until the footer's new
// total is painted (the edit goes through the state machine and the table is fed the whole sheet
// again). Beside it, one repaint of the page as the keys left it: the floor under any key. The
// page runs over the test kit's fake service, as the page tests build it.
// Built, not run by CTest: `bench_sales_calc` (medians of 5 runs; add a number of runs).
#include "features/sales/presentation/sales_calc_line_table.h"
#include "features/sales/presentation/sales_calc_page.h"
#include "features/sales/sales_test_support.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"
#include "testkit/stall.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int benchLines = 300;
constexpr int benchLine = 149;  // line 150
constexpr double benchGoalP95Ms = 16;
// 20 keys as a seller types them: more lines of the sale added to the one line.
const QString benchTyped = u"+2500*2+1200*3+50*40"_s;
const QString benchBase = u"12000*3"_s;

struct CalcBench {
    testkit::RecordingNavigator nav;  // before the rig, whose container hands it out
    salestest::Rig rig;
    std::unique_ptr<QWidget> window;
    sales::SalesCalcPage* page = nullptr;
    testkit::PaintWatch watch;
    int changedTotals = 0;  // keys of the last run that changed the total

    bool start() {
        rig.extraOverrides.push_back(navigatorProvider.overrideWithInstance(nav));
        rig.start();
        rig.signIn();
        Json items = Json::array();
        for (int i = 0; i < benchLines; ++i)
            items.push_back(Json{{"id", 1000 + i},
                                 {"expression", benchBase.toStdString()},
                                 {"label", "Mahsulot " + std::to_string(i + 1)},
                                 {"result", 36000},
                                 {"position", i},
                                 {"currency_id", 1}});
        rig.service.reply(
            "GET", u"api/mobile/shops/3/sales-calc-lists"_s,
            testkit::Reply::json(200,
                                 Json{{"data", {{{"id", 11}, {"name", "Katta varaq"}, {"items_count", benchLines}}}}}));
        rig.service.reply("GET", u"api/mobile/shops/3/sales-calc-lists/11/items"_s,
                          testkit::Reply::json(200, Json{{"data", items}}));
        rig.service.reply("GET", u"api/mobile/shops/3/products"_s,
                          testkit::Reply::json(200, Json{{"data", Json::array()}}));
        rig.service.reply("GET", u"api/mobile/currencies"_s,
                          testkit::Reply::json(200, Json{{"data", {{{"id", 1}, {"code", "UZS"}}}}}));
        window = std::make_unique<QWidget>();
        window->resize(1600, 900);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        new OverlayHost(window.get(), rig.tc->clock());
        SalesCalcRouteArgs args;
        args.listId = 11;
        page = new sales::SalesCalcPage(rig.container(), args, window.get());
        layout->addWidget(page);
        window->show();
        window->activateWindow();
        QWidget* w = window.get();
        (void)QTest::qWaitFor([w] { return w->isActiveWindow(); });
        return testkit::pumpUntil(
            [this] {
                return page->cubit() && page->cubit()->state().items.size() == benchLines &&
                       rig.tc->clock().realWorkInFlight() == 0;
            },
            {&rig.tc->clock()}, 60'000);
    }

    QLabel* total() const { return page->view()->findChild<QLabel*>(u"calcTotal"_s); }

    // One run: line 150 back to its expression, then the keys; the time of each.
    QList<double> typeRun() {
        sales::SalesCalcCubit* cubit = page->cubit();
        const qint64 id = cubit->state().items.at(benchLine).id;
        page->view()->newExpression()->setFocus();
        cubit->updateExpression(id, benchBase);
        QCoreApplication::processEvents();
        QList<double> times;
        if (!page->view()->lineTable()->focusExpression(id)) {
            std::fprintf(stderr, "sales_calc: line 150 could not be focused\n");
            return times;
        }
        QCoreApplication::processEvents();
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!editor) {
            std::fprintf(stderr, "sales_calc: line 150 has no expression field\n");
            return times;
        }
        editor->end(false);
        QLabel* label = total();
        label->installEventFilter(&watch);
        changedTotals = 0;
        for (QChar c : benchTyped) {
            const QString before = label->text();
            watch.painted = false;
            QElapsedTimer t;
            t.start();
            QTest::keyClick(editor, c.toLatin1());
            if (label->text() != before) {
                ++changedTotals;
                while (!watch.painted && t.elapsed() < 2000) QCoreApplication::processEvents();
            } else {
                QCoreApplication::processEvents();
            }
            times << double(t.nsecsElapsed()) / 1e6;
        }
        label->removeEventFilter(&watch);
        if (editor->text() != benchBase + benchTyped)
            std::fprintf(stderr, "sales_calc: the line reads %s\n", qPrintable(editor->text()));
        return times;
    }

    double repaint() {
        QElapsedTimer t;
        t.start();
        page->repaint();
        return double(t.nsecsElapsed()) / 1e6;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    widgettest::prepareApplication();
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    CalcBench bench;
    if (!bench.start()) {
        std::fprintf(stderr, "sales_calc: the sheet never loaded\n");
        return 1;
    }
    QList<double> medians, p95s, floors;
    bool ok = true;
    for (int i = 0; i < runs; ++i) {
        const QList<double> keys = bench.typeRun();
        ok = ok && keys.size() == benchTyped.size();
        floors << bench.repaint();
        medians << testkit::median(keys);
        p95s << testkit::p95(keys);
        std::printf(
            "run %d: %lld keys (%d changed the total), median_ms=%.2f p95_ms=%.2f max_ms=%.2f; repaint floor_ms=%.2f\n",
            i + 1, qlonglong(keys.size()), bench.changedTotals, medians.last(), p95s.last(),
            keys.isEmpty() ? 0 : *std::max_element(keys.begin(), keys.end()), floors.last());
    }
    const double median = testkit::median(medians);
    const double p95 = testkit::median(p95s);
    std::printf("goal: p95 at most %.0f ms per key (%s); floor (one repaint of the page) %.2f ms\n", benchGoalP95Ms,
                p95 <= benchGoalP95Ms ? "met" : "missed", testkit::median(floors));
    std::printf("sales_calc_keystroke: median_ms=%.2f p95_ms=%.2f\n", median, p95);
    return ok ? 0 : 1;
}
