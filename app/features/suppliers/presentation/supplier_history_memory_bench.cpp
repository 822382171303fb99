// What a supplier's page costs in resident memory when the supplier's history is one answer of
// 100,000 records, against its floor, the bare read of the same answer (decoded and read as the
// program reads it): the supplier's page opened on its history over the test kit's fake service
// until the history lists every record and is painted, then closed. decoded_mb is the read's peak
// growth, shown_mb the page's growth with the history shown, after_leaving_mb what stays of it
// once the page is gone, all over start_mb, the resident size before the page opened (it was shown
// and closed once, on a short answer); peaks come from VmHWM, reset before each step. Also the
// longest stall of the UI thread meanwhile.
// Built, not run by CTest: `bench_supplier_history_memory` (add a number of records to change).
#include "features/suppliers/data/supplier_models.h"
#include "features/suppliers/presentation/supplier_history_list_model.h"
#include "features/suppliers/presentation/supplier_history_tab.h"
#include "features/suppliers/presentation/supplier_profile_page_test_support.h"
#include "testkit/bench.h"
#include "testkit/stall.h"

#include <QtWidgets/QApplication>

#include <malloc.h>

#include <cstdio>
#include <string>

#include "shared/models/json_parse.h"

using namespace Qt::StringLiterals;

namespace {

std::string historyAnswer(int n) {
    Json records = Json::array();
    for (int i = 0; i < n; ++i) {
        const QDate day = QDate(2024, 1, 1).addDays(i % 400);
        Json record{{"transaction_id", i + 1},
                    {"type", i % 4 == 0 ? "chiqim" : "kirim"},
                    {"amount", 120000 + (i % 977) * 1000},
                    {"user_name", "Sotuvchi " + std::to_string(1 + i % 5)},
                    {"created_at", day.toString(Qt::ISODate).toStdString() + "T10:00:00"},
                    {"description", "Un " + std::to_string(1 + i % 40) + " qop"}};
        if (i % 10 == 0) record["is_cancelled"] = true;
        records.push_back(std::move(record));
    }
    return Json{{"currency_code", "UZS"},
                {"balance", -50000},
                {"total_income", 150000},
                {"total_expense", 100000},
                {"transactions", std::move(records)}}
        .dump();
}

int historyRows(SupplierProfilePage* page) {
    return page->history() && page->history()->model() ? page->history()->model()->rowCount() : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 100'000;

    supplierprofiletest::ProfileRig rig;
    // First a short answer, so that what the page's first showing loads for good (its code, fonts
    // and caches) is in the start figure; then the long one.
    auto served = std::make_shared<QByteArray>(QByteArray::fromStdString(historyAnswer(20)));
    rig.service.handle("GET", supplierprofiletest::historyRoute, [served](const testkit::Request&) {
        return supplierprofiletest::Reply::text(200, *served, "application/json");
    });
    rig.settle();
    SupplierProfilePage* warm = rig.showProfile();
    (void)testkit::pumpUntil([warm] { return historyRows(warm) > 0; }, {&rig.tc->clock()});
    delete warm;
    rig.profile = nullptr;
    rig.settle();
    const QByteArray answer = QByteArray::fromStdString(historyAnswer(n));
    *served = answer;
    malloc_trim(0);

    // The floor: the answer's text decoded and read as the program reads it.
    double before = bench::residentMb();
    bench::resetPeak();
    {
        const std::optional<Json> decoded = parseJson(answer.toStdString());
        const SupplierHistory read = SupplierHistory::fromJson(*decoded);
        if (read.transactions.size() != n)
            std::fprintf(stderr, "supplier_history_100k: %lld read\n", qlonglong(read.transactions.size()));
    }
    const double decodedMb = bench::peakMb() - before;
    malloc_trim(0);

    const double startMb = bench::residentMb();
    const double startHeapMb = bench::heapInUseMb();
    bench::resetPeak();
    testkit::Heartbeat heart;
    heart.start();
    SupplierProfilePage* page = rig.showProfile();
    const bool shown = testkit::pumpUntil([page, n] { return historyRows(page) >= n; }, {&rig.tc->clock()});
    (void)rig.window->grab();
    const double stallMs = heart.stopMs();
    rig.settle();
    const int rows = historyRows(page);
    const double shownMb = bench::residentMb() - startMb;
    const double shownPeakMb = bench::peakMb() - startMb;
    delete page;
    rig.profile = nullptr;
    rig.settle();
    rig.settle();
    const double leftMb = bench::residentMb() - startMb;
    const double leftHeapMb = bench::heapInUseMb() - startHeapMb;
    if (!shown) std::fprintf(stderr, "supplier_history_100k: the history never showed its %d records\n", n);
    std::printf(
        "rows shown: %d of %d (%.1f MB of JSON); shown peak %.1f MB; longest UI stall %.0f ms; heap in use after "
        "leaving %+.1f MB\n",
        rows, n, double(answer.size()) / (1024.0 * 1024.0), shownPeakMb, stallMs, leftHeapMb);
    std::printf("supplier_history_100k: decoded_mb=%.1f shown_mb=%.1f ratio=%.2f after_leaving_mb=%.1f start_mb=%.1f\n",
                decodedMb, shownMb, decodedMb > 0 ? shownMb / decodedMb : 0, leftMb, startMb);
    return shown ? 0 : 1;
}
