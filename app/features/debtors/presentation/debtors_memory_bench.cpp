// What the debtors page costs in resident memory on a directory of 100,000 clients (about 9 MB
// of JSON), against its floor, the bare read of the same answer: the page opened over the test
// kit's fake service until its directory shows every row, then closed. Figures are growths over
// the resident size before each step; the peaks come from VmHWM, reset before each step.
// Built, not run by CTest: `bench_debtors_memory` (add a number of clients to change).
#include "features/debtors/data/debtor_models.h"
#include "features/debtors/debtors_controller.h"
#include "features/debtors/presentation/debtor_lists.h"
#include "features/debtors/presentation/debtors_page.h"
#include "features/debtors/presentation/debtors_page_test_support.h"

#include <QtCore/QFile>
#include <QtWidgets/QApplication>

#include <malloc.h>

#include <cstdio>
#include <string>

using namespace Qt::StringLiterals;

namespace {

double statusMb(const char* key) {
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return double(line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong()) / 1024.0;
    return 0;
}
double residentMb() { return statusMb("VmRSS:"); }
double peakMb() { return statusMb("VmHWM:"); }
// The peak starts again from the resident size now.
void resetPeak() {
    QFile refs(u"/proc/self/clear_refs"_s);
    if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 100'000;

    debtorspagetest::PageRig r;
    r.debtors(debtorspagetest::pageJson(debtorspagetest::manyRows(20)));
    const Json rows = debtorspagetest::manyRows(n);
    const std::string body = Json{{"total", n}, {"currency_code", "UZS"}, {"data", rows}}.dump();
    r.directory(rows);
    r.rig.shoptest::Rig::selectShop(3);
    r.settle();
    malloc_trim(0);

    // The floor: the answer's text read as the program reads it.
    double before = residentMb();
    resetPeak();
    double decodedMb = 0;
    {
        const ClientDirectory read = ClientDirectory::fromJsonText(body);
        decodedMb = residentMb() - before;
        if (read.rows.size() != n) std::fprintf(stderr, "debtors_memory: %lld read\n", qlonglong(read.rows.size()));
    }
    const double decodePeakMb = peakMb() - before;
    malloc_trim(0);

    r.container().notifier(debtorsViewProvider).toggleDirectory();
    before = residentMb();
    resetPeak();
    auto* page = r.host.setContent(new DebtorsPage(r.container(), nullptr));
    const bool shown = r.until([page, n] {
        const DirectoryDebtorsList* list = page->directoryList();
        return list && list->view()->model() && list->view()->model()->rowCount() >= n;
    });
    (void)r.host.window->grab();
    r.rig.tc->settle();
    const int shownRows = page->directoryList()->view()->model()->rowCount();
    const double shownMb = residentMb() - before;
    const double shownPeakMb = peakMb() - before;
    delete page;
    r.rig.tc->settle();
    r.rig.tc->settle();
    const double leftMb = residentMb() - before;
    if (!shown) std::fprintf(stderr, "debtors_memory: the directory never showed its %d rows\n", n);
    malloc_trim(0);
    std::printf("rows shown: %d; left after a trim of the heap: %.1f MB\n", shownRows, residentMb() - before);
    std::printf(
        "debtors_memory: rows=%d answer_mb=%.1f decoded_mb=%.1f decode_peak_mb=%.1f shown_mb=%.1f "
        "shown_peak_mb=%.1f left_mb=%.1f shown_ratio=%.2f\n",
        n, double(body.size()) / (1024.0 * 1024.0), decodedMb, decodePeakMb, shownMb, shownPeakMb, leftMb,
        decodePeakMb > 0 ? shownMb / decodePeakMb : 0);
    return shown ? 0 : 1;
}
