// The debt and repayment chart over a year of days, offscreen: a 366-point answer from its text
// to a painted chart (decoded, read, drawn as bars), and the switch from bars to lines until it
// is painted again. Beside them, the bare decode of the same text as the floor. Built, not run
// by CTest: `bench_stats_chart` (medians of 5; add a number of runs to change). Goals: the first
// paint within 6 frames (100 ms), the switch within 3 (50 ms).
#include "features/statistics/presentation/stats_chart.h"
#include "testkit/bench.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <memory>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int benchPoints = 366;

double benchMs(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// Every day of 2024 with a debt and a repayment, amounts as the service sends them.
std::string benchAnswer() {
    Json points = Json::array();
    for (int i = 0; i < benchPoints; ++i) {
        const QDate day = QDate(2024, 1, 1).addDays(i);
        points.push_back(Json{{"date", day.toString(u"yyyy-MM-dd"_s).toStdString()},
                              {"debt", std::to_string(150000 + (i * 7919) % 2400000) + ".00"},
                              {"payment", 90000.0 + (i * 104729) % 1800000}});
    }
    return Json{{"charts", points}, {"currency", "UZS"}}.dump();
}

void benchSettle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
    bench::useOffscreenUnlessNamed();
    QApplication app(argc, argv);
    bench::prepareLook();
    const int runs = bench::runsFrom(argc, argv);
    const std::string text = benchAnswer();
    const QDate today(2024, 12, 31);

    QList<double> floor, firstPaint, toggle;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        const Json bare = Json::parse(text);
        floor << benchMs(t);
        (void)bare;

        auto chart = std::make_unique<stats::StatsChart>();
        chart->resize(1000, 560);
        t.restart();
        const stats::ChartStats stats = stats::ChartStats::fromJson(Json::parse(text));
        chart->setData(stats, false, today);
        chart->show();
        benchSettle();
        chart->repaint();
        firstPaint << benchMs(t);
        if (stats.points.size() != benchPoints) {
            std::fprintf(stderr, "bench_stats_chart: read %d points\n", int(stats.points.size()));
            return 1;
        }

        t.restart();
        chart->setData(stats, true, today);
        benchSettle();
        chart->repaint();
        toggle << benchMs(t);
    }
    const double first = bench::median(firstPaint);
    const double lines = bench::median(toggle);
    std::printf("first paint %.1f ms (goal 100), bars to lines %.1f ms (goal 50)\n", first, lines);
    std::printf("stats_chart: points=%d json_floor_ms=%.1f first_paint_ms=%.1f toggle_ms=%.1f\n", benchPoints,
                bench::median(floor), first, lines);
    return 0;
}
