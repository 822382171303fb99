/*
 * Runs a scripted HTTP server whose routes can be replaced, delayed, cut short or broken off while
 * it runs. No route is registered with QHttpServer itself, so its missing-handler callback
 * receives each request and does the routing here. There a request is copied, matched, logged and
 * signalled, then its handler runs, and a planned loss may spoil the result before it is written
 * straight to the socket. Delayed answers wait in a map until the clock fires. Routes, losses and
 * the log are separate from the listening state: close() leaves them in place.
 */
#include "devserver/fake_server.h"

#include "core/time/clock.h"

#include <QtCore/QPointer>
#include <QtHttpServer/QHttpServer>
#include <QtHttpServer/QHttpServerRequest>
#include <QtHttpServer/QHttpServerResponder>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

#include <algorithm>

#include "shared/models/json_io.h"

#include <map>
#include <optional>

using namespace Qt::StringLiterals;

namespace devserver {

// ---- Request ----

QByteArray Request::header(QByteArrayView name) const {
    // The first header of that name wins. A missing header and one with an empty value both give
    // an empty array; hasHeader() tells them apart.
    for (const auto& [key, value] : headers)
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

bool Request::hasHeader(QByteArrayView name) const {
    for (const auto& h : headers)
        if (QByteArrayView(h.first).compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString Request::queryValue(const QString& key) const { return query.queryItemValue(key, QUrl::FullyDecoded); }

// Never throws on bad input: an empty body, malformed JSON and a literal null all come back as a
// null value, so a handler can't tell these three apart from the result alone.
Json Request::json() const {
    if (body.isEmpty()) return nullptr;
    Json value = Json::parse(body.begin(), body.end(), nullptr, false);
    return value.is_discarded() ? Json(nullptr) : value;
}

// ---- Reply ----

Reply Reply::json(int status, const Json& body) {
    Reply r;
    r.status = status;
    r.body = QByteArray::fromStdString(body.dump());
    return r;
}

Reply Reply::text(int status, QByteArray body, QByteArray contentType) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    return r;
}

// Clearing the content type makes writeReply leave out the Content-Type line.
Reply Reply::empty(int status) {
    Reply r;
    r.status = status;
    r.contentType.clear();
    return r;
}

Reply Reply::redirect(int status, QByteArray location) {
    Reply r = empty(status);
    r.headers.append({"Location", std::move(location)});
    return r;
}

// Only sets a flag; the request callback in listen() does the breaking off, and ignores status and
// body then.
Reply Reply::disconnect() {
    Reply r;
    r.hangUp = true;
    return r;
}

Reply Reply::after(qint64 ms) const {
    Reply r = *this;
    r.delayMs = ms;
    return r;
}

// Appends without replacing, so two calls with the same name send two header lines. Like after(),
// it works on a copy, which lets calls be chained on a shared reply.
Reply Reply::withHeader(QByteArray name, QByteArray value) const {
    Reply r = *this;
    r.headers.append({std::move(name), std::move(value)});
    return r;
}

// ---- FakeServer ----

namespace {

QByteArray methodName(QHttpServerRequest::Method m) {
    using M = QHttpServerRequest::Method;
    switch (m) {
    case M::Get: return "GET";
    case M::Put: return "PUT";
    case M::Delete: return "DELETE";
    case M::Post: return "POST";
    case M::Head: return "HEAD";
    case M::Options: return "OPTIONS";
    case M::Patch: return "PATCH";
    case M::Connect: return "CONNECT";
    case M::Trace: return "TRACE";
    default: return "UNKNOWN";
    }
}

QByteArray reasonPhrase(int status) {
    static const std::map<int, const char*> phrases{{200, "OK"},
                                                    {201, "Created"},
                                                    {204, "No Content"},
                                                    {301, "Moved Permanently"},
                                                    {302, "Found"},
                                                    {303, "See Other"},
                                                    {307, "Temporary Redirect"},
                                                    {308, "Permanent Redirect"},
                                                    {400, "Bad Request"},
                                                    {401, "Unauthorized"},
                                                    {403, "Forbidden"},
                                                    {404, "Not Found"},
                                                    {409, "Conflict"},
                                                    {418, "I'm a teapot"},
                                                    {422, "Unprocessable Entity"},
                                                    {429, "Too Many Requests"},
                                                    {500, "Internal Server Error"},
                                                    {502, "Bad Gateway"},
                                                    {503, "Service Unavailable"},
                                                    {504, "Gateway Timeout"}};
    const auto it = phrases.find(status);
    return it == phrases.end() ? QByteArray("Status") : QByteArray(it->second);
}

// Route patterns and request paths are both split through here, so both get the same prefix and
// slash treatment before they are compared.
QStringList segmentsOf(QStringView path) { return FakeServer::normalisedPath(path).split(u'/'); }

// The asterisk is a wildcard on the first argument only. For routes and losses that is the
// registered method, for requests() the one the caller asks about.
bool sameMethod(QByteArrayView routeMethod, QByteArrayView method) {
    return routeMethod == "*" || routeMethod.compare(method, Qt::CaseInsensitive) == 0;
}

// Matches the request's segments against a route's; fills params on success.
bool matches(const QStringList& pattern, const QStringList& path, QHash<QString, QString>* params) {
    // For example, api/debts/{id}/attach-image matches api/debts/7/attach-image and gives id = 7.
    // The segment counts must be equal, so a placeholder never spans a slash. Values are collected
    // aside and handed over only on a full match, so a failed attempt leaves params untouched.
    if (pattern.size() != path.size()) return false;
    QHash<QString, QString> found;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QString& p = pattern[i];
        // A bare {} is too short to be a placeholder and is compared as plain text.
        if (p.size() > 2 && p.startsWith(u'{') && p.endsWith(u'}')) {
            if (path[i].isEmpty()) return false;
            // Decoding comes after the split, so an encoded slash (%2F) stays inside its value
            // instead of starting a new segment.
            found.insert(p.mid(1, p.size() - 2), QUrl::fromPercentEncoding(path[i].toUtf8()));
        } else if (p != path[i]) {
            return false;
        }
    }
    if (params) *params = std::move(found);
    return true;
}

// length: what the head announces, the body's own size unless given.
void writeReply(QTcpSocket* socket, const Reply& r, qsizetype length = -1) {
    // An answer for a client that has already left is dropped here, which delayed and queued
    // writes depend on.
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) return;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + reasonPhrase(r.status) + "\r\n";
    if (!r.contentType.isEmpty()) out += "Content-Type: " + r.contentType + "\r\n";
    for (const auto& [name, value] : r.headers) out += name + ": " + value + "\r\n";
    out += "Content-Length: " + QByteArray::number(length < 0 ? r.body.size() : length) + "\r\n\r\n";
    out += r.body;
    socket->write(out);
}

// Sends what was written, then breaks the connection off with a reset rather than a goodbye.
void resetConnection(QTcpSocket* socket) {
    // The order matters: a linger time of zero makes closing send a reset and discard unsent data,
    // so the bytes must be handed to the system first, and the option set before abort() closes
    // the socket.
    socket->flush();
    const linger hard{1, 0};
#ifdef Q_OS_WIN
    ::setsockopt(SOCKET(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard),
                 sizeof hard);
#else
    ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
#endif
    socket->abort();
}
}  // namespace

struct FakeServer::Impl {
    struct Route {
        QByteArray method;
        QString pattern;
        // The pattern split once at registration; the joined text in pattern serves removeRoute.
        QStringList segments;
        Handler handler;
    };
    // A delayed answer: the responder is kept so the connection stays claimed until then.
    struct Pending {
        std::unique_ptr<QHttpServerResponder> responder;
        // Weak, because the client may disconnect while the answer waits.
        QPointer<QTcpSocket> socket;
        Timer timer;
    };

    explicit Impl(Clock& c) : clock(c) {}

    Clock& clock;
    std::unique_ptr<QHttpServer> server;
    QHostAddress host;
    quint16 port = 0;
    QList<Route> routes;
    QList<Request> log;
    std::map<quint64, Pending> pending;
    // Ids are not reused, so a late callback can't touch another request's entry.
    quint64 nextPending = 1;
    QList<QPointer<QTcpSocket>> sockets;
    // Answers to be cut off or held back after their handler ran (loseAnswers, holdAnswers).
    struct Loss {
        QByteArray method;
        QStringList segments;
        // Answers still to be spoiled. At 0 the entry stays in the list but is passed over.
        int left = 0;
        qint64 holdMs = 0;  // 0: cut off
        std::optional<Half> half;
    };
    QList<Loss> losses;

    // The loss this answer meets, if any; counts it.
    const Loss* takeLoss(const Request& request) {
        // Entries are used up in the order they were added: with two for the same route, the
        // second starts once the first has run out. The pointer returned leads into losses, so it
        // is good only until that list changes.
        const QStringList path = segmentsOf(request.path);
        for (Loss& l : losses)
            if (l.left > 0 && sameMethod(l.method, request.method) && matches(l.segments, path, nullptr)) {
                --l.left;
                return &l;
            }
        return nullptr;
    }

    const Route* find(const Request& request, QHash<QString, QString>* params) const {
        const QStringList path = segmentsOf(request.path);
        // Searched from the newest route back, so a later registration overrides an earlier one
        // that overlaps it: api/debts/summary added after api/debts/{id} gets its own requests,
        // while the other order would hide it.
        for (auto it = routes.crbegin(); it != routes.crend(); ++it)
            if (sameMethod(it->method, request.method) && matches(it->segments, path, params)) return &*it;
        return nullptr;
    }
};

FakeServer::FakeServer(Clock& clock, QObject* parent) : QObject(parent), d(std::make_unique<Impl>(clock)) {}

Clock& FakeServer::clock() const { return d->clock; }

FakeServer::~FakeServer() {
    d->pending.clear();  // timers and responders go before the server and its sockets
    d->server.reset();
}

bool FakeServer::listen(const QHostAddress& host, quint16 port) {
    d->server = std::make_unique<QHttpServer>();
    d->server->setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        Request r;
        r.method = methodName(request.method());
        // Kept encoded so that matches() can split on real slashes before decoding.
        r.path = request.url().path(QUrl::FullyEncoded);
        if (r.path.startsWith(u'/')) r.path.remove(0, 1);
        r.query = request.query();
        r.headers = request.headers();
        r.body = request.body();

        QPointer<QTcpSocket> socket(responder.socket());
        // Sockets destroyed since the last request are dropped, so the list doesn't grow with each
        // connection ever made.
        d->sockets.removeIf([](const QPointer<QTcpSocket>& s) { return s.isNull(); });
        if (!d->sockets.contains(socket)) d->sockets.append(socket);

        Reply answer;
        // Matching comes before logging so that the logged copy carries the path parameters too.
        const Impl::Route* route = d->find(r, &r.params);
        d->log.append(r);
        // The demo server runs for days: it keeps only the recent past.
        if (d->log.size() > maxLoggedRequests) d->log.remove(0, d->log.size() - maxLoggedRequests);
        // Sent before the handler runs, so a directly connected slot sees the request while it is
        // still unanswered.
        emit requestArrived(r);
        if (!route) {
            answer =
                Reply::json(404, Json{{"message", ("Not found: " + r.method + ' ' + r.path.toUtf8()).toStdString()}});
        } else {
            try {
                // A standard exception becomes a 500 with its text, so the client still gets an
                // answer.
                answer = route->handler(r);
            } catch (const std::exception& e) {
                answer = Reply::json(500, Json{{"message", std::string("Handler failed: ") + e.what()}});
            }
        }

        // The handler has already run, so its effects stand although the client never sees a
        // proper answer. Requests without a route use up no loss.
        if (const Impl::Loss* loss = route ? d->takeLoss(r) : nullptr) {
            if (loss->half) {
                Reply half = answer;
                // An 11-byte body is cut to 5. With thenReset the head still announces 11, so the
                // client notices the break; otherwise it announces 5, and the reply looks complete
                // though its content is cut.
                half.body.truncate(answer.body.size() / 2);
                const bool reset = *loss->half == Half::thenReset;
                QMetaObject::invokeMethod(
                    socket,
                    [socket, half, full = answer.body.size(), reset] {
                        if (!socket) return;
                        writeReply(socket, half, reset ? full : half.body.size());
                        if (reset) resetConnection(socket);
                    },
                    Qt::QueuedConnection);
                return;
            }
            // The longer wait wins: an answer delayed by 200 ms and held for 500 goes out after
            // 500, not 700.
            if (loss->holdMs > 0)
                answer.delayMs = std::max(answer.delayMs, loss->holdMs);
            else
                answer.hangUp = true;
        }
        if (answer.hangUp) {
            // Part of an answer, then the connection closes. (A connection closed before any
            // byte makes Qt's client quietly send the request again on a new one.) Queued: the
            // server is still working on this socket.
            QMetaObject::invokeMethod(
                socket,
                [socket] {
                    if (!socket) return;
                    // Announces 1000 bytes and sends one, so the client sees an answer that ended
                    // too early.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1000\r\n\r\n{");
                    socket->disconnectFromHost();
                },
                Qt::QueuedConnection);
            return;
        }
        if (answer.delayMs <= 0) {
            writeReply(socket, answer);
            return;
        }
        const quint64 id = d->nextPending++;
        auto& p = d->pending[id];
        // Moved only on this path; the callback below captures the id instead of a pointer, since
        // close() may have removed the entry by then.
        p.responder = std::make_unique<QHttpServerResponder>(std::move(responder));
        p.socket = socket;
        p.timer = d->clock.after(answer.delayMs, this, [this, id, answer] {
            auto it = d->pending.find(id);
            if (it == d->pending.end()) return;
            writeReply(it->second.socket, answer);
            // The timer is running this callback: erase the entry once it has returned.
            QMetaObject::invokeMethod(
                this, [this, id] { d->pending.erase(id); }, Qt::QueuedConnection);
        });
    });
    const quint16 got = d->server->listen(host, port);
    if (got == 0) {
        d->server.reset();
        return false;
    }
    d->host = host;
    // The port really obtained, which differs from the argument when 0 was passed to let the
    // system choose.
    d->port = got;
    return true;
}

void FakeServer::close() {
    // Waiting answers go first, so none is written to a connection that is being torn down.
    d->pending.clear();
    // Every connection goes, also one accepted that has carried no request yet: a client keeps
    // spare ones open and would still be answered on them.
    if (d->server)
        for (QTcpServer* s : d->server->servers()) {
            s->close();
            for (QTcpSocket* accepted : s->findChildren<QTcpSocket*>()) accepted->abort();
        }
    // Also covers sockets known from requests that are not found as children of a listening
    // server.
    for (const auto& s : std::as_const(d->sockets))
        if (s) s->abort();
    d->sockets.clear();
}

quint16 FakeServer::port() const { return d->port; }

QString FakeServer::baseUrl() const {
    QString host = d->host.toString();
    if (d->host.protocol() == QAbstractSocket::IPv6Protocol) host = u'[' + host + u']';
    return u"http://"_s + host + u':' + QString::number(d->port) + u'/';
}

// Drops the query and one leading slash, and folds api/mobile/ into api/:
// "/api/mobile/debts?page=2" becomes "api/debts". A route registered under either prefix therefore
// answers both. The 11 is the length of "api/mobile/".
QString FakeServer::normalisedPath(QStringView path) {
    if (const auto q = path.indexOf(u'?'); q >= 0) path = path.left(q);
    if (path.startsWith(u'/')) path = path.mid(1);
    if (path.startsWith(u"api/mobile/")) return u"api/"_s + path.mid(11).toString();
    return path.toString();
}

void FakeServer::handle(QByteArray method, const QString& pattern, Handler handler) {
    // Replaces a route with the same method and pattern, and puts the new one last, where find()
    // looks first. This must come before the append, or it would remove the new route too.
    removeRoute(method, pattern);
    d->routes.append({method.toUpper(), normalisedPath(pattern), segmentsOf(pattern), std::move(handler)});
}

void FakeServer::reply(QByteArray method, const QString& pattern, Reply reply) {
    handle(std::move(method), pattern, [reply = std::move(reply)](const Request&) { return reply; });
}

void FakeServer::sequence(QByteArray method, const QString& pattern, QList<Reply> replies) {
    // Guarantees at least one reply, as the index below would otherwise be -1.
    if (replies.isEmpty()) replies.append(Reply::empty(204));
    auto next = std::make_shared<qsizetype>(0);
    handle(std::move(method), pattern, [replies = std::move(replies), next](const Request&) {
        // The last reply repeats: with 503 and 200 listed, requests get 503, 200, 200 and so on.
        // The counter is shared, so copies of the handler advance together.
        const qsizetype i = std::min(*next, replies.size() - 1);
        ++*next;
        return replies[i];
    });
}

void FakeServer::removeRoute(QByteArrayView method, const QString& pattern) {
    const QString p = normalisedPath(pattern);
    d->routes.removeIf([&](const Impl::Route& r) {
        // Compares text, not matches: removing "*" leaves GET routes alone, and {id} and {key}
        // count as different patterns.
        return r.pattern == p && QByteArrayView(r.method).compare(method, Qt::CaseInsensitive) == 0;
    });
}

void FakeServer::clearRoutes() { d->routes.clear(); }

void FakeServer::loseAnswers(QByteArray method, const QString& pattern, int count) {
    // A hold time of 0 is what marks the entry as a cut-off.
    d->losses.append({std::move(method), segmentsOf(pattern), count, 0});
}

void FakeServer::holdAnswers(QByteArray method, const QString& pattern, qint64 delayMs, int count) {
    // At least 1 ms, because 0 would turn the hold into a cut-off.
    d->losses.append({std::move(method), segmentsOf(pattern), count, std::max<qint64>(1, delayMs)});
}

void FakeServer::halveAnswers(QByteArray method, const QString& pattern, Half how, int count) {
    d->losses.append({std::move(method), segmentsOf(pattern), count, 0, how});
}

QList<Request> FakeServer::requests() const { return d->log; }

// Sees only what the log still holds, so after clearRequests() or past maxLoggedRequests older
// requests are missing here and in count().
QList<Request> FakeServer::requests(QByteArrayView method, const QString& pattern) const {
    const QStringList segments = segmentsOf(pattern);
    QList<Request> out;
    for (const Request& r : d->log)
        if (sameMethod(method, r.method) && matches(segments, segmentsOf(r.path), nullptr)) out.append(r);
    return out;
}

int FakeServer::count(QByteArrayView method, const QString& pattern) const {
    return static_cast<int>(requests(method, pattern).size());
}

void FakeServer::clearRequests() { d->log.clear(); }

// An answered entry is erased one event-loop turn after its write, so it may still be counted
// until then.
int FakeServer::pendingReplies() const { return static_cast<int>(d->pending.size()); }

}  // namespace devserver
