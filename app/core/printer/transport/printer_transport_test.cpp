// The transports against real peers on this machine: a loopback TCP listener, a socat
// pseudo-terminal pair for a serial port, and a CUPS server of the test's own with a raw queue
// whose device is a loopback socket the test listens on.
#include "core/printer/transport/printer_transport.h"

#include "core/network/network_test_support.h"
#include "core/printer/printer_test_support.h"
#include "core/printer/receipt_escpos_builder.h"
#include "core/printer/receipt_models.h"
#include "core/printer/test_receipt_sample.h"
#include "core/printer/transport/windows_printing.h"
#include "testkit/fake_service.h"
#include "testkit/pump.h"
#include "testkit/test_registry.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <thread>

using namespace Qt::StringLiterals;

namespace {

// A receipt's bytes, as the printers get them.
QByteArray transportReceiptBytes() {
    const TestReceiptTexts texts = testReceiptTexts();
    const ReceiptData sample =
        TestReceiptSample::build(QDateTime(QDate(2026, 3, 5), QTime(14, 30)), texts.title, texts.paperWidth, 58);
    return ReceiptEscposBuilder::build(sample, 58, receiptPrintTexts()).bytes;
}

// Accepts connections and keeps what each sent until it hung up.
class TransportSink : public QObject {
public:
    explicit TransportSink(bool reads = true) : reads_(reads) {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                ++accepted;
                if (!reads_) {
                    // Take nothing: the sender's bytes pile up until its flush limit.
                    s->setReadBufferSize(1);
                    held_.push_back(s);
                    continue;
                }
                connect(s, &QTcpSocket::readyRead, this, [this, s] { received += s->readAll(); });
                connect(s, &QTcpSocket::disconnected, this, [this, s] {
                    received += s->readAll();
                    ++closed;
                    s->deleteLater();
                });
            }
        });
    }
    quint16 port() const { return server_.serverPort(); }

    QByteArray received;
    int accepted = 0;
    int closed = 0;

private:
    bool reads_;
    QTcpServer server_;
    QList<QTcpSocket*> held_;
    // A sink that takes nothing holds whatever is sent to it until the sender gives up.
    testkit::HeldWork holding_{[this] { return reads_ ? 0 : testkit::HeldWork::all; }};
};

// A free port for a listener of the test's own.
quint16 freePort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 port = s.serverPort();
    s.close();
    return port;
}

// A CUPS server in a folder of its own, listening on a loopback port; its one raw queue
// "bexraw" prints to socket://127.0.0.1:<devicePort>, or holds its jobs when stopped.
class TestCupsd {
public:
    explicit TestCupsd(quint16 devicePort, bool stopped = false) {
        const QString cupsd = QStandardPaths::findExecutable(u"cupsd"_s, {u"/usr/sbin"_s, u"/usr/local/sbin"_s});
        if (cupsd.isEmpty() || !dir_.isValid()) {
            why = u"cupsd is not installed"_s;
            return;
        }
        port = freePort();
        const QString root = dir_.path();
        // The backends run as an unprivileged user, who must reach the spool folders.
        QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                        QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                        QFileDevice::ExeOther);
        for (const char* sub : {"etc", "spool", "cache", "state", "log"}) QDir(root).mkpath(QString::fromLatin1(sub));
        write(u"etc/cupsd.conf"_s,
              u"Listen 127.0.0.1:%1\nLogLevel warn\nBrowsing No\nDefaultAuthType None\n"
              u"<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
              u"<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n"
              u"  </Limit>\n</Policy>\n"_s.arg(port));
        QString files =
            u"ServerRoot %1/etc\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
            u"TempDir %1/spool\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
            u"ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
            u"FileDevice No\nSandboxing Relaxed\n"_s.arg(root);
        // Unprivileged, the server runs the backends as the test's own user.
        if (::geteuid() != 0) files += u"User %1\n"_s.arg(QString::fromLocal8Bit(qgetenv("USER")));
        write(u"etc/cups-files.conf"_s, files);
        write(u"etc/printers.conf"_s,
              u"<Printer bexraw>\nInfo raw test queue\nDeviceURI socket://127.0.0.1:%1\n"
              u"State %2\nAccepting Yes\n</Printer>\n"_s.arg(devicePort)
                  .arg(stopped ? u"Stopped"_s : u"Idle"_s));
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(cupsd,
                       {u"-f"_s, u"-c"_s, root + u"/etc/cupsd.conf"_s, u"-s"_s, root + u"/etc/cups-files.conf"_s});
        if (!process_.waitForStarted(5000)) {
            why = u"cupsd did not start"_s;
            return;
        }
        const bool up = testkit::waitFor(
            [this] {
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, port);
                return probe.waitForConnected(100) || process_.state() == QProcess::NotRunning;
            },
            10000);
        if (!up || process_.state() == QProcess::NotRunning)
            why = u"cupsd did not listen: "_s + QString::fromLocal8Bit(process_.readAll()) + errorLog();
    }
    ~TestCupsd() {
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(2000);
        // The spooler calls keep a connection per thread, to the server that thread first met:
        // the workers end with this server, so that the next test's calls reach its own.
        QThreadPool::globalInstance()->waitForDone();
    }
    QString errorLog() const {
        QFile f(dir_.filePath(u"log/error_log"_s));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }

    QString why;  // empty when the server runs
    quint16 port = 0;

private:
    void write(const QString& name, const QString& text) {
        QFile f(dir_.filePath(name));
        if (f.open(QIODevice::WriteOnly)) f.write(text.toUtf8());
    }
    QTemporaryDir dir_;
    QProcess process_;
};

// socat's two linked pseudo-terminals: what is written to one is read from the other.
class PtyPair {
public:
    PtyPair() {
        a = dir_.filePath(u"a"_s);
        b = dir_.filePath(u"b"_s);
        process_.start(u"socat"_s, {u"-d"_s, u"pty,raw,echo=0,link="_s + a, u"pty,raw,echo=0,link="_s + b});
        ready = process_.waitForStarted(5000) &&
                testkit::waitFor([this] { return QFile::exists(a) && QFile::exists(b); }, 5000);
    }
    ~PtyPair() {
        process_.terminate();
        if (!process_.waitForFinished(3000)) process_.kill();
        process_.waitForFinished(2000);
    }
    bool ready = false;
    QString a;
    QString b;

private:
    QTemporaryDir dir_;
    QProcess process_;
};

}  // namespace

class PrinterTransportTest : public QObject {
    Q_OBJECT
private slots:
    void tcpDeliversExactlyTheReceipt() {
        ManualClock clock;
        TransportSink sink;
        const QByteArray bytes = transportReceiptBytes();
        QVERIFY(bytes.size() > 100);
        NetworkPrinterTransport transport(clock, u"127.0.0.1"_s, sink.port());
        QCOMPARE(nettest::finish(transport.send(bytes), clock).value(), PrintOutcome());
        QVERIFY(testkit::waitFor([&] { return sink.closed == 1; }));
        QCOMPARE(sink.received, bytes);
        QCOMPARE(sink.accepted, 1);
    }

    void tcpPeerThatNeverReadsFailsTheWrite() {
        ManualClock clock;
        TransportSink sink(false);
        NetworkTimings timings;
        timings.flushMs = 300;
        NetworkPrinterTransport transport(clock, u"127.0.0.1"_s, sink.port(), timings);
        // Far more than the loopback socket buffers hold.
        const QByteArray bytes(64 * 1024 * 1024, '\x1b');
        const PrintOutcome outcome = nettest::finish(transport.send(bytes), clock).value();
        QVERIFY(outcome);
        QCOMPARE(outcome->code, u"write_failed"_s);
        QVERIFY2(outcome->detail.contains(u"unsent"_s), qPrintable(outcome->detail));
    }

    // Handing the stream to the kernel is not printing it: the peer must take every byte.
    void tcpPrinterThatDoesNotTakeTheBytesFails_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("detail");
        // Far less than our own socket buffers hold, far more than the printer's.
        QTest::newRow("never reads") << int(printertest::BadPrinter::neverReads) << 256 * 1024
                                     << u"not taken by the printer"_s;
        QTest::newRow("resets after 64 bytes")
            << int(printertest::BadPrinter::resetsAfter64) << int(transportReceiptBytes().size()) << u"reset"_s;
    }
    void tcpPrinterThatDoesNotTakeTheBytesFails() {
        QFETCH(int, mode);
        QFETCH(int, size);
        printertest::BadPrinter printer{printertest::BadPrinter::Mode(mode)};
        QVERIFY(printer.port() != 0);
        ManualClock clock;
        NetworkTimings timings;
        timings.flushMs = 300;
        NetworkPrinterTransport transport(clock, u"127.0.0.1"_s, printer.port(), timings);
        const QByteArray bytes = transportReceiptBytes().leftJustified(size, '\n');
        const PrintOutcome outcome = nettest::finish(transport.send(bytes), clock).value();
        QVERIFY(outcome);
        QCOMPARE(outcome->code, u"write_failed"_s);
        QFETCH(QString, detail);
        QVERIFY2(outcome->detail.contains(detail), qPrintable(outcome->detail));
    }

    // A printer that never answers the handshake fails at the connect limit, not at the far
    // longer one for the bytes.
    void tcpPrinterThatNeverAnswersFailsAtTheConnectLimit() {
        printertest::BadPrinter printer{printertest::BadPrinter::neverAccepts};
        QVERIFY(printer.port() != 0);
        ManualClock clock;
        NetworkTimings timings;
        QVERIFY(timings.connectMs < timings.flushMs);
        NetworkPrinterTransport transport(clock, u"127.0.0.1"_s, printer.port(), timings);
        const qint64 start = clock.nowMs();
        const PrintOutcome outcome = nettest::finish(transport.send("\x1b@"), clock).value();
        QVERIFY(outcome);
        QCOMPARE(outcome->code, u"connect_failed"_s);
        QCOMPARE(clock.nowMs() - start, qint64(timings.connectMs));
    }

    void tcpFailsToConnect_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("code");
        QTest::newRow("nothing listening") << u"127.0.0.1"_s << int(testkit::FakeService::refusingPort()) << u"connect_failed"_s;
        QTest::newRow("blank host") << u"  "_s << 9100 << u"not_configured"_s;
        QTest::newRow("port cut to 16 bits") << u"127.0.0.1"_s << 65536 + 9100 << u"not_configured"_s;
    }
    void tcpFailsToConnect() {
        QFETCH(QString, host);
        QFETCH(int, port);
        ManualClock clock;
        // The 16-bit cut of the last row would reach this listener.
        TransportSink sink;
        NetworkPrinterTransport transport(clock, host, port);
        const PrintOutcome outcome = nettest::finish(transport.send("\x1b@"), clock).value();
        QVERIFY(outcome);
        QTEST(outcome->code, "code");
        QCOMPARE(sink.accepted, 0);
    }

    void serialWritesAtTheChosenBaudRate() {
        PtyPair pty;
        if (!pty.ready) QSKIP("socat is not installed (scripts/setup installs it)");
        const int reader = ::open(QFile::encodeName(pty.b).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
        QVERIFY(reader >= 0);
        ManualClock clock;
        const QByteArray bytes = transportReceiptBytes();
        SerialPortTransport transport(clock, u" "_s + pty.a + u" "_s, 19200);
        QCOMPARE(nettest::finish(transport.send(bytes), clock).value(), PrintOutcome());
        QByteArray received;
        testkit::waitFor([&] {
            char buffer[4096];
            const ssize_t n = ::read(reader, buffer, sizeof buffer);
            if (n > 0) received.append(buffer, n);
            return received.size() >= bytes.size();
        });
        ::close(reader);
        QCOMPARE(received, bytes);

        // The line settings stay on the terminal after the port closed.
        const int port = ::open(QFile::encodeName(pty.a).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
        QVERIFY(port >= 0);
        termios line{};
        QCOMPARE(::tcgetattr(port, &line), 0);
        ::close(port);
        QCOMPARE(cfgetospeed(&line), speed_t(B19200));
        QCOMPARE(line.c_cflag & CSIZE, tcflag_t(CS8));
        QCOMPARE(line.c_cflag & PARENB, tcflag_t(0));
        QCOMPARE(line.c_cflag & CSTOPB, tcflag_t(0));
    }

    void serialFailsWhenTheOtherEndLeaves() {
        int master = -1;
        int slave = -1;
        char name[128] = {};
        QCOMPARE(::openpty(&master, &slave, name, nullptr, nullptr), 0);
        ::close(slave);
        ManualClock clock;
        SerialPortTransport transport(clock, QString::fromLocal8Bit(name), 9600);
        // More than the terminal buffers, so the writer is still at it when the other end leaves.
        const QByteArray bytes(1024 * 1024, 'x');
        std::thread leaving([master] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ::close(master);
        });
        const PrintOutcome outcome = nettest::finish(transport.send(bytes), clock).value();
        leaving.join();
        QVERIFY(outcome);
        QCOMPARE(outcome->code, u"write_failed"_s);
    }

    void serialFailures() {
        ManualClock clock;
        SerialPortTransport blank(clock, u"  "_s, 9600);
        QCOMPARE(nettest::finish(blank.send("x"), clock).value()->code, u"not_configured"_s);
        SerialPortTransport missing(clock, u"/dev/bexlora-no-such-port"_s, 9600);
        const PrintOutcome outcome = nettest::finish(missing.send("x"), clock).value();
        QVERIFY(outcome);
        QCOMPARE(outcome->code, u"open_failed"_s);
        QVERIFY(outcome->detail.contains(u"bexlora-no-such-port"_s));
    }

    void spoolerDeliversTheReceiptThroughCups() {
        TransportSink device;
        TestCupsd cups(device.port());
        if (!cups.why.isEmpty()) QSKIP(qPrintable(cups.why));
        qputenv("CUPS_SERVER", "127.0.0.1:" + QByteArray::number(cups.port));
        ManualClock clock;

        QCOMPARE(nettest::finish(SpoolerTransport::listPrinters(clock), clock).value(), QStringList{u"bexraw"_s});
        const QByteArray bytes = transportReceiptBytes();
        SpoolerTransport transport(clock, u"bexraw"_s, u"Bexlora"_s);
        QCOMPARE(nettest::finish(transport.send(bytes), clock).value(), PrintOutcome());
        QVERIFY2(testkit::waitFor([&] { return device.closed == 1; }, 20000), qPrintable(cups.errorLog()));
        QCOMPARE(device.received, bytes);

        SpoolerTransport missing(clock, u"no-such-queue"_s, u"Bexlora"_s);
        const PrintOutcome outcome = nettest::finish(missing.send(bytes), clock).value();
        QVERIFY(outcome);
        QCOMPARE(outcome->code, u"open_failed"_s);
        QVERIFY(outcome->detail.contains(u"no-such-queue"_s));
        SpoolerTransport unnamed(clock, QString(), u"Bexlora"_s);
        QCOMPARE(nettest::finish(unnamed.send(bytes), clock).value()->code, u"not_configured"_s);
        qunsetenv("CUPS_SERVER");
    }

    void spoolerSaysQueuedWhileTheQueueIsStopped() {
        TransportSink device;
        TestCupsd cups(device.port(), true);
        if (!cups.why.isEmpty()) QSKIP(qPrintable(cups.why));
        qputenv("CUPS_SERVER", "127.0.0.1:" + QByteArray::number(cups.port));
        ManualClock clock;
        SpoolerTransport transport(clock, u"bexraw"_s, u"Bexlora"_s);
        const PrintOutcome outcome = nettest::finish(transport.send(transportReceiptBytes()), clock).value();
        qunsetenv("CUPS_SERVER");
        QVERIFY(outcome);
        QCOMPARE(outcome->code, u"queued"_s);
        QVERIFY(outcome->queued());
        QCOMPARE(device.accepted, 0);
    }

    void portsListInNaturalOrder() {
        QCOMPARE(winprint::sortPortNames({"COM10", "COM2", "COM1", "COM2", ""}),
                 (std::vector<std::string>{"COM1", "COM2", "COM10"}));
        QCOMPARE(winprint::sortPortNames({"ttyUSB1", "ttyS0", "ttyS12"}),
                 (std::vector<std::string>{"ttyS0", "ttyUSB1", "ttyS12"}));
    }

#ifdef __linux__
    // The ports of a /sys/class/tty: a tty with a device behind it, whatever its driver; the
    // consoles and pseudo-terminals without one are no ports, Bluetooth ones are; a legacy 8250
    // slot only when its chip answers (a file that is no tty never does).
    void ttyPortsAreTheDevicesBehindTheTtys() {
        QTemporaryDir root;
        QDir dir(root.path());
        auto tty = [&](const QString& name, const QString& driver) {
            QVERIFY(dir.mkpath(u"tty/"_s + name));
            if (driver.isNull()) return;
            QVERIFY(dir.mkpath(u"tty/"_s + name + u"/device"_s));
            if (driver.isEmpty()) return;
            QVERIFY(dir.mkpath(u"drivers/"_s + driver));
            QVERIFY(QFile::link(dir.filePath(u"drivers/"_s + driver),
                                dir.filePath(u"tty/"_s + name + u"/device/driver"_s)));
        };
        tty(u"ttyUSB3"_s, u"ftdi_sio"_s);
        tty(u"ttyACM2"_s, u""_s);
        tty(u"ttyS0"_s, u"port"_s);
        tty(u"ttyS1"_s, u"serial8250"_s);
        tty(u"tty5"_s, QString());
        tty(u"ptmx"_s, QString());
        tty(u"rfcomm1"_s, QString());
        QVERIFY(dir.mkpath(u"dev"_s));
        QFile notATty(dir.filePath(u"dev/ttyS1"_s));
        QVERIFY(notATty.open(QIODevice::WriteOnly));
        notATty.close();
        QCOMPARE(winprint::listTtyPorts(dir.filePath(u"tty"_s).toStdString(), dir.filePath(u"dev"_s).toStdString()),
                 (std::vector<std::string>{"ttyS0", "rfcomm1", "ttyACM2", "ttyUSB3"}));
        QVERIFY(winprint::listTtyPorts(dir.filePath(u"none"_s).toStdString(), "/dev").empty());
    }
#endif

    void errorText() {
        QCOMPARE((PrinterError{u"write_failed"_s, {}}).toString(), u"PrinterException(write_failed)"_s);
        QCOMPARE((PrinterError{u"open_failed"_s, u"OpenPrinter(\"X\") error 5"_s}).toString(),
                 u"PrinterException(open_failed): OpenPrinter(\"X\") error 5"_s);
    }
};

BEXLORA_TEST(PrinterTransportTest)
#include "printer_transport_test.moc"
