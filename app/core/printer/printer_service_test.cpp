// The printing service end to end: the stored settings pick the way, the bytes reach a
// loopback printer, the user sees one toast, and the shop hears which printer was used.
#include "core/printer/printer_service.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/printer/printer_compatibility_api.h"
#include "core/printer/printer_test_support.h"
#include "core/printer/product_label_escpos_builder.h"
#include "core/printer/receipt_escpos_builder.h"
#include "core/printer/shop_printer_api.h"
#include "core/printer/test_receipt_escpos_builder.h"
#include "core/shop/shop_providers.h"
#include "core/shop/shop_test_support.h"
#include "core/state/container.h"
#include "shared/models/json_io.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/fake_service.h"
#include "testkit/test_registry.h"

#include <QtCore/QMutex>
#include <QtCore/QThread>
#include <QtNetwork/QTcpServer>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using testkit::Reply;

namespace {

// Fails by returning an error, not by throwing, so it exercises the fallback to text and not the
// catch on the worker.
class FailingRasterizer : public ReceiptRasterizer {
public:
    PrintBytes build(const ReceiptData&, int, const ReceiptPrintTexts&, ReceiptLayout) const override {
        return {{}, u"no picture today"_s};
    }
};

// The threads pictures were drawn on.
struct DrawnOn {
    // Guards threads: workers append to it while the test reads it on its own thread.
    QMutex mutex;
    QList<QThread*> threads;
};

// Notes the thread of each drawing and returns a short fixed picture, so that the bytes on the
// wire can be compared exactly. The record is shared with the test, which can read it without
// reaching the rasterizer that the container made.
class ThreadRecordingRasterizer : public ReceiptRasterizer {
public:
    explicit ThreadRecordingRasterizer(std::shared_ptr<DrawnOn> record) : record_(std::move(record)) {}
    PrintBytes build(const ReceiptData&, int, const ReceiptPrintTexts&, ReceiptLayout) const override {
        const QMutexLocker lock(&record_->mutex);
        record_->threads << QThread::currentThread();
        return {QByteArrayLiteral("\x1b@picture"), {}};
    }

private:
    std::shared_ptr<DrawnOn> record_;
};

// Stands in for the dialog: it keeps the job names and gives a preset answer, so a test can tell
// whether the A4 way was taken.
class RecordingPdfPrinter : public PdfPrinter {
public:
    QCoro::Task<bool> print(PdfDocument, QString jobName) override {
        jobs << jobName;
        co_return answer;
    }
    QStringList jobs;
    bool answer = true;
};

// A fresh but equal receipt on every call, so a test can print one and build the expected bytes
// from another.
ReceiptData serviceSampleReceipt() {
    return ReceiptData::fromDebtJson(Json::parse(R"({"id":57,"base_amount":12000,"currency_code":"UZS"})"));
}

// A route pattern: {shop} matches the shop's id, so requests for shop 7 are counted under it.
const QString printersPath = u"api/mobile/shops/{shop}/printers"_s;

struct ServiceRig {
    // The PDF override has to be in place before start makes the container. Tests that need
    // another override add it with push_back, which keeps this one, and call start again.
    ServiceRig() {
        rig.extraOverrides = {pdfPrinterProvider.overrideWithInstance(pdf)};
        rig.start();
        rig.signIn();
    }
    // Goes through toJson, so the printing code loads the settings back by its usual way.
    void store(const PrinterSettings& s) { rig.run(rig.store().setPrinterSettings(s.toJson())); }
    // Leaves the paper width at its default, which is why the expected streams are built for 58
    // mm.
    PrinterSettings network(int port) const {
        return PrinterSettings{}.copyWith({.kind = PrinterKind::network, .host = u"127.0.0.1"_s, .port = port});
    }
    // Counts closed connections, not bytes, so the sink holds the complete job before its content
    // is compared.
    bool waitForJob(int n = 1) {
        return testkit::waitFor([&] { return sink.closed >= n; });
    }
    ProviderContainer& container() { return rig.container(); }

    // Declared before rig, whose overrides name it. Members are destroyed in reverse order, so it
    // outlives the rig.
    RecordingPdfPrinter pdf;
    shoptest::Rig rig;
    printertest::PrinterSink sink;
    widgettest::HostFixture host;
};

}  // namespace

// Apart from the demo test, each test builds its own ServiceRig, so the stored settings, the sink
// and the toasts start fresh.
class PrinterServiceTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void aFailedPictureStillPrintsTheTextReceipt() {
        ServiceRig r;
        r.rig.extraOverrides.push_back(
            receiptRasterizerProvider.overrideWith([](Ref) { return std::make_unique<FailingRasterizer>(); }));
        // Starts again so that the container is made with the failing rasterizer. The shop and the
        // settings are stored after this, in the new run.
        r.rig.start();
        r.rig.run(r.rig.store().setSelectedShopId(7));
        r.store(r.network(r.sink.port()));
        r.rig.service.reply("POST", printersPath, Reply::json(201, Json::object()));

        QVERIFY(r.rig.run(printReceipt(r.container(), r.host.page, serviceSampleReceipt())).value());
        QVERIFY(r.waitForJob());
        // Byte for byte the text receipt: no part of a failed picture may reach the printer ahead
        // of it.
        QCOMPARE(r.sink.received, ReceiptEscposBuilder::build(serviceSampleReceipt(), 58, receiptPrintTexts()).bytes);
        QCOMPARE(overlaytest::toastTexts(*r.host.host), QStringList{u"Chek chop etildi"_s});
        // The shop hears of the printer.
        QVERIFY(testkit::waitFor([&] { return r.rig.service.count("POST", printersPath) == 1; }));
        // The report is sent without being awaited, so it has to be waited for above before its
        // body can be read.
        const Json body = r.rig.service.lastRequest("POST", printersPath)->json();
        // Compared as text, so the order of the keys counts as well as their values.
        QCOMPARE(QString::fromStdString(body.dump()),
                 uR"({"identifier":"127.0.0.1:%1","name":"127.0.0.1:%1","connection_type":"network",)"
                 uR"("platform":"windows","paper_size":"58mm"})"_s.arg(r.sink.port()));
        QVERIFY(r.pdf.jobs.isEmpty());
    }

    // No shop is selected here, so rememberOnShop stops at the id of 0 although the print
    // succeeds.
    void noShopNoReport() {
        ServiceRig r;
        r.store(r.network(r.sink.port()));
        QVERIFY(r.rig.run(printReceipt(r.container(), r.host.page, serviceSampleReceipt())).value());
        QVERIFY(r.waitForJob());
        // Gives a stray report time to arrive; without the pause a count of 0 would prove little.
        testkit::settle(50);
        QCOMPARE(r.rig.service.count("POST", printersPath), 0);
    }

    void failuresShowThePrinterText() {
        ServiceRig r;
        // The expected text is looked up in the same language as the toast. The language goes back
        // to Uzbek at the end because other tests compare Uzbek toasts.
        l10n::setLanguage(u"ru");
        // A printer that is off.
        const int port = testkit::FakeService::refusingPort();
        r.store(r.network(port));
        QVERIFY(!r.rig.run(printReceipt(r.container(), r.host.page, serviceSampleReceipt())).value());
        QCOMPARE(overlaytest::toastTexts(*r.host.host), QStringList{printerErrorText(u"connect_failed")});
        // A thermal failure must not open the PDF dialog as a second attempt.
        QVERIFY(r.pdf.jobs.isEmpty());
        l10n::setLanguage(u"uz");
    }

    void aPrinterThatResetsTheConnectionPrintedNothing() {
        ServiceRig r;
        printertest::BadPrinter printer(printertest::BadPrinter::resetsAfter64);
        // Text keeps the stream independent of the raster drawing.
        r.store(r.network(printer.port()).copyWith({.rasterReceipt = false}));
        QVERIFY(!r.rig.run(printReceipt(r.container(), r.host.page, serviceSampleReceipt())).value());
        QCOMPARE(overlaytest::toastTexts(*r.host.host), QStringList{printerErrorText(u"write_failed")});
        // One reset means one connection: the job was not quietly sent a second time.
        QCOMPARE(printer.resets.load(), 1);
    }

    // A printer that takes the connection but never the bytes printed nothing, though the
    // stream left the program: the receipt says why, never that it was printed.
    void aPrinterThatNeverReadsPrintedNothing() {
        ServiceRig r;
        printertest::BadPrinter printer(printertest::BadPrinter::acceptsNeverReads);
        QVERIFY(printer.port() != 0);
        // A picture receipt: far more than the printer's buffers hold, far less than ours.
        r.store(r.network(printer.port()).copyWith({.rasterReceipt = true}));
        QVERIFY(!r.rig.run(printReceipt(r.container(), r.host.page, serviceSampleReceipt())).value());
        QCOMPARE(overlaytest::toastTexts(*r.host.host), QStringList{printerErrorText(u"write_failed")});
    }

    // A long raster receipt takes about a second to draw: never on the UI thread.
    void rastersAreDrawnOffTheUiThread() {
        ServiceRig r;
        auto drawn = std::make_shared<DrawnOn>();
        r.rig.extraOverrides.push_back(receiptRasterizerProvider.overrideWith(
            [drawn](Ref) { return std::make_unique<ThreadRecordingRasterizer>(drawn); }));
        r.rig.start();
        r.store(r.network(r.sink.port()));
        QVERIFY(r.rig.run(printReceipt(r.container(), r.host.page, serviceSampleReceipt())).value());
        // Nothing but the printer's settings is passed here, yet the test page takes the same way
        // over the worker as the receipt before it.
        QVERIFY(r.rig.run(printTestPage(r.container(), r.host.page, r.network(r.sink.port()))).value());
        QVERIFY(r.waitForJob(2));
        // The sink joins its jobs, so the receipt and the test page appear one after the other.
        QCOMPARE(r.sink.received, QByteArrayLiteral("\x1b@picture\x1b@picture"));
        const QMutexLocker lock(&drawn->mutex);
        QCOMPARE(drawn->threads.size(), 2);
        // The test runs on the UI thread, so the current thread is the one to be avoided.
        for (QThread* t : drawn->threads) QVERIFY(t != QThread::currentThread());
    }

    void sendBytesRefusals() {
        ServiceRig r;
        Clock& clock = r.container().clock();
        // A Windows printer without a name has a transport but no target, which tells
        // "not_configured" apart from the "not_supported" of default settings below.
        const PrinterSettings unnamed = PrinterSettings{}.copyWith({.kind = PrinterKind::windows});
        // printReceipt would send these settings to A4, so the refusal can be seen only by calling
        // sendBytes directly.
        QVERIFY(unnamed.receiptOnA4());
        QCOMPARE(r.rig.run(PrinterService::sendBytes(clock, "x", unnamed)).value(),
                 PrintOutcome(PrinterError{u"not_configured"_s, {}}));
        QCOMPARE(r.rig.run(PrinterService::sendBytes(clock, "x", PrinterSettings{})).value(),
                 PrintOutcome(PrinterError{u"not_supported"_s, u"System printer cannot take ESC/POS"_s}));
    }

    void aThermalPrinterAskedForA4SendsNoBytes() {
        ServiceRig r;
        // With a shop selected, the missing report below shows that the A4 way does not report,
        // and not merely that there was no shop to tell.
        r.rig.run(r.rig.store().setSelectedShopId(7));
        r.store(r.network(r.sink.port()));
        // The last argument asks for A4 and overrides the thermal printer in the stored settings.
        r.rig.run(printReceipt(r.container(), r.host.page, serviceSampleReceipt(), true));
        testkit::settle(50);
        QCOMPARE(r.sink.jobs, 0);
        QCOMPARE(r.rig.service.count("POST", printersPath), 0);
    }

    // The rows cover both ends of the clamp to 1..100 and one value inside it.
    void labelCopiesGoInOneJob_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("copies");
        QTest::newRow("0 prints 1") << 0 << 1;
        QTest::newRow("3") << 3 << 3;
        QTest::newRow("250 prints 100") << 250 << 100;
    }
    void labelCopiesGoInOneJob() {
        QFETCH(int, count);
        QFETCH(int, copies);
        ServiceRig r;
        PrinterSettings s = r.network(r.sink.port());
        // Differs from the receipt width of 58 mm, so the comparison fails if the label is built
        // for the wrong width.
        s.labelPaperWidthMm = 80;
        r.store(s);
        QVERIFY(r.rig
                    .run(printLabel(r.container(), r.host.page, u"4780000000017"_s, count, u"Non"_s,
                                    std::optional<QString>(u"5 000 UZS"_s)))
                    .value());
        QVERIFY(r.waitForJob());
        const QByteArray one = ProductLabelEscposBuilder::build(u"Non"_s, u"4780000000017"_s, 80, u"5 000 UZS"_s).bytes;
        // One connection for all copies; a job for each copy would give the same bytes but a
        // higher count.
        QCOMPARE(r.sink.jobs, 1);
        QCOMPARE(r.sink.received, one.repeated(copies));
        QCOMPARE(overlaytest::toastTexts(*r.host.host), QStringList{u"Yorliq chop etildi"_s});
    }

    void aLabelThatCannotBeBuiltShowsTheGenericText() {
        ServiceRig r;
        r.store(r.network(r.sink.port()));
        QVERIFY(!r.rig.run(printLabel(r.container(), r.host.page, u"123"_s, 1, u"Хлеб"_s)).value());
        // A builder error carries no code, so the toast shows the generic text. The build comes
        // before the send, so the sink sees no job.
        QCOMPARE(overlaytest::toastTexts(*r.host.host), QStringList{u"Chop etishda xatolik yuz berdi"_s});
        QCOMPARE(r.sink.jobs, 0);
    }

    void testPageUsesTheSettingsGiven() {
        ServiceRig r;
        r.rig.extraOverrides.push_back(
            receiptRasterizerProvider.overrideWith([](Ref) { return std::make_unique<FailingRasterizer>(); }));
        r.rig.start();
        // Built with the rig's own clock, because the test page takes the time from there and the
        // two streams must match.
        const QByteArray text =
            TestReceiptEscposBuilder::build(58, testReceiptTexts(), r.container().clock().now()).bytes;
        // Nothing stored: the test page goes where the panel points, not where the store does.
        QVERIFY(r.rig.run(printTestPage(r.container(), r.host.page, r.network(r.sink.port()))).value());
        QVERIFY(r.waitForJob());
        QCOMPARE(r.sink.received, text);
        QCOMPARE(overlaytest::toastTexts(*r.host.host), QStringList{u"Sinov cheki yuborildi"_s});
        QCOMPARE(r.rig.service.count("POST", printersPath), 0);
    }

    void a4CopiesFollowTheShop_data() {
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<qint64>("delayMs");
        QTest::addColumn<int>("copies");
        QTest::newRow("one copy") << QByteArray(R"({"data":{"id":7,"a4_receipt_copies":1}})") << qint64(0) << 1;
        QTest::newRow("absent") << QByteArray(R"({"data":{"id":7}})") << qint64(0) << 2;
        // The shop says 1, but its answer comes long after the 3000 ms limit, so the timer decides
        // and the result is 2.
        QTest::newRow("slower than 3 s") << QByteArray(R"({"data":{"id":7,"a4_receipt_copies":1}})") << qint64(600'000)
                                         << 2;
    }
    void a4CopiesFollowTheShop() {
        QFETCH(QByteArray, info);
        QFETCH(qint64, delayMs);
        ServiceRig r;
        r.rig.service.reply("GET", u"api/mobile/shops/user-shops"_s,
                            Reply::json(200, Json::parse(R"({"data":[{"id":7,"name":"S"}]})")));
        r.rig.service.reply("GET", u"api/mobile/shops/7"_s,
                            Reply::json(200, Json::parse(info.toStdString())).after(delayMs));
        // The shop list has to settle before the selected shop is read, so that there is a shop
        // whose A4 setting can be asked for.
        r.rig.tc->waitForSettled(userShopsProvider);
        (void)r.container().read(selectedShopProvider);
        r.rig.tc->settle();
        // Compares with the "copies" column of the current row.
        QTEST(r.rig.run(shopA4ReceiptCopies(r.container())).value(), "copies");
    }

    void shopPrintersAreRead() {
        ServiceRig r;
        RequestClient& client = r.container().read(apiClientProvider).client();
        r.rig.service.reply(
            "GET", printersPath,
            Reply::json(200, Json::parse(R"({"data":[{"identifier":"COM3","paper_size":"80mm","name":"XP"},)"
                                         R"({"identifier":"A","paper_size":null},"junk",)"
                                         R"({"identifier":"COM3","paper_size":"58mm"}]})")));
        const auto printers = r.rig.run(ShopPrinterApi::fetch(client, 7)).value();
        // Four entries leave one: "A" has no paper size, "junk" is not an object, and the two COM3
        // entries share a key, where the later one wins with 58mm.
        QCOMPARE(printers.size(), 1);
        QCOMPARE(printers.value(u"COM3"_s).paperSize, u"58mm"_s);
        // The id given to fetch takes the place of {shop} in the path.
        QCOMPARE(r.rig.service.lastRequest("GET", printersPath)->path, u"api/mobile/shops/7/printers"_s);

        // A name of the wrong kind fails the whole answer.
        r.rig.service.reply(
            "GET", printersPath,
            Reply::json(200, Json::parse(R"({"data":[{"identifier":"A","paper_size":"58mm","name":5}]})")));
        QVERIFY(r.rig.run(ShopPrinterApi::fetch(client, 7)).value().isEmpty());
        r.rig.service.reply("GET", printersPath, Reply::empty(500));
        QVERIFY(r.rig.run(ShopPrinterApi::fetch(client, 7)).value().isEmpty());
        // Taken before the call for shop 0, so the equal count afterwards proves that no request
        // was sent.
        const int requests = r.rig.service.count("GET", printersPath);
        QVERIFY(r.rig.run(ShopPrinterApi::fetch(client, 0)).value().isEmpty());
        QCOMPARE(r.rig.service.count("GET", printersPath), requests);
    }

    void shopPrinterSaveRefusesA4AndDropsABlankName() {
        ServiceRig r;
        RequestClient& client = r.container().read(apiClientProvider).client();
        r.rig.service.reply("POST", printersPath, Reply::json(200, Json::object()));
        // Both refusals, the A4 paper here and the shop id of 0 below, happen before a request is
        // made, as the count of 0 shows.
        QVERIFY(!r.rig.run(ShopPrinterApi::save(client, u"usb"_s, u"P"_s, u"P"_s, u"A4"_s, 7)).value());
        QVERIFY(!r.rig.run(ShopPrinterApi::save(client, u"usb"_s, u"P"_s, u"P"_s, u"58mm"_s, 0)).value());
        QCOMPARE(r.rig.service.count("POST", printersPath), 0);
        // A name of spaces alone is left out of the body altogether, not sent as an empty string.
        QVERIFY(r.rig.run(ShopPrinterApi::save(client, u"usb"_s, u"P"_s, u"   "_s, u"80mm"_s, 7)).value());
        QCOMPARE(QString::fromStdString(r.rig.service.lastRequest("POST", printersPath)->json().dump()),
                 uR"({"identifier":"P","connection_type":"usb","platform":"windows","paper_size":"80mm"})"_s);
        // A refusal by the service is answered as false, just like one made by the program itself.
        r.rig.service.reply("POST", printersPath, Reply::empty(422));
        QVERIFY(!r.rig.run(ShopPrinterApi::save(client, u"usb"_s, u"P"_s, u"P"_s, u"80mm"_s, 7)).value());
    }

    void compatibilityList() {
        ServiceRig r;
        RequestClient& client = r.container().read(apiClientProvider).client();
        const QString path = u"api/mobile/printer-compatibility"_s;
        r.rig.service.reply(
            "GET", path,
            Reply::json(200, Json::parse(R"({"data":{"capabilities":{"windows":{"thermal_bluetooth":false,)"
                                         R"("system_print":true,"transport":"spooler"}},)"
                                         R"("models":[{"brand":"Xprinter","model":"XP-58","paper_sizes":["58mm",80],)"
                                         R"("connection_types":["usb"]},7]}})")));
        const PrinterCompatibilityResult result = r.rig.run(PrinterCompatibilityApi::fetch(client)).value();
        // The order is thermalBluetooth, then systemPrint, so this is no Bluetooth but a working
        // system print.
        QCOMPARE(result.capability, (PrinterPlatformCapability{false, true}));
        // The 7 among the models is not an object and is skipped without harming the entry before
        // it.
        QCOMPARE(result.models.size(), 1);
        // The entry has no status, so the reader's default is used.
        QCOMPARE(result.models[0].status, u"untested"_s);
        // The number 80 is dropped because only text entries are kept.
        QCOMPARE(result.models[0].paperSizes, QStringList{u"58mm"_s});
        QCOMPARE(result.models[0].connectionTypes, QStringList{u"usb"_s});
        const auto request = r.rig.service.lastRequest("GET", path);
        QCOMPARE(request->queryValue(u"platform"_s), u"windows"_s);
        // A literal, so it has to be changed together with RequestClient::appVersionHeader.
        QCOMPARE(request->queryValue(u"app_version"_s), u"1.4.55"_s);

        // models is an object here, not a list: the reader throws and fetch answers the empty
        // result.
        r.rig.service.reply("GET", path, Reply::json(200, Json::parse(R"({"data":{"models":{"a":1}}})")));
        QCOMPARE(r.rig.run(PrinterCompatibilityApi::fetch(client)).value(), PrinterCompatibilityResult{});
    }

    // The program's clients against the demo service: a saved printer comes back.
    void theDemoKeepsTheShopsPrinters() {
        shoptest::Rig demo(true);
        demo.signIn();
        RequestClient& client = demo.container().read(apiClientProvider).client();
        // Three saves follow, but only two identifiers: the last save repeats the first one's
        // identifier with another paper size.
        QVERIFY(demo.run(ShopPrinterApi::save(client, u"network"_s, u"127.0.0.1:9784"_s, u" Kassa "_s, u"80mm"_s, 1))
                    .value());
        QVERIFY(demo.run(ShopPrinterApi::save(client, u"usb"_s, u"XP-58"_s, u"XP-58"_s, u"58mm"_s, 1)).value());
        QVERIFY(demo.run(ShopPrinterApi::save(client, u"network"_s, u"127.0.0.1:9784"_s, u"Kassa"_s, u"58mm"_s, 1))
                    .value());
        const auto printers = demo.run(ShopPrinterApi::fetch(client, 1)).value();
        QCOMPARE(printers.size(), 2);
        // The third save has replaced the first, so the paper is 58mm and not 80mm.
        QCOMPARE(printers.value(u"127.0.0.1:9784"_s),
                 (ShopPrinterInfo{u"127.0.0.1:9784"_s, u"58mm"_s, u"Kassa"_s, std::nullopt, std::nullopt}));
        const PrinterCompatibilityResult models = demo.run(PrinterCompatibilityApi::fetch(client)).value();
        QVERIFY(models.capability && models.capability->systemPrint);
        // A lower bound, so the demo's list may grow without breaking the test.
        QVERIFY(models.models.size() >= 3);
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output has to be included after it for its
// slots to be found.
BEXLORA_TEST(PrinterServiceTest)
#include "printer_service_test.moc"
