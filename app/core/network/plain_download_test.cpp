/*
 * Runs plainDownload against real local servers: the rig's plain http service and a small https
 * server with a certificate made on the spot. The tests check the result together with its side
 * effects, namely the target file's contents, the requests that arrived, the log line and the time
 * passed on the rig's clock. Each test uses its own rig and temporary directory, so files and
 * counts start fresh.
 */
#include "core/network/plain_download.h"

#include "core/network/network_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QSslServer>
#include <QtNetwork/QSslSocket>
#include <QtTest/QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
namespace plaindltest {

// An https server on 127.0.0.1 with a throwaway certificate the test trusts: "/moved" answers
// with a redirect to the location it is given, anything else with a small body.
struct TlsServer {
    // Needs the openssl program to make the key and certificate. When that or reading the files
    // fails, it returns early and ok stays false, so a test must check ok before it uses url().
    explicit TlsServer(const QTemporaryDir& dir) {
        const QString key = dir.filePath(u"key.pem"_s);
        const QString cert = dir.filePath(u"cert.pem"_s);
        const int rc =
            QProcess::execute(u"openssl"_s, {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s,
                                             u"-keyout"_s, key, u"-out"_s, cert, u"-days"_s, u"2"_s, u"-subj"_s,
                                             u"/CN=127.0.0.1"_s, u"-addext"_s, u"subjectAltName=IP:127.0.0.1"_s});
        QFile certFile(cert);
        QFile keyFile(key);
        if (rc != 0 || !certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) return;
        const QSslCertificate certificate(&certFile, QSsl::Pem);
        QSslConfiguration server = QSslConfiguration::defaultConfiguration();
        server.setLocalCertificate(certificate);
        server.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem));
        tls.setSslConfiguration(server);
        QSslConfiguration client = QSslConfiguration::defaultConfiguration();
        // The certificate is self-signed, so it has to be added as an authority before a client
        // accepts it.
        client.addCaCertificate(certificate);
        // plainDownload makes its own manager and takes no TLS settings, so trust can reach it
        // only through the process-wide default, set before the download starts.
        QSslConfiguration::setDefaultConfiguration(client);
        QObject::connect(&tls, &QTcpServer::pendingConnectionAvailable, &tls, [this] {
            while (QTcpSocket* s = tls.nextPendingConnection()) {
                // One buffer per connection, shared with the handler: the request head may arrive
                // in several reads, and it is answered and counted only once its closing blank
                // line is in.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
                    buffer->append(s->readAll());
                    if (!buffer->contains("\r\n\r\n")) return;
                    ++requests;
                    if (buffer->startsWith("GET /moved"))
                        s->write("HTTP/1.1 302 Found\r\nLocation: " + location +
                                 "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    else
                        s->write("HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\nSAFE");
                    // Closes only after the pending bytes are written, so the answer above still
                    // goes out whole.
                    s->disconnectFromHost();
                });
            }
        });
        ok = tls.listen(QHostAddress::LocalHost);
    }
    // The port is picked by listen(), so the address is right only once ok is true. The path comes
    // without a leading slash.
    QString url(const QString& path) const { return u"https://127.0.0.1:%1/"_s.arg(tls.serverPort()) + path; }

    QSslServer tls;
    QByteArray location;
    int requests = 0;
    bool ok = false;
};

}  // namespace plaindltest
}  // namespace

class PlainDownloadTest : public QObject {
    Q_OBJECT
private slots:
    // Redirects are followed, but never from https down to plain http.
    void aRedirectIsNeverFollowedDownToPlainHttp() {
        nettest::Rig rig;
        // The body differs from the https server's "SAFE", so the file's contents show which
        // server it came from.
        rig.service.reply("GET", u"files/r.pdf"_s, testkit::Reply::text(200, "PLAIN", "application/pdf"));
        QTemporaryDir dir;
        plaindltest::TlsServer server(dir);
        QVERIFY(server.ok);

        // Up to https the redirect is followed: the server and its certificate work.
        server.location = server.url(u"file"_s).toUtf8();
        const QString safe = dir.filePath(u"safe.pdf"_s);
        const auto followed = rig.run(plainDownload(rig.clock, server.url(u"moved"_s), safe));
        QVERIFY(followed);
        QVERIFY(followed->isSuccess());
        QFile saved(safe);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("SAFE"));
        // One request for "/moved" and one for "/file": the redirect was really followed.
        QCOMPARE(server.requests, 2);

        // The same "/moved" now points at the rig's http service, so only the scheme of the
        // destination separates this case from the one that worked.
        server.location = (rig.service.baseUrl() + u"files/r.pdf"_s).toUtf8();
        // Refused, it leaves the file it would have replaced.
        const auto refused = rig.run(plainDownload(rig.clock, server.url(u"moved"_s), safe));
        QVERIFY(refused);
        QVERIFY(refused->isFailure());
        // A failed result alone would not show that the http address was left alone; the service's
        // count of 0 does.
        QCOMPARE(rig.service.count("GET", u"files/r.pdf"_s), 0);
        QFile kept(safe);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("SAFE"));
    }

    // The file is replaced only by a complete download: a refused one leaves what was there.
    void aFailedDownloadLeavesTheFileItWouldReplace() {
        nettest::Rig rig;
        rig.service.reply("GET", u"files/gone.pdf"_s, testkit::Reply::text(404, "NOT FOUND"));
        rig.service.reply("GET", u"files/new.pdf"_s, testkit::Reply::text(200, "NEW", "application/pdf"));
        QTemporaryDir dir;
        const QString target = dir.filePath(u"report.pdf"_s);
        auto contents = [&target] {
            QFile f(target);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
        };
        {
            // The inner block closes the file, which flushes "OLD" to disk before the download
            // starts.
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write("OLD") == 3);
        }
        // Must stand before the call. It also checks the log, since QtTest fails a test whose
        // expected message never comes.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: .*files/gone.pdf -> 404"_s));
        const auto failed = rig.run(plainDownload(rig.clock, rig.service.baseUrl() + u"files/gone.pdf"_s, target));
        QVERIFY(failed && failed->isFailure());
        QCOMPARE(failed->failure().statusCode, 404);
        QCOMPARE(contents(), QByteArray("OLD"));
        // The old report is the only file left, so the failed download leaves no partial file
        // beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"report.pdf"_s});

        const auto replaced = rig.run(plainDownload(rig.clock, rig.service.baseUrl() + u"files/new.pdf"_s, target));
        QVERIFY(replaced && replaced->isSuccess());
        QCOMPARE(contents(), QByteArray("NEW"));
    }

    // A stall fails as the REST client's own time-out does: kind timeout, after its connect
    // time-out.
    void aStalledDownloadFailsAsATimeOut() {
        nettest::Rig rig;
        // The answer is due one millisecond after the connect time-out, so the time-out comes
        // first.
        rig.service.reply(
            "GET", u"files/slow.pdf"_s,
            testkit::Reply::text(200, "LATE", "application/pdf").after(RequestClient::timeouts.connectMs + 1));
        QTemporaryDir dir;
        // The lone "-" stands where a status would be: no answer had come.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: .*files/slow.pdf -> - timed out$"_s));
        const qint64 start = rig.clock.nowMs();
        const auto r =
            rig.run(plainDownload(rig.clock, rig.service.baseUrl() + u"files/slow.pdf"_s, dir.filePath(u"slow.pdf"_s)));
        QVERIFY(r && r->isFailure());
        QCOMPARE(r->failure(), ApiFailure::timeoutFailure());
        // The rig's clock also drives the download, so the wait can be compared exactly rather
        // than within a tolerance.
        QCOMPARE(rig.clock.nowMs() - start, RequestClient::timeouts.connectMs);
    }
};

BEXLORA_TEST(PlainDownloadTest)
#include "plain_download_test.moc"
