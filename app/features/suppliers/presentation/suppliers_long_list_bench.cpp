// The suppliers page opened on one answer of 100,000 suppliers (about 25 MB of JSON), over the
// test kit's fake service as the page tests build it: the longest gap of a 1 ms heartbeat on the
// UI thread from the page's opening until its rows are painted, and the process's resident
// memory before, with the list shown and after the page closed. Beside them, the floors: the same
// answer decoded and read on the UI thread (what it would stall), and the resident memory that
// decoded answer takes.
// Built, not run by CTest: `bench_suppliers_long_list` (one run; add a number of suppliers to change).
#include "features/suppliers/data/supplier_models.h"
#include "features/suppliers/presentation/suppliers_page_test_support.h"
#include "testkit/stall.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtWidgets/QApplication>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "shared/models/json_parse.h"

using namespace Qt::StringLiterals;
using namespace supplierspagetest;

namespace {

double residentMb() {
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 100'000;

    PageRig rig;
    std::string body;
    {
        Json data = Json::array();
        for (Json& row : manySuppliers(n)) data.push_back(std::move(row));
        body = Json{{"data", std::move(data)},
                    {"meta", {{"current_page", 1}, {"last_page", 1}, {"per_page", n}, {"total", n}}}}
                   .dump();
    }
    std::printf("suppliers_long_list: %d suppliers, %zu bytes\n", n, body.size());
    // Every page of the list is this one answer.
    const QByteArray answer = QByteArray::fromStdString(body);
    rig.service.handle("GET", listRoute,
                       [answer](const testkit::Request&) { return Reply::text(200, answer, "application/json"); });
    rig.settle();
    malloc_trim(0);

    // The floors: the answer decoded and read where the page waits for it, and what it holds.
    double decodedMb = 0;
    QElapsedTimer floor;
    floor.start();
    {
        const double before = residentMb();
        const std::optional<Json> decoded = parseJson(body);
        const Paged<SupplierListItem> read = supplierPageFromJson(*decoded);
        decodedMb = residentMb() - before;
        if (read.data.size() != n)
            std::fprintf(stderr, "suppliers_long_list: %lld read\n", qlonglong(read.data.size()));
    }
    const double floorMs = double(floor.nsecsElapsed()) / 1e6;
    malloc_trim(0);

    const double before = residentMb();
    testkit::Heartbeat heart;
    QElapsedTimer total;
    heart.start();
    total.start();
    SuppliersPage* page = rig.showPage();
    const bool shown =
        testkit::pumpUntil([page, n] { return page->model()->rowCount() >= std::min(n, 15); }, {&rig.tc->clock()});
    (void)rig.window->grab();
    const double stallMs = heart.stopMs();
    const double shownMs = double(total.nsecsElapsed()) / 1e6;
    rig.settle();
    const double open = residentMb();
    const int rows = page->model()->rowCount();
    delete page;
    rig.page = nullptr;
    rig.settle();
    rig.settle();
    const double closed = residentMb();
    if (!shown) std::fprintf(stderr, "suppliers_long_list: the list never showed its rows\n");
    std::printf(
        "suppliers_long_list: stall_ms=%.0f shown_ms=%.0f ui_decode_floor_ms=%.0f rows=%d decoded_mb=%.0f "
        "rss_before_mb=%.0f rss_open_mb=%.0f rss_closed_mb=%.0f\n",
        stallMs, shownMs, floorMs, rows, decodedMb, before, open, closed);
    return shown ? 0 : 1;
}
