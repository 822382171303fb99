/*
 * Checks on local sockets when a failed request is reported as uncertain. A small server reads a
 * request whole, counts it and resets the connection, so the client fails after the service had
 * everything. A write treated so must arrive once and be uncertain; a refused write and a lost
 * read must not be uncertain. Each exchange is run to its end by nettest::finish, and
 * ApiClient::failureOf turns the response into the failure whose flag is checked.
 */
#include "core/network/api_client.h"
#include "core/network/transport.h"

#include "network_test_support.h"
#include "testkit/fake_service.h"
#include "testkit/pump.h"
#include "testkit/test_registry.h"

#include <QtCore/QTemporaryFile>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QtTest>

#include <sys/socket.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
namespace writeoncetest {

// Reads each request to its end, counts it (as a service would record it), and resets the
// connection before a byte of an answer.
struct RecordAndReset {
    // Listens on a free loopback port. Check ok before using url(), since the port is 0 when
    // listening failed.
    RecordAndReset() {
        ok = server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket* peer = server.nextPendingConnection()) {
                // A request can arrive in several pieces, so each connection collects its own
                // bytes; the handler's copy of the pointer keeps the buffer between calls.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(peer, &QTcpSocket::readyRead, peer, [this, peer, buffer] {
                    *buffer += peer->readAll();
                    const qsizetype head = buffer->indexOf("\r\n\r\n");
                    if (head < 0) return;
                    // Stays 0 when no length is sent, so a GET is complete at its blank line.
                    qsizetype length = 0;
                    // The 15 skipped characters are "content-length:", so "Content-Length: 17"
                    // gives 17.
                    for (const QByteArray& line : buffer->first(head).split('\n'))
                        if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
                    // The 4 is the blank line's "\r\n\r\n": with head at 120 and a length of 17,
                    // the request is whole at 141 bytes.
                    if (buffer->size() < head + 4 + length) return;
                    ++recorded;
                    // Lingering for zero seconds makes the close send a reset instead of an
                    // orderly end. It must be set before abort(), which gives up the descriptor.
                    const linger reset{1, 0};
                    ::setsockopt(int(peer->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                    peer->abort();
                });
            }
        });
    }
    QUrl url() const { return QUrl(u"http://127.0.0.1:"_s + QString::number(server.serverPort()) + u"/api/x"_s); }

    QTcpServer server;
    int recorded = 0;
    bool ok = false;
};

}  // namespace writeoncetest
}  // namespace

class WriteOnceTest : public QObject {
    Q_OBJECT
private slots:
    // Qt sends a request again when its connection closed before any answer; a write goes out
    // once, and its failure says that the service may have recorded it.
    void aWriteWhoseAnswerIsLostGoesOutOnce_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("body");  // 0 none, 1 JSON, 2 form with a file
        QTest::newRow("POST with JSON") << QByteArray("POST") << 1;
        QTest::newRow("POST with a form") << QByteArray("POST") << 2;
        QTest::newRow("PUT with JSON") << QByteArray("PUT") << 1;
        QTest::newRow("DELETE") << QByteArray("DELETE") << 0;
    }
    void aWriteWhoseAnswerIsLostGoesOutOnce() {
        QFETCH(QByteArray, method);
        QFETCH(int, body);
        writeoncetest::RecordAndReset server;
        QVERIFY(server.ok);
        QTemporaryFile file;
        QVERIFY(file.open());
        // The form below gets only the file's name, so the bytes must be flushed to disk to be
        // found there.
        file.write(QByteArray(5000, 'p'));
        file.flush();
        ManualClock clock;
        QNetworkAccessManager network;
        network::Exchange ex;
        ex.method = method;
        ex.url = server.url();
        if (body == 1) ex.body = Json{{"amount", "1500"}};
        if (body == 2) ex.body = MultipartForm().add(u"note"_s, u"x"_s).addFilePath(u"image"_s, file.fileName());
        const auto response = nettest::finish(network::perform(network, clock, ex), clock);
        QVERIFY(response);
        // Gives a second sending the chance to arrive before the count is read.
        testkit::settle();
        QCOMPARE(server.recorded, 1);
        QVERIFY(!response->isSuccess());
        const ApiFailure failure = ApiClient::failureOf(*response);
        QCOMPARE(failure.kind, ApiFailureKind::network);
        QVERIFY(failure.uncertain);
    }

    // A write that never reached the service, and a read, are plain failures.
    void aFailureThatCannotHaveRecordedIsCertain() {
        // Nobody accepts on this port, so the POST cannot have been recorded.
        const quint16 port = testkit::FakeService::refusingPort();
        ManualClock clock;
        QNetworkAccessManager network;
        network::Exchange ex;
        ex.method = "POST";
        ex.url = QUrl(u"http://127.0.0.1:"_s + QString::number(port) + u"/api/x"_s);
        ex.body = Json{{"amount", "1500"}};
        const auto refused = nettest::finish(network::perform(network, clock, ex), clock);
        QVERIFY(refused);
        QVERIFY(!ApiClient::failureOf(*refused).uncertain);

        writeoncetest::RecordAndReset server;
        QVERIFY(server.ok);
        network::Exchange read;
        read.method = "GET";
        read.url = server.url();
        const auto lost = nettest::finish(network::perform(network, clock, read), clock);
        QVERIFY(lost);
        // At least one, not exactly one: Qt may repeat a read, which is harmless because it
        // records nothing.
        QVERIFY(server.recorded >= 1);
        QVERIFY(!ApiClient::failureOf(*lost).uncertain);
    }
};

BEXLORA_TEST(WriteOnceTest)
#include "write_once_test.moc"
