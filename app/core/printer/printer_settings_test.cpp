// The printer settings as stored: what odd stored values read as, what is written back, and
// what each kind connects to.
#include "core/printer/printer_settings.h"

#include "core/printer/transport/printer_transport.h"
#include "core/shop/shop_test_support.h"
#include "core/state/container.h"
#include "shared/models/json_io.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

// Follows the settings value from stored JSON through fromJson() to what is derived from it:
// whether it is configured, its display name, its paper and its transport. Odd input is never an
// error here; it reads as a default or is kept and makes the settings unconfigured. The last test
// goes through the controller and the store, including a restart. The declaration lets a
// PrinterKind be a column of test data.
Q_DECLARE_METATYPE(PrinterKind)

class PrinterSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void nothingStoredPrintsOnA4() {
        ManualClock clock;
        const PrinterSettings s = PrinterSettings::fromJson(Json::object());
        QCOMPARE(s.kind, PrinterKind::system);
        QVERIFY(s.isConfigured());
        QVERIFY(s.receiptOnA4());
        QCOMPARE(s.paperSize(), u"A4"_s);
        QCOMPARE(s.displayName(), u"PDF / A4"_s);
        // The system kind has no transport, although it counts as configured.
        QVERIFY(!s.transport(clock));
        QCOMPARE(s.port, 9100);
        QCOMPARE(s.baudRate, 9600);
        // The roll width keeps its own default of 58 even while receipts go to A4.
        QCOMPARE(s.paperWidthMm, 58);
        QVERIFY(s.rasterReceipt);
        QCOMPARE(s.receiptLayout, ReceiptLayout::list);
    }

    void reader_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<PrinterKind>("kind");
        QTest::addColumn<bool>("configured");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("raster");
        QTest::addColumn<QString>("display");
        auto row = [](const char* name, const char* json, PrinterKind k, bool configured, int width, bool raster,
                      QString display) {
            // QTest checks the type of each streamed value against its column, so the JSON text
            // has to be turned into a QByteArray.
            QTest::newRow(name) << QByteArray(json) << k << configured << width << raster << display;
        };
        row("windows without a name", R"({"kind":"windows"})", PrinterKind::windows, false, 58, true, u""_s);
        // The host is trimmed for the configured check but not for display, which keeps both
        // blanks.
        row("blank host", R"({"kind":"network","host":"  ","port":9100})", PrinterKind::network, false, 58, true,
            u"  :9100"_s);
        // A numeric port is kept as read, even 0, and makes the settings unconfigured; it is not
        // replaced by 9100.
        row("port 0", R"({"kind":"network","host":"10.0.0.5","port":0})", PrinterKind::network, false, 58, true,
            u"10.0.0.5:0"_s);
        row("padded host", R"({"kind":"network","host":" 10.0.0.5 ","port":9100})", PrinterKind::network, true, 58,
            true, u" 10.0.0.5 :9100"_s);
        // Refused as a port below 1 is, never cut to 16 bits (70000 would reach 4464).
        row("port above 65535", R"({"kind":"network","host":"10.0.0.5","port":70000})", PrinterKind::network, false, 58,
            true, u"10.0.0.5:70000"_s);
        row("port 65535", R"({"kind":"network","host":"h","port":65535})", PrinterKind::network, true, 58, true,
            u"h:65535"_s);
        // Text is not converted to a number: "9200" is ignored and the default 9100 makes the
        // settings usable.
        row("port as text", R"({"kind":"network","host":"h","port":"9200"})", PrinterKind::network, true, 58, true,
            u"h:9100"_s);
        // Only 58 and 80 are widths; 72 reads as 58 and not as the nearer 80.
        row("width 72", R"({"kind":"serial","com_port":"COM3","paper_width_mm":72})", PrinterKind::serial, true, 58,
            true, u"COM3"_s);
        row("width 80.0", R"({"kind":"serial","com_port":"COM3","paper_width_mm":80.0})", PrinterKind::serial, true, 80,
            true, u"COM3"_s);
        // The fraction is cut before the width is checked: 80.7 becomes 80, whereas rounding to 81
        // would end as 58.
        row("width 80.7 cut", R"({"paper_width_mm":80.7})", PrinterKind::system, true, 80, true, u"PDF / A4"_s);
        row("width as text", R"({"paper_width_mm":"80"})", PrinterKind::system, true, 58, true, u"PDF / A4"_s);
        // The string "false" is not a boolean, so the default true stands.
        row("raster as text", R"({"raster_receipt":"false"})", PrinterKind::system, true, 58, true, u"PDF / A4"_s);
        row("raster false", R"({"raster_receipt":false})", PrinterKind::system, true, 58, false, u"PDF / A4"_s);
        // Kind names are case-sensitive; an unknown one reads as system, and the printer name then
        // plays no part in the display.
        row("kind in other case", R"({"kind":"Windows","printer_name":"P"})", PrinterKind::system, true, 58, true,
            u"PDF / A4"_s);
        // A number too large for an int is held at its maximum, 2147483647, which is above 65535
        // and so unconfigured.
        row("huge port", R"({"kind":"network","host":"h","port":1e30})", PrinterKind::network, false, 58, true,
            u"h:2147483647"_s);
    }
    void reader() {
        QFETCH(QByteArray, stored);
        QFETCH(PrinterKind, kind);
        const PrinterSettings s = PrinterSettings::fromJson(Json::parse(stored.toStdString()));
        QCOMPARE(s.kind, kind);
        QTEST(s.isConfigured(), "configured");
        QTEST(s.paperWidthMm, "width");
        QTEST(s.rasterReceipt, "raster");
        QTEST(s.displayName(), "display");
        // Any kind that is not configured falls back to A4, such as windows without a name or
        // network with port 0.
        QCOMPARE(s.receiptOnA4(), kind == PrinterKind::system || !s.isConfigured());
    }

    void transportsFollowTheKind() {
        ManualClock clock;
        const auto read = [](const char* json) { return PrinterSettings::fromJson(Json::parse(json)); };

        auto network = read(R"({"kind":"network","host":" 10.0.0.5 ","port":9101})").transport(clock);
        // The cast gives null for another transport class, so the check after it has to come
        // before any use.
        auto* tcp = dynamic_cast<NetworkPrinterTransport*>(network.get());
        QVERIFY(tcp);
        // The blanks around the stored host are gone here and in the identifier, unlike in
        // displayName().
        QCOMPARE(tcp->host(), u"10.0.0.5"_s);
        QCOMPARE(tcp->port(), 9101);
        QCOMPARE(tcp->timings().connectMs, 5000);
        QCOMPARE(tcp->timings().flushMs, 20000);
        QCOMPARE(tcp->identifier(), u"10.0.0.5:9101"_s);
        QCOMPARE(tcp->connectionType(), u"network"_s);

        auto windows = read(R"({"kind":"windows","printer_name":"XP-58"})").transport(clock);
        auto* spooler = dynamic_cast<SpoolerTransport*>(windows.get());
        QVERIFY(spooler);
        QCOMPARE(spooler->printerName(), u"XP-58"_s);
        QCOMPARE(spooler->documentName(), u"Bexlora"_s);
        // A spooler queue reports itself as "usb", not by the name of its kind.
        QCOMPARE(spooler->connectionType(), u"usb"_s);

        auto serial = read(R"({"kind":"serial","com_port":"COM12","baud_rate":19200})").transport(clock);
        auto* com = dynamic_cast<SerialPortTransport*>(serial.get());
        QVERIFY(com);
        QCOMPARE(com->portName(), u"COM12"_s);
        QCOMPARE(com->baudRate(), 19200);
        QCOMPARE(com->connectionType(), u"serial"_s);
    }

    void writesAllKeysInOrderAndKeepsTheLabelWidth() {
        // Compared as text, so the order of the keys counts too; a label width that was never set
        // is written as null.
        QCOMPARE(
            QString::fromStdString(PrinterSettings{}.toJson().dump()),
            uR"({"kind":"system","printer_name":"","host":"","port":9100,"com_port":"","baud_rate":9600,)"
            uR"("paper_width_mm":58,"raster_receipt":true,"label_paper_width_mm":null,"receipt_layout":"list"})"_s);
        const PrinterSettings stored = PrinterSettings::fromJson(Json::parse(
            R"({"kind":"network","host":"h","port":9100,"label_paper_width_mm":58.9,"receipt_layout":"table"})"));
        // The label width is cut like the paper width: 58.9 becomes 58.
        QCOMPARE(stored.labelPaperWidthMm, 58);
        // Switching kind keeps what belongs to the other kinds.
        const PrinterSettings serial = stored.copyWith({.kind = PrinterKind::serial, .comPort = u"COM1"_s});
        QCOMPARE(serial.host, u"h"_s);
        QCOMPARE(serial.port, 9100);
        QCOMPARE(serial.labelPaperWidthMm, 58);
        // Writing and reading back gives an equal value, including the network fields that the
        // serial kind does not use.
        QCOMPARE(PrinterSettings::fromJson(serial.toJson()), serial);
    }

    void controllerSavesToTheStore() {
        shoptest::Rig rig;
        auto& controller = rig.container().notifier(printerSettingsProvider);
        QCOMPARE(rig.container().read(printerSettingsProvider), PrinterSettings{});
        const PrinterSettings next = PrinterSettings{}.copyWith({.kind = PrinterKind::network, .host = u"10.1.1.1"_s});
        // The save reports success as a value; the provider and the store are then checked
        // separately, since both have to hold the new settings.
        QVERIFY(rig.run(controller.save(next)).value());
        QCOMPARE(rig.container().read(printerSettingsProvider), next);
        QCOMPARE(PrinterSettings::load(rig.store()), next);
        // What a restart reads.
        rig.start();
        // Read through container() again after the restart, so the value has to come from the
        // store and not from the earlier controller.
        QCOMPARE(rig.container().read(printerSettingsProvider), next);
    }
};

BEXLORA_TEST(PrinterSettingsTest)
#include "printer_settings_test.moc"
