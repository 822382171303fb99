// How long the UI thread stalls while a 300-line sale receipt prints to a network printer, as a
// raster picture and as ESC/POS text, through printReceipt with the stored settings. The printer
// is a loopback listener on a thread of its own that reads every byte and closes. A 1 ms
// heartbeat on the UI thread keeps the longest gap between two turns of the event loop; the
// floor is the same heartbeat over the idle loop.
// Built, not run by CTest: `bench_print_stall` (medians of 5; add a number of runs to change).
#include "core/printer/printer_service.h"
#include "core/printer/printer_settings.h"
#include "core/printer/printer_texts.h"
#include "core/printer/receipt_escpos_builder.h"
#include "core/printer/receipt_raster_builder.h"
#include "core/state/container.h"
#include "core/storage/local_storage_provider.h"
#include "core/time/clock.h"
#include "shared/l10n/l10n.h"
#include "testkit/stall.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <qcoro/qcorotask.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int benchLines = 300;

// A sale record with benchLines items, in the JSON shape ReceiptData::fromDebtJson takes.
Json benchSaleRecord() {
    Json items = Json::array();
    for (int i = 0; i < benchLines; ++i) {
        // Quantities cycle from 1 to 9: item 0 has 1, item 8 has 9, item 9 has 1 again. Item 2
        // therefore reads "3*12500" with the result 37500.
        const int quantity = i % 9 + 1;
        items.push_back({{"label", "Mahsulot " + std::to_string(i + 1) + " Go'sht mol"},
                         {"expression", std::to_string(quantity) + "*12500"},
                         {"result", quantity * 12500},
                         {"currency_id", 1},
                         {"currency_code", "UZS"},
                         {"product_unit_id", 100 + i},
                         {"entered_quantity", std::to_string(quantity)},
                         {"unit_price", "12500"},
                         {"unit_name_snapshot", "kg"}});
    }
    return Json{{"id", 501},
                {"base_amount", 682500},
                {"currency_id", 1},
                {"currency", {{"id", 1}, {"code", "UZS"}}},
                {"date", "2024-03-05T09:30:00Z"},
                {"paid_amount", 682500},
                {"payment_type", "cash"},
                {"qr_url", "https://bexlora.uz/r/501"},
                {"shop", {{"id", 7}, {"name", "Baraka savdo"}, {"phone_number", "+998 90 123 45 67"}}},
                {"client", {{"id", 12}, {"name", "Alisher Navoiy"}, {"phone_number", "+998911112233"}}},
                {"created_by", {{"id", 3}, {"name", "Dilnoza"}}},
                {"sales_calc_list", {{"name", "Savdo 14"}, {"items", items}}}};
}

// Runs the event loop with no print going on, so a heartbeat started before it measures the floor.
// The timer is declared after the loop its callback refers to, and so is destroyed first.
void benchIdle(qint64 ms) {
    QEventLoop loop;
    const Timer done = Clock::system().after(ms, [&loop] { loop.quit(); });
    loop.exec();
}

// A network printer: accepts on loopback, reads each job to its end, counts its bytes, closes.
class LoopbackPrinter {
public:
    // The port is left at 0 so the system picks a free one, which getsockname() then reads back.
    // If a step fails, port_ stays 0 and no thread starts; main() checks for that.
    LoopbackPrinter() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        serving_ = std::thread([this] { serve(); });
    }
    // The order matters: the flag lets serve() leave its loops, the join waits for that, and only
    // then is the listening socket closed, so the thread cannot use a closed descriptor. After a
    // failed constructor there is no thread to join.
    ~LoopbackPrinter() {
        stop_ = true;
        if (serving_.joinable()) serving_.join();
        ::close(fd_);
    }
    // The serving thread holds this object's address, so it must not be copied.
    LoopbackPrinter(const LoopbackPrinter&) = delete;
    LoopbackPrinter& operator=(const LoopbackPrinter&) = delete;

    quint16 port() const { return port_; }
    // Bytes of the last job that ended, and how many jobs ended.
    std::atomic<qint64> lastJobBytes{0};
    std::atomic<int> jobs{0};

private:
    // Waits at most 20 ms, so that the loops in serve() look at stop_ again even when nothing
    // arrives.
    static bool readable(int fd) {
        pollfd ready{fd, POLLIN, 0};
        return ::poll(&ready, 1, 20) > 0;
    }
    // Handles one connection at a time on its own thread; a further one waits in the listen queue.
    void serve() {
        while (!stop_) {
            if (!readable(fd_)) continue;
            const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) continue;
            qint64 got = 0;
            char buffer[65536];
            while (!stop_) {
                if (!readable(connection)) continue;
                const ssize_t n = ::read(connection, buffer, sizeof buffer);
                // Zero means the sender closed its side, a negative value a read error; both end
                // the job.
                if (n <= 0) break;
                got += n;
            }
            ::close(connection);
            // Stored before the counter goes up, so whoever sees the new count also sees that
            // job's size.
            lastJobBytes = got;
            ++jobs;
        }
    }

    int fd_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread serving_;
};

// The result of one print: stallMs is the longest gap the heartbeat saw, totalMs the time until
// the printer had the job or the wait ran out.
struct PrintRun {
    bool ok = false;
    double stallMs = 0;
    double totalMs = 0;
};

// One receipt printed while the heartbeat runs, until the printer has the whole job.
PrintRun benchPrint(ProviderContainer& container, LoopbackPrinter& printer, const ReceiptData& receipt,
                    qint64 expectedBytes) {
    // Taken before printing, because the printer's thread may count the job before printReceipt
    // returns.
    const int jobsBefore = printer.jobs;
    testkit::Heartbeat heart;
    QElapsedTimer total;
    heart.start();
    total.start();
    // waitFor() runs an event loop while it waits, so the heartbeat keeps beating during the
    // print.
    const bool printed = QCoro::waitFor(printReceipt(container, nullptr, receipt));
    QElapsedTimer wait;
    wait.start();
    // The print may report back before the printer's thread has read to the end. Events are
    // processed meanwhile, or this wait would itself show up as a stall; it gives up after 10
    // seconds.
    while (printer.jobs == jobsBefore && wait.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    PrintRun run;
    // Stopped before anything is written to stderr, so that output is not measured.
    run.stallMs = heart.stopMs();
    run.totalMs = double(total.nsecsElapsed()) / 1e6;
    // A run counts only if the print reported success, a job ended and its size is exactly the one
    // built beforehand.
    run.ok = printed && printer.jobs > jobsBefore && printer.lastJobBytes == expectedBytes;
    if (!run.ok)
        std::fprintf(stderr, "print_stall: printed=%d, the printer got %lld bytes of %lld\n", int(printed),
                     static_cast<long long>(printer.lastJobBytes), static_cast<long long>(expectedBytes));
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    // Must be set before QApplication is created. It lets the benchmark run without a display, and
    // a platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    l10n::setLanguage(u"uz");
    // Text that is not a number converts to 0, which becomes one run, as does a zero or negative
    // count.
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;

    LoopbackPrinter printer;
    QTemporaryDir dir;
    if (printer.port() == 0 || !dir.isValid()) {
        std::fprintf(stderr, "print_stall: no loopback listener or no folder\n");
        return 1;
    }
    // The store is pointed at the temporary folder. Both the folder and the printer are declared
    // earlier and so outlive the container.
    ProviderContainer container(Clock::system(), {storeDirectoryProvider.overrideWithValue(dir.path()),
                                                  useCredentialStoreProvider.overrideWithValue(false)});
    LocalStorage& store = container.read(localStorageProvider);
    QCoro::waitFor(store.init());
    // The settings both prints share; each run changes only rasterReceipt.
    const PrinterSettings network = PrinterSettings{}.copyWith(
        {.kind = PrinterKind::network, .host = u"127.0.0.1"_s, .port = int(printer.port()), .paperWidthMm = 80});

    const ReceiptData receipt = ReceiptData::fromDebtJson(benchSaleRecord());
    const ReceiptPrintTexts texts = receiptPrintTexts();
    // The expected job sizes. The width of 80 repeats paperWidthMm above and has to change with
    // it, since benchPrint() compares byte for byte in length.
    const qint64 rasterBytes = ReceiptRasterBuilder::build(receipt, 80, texts, ReceiptLayout::list).bytes.size();
    const qint64 textBytes = ReceiptEscposBuilder::build(receipt, 80, texts).bytes.size();
    std::printf("receipt: %d lines, raster %lld bytes, text %lld bytes\n", benchLines,
                static_cast<long long>(rasterBytes), static_cast<long long>(textBytes));

    QList<double> floor, raster, text;
    bool ok = true;
    // Floor, raster and text are measured in turn within each run, so a change in the machine's
    // load does not fall on one of them alone.
    for (int i = 0; i < runs; ++i) {
        testkit::Heartbeat idle;
        idle.start();
        benchIdle(500);
        floor << idle.stopMs();

        // printReceipt is not handed the settings, so they are stored and waited for before each
        // print.
        QCoro::waitFor(store.setPrinterSettings(network.copyWith({.rasterReceipt = true}).toJson()));
        const PrintRun r = benchPrint(container, printer, receipt, rasterBytes);
        QCoro::waitFor(store.setPrinterSettings(network.copyWith({.rasterReceipt = false}).toJson()));
        const PrintRun t = benchPrint(container, printer, receipt, textBytes);
        // One bad run makes the exit code 1, but the remaining runs still take place.
        ok = ok && r.ok && t.ok;
        raster << r.stallMs;
        text << t.stallMs;
        std::printf(
            "run %d: floor_ms=%.1f raster_max_stall_ms=%.1f (printed in %.0f ms) "
            "text_max_stall_ms=%.1f (printed in %.0f ms)\n",
            i + 1, floor.last(), r.stallMs, r.totalMs, t.stallMs, t.totalMs);
    }
    // With five runs the median is the third value in order, so one outlier does not set the
    // result.
    std::printf("print_stall: raster_max_stall_ms=%.1f text_max_stall_ms=%.1f floor_ms=%.1f\n", testkit::median(raster),
                testkit::median(text), testkit::median(floor));
    return ok ? 0 : 1;
}
