#include "core/network/request_client.h"

#include "core/config/env.h"
#include "core/network/path_segment.h"
#include "core/network/transport.h"
#include "core/storage/local_storage.h"
#include "core/time/clock.h"

#include <QtCore/QRegularExpression>
#include <QtNetwork/QNetworkAccessManager>

#include <algorithm>

using namespace Qt::StringLiterals;

struct RequestClient::Impl {
    Impl(const Env& e, Clock& c, const LocalStorage& s) : env(e), clock(c), storage(s) {}
    // Replies may still be finishing on the stack when the last holder lets go.
    ~Impl() {
        if (nam) nam->deleteLater();
    }

    // Made at the first request: the first screen sends none, and a start spares Qt Network's
    // set-up until then.
    QNetworkAccessManager& network() {
        if (!nam) nam = new QNetworkAccessManager;
        return *nam;
    }

    const Env& env;
    Clock& clock;
    const LocalStorage& storage;
    QNetworkAccessManager* nam = nullptr;
    std::function<void()> onUnauthorized;
    qint64 maxAnswerBytes = RequestClient::defaultMaxAnswerBytes;
    int undecodedJson = 0;  // live UndecodedJson scopes
    // Set when the client goes: env, clock and storage may be gone with its container, so a
    // request still in flight must not touch them when its answer arrives.
    bool closed = false;
};

namespace {

// An address of its own ("https://...", or any other "scheme://", which is then refused).
bool isAbsolute(const QString& path) {
    static const QRegularExpression scheme(u"^[A-Za-z][A-Za-z0-9+.-]*://"_s);
    return scheme.match(path).hasMatch();
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    const auto defaultPort = [](const QUrl& u) { return u.scheme().toLower() == u"https" ? 443 : 80; };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(defaultPort(a)) == b.port(defaultPort(b));
}

// Base URL and path are joined as text, like the service's paths are written; the query is
// percent-encoded item by item, so "+" and "&" in a value arrive as themselves.
QUrl buildUrl(const QString& base, QString path, const Query& query) {
    QString text;
    if (isAbsolute(path)) {
        text = path;
    } else {
        if (base.endsWith(u'/') && path.startsWith(u'/')) path.remove(0, 1);
        text = base + path;
    }
    QUrl url(text);
    if (!query.isEmpty()) {
        QByteArray encoded = url.query(QUrl::FullyEncoded).toLatin1();
        for (const auto& [key, value] : query) {
            if (!encoded.isEmpty()) encoded += '&';
            encoded += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
        }
        url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    }
    return url;
}

bool isTransient(const QByteArray& method, const RequestOptions& options, const HttpResponse& r) {
    if (method != "GET" || !options.retry) return false;
    if (r.status) return *r.status >= 500 && *r.status <= 599;
    switch (r.error) {
    case RequestErrorKind::connectionError:
    case RequestErrorKind::connectionTimeout:
    case RequestErrorKind::sendTimeout:
    case RequestErrorKind::receiveTimeout:
    case RequestErrorKind::unknown: return true;
    default: return false;
    }
}

// The request step: base URL of this moment, desktop rewrite, headers, token.
network::Exchange prepare(const Timeouts& timeouts, qint64 maxAnswerBytes, const Env& env, const LocalStorage& storage,
                          const QByteArray& method, const QString& path, const RequestBody& body, const Query& query,
                          const RequestOptions& options, QString* sentToken) {
    const QString base = env.baseUrl();
    const bool absolute = isAbsolute(path);
    const QString sentPath = absolute ? path : env.apiPath(path);
    network::Exchange ex;
    ex.method = method;
    ex.url = buildUrl(base, sentPath, query);
    const qsizetype queryAt = sentPath.indexOf(u'?');
    ex.path = queryAt < 0 ? sentPath : sentPath.first(queryAt);
    const bool toService = sameOrigin(ex.url, QUrl(base));

    ex.headers = {{"Accept", "application/json"},
                  {"Accept-Language", storage.getLang().toUtf8()},
                  {"App-Version", RequestClient::appVersionHeader},
                  {"App-Platform", RequestClient::appPlatformHeader},
                  {"X-App-Build", RequestClient::appBuildHeader}};
    const auto setHeader = [&ex](const QByteArray& name, const QByteArray& value) {
        ex.headers.removeIf([&](const auto& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
        ex.headers.append({name, value});
    };
    for (const auto& [name, value] : options.headers) {
        // Credentials go to the service only.
        if (!toService && name.compare("Authorization", Qt::CaseInsensitive) == 0) continue;
        setHeader(name, value);
    }
    if (toService && !options.authorization.isEmpty()) setHeader("Authorization", options.authorization);
    sentToken->clear();
    const QString& token = storage.token();
    if (options.auth && toService && !token.isEmpty()) {
        setHeader("Authorization", "Bearer " + token.toUtf8());
        *sentToken = token;
    }

    ex.body = body;
    ex.timeouts = timeouts;
    if (options.receiveTimeoutMs > 0) ex.timeouts.receiveMs = options.receiveTimeoutMs;
    if (options.sendTimeoutMs > 0) ex.timeouts.sendMs = options.sendTimeoutMs;
    ex.cancel = options.cancel;
    ex.bytes = options.bytes;
    ex.jsonText = options.jsonText;
    ex.maxAnswerBytes = maxAnswerBytes;
    ex.onSendProgress = options.onSendProgress;
    ex.onReceiveProgress = options.onReceiveProgress;
    return ex;
}

}  // namespace

RequestClient::RequestClient(const Env& env, Clock& clock, const LocalStorage& storage)
    : d(std::make_shared<Impl>(env, clock, storage)) {}

RequestClient::~RequestClient() { d->closed = true; }

void RequestClient::setOnUnauthorized(std::function<void()> callback) { d->onUnauthorized = std::move(callback); }

QNetworkAccessManager& RequestClient::network() { return d->network(); }

void RequestClient::setMaxAnswerBytes(qint64 bytes) { d->maxAnswerBytes = std::max<qint64>(bytes, 0); }

qint64 RequestClient::maxAnswerBytes() const { return d->maxAnswerBytes; }

RequestClient::UndecodedJson::UndecodedJson(RequestClient& client, bool on) : d(on ? client.d : nullptr) {
    if (d) ++d->undecodedJson;
}

RequestClient::UndecodedJson::~UndecodedJson() {
    if (d) --d->undecodedJson;
}

QCoro::Task<HttpResponse> RequestClient::get(QString path, Query query, RequestOptions options) {
    return send("GET", std::move(path), {}, std::move(query), std::move(options));
}

QCoro::Task<HttpResponse> RequestClient::post(QString path, RequestBody body, Query query, RequestOptions options) {
    return send("POST", std::move(path), std::move(body), std::move(query), std::move(options));
}

QCoro::Task<HttpResponse> RequestClient::put(QString path, RequestBody body, Query query, RequestOptions options) {
    return send("PUT", std::move(path), std::move(body), std::move(query), std::move(options));
}

QCoro::Task<HttpResponse> RequestClient::patch(QString path, RequestBody body, Query query, RequestOptions options) {
    return send("PATCH", std::move(path), std::move(body), std::move(query), std::move(options));
}

QCoro::Task<HttpResponse> RequestClient::del(QString path, RequestBody body, Query query, RequestOptions options) {
    return send("DELETE", std::move(path), std::move(body), std::move(query), std::move(options));
}

QCoro::Task<HttpResponse> RequestClient::send(QByteArray method, QString path, RequestBody body, Query query,
                                              RequestOptions options) {
    // The frame keeps the client's state: nothing here touches `this` after a suspension.
    std::shared_ptr<Impl> d = this->d;
    // Read before the first suspension, while the caller's scope still stands.
    if (d->undecodedJson > 0) options.jsonText = true;
    method = method.toUpper();
    int retries = 0;  // the extra "__retry"
    for (;;) {
        QString sentToken;
        network::Exchange exchange =
            prepare(timeouts, d->maxAnswerBytes, d->env, d->storage, method, path, body, query, options, &sentToken);
        if (hasDotSegment(exchange.url)) {
            HttpResponse refused;
            refused.method = method;
            refused.url = exchange.url;
            refused.path = exchange.path;
            refused.errorText = u"not sent: the path holds a dot segment"_s;
            co_return refused;
        }
        QCoro::Task<HttpResponse> pending = network::perform(d->network(), d->clock, std::move(exchange));
        HttpResponse response = co_await std::move(pending);
        if (response.isSuccess() || d->closed) co_return response;

        // Only the token still in force signs out: a late 401 to a request sent with an
        // earlier token (an account switch meanwhile) must not end the new session.
        if (response.status == 401 && options.auth && !sentToken.isEmpty() && sentToken == d->storage.token() &&
            d->onUnauthorized) {
            const auto callback = d->onUnauthorized;
            callback();
        }

        if (retries >= maxRetries || !isTransient(method, options, response)) co_return response;
        co_await d->clock.sleep(retryDelaysMs[retries]);
        ++retries;
        if (options.cancel.isCancelled() || d->closed) {
            HttpResponse cancelled;
            cancelled.error = RequestErrorKind::cancel;
            cancelled.method = response.method;
            cancelled.url = response.url;
            cancelled.path = response.path;
            cancelled.errorText = u"cancelled"_s;
            co_return cancelled;
        }
    }
}
