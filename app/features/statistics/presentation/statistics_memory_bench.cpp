// What the statistics page costs in resident memory when its debtors list is one answer of 100,000
// clients, against its floor, the bare read of the same answer (decoded and read as the program
// reads it): the page opened on its clients tab over the test kit's fake service until the list
// holds every row and is painted, then closed. decoded_mb is the read's peak growth, shown_mb the
// page's growth with the list shown, after_leaving_mb what stays of it once the page is gone, all
// over start_mb, the resident size before the page opened (it was shown and closed once, on a
// short answer); peaks come from VmHWM, reset before each step. Also the longest stall of the UI
// thread while the page opened.
// Built, not run by CTest: `bench_statistics_memory` (add a number of clients to change).
#include "features/statistics/data/statistics_models.h"
#include "features/statistics/presentation/statistics_page_test_support.h"
#include "features/statistics/presentation/stats_client_list_table.h"
#include "features/statistics/presentation/stats_list_frame.h"
#include "features/statistics/presentation/stats_rows_model.h"
#include "testkit/bench.h"
#include "testkit/stall.h"

#include <QtWidgets/QApplication>

#include <malloc.h>

#include <cstdio>
#include <string>

#include "shared/models/json_parse.h"

using namespace Qt::StringLiterals;

namespace {

std::string debtorsAnswer(int n) {
    Json rows = Json::array();
    for (int i = 0; i < n; ++i) {
        const QDate day = QDate(2024, 1, 1).addDays(i % 400);
        const std::string date = day.toString(Qt::ISODate).toStdString() + "T10:00:00.000000Z";
        rows.push_back(Json{{"id", i + 1},
                            {"name", "Mijoz " + std::to_string(i + 1)},
                            {"phone_number", "+99890" + std::to_string(1000000 + i)},
                            {"balance", -(150000 + (i % 977) * 1000)},
                            {"currency_code", "UZS"},
                            {"end_action_date", date},
                            {"end_action_type", "debt"},
                            {"date", date},
                            {"created_by", {{"id", 1 + i % 5}, {"name", "Sotuvchi " + std::to_string(1 + i % 5)}}},
                            {"has_overdue_debt", i % 3 == 0}});
    }
    return Json{{"data", std::move(rows)},
                {"paginator", {{"current_page", 1}, {"last_page", 1}, {"per_page", n}, {"total", n}}}}
        .dump();
}

int debtorRows(QWidget* page) {
    auto* table = page->findChild<stats::StatsClientListTable*>(u"statsDebtorsTable"_s);
    return table ? table->frame()->model()->rowCount() : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 100'000;

    statspagetest::StatsRig rig;
    // First a short answer, so that what the page's first showing loads for good (its code, fonts
    // and caches) is in the start figure; then the long one.
    auto served = std::make_shared<QByteArray>(QByteArray::fromStdString(debtorsAnswer(20)));
    rig.service.handle("GET", statstest::debtorsRoute, [served](const testkit::Request&) {
        return statstest::Reply::text(200, *served, "application/json");
    });
    rig.settle();
    stats::StatisticsPage* warm = rig.openPage();
    (void)testkit::pumpUntil([warm] { return debtorRows(warm) > 0; }, {&rig.tc->clock()});
    delete warm;
    rig.statsPage = nullptr;
    rig.settle();
    const QByteArray answer = QByteArray::fromStdString(debtorsAnswer(n));
    *served = answer;
    malloc_trim(0);

    // The floor: the answer's text decoded and read as the program reads it.
    double before = bench::residentMb();
    bench::resetPeak();
    {
        const std::optional<Json> decoded = parseJson(answer.toStdString());
        const Paged<stats::ShopDebtor> read = stats::shopDebtorsPage(*decoded);
        if (read.data.size() != n) std::fprintf(stderr, "statistics_100k: %lld read\n", qlonglong(read.data.size()));
    }
    const double decodedMb = bench::peakMb() - before;
    malloc_trim(0);

    const double startMb = bench::residentMb();
    const double startHeapMb = bench::heapInUseMb();
    bench::resetPeak();
    testkit::Heartbeat heart;
    heart.start();
    stats::StatisticsPage* page = rig.openPage();
    const bool shown = testkit::pumpUntil([page, n] { return debtorRows(page) >= n; }, {&rig.tc->clock()});
    (void)rig.window->grab();
    const double stallMs = heart.stopMs();
    rig.settle();
    const int rows = debtorRows(page);
    const double shownMb = bench::residentMb() - startMb;
    const double shownPeakMb = bench::peakMb() - startMb;
    delete page;
    rig.statsPage = nullptr;
    rig.settle();
    rig.settle();
    const double leftMb = bench::residentMb() - startMb;
    const double leftHeapMb = bench::heapInUseMb() - startHeapMb;
    if (!shown) std::fprintf(stderr, "statistics_100k: the debtors list never showed its %d rows\n", n);
    std::printf(
        "rows shown: %d of %d (%.1f MB of JSON); shown peak %.1f MB; longest UI stall %.0f ms; heap in use after "
        "leaving %+.1f MB\n",
        rows, n, double(answer.size()) / (1024.0 * 1024.0), shownPeakMb, stallMs, leftHeapMb);
    std::printf("statistics_100k: decoded_mb=%.1f shown_mb=%.1f ratio=%.2f after_leaving_mb=%.1f start_mb=%.1f\n",
                decodedMb, shownMb, decodedMb > 0 ? shownMb / decodedMb : 0, leftMb, startMb);
    return shown ? 0 : 1;
}
