#include "core/network/file_download.h"

#include "core/network/network_test_support.h"
#include "testkit/pump.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QtTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using network::DownloadOutcome;
using network::DownloadRequest;

namespace {
namespace filedltest {

// A loopback server that answers by hand: the test writes what the peer is sent, when it wants.
struct HandServer {
    HandServer() {
        ok = server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, &server,
                         [this] { peer = server.nextPendingConnection(); });
    }
    QUrl url() const { return QUrl(u"http://127.0.0.1:"_s + QString::number(server.serverPort()) + u"/file.bin"_s); }
    bool requestArrived() const { return peer && peer->bytesAvailable() > 0; }

    QTcpServer server;
    QPointer<QTcpSocket> peer;
    bool ok = false;
    // What the peer gets, and when, is the test's to say.
    testkit::HeldWork held{[this] { return peer ? 1 : 0; }};
};

// Runs the download in the background; the outcome is set when it ends.
std::shared_ptr<std::optional<DownloadOutcome>> start(QNetworkAccessManager& network, Clock& clock,
                                                      DownloadRequest request) {
    auto out = std::make_shared<std::optional<DownloadOutcome>>();
    auto relay = [](QCoro::Task<DownloadOutcome> t,
                    std::shared_ptr<std::optional<DownloadOutcome>> result) -> QCoro::Task<void> {
        DownloadOutcome value = co_await std::move(t);
        *result = std::move(value);
    };
    QCoro::Task<DownloadOutcome> task = network::downloadToFile(network, clock, std::move(request));
    QCoro::Task<void> running = relay(std::move(task), out);
    return out;
}

}  // namespace filedltest
}  // namespace

class FileDownloadTest : public QObject {
    Q_OBJECT
private slots:
    // The connect time-out runs until the answer begins, the receive time-out from the last
    // chunk; a cancel is no time-out and takes no time.
    void aStalledDownloadIsBrokenOff_data() {
        QTest::addColumn<QByteArray>("answer");  // what the server sends before it stalls
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("error");
        QTest::addColumn<qint64>("endsAtMs");
        const QByteArray head =
            "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: 10\r\n\r\n";
        QTest::newRow("no answer") << QByteArray() << false << u"timed out"_s << 15'000LL;
        QTest::newRow("stalls in the body") << head + "abc" << false << u"timed out"_s << 40'000LL;
        QTest::newRow("cancelled") << head + "abc" << true << u"cancelled"_s << 0LL;
    }
    void aStalledDownloadIsBrokenOff() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, cancel);
        QFETCH(QString, error);
        QFETCH(qint64, endsAtMs);
        filedltest::HandServer server;
        QVERIFY(server.ok);
        QTemporaryDir dir;
        ManualClock clock;
        QNetworkAccessManager network;
        DownloadRequest request;
        request.url = server.url();
        request.targetPath = dir.filePath(u"file.bin"_s);
        request.connectTimeoutMs = 15'000;
        request.receiveTimeoutMs = 40'000;
        CancelToken token = request.cancel;
        const qint64 start = clock.nowMs();
        const auto outcome = filedltest::start(network, clock, request);
        QVERIFY(testkit::waitFor([&] { return server.requestArrived(); }));
        server.peer->write(answer);
        if (cancel) {
            QVERIFY(testkit::waitFor([&] { return server.peer->bytesToWrite() == 0; }));
            testkit::settle();
            token.cancel();
        }
        QVERIFY(testkit::runUntil(clock, [&] { return outcome->has_value(); }));
        QVERIFY(!(*outcome)->ok);
        QVERIFY((*outcome)->webFailure);
        QCOMPARE((*outcome)->errorText, error);
        QCOMPARE((*outcome)->timedOut, !cancel);
        QCOMPARE(clock.nowMs() - start, endsAtMs);
    }

    // A download that outlives the container whose clock watches it (a list's pictures, a report
    // file) is broken off; the bytes that arrive afterwards touch no clock.
    void aDownloadOutlivingItsContainerIsBrokenOff() {
        filedltest::HandServer server;
        QVERIFY(server.ok);
        QTemporaryDir dir;
        const QString target = dir.filePath(u"file.bin"_s);
        auto tc = std::make_unique<testkit::TestContainer>();
        QNetworkAccessManager network;
        DownloadRequest request;
        request.url = server.url();
        request.targetPath = target;
        const auto outcome = filedltest::start(network, tc->clock(), request);
        QVERIFY(testkit::waitFor([&] { return server.requestArrived(); }));

        const QByteArray half(64 * 1024, 'x');
        server.peer->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                           QByteArray::number(2 * half.size()) + "\r\n\r\n" + half);
        QVERIFY(testkit::waitFor([&] { return server.peer->bytesToWrite() == 0; }));
        // Nothing shows at the target before the download is complete.
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(!outcome->has_value());

        tc.reset();
        server.peer->write(half);
        server.peer->disconnectFromHost();
        QVERIFY(testkit::waitFor([&] { return outcome->has_value(); }));
        QVERIFY(!(*outcome)->ok);
        QCOMPARE((*outcome)->errorText, u"cancelled"_s);
        QVERIFY(QDir(dir.path()).isEmpty());
    }
};

BEXLORA_TEST(FileDownloadTest)
#include "file_download_test.moc"
