#include "core/network/file_download.h"
#include "core/network/transport.h"

#include "testkit/pump.h"
#include "testkit/test_registry.h"

#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QtTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {
namespace watchdogtest {

// Ends as Qt's own replies do on abort(): finished() is emitted inside abort(), and abort() goes
// on using the reply afterwards. Whoever resumes there and deletes the reply or its manager
// leaves abort() on freed memory.
class AbortingReply : public QNetworkReply {
public:
    AbortingReply(const QNetworkRequest& request, QObject* parent) : QNetworkReply(parent) {
        setRequest(request);
        setUrl(request.url());
        open(QIODevice::ReadOnly);
    }
    void abort() override {
        if (isFinished()) return;
        ++insideAbort;
        setError(OperationCanceledError, u"Operation canceled"_s);
        setFinished(true);
        emit errorOccurred(OperationCanceledError);
        emit finished();
        --insideAbort;
    }
    qint64 bytesAvailable() const override { return 0; }
    static inline int insideAbort = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
};

class AbortingNetwork : public QNetworkAccessManager {
protected:
    QNetworkReply* createRequest(Operation, const QNetworkRequest& request, QIODevice*) override {
        return new AbortingReply(request, this);
    }
};

enum class Caller { transport, download };

// Runs the caller's request against a reply that never answers, cancels it, and notes whether
// the caller's awaiting coroutine was resumed inside abort().
std::optional<bool> resumedInsideAbort(Caller caller) {
    AbortingNetwork network;
    ManualClock clock;
    QTemporaryDir dir;
    CancelToken token;
    auto seen = std::make_shared<std::optional<bool>>();
    auto run = [](QCoro::Task<void> work, std::shared_ptr<std::optional<bool>> seen) -> QCoro::Task<void> {
        co_await std::move(work);
        *seen = AbortingReply::insideAbort > 0;
    };
    QCoro::Task<void> work = [&]() -> QCoro::Task<void> {
        if (caller == Caller::transport) {
            network::Exchange ex;
            ex.method = "POST";
            ex.url = QUrl(u"http://127.0.0.1:9/api/x"_s);
            ex.body = Json{{"a", 1}};
            ex.cancel = token;
            return [](QNetworkAccessManager& n, Clock& c, network::Exchange e) -> QCoro::Task<void> {
                co_await network::perform(n, c, std::move(e));
            }(network, clock, std::move(ex));
        }
        network::DownloadRequest request;
        request.url = QUrl(u"http://127.0.0.1:9/file.bin"_s);
        request.targetPath = dir.filePath(u"file.bin"_s);
        request.cancel = token;
        return [](QNetworkAccessManager& n, Clock& c, network::DownloadRequest r) -> QCoro::Task<void> {
            co_await network::downloadToFile(n, c, std::move(r));
        }(network, clock, std::move(request));
    }();
    QCoro::Task<void> running = run(std::move(work), seen);
    testkit::settle();
    token.cancel();
    testkit::waitFor([&] { return seen->has_value(); });
    return *seen;
}

}  // namespace watchdogtest
}  // namespace

Q_DECLARE_METATYPE(watchdogtest::Caller)

class ReplyWatchdogTest : public QObject {
    Q_OBJECT
private slots:
    // A request broken off by the watchdog hands its end on from the event loop, so the caller
    // may drop the reply and its manager at once (as the plain download does).
    void anAbortedReplyEndsOutsideAbort_data() {
        QTest::addColumn<watchdogtest::Caller>("caller");
        QTest::newRow("transport") << watchdogtest::Caller::transport;
        QTest::newRow("file download") << watchdogtest::Caller::download;
    }
    void anAbortedReplyEndsOutsideAbort() {
        QFETCH(watchdogtest::Caller, caller);
        const std::optional<bool> inside = watchdogtest::resumedInsideAbort(caller);
        QVERIFY(inside.has_value());
        QVERIFY(!*inside);
    }
};

BEXLORA_TEST(ReplyWatchdogTest)
#include "reply_watchdog_test.moc"
