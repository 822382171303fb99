// Timing of one sale receipt (twelve lines in two currencies, with a QR link) built as ESC/POS
// text, as a raster picture and as the A4 PDF. `bench_receipt --escpos FILE.json` writes the text receipt of a
// debt record to standard output instead.
#include "core/printer/printer_texts.h"
#include "core/printer/receipt_escpos_builder.h"
#include "core/printer/receipt_pdf_builder.h"
#include "core/printer/receipt_raster_builder.h"
#include "core/time/clock.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtGui/QGuiApplication>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <exception>

#include "shared/models/json_io.h"

namespace {

// Builds the record in the form ReceiptData::fromDebtJson reads, with totals that agree. The ten
// lines in UZS cost 12500 times 1 to 10, 687500 together, and the discount of 5000 leaves the
// 682500 given as base and paid amount. The two USD lines make 4.5 + 12 = 16.5, the client's USD
// balance afterwards. Whoever changes a line has to change these sums too.
Json benchDemoRecord() {
    Json items = Json::array();
    // Latin and Cyrillic names are mixed so that the builders meet both scripts. The loop bound
    // below must match the number of names.
    const char* const names[] = {"Go'sht", "Сут", "Non", "Қатиқ", "Guruch", "Shakar", "Yog'", "Choy", "Tuz", "Un"};
    for (int i = 0; i < 10; ++i) {
        const int quantity = i + 1;
        items.push_back({{"label", names[i]},
                         {"expression", std::to_string(quantity) + "*12500"},
                         {"result", quantity * 12500},
                         {"currency_id", 1},
                         {"currency_code", "UZS"},
                         {"product_unit_id", 100 + i},
                         {"entered_quantity", std::to_string(quantity)},
                         {"unit_price", "12500"},
                         {"unit_name_snapshot", "kg"}});
    }
    // The USD lines have no expression and give the result as a string, where the loop above gives
    // a number, so both forms are read.
    items.push_back({{"label", "Telefon g'ilofi"},
                     {"result", "4.5"},
                     {"currency_id", 2},
                     {"currency_code", "USD"},
                     {"product_unit_id", 200},
                     {"entered_quantity", "1"},
                     {"unit_price", "4.5"},
                     {"unit_name_snapshot", "dona"}});
    items.push_back({{"label", "Quloqchin"},
                     {"result", "12"},
                     {"currency_id", 2},
                     {"currency_code", "USD"},
                     {"product_unit_id", 201},
                     {"entered_quantity", "1"},
                     {"unit_price", "12"},
                     {"unit_name_snapshot", "dona"}});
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
                {"sales_calc_list",
                 {{"name", "Savdo 14"},
                  {"items", items},
                  {"discounts", Json::array({{{"currency_id", 1}, {"amount", "5000"}, {"currency_code", "UZS"}}})},
                  {"client_balances", Json::array({{{"currency_code", "UZS"},
                                                    {"before", -150000},
                                                    {"after", 0},
                                                    {"paid_amount", 682500},
                                                    {"payment_type", "cash"}},
                                                   {{"currency_code", "USD"}, {"before", 0}, {"after", 16.5}}})}}}};
}

// Median time of one call, in microseconds, over rounds of calls.
template <class F>
qint64 benchMedianUs(int rounds, int perRound, F&& once) {
    // Needs at least one round and one call a round, since the code divides by perRound and then
    // indexes the list.
    QList<qint64> times;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        // Timing a batch spreads the cost of the timer over many calls. A round of 200 calls that
        // takes 50 ms gives 50000000 / 1000 / 200 = 250 microseconds, with fractions cut off.
        for (int i = 0; i < perRound; ++i) once();
        times.push_back(timer.nsecsElapsed() / 1000 / perRound);
    }
    std::sort(times.begin(), times.end());
    // With an odd number of rounds this is the true middle value, index 4 of 9, so one slow round,
    // such as a first one that fills caches, doesn't shift the result.
    return times[times.size() / 2];
}

// Returns the exit code of the process. Messages go to standard error so that standard output
// holds printer bytes and nothing else.
int benchWriteEscpos(const char* path) {
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench_receipt: cannot read %s\n", path);
        return 1;
    }
    // Malformed JSON arrives as an exception, which becomes a message and exit code 1 instead of
    // ending the program abruptly.
    try {
        const ReceiptData receipt = ReceiptData::fromDebtJson(Json::parse(file.readAll().toStdString()));
        const PrintBytes bytes = ReceiptEscposBuilder::build(receipt, 80, receiptPrintTexts());
        // Checked before writing, so a failed build leaves the output empty rather than cut short.
        if (!bytes.ok()) {
            std::fprintf(stderr, "bench_receipt: %s\n", qPrintable(bytes.error));
            return 1;
        }
        // ESC/POS data can contain zero bytes, so it is written by length and not as a C string.
        std::fwrite(bytes.bytes.constData(), 1, size_t(bytes.bytes.size()), stdout);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_receipt: %s\n", e.what());
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Handled before the application object exists, so the text export starts no GUI platform.
    // With another number of arguments the timing runs instead.
    if (argc == 3 && qstrcmp(argv[1], "--escpos") == 0) return benchWriteEscpos(argv[2]);
    // Has to come before QGuiApplication, which loads the platform plugin in its constructor. A
    // platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The record and the words are prepared once, outside the timed calls, so the figures cover
    // building alone.
    const ReceiptData receipt = ReceiptData::fromDebtJson(benchDemoRecord());
    const ReceiptPrintTexts texts = receiptPrintTexts();
    // Adds up the sizes of the results, and is printed at the end, so that the compiler can't
    // discard builds whose output nobody uses.
    qsizetype sink = 0;
    const qint64 escpos =
        benchMedianUs(9, 200, [&] { sink += ReceiptEscposBuilder::build(receipt, 80, texts).bytes.size(); });
    // Fewer calls a round than for text: 90 builds in total against 1800.
    const qint64 raster = benchMedianUs(
        9, 10, [&] { sink += ReceiptRasterBuilder::build(receipt, 80, texts, ReceiptLayout::list).bytes.size(); });
    // The demo receipt has no shop picture, so the PDF is built without waiting on the network.
    RealClock clock;
    // The PDF builder is a coroutine; waitFor runs an event loop until it finishes, so the time
    // includes that wait. The clock is declared outside and outlives each call.
    const qint64 pdf = benchMedianUs(5, 10, [&] {
        const std::optional<PdfDocument> doc = QCoro::waitFor(ReceiptPdfBuilder::build(clock, receipt, texts, 2));
        // A build without a document adds nothing to the total instead of dereferencing an empty
        // optional.
        sink += doc ? doc->bytes.size() : 0;
    });
    std::printf("bytes built: %lld\n", static_cast<long long>(sink));
    std::printf("receipt_escpos: per_receipt_us=%lld\n", static_cast<long long>(escpos));
    std::printf("receipt_raster: per_receipt_us=%lld\n", static_cast<long long>(raster));
    // The median is in microseconds; 12345 is printed as 12.3 ms.
    std::printf("receipt_pdf: per_receipt_ms=%.1f\n", double(pdf) / 1000);
    return 0;
}
