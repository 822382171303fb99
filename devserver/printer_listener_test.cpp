// The demo's stand-in network printer: what a job sends is logged as hex, offsets running on
// across the chunks of one job.
#include "devserver/printer_listener.h"

#include "core/network/network_test_support.h"
#include "core/printer/transport/printer_transport.h"
#include "testkit/pump.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class PrinterListenerTest : public QObject {
    Q_OBJECT
private slots:
    void hexLinesShowOffsetsBytesAndText() {
        // Offset 16 prints as 00000010. The escape byte and the newline are not printable and show
        // as dots.
        QCOMPARE(devserver::PrinterListener::hexLines(QByteArray("\x1b@Chek\n", 7), 16),
                 u"00000010  "_s + u"1b 40 43 68 65 6b 0a"_s.leftJustified(47) + u"  .@Chek.\n"_s);
        // The 17th byte spills onto a second line.
        QCOMPARE(devserver::PrinterListener::hexLines(QByteArray(17, 'a')).count(u'\n'), 2);
    }

    void aJobIsLoggedWhole() {
        QString log;
        QTextStream out(&log);
        devserver::PrinterListener listener(out);
        QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
        ManualClock clock;
        NetworkPrinterTransport printer(clock, u"127.0.0.1"_s, listener.port());
        // 2 command bytes and 40 of text make the 42 expected in the closing line.
        const QByteArray bytes = QByteArray("\x1b@") + QByteArray(40, 'x');
        QCOMPARE(nettest::finish(printer.send(bytes), clock).value(), PrintOutcome());
        // The closing line is written on disconnect, which may come after the transport reports
        // success.
        QVERIFY(testkit::waitFor([&] { return log.contains(u"ended"_s); }));
        QVERIFY2(log.contains(u"job 1 ended, 42 bytes"_s), qPrintable(log));
        // With the job logged as one chunk, its third line starts at byte 32, hex 20, and holds
        // the last ten bytes.
        QVERIFY(log.contains(u"00000020  78 78"_s));
    }
};

BEXLORA_TEST(PrinterListenerTest)
#include "printer_listener_test.moc"
