#pragma once
// The fake of the online service: an HTTP server on a loopback port whose answers are scripted
// per route (method and path) and which keeps a log of the requests that arrived. Tests run it
// in-process; the demo server runs it with the demo data set installed.
#include "shared/models/json.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QHostAddress>

#include <functional>
#include <memory>

class Clock;

namespace devserver {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One request as it arrived.
struct Request {
    QByteArray method;  // upper case: "GET", "POST", ...
    QString path;       // percent-encoded as sent, without the leading "/"
    QUrlQuery query;
    HeaderList headers;
    QByteArray body;
    QHash<QString, QString> params;  // the "{name}" segments of the matched route, decoded

    // Header value by case-insensitive name; empty when absent.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
    QString queryValue(const QString& key) const;
    // The body decoded as JSON; null when it is empty or not JSON.
    Json json() const;
};

// One scripted answer.
struct Reply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    HeaderList headers;
    qint64 delayMs = 0;   // answered after this long on the server's clock
    bool hangUp = false;  // the connection breaks off in the middle of the answer

    static Reply json(int status, const Json& body);
    static Reply text(int status, QByteArray body, QByteArray contentType = "text/plain; charset=utf-8");
    static Reply empty(int status);
    static Reply redirect(int status, QByteArray location);
    static Reply disconnect();

    Reply after(qint64 ms) const;
    Reply withHeader(QByteArray name, QByteArray value) const;
};

using Handler = std::function<Reply(const Request&)>;

// Paths are matched after the desktop host's rewrite, so a route written "api/mobile/x"
// answers both "api/mobile/x" and "api/x". A segment "{name}" matches any one segment.
// The route added last wins, so a test can override a demo handler.
class FakeServer : public QObject {
    Q_OBJECT
public:
    explicit FakeServer(Clock& clock, QObject* parent = nullptr);
    ~FakeServer() override;

    // Listens on host:port; port 0 picks a free one. False when the port cannot be had.
    bool listen(const QHostAddress& host = QHostAddress(QHostAddress::LocalHost), quint16 port = 0);
    // Stops listening and drops open connections: later requests are refused.
    void close();
    quint16 port() const;
    // "http://<host>:<port>/".
    QString baseUrl() const;
    // The clock delayed answers run on, and the demo's "now" where a test moves time.
    Clock& clock() const;

    void handle(QByteArray method, const QString& pattern, Handler handler);
    void reply(QByteArray method, const QString& pattern, Reply reply);
    // Each request takes the next answer; the last one repeats.
    void sequence(QByteArray method, const QString& pattern, QList<Reply> replies);
    // The next count answers of requests this method and pattern match are worked out as usual
    // (the handler runs, so what was asked is done) and then cut off in the middle: the answer
    // of a request that was carried out is lost on its way back.
    void loseAnswers(QByteArray method, const QString& pattern, int count = 1);
    // The same, but the answer is held back for delayMs on the server's clock (past the client's
    // time-out): what was asked is done and the client hears nothing in time.
    void holdAnswers(QByteArray method, const QString& pattern, qint64 delayMs, int count = 1);
    // The same, but the client gets half of the answer worked out: its head and the first half
    // of its body, then a reset (as a proxy that breaks off mid-answer); or, asWhole, a complete
    // answer whose body is that first half (as one that cut the body and its length alike).
    enum class Half { thenReset, asWhole };
    void halveAnswers(QByteArray method, const QString& pattern, Half how, int count = 1);
    void removeRoute(QByteArrayView method, const QString& pattern);
    void clearRoutes();

    static constexpr qsizetype maxLoggedRequests = 10'000;
    // The log, oldest first (the latest maxLoggedRequests).
    QList<Request> requests() const;
    // The requests a route with this method and pattern would answer.
    QList<Request> requests(QByteArrayView method, const QString& pattern) const;
    int count(QByteArrayView method, const QString& pattern) const;
    void clearRequests();

    // Replies scheduled with a delay and not sent yet.
    int pendingReplies() const;

    // "api/mobile/x", "/api/x" -> "api/x": the form routes are compared in.
    static QString normalisedPath(QStringView path);

signals:
    void requestArrived(const devserver::Request& request);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace devserver
