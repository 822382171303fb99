#include "core/network/transport.h"

#include "core/network/one_shot_body.h"
#include "core/network/reply_watchdog.h"
#include "core/time/clock.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <qcoro/qcoronetworkreply.h>

#include "shared/models/json_io.h"
#include "shared/models/json_parse.h"

#include <map>
#include <optional>

using namespace Qt::StringLiterals;

// ---- HttpResponse ----

const Json& HttpResponse::json() const {
    static const Json null;
    return body ? *body : null;
}

QByteArray HttpResponse::header(QByteArrayView name) const {
    for (const auto& [key, value] : headers)
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

// ---- CancelToken ----

struct CancelToken::State {
    bool cancelled = false;
    int nextId = 1;
    std::map<int, std::function<void()>> hooks;
};

CancelToken::CancelToken() : s_(std::make_shared<State>()) {}

void CancelToken::cancel() {
    if (s_->cancelled) return;
    s_->cancelled = true;
    auto hooks = std::move(s_->hooks);
    s_->hooks.clear();
    for (auto& [id, hook] : hooks) hook();
}

bool CancelToken::isCancelled() const { return s_->cancelled; }

int CancelToken::subscribe(std::function<void()> onCancel) {
    const int id = s_->nextId++;
    s_->hooks.emplace(id, std::move(onCancel));
    return id;
}

void CancelToken::unsubscribe(int id) { s_->hooks.erase(id); }

// ---- MultipartForm, RequestBody ----

MultipartForm& MultipartForm::add(QString name, QString value) {
    Part p;
    p.name = std::move(name);
    p.value = std::move(value);
    parts_.append(std::move(p));
    return *this;
}

MultipartForm& MultipartForm::addFile(QString name, QString fileName, QByteArray data, QByteArray contentType) {
    Part p;
    p.name = std::move(name);
    p.fileName = fileName.isEmpty() ? u"file"_s : std::move(fileName);
    p.data = std::move(data);
    p.contentType = std::move(contentType);
    parts_.append(std::move(p));
    return *this;
}

MultipartForm& MultipartForm::addFilePath(QString name, QString filePath, QString fileName, QByteArray contentType) {
    Part p;
    p.name = std::move(name);
    p.fileName = fileName.isEmpty() ? QFileInfo(filePath).fileName() : std::move(fileName);
    if (p.fileName.isEmpty()) p.fileName = u"file"_s;
    p.filePath = std::move(filePath);
    p.contentType = std::move(contentType);
    parts_.append(std::move(p));
    return *this;
}

RequestBody::RequestBody(const Json& json) : kind_(Kind::json), json_(std::make_shared<const Json>(json)) {}

RequestBody::RequestBody(MultipartForm form)
    : kind_(Kind::form), form_(std::make_shared<const MultipartForm>(std::move(form))) {}

RequestBody RequestBody::raw(QByteArray bytes, QByteArray contentType) {
    RequestBody b;
    b.kind_ = Kind::raw;
    b.raw_ = std::move(bytes);
    b.contentType_ = std::move(contentType);
    return b;
}

const Json& RequestBody::json() const {
    static const Json null;
    return json_ ? *json_ : null;
}

const MultipartForm& RequestBody::form() const {
    static const MultipartForm empty;
    return form_ ? *form_ : empty;
}

namespace network {

bool isLoopbackHost(const QString& host) {
    if (host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isAllowedUrl(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https") return true;
    return scheme == u"http" && isLoopbackHost(url.host());
}

bool answerCutShort(const QByteArray& method, int status, const HeaderList& headers, qsizetype bodyBytes) {
    // Only a success is judged: an error keeps its status, and Qt drops a redirect's body.
    if (method == "HEAD" || status < 200 || status > 299 || status == 204) return false;
    std::optional<qint64> length;
    for (const auto& [name, value] : headers) {
        if (name.compare("Content-Encoding", Qt::CaseInsensitive) == 0 &&
            value.trimmed().compare("identity", Qt::CaseInsensitive) != 0)
            return false;
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const qint64 n = value.trimmed().toLongLong(&ok);
            if (ok && n >= 0) length = n;
        }
    }
    return length && bodyBytes < *length;
}

namespace {

// Where the exchange is, for the time-out that applies.
enum class Phase { connecting, sending, receiving };

// The exchange's watchdog and what it needs to pick the time-out of each phase.
struct Watch {
    Watch(Clock& clock, QNetworkReply* reply, Timeouts t) : dog(clock, reply), timeouts(t) {}
    ReplyWatchdog dog;
    Timeouts timeouts;
    bool uploadDone = false;
    bool answered = false;  // a byte of the answer arrived
    bool sent = false;      // the request went out

    void enter(Phase p) {
        switch (p) {
        case Phase::connecting: dog.arm(timeouts.connectMs, RequestErrorKind::connectionTimeout); break;
        case Phase::sending: dog.arm(timeouts.sendMs, RequestErrorKind::sendTimeout); break;
        case Phase::receiving: dog.arm(timeouts.receiveMs, RequestErrorKind::receiveTimeout); break;
        }
    }
};

bool isJsonType(const QByteArray& contentType) {
    const qsizetype semicolon = contentType.indexOf(';');
    const QByteArray type = (semicolon < 0 ? contentType : contentType.first(semicolon)).trimmed().toLower();
    return type == "application/json" || type == "text/json" || type.endsWith("+json");
}

RequestErrorKind kindOf(QNetworkReply::NetworkError e) {
    using E = QNetworkReply;
    switch (e) {
    case E::ConnectionRefusedError:
    case E::RemoteHostClosedError:
    case E::ContentReSendError:  // closed before any answer; a write is not sent twice
    case E::HostNotFoundError:
    case E::TemporaryNetworkFailureError:
    case E::NetworkSessionFailedError:
    case E::UnknownNetworkError: return RequestErrorKind::connectionError;
    case E::TimeoutError: return RequestErrorKind::receiveTimeout;
    case E::OperationCanceledError: return RequestErrorKind::cancel;
    case E::SslHandshakeFailedError: return RequestErrorKind::badCertificate;
    default: break;
    }
    if (e >= E::ProxyConnectionRefusedError && e <= E::UnknownProxyError) return RequestErrorKind::connectionError;
    return RequestErrorKind::unknown;
}

// Errors of the transport itself; any other error that came with a status is an answer.
bool isTransportError(QNetworkReply::NetworkError e) {
    return e != QNetworkReply::NoError && e < QNetworkReply::ContentAccessDenied &&
           e != QNetworkReply::TooManyRedirectsError && e != QNetworkReply::InsecureRedirectError;
}

void decodeBody(HttpResponse& out, bool bytesOnly, bool jsonText) {
    if (bytesOnly) {
        out.body = std::make_shared<const Json>(nullptr);
        return;
    }
    if (out.bytes.isEmpty()) {
        out.body = std::make_shared<const Json>(nullptr);
        return;
    }
    if (isJsonType(out.header("Content-Type"))) {
        if (jsonText && out.isSuccess()) {
            // The parse step reads the text itself, and refuses it as the decoding would.
            out.jsonText = true;
            out.body = std::make_shared<const Json>(nullptr);
            return;
        }
        QString why;
        if (std::optional<Json> value = parseJson(std::string_view(out.bytes.constData(), out.bytes.size()), &why)) {
            out.body = std::make_shared<const Json>(std::move(*value));
            return;
        }
        if (out.isSuccess()) {
            // Left to the parse step's caller: it fails like a parse error.
            out.decodeError = u"the answer is "_s + why;
            out.body = std::make_shared<const Json>(nullptr);
            return;
        }
    }
    out.body = std::make_shared<const Json>(out.bytes.toStdString());
}

QString abortText(RequestErrorKind reason, qint64 limit) {
    switch (reason) {
    case RequestErrorKind::cancel: return u"cancelled"_s;
    case RequestErrorKind::tooLarge: return u"the answer is larger than "_s + QString::number(limit) + u" bytes"_s;
    default: return u"timed out"_s;
    }
}

}  // namespace

QCoro::Task<HttpResponse> perform(QNetworkAccessManager& network, Clock& clock, Exchange ex) {
    HttpResponse out;
    out.method = ex.method;
    out.url = ex.url;
    out.path = ex.path;
    out.body = std::make_shared<const Json>(nullptr);

    if (!isAllowedUrl(ex.url)) {
        out.error = RequestErrorKind::insecureUrl;
        out.errorText = u"refused: only https, or plain http to a loopback host"_s;
        co_return out;
    }
    if (ex.cancel.isCancelled()) {
        out.error = RequestErrorKind::cancel;
        out.errorText = u"cancelled"_s;
        co_return out;
    }

    QNetworkRequest request(ex.url);
    // Qt's default follows a redirect to another origin with the Authorization header.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    for (const auto& [name, value] : ex.headers) request.setRawHeader(name, value);

    QNetworkReply* reply = nullptr;
    qint64 uploadSize = -1;  // of a streamed body, whose length Qt's progress does not carry
    const QByteArray& verb = ex.method;
    if (verb == "GET" || verb == "HEAD") {
        // Safe to repeat: Qt may send these again when a kept-alive connection had closed.
        if (ex.body.isEmpty()) {
            reply = verb == "GET" ? network.get(request) : network.head(request);
        } else {
            QByteArray contentType;
            QString unused;
            std::unique_ptr<OneShotBody> body(OneShotBody::of(ex.body, &contentType, &unused, nullptr));
            request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
            reply = network.sendCustomRequest(request, verb, body ? body->readAll() : QByteArray());
        }
    } else {
        // Anything else goes out at most once: its body cannot be rewound for a resend.
        QByteArray contentType;
        QString error;
        auto* body = OneShotBody::of(ex.body, &contentType, &error, nullptr);
        if (!body) {
            out.error = RequestErrorKind::unknown;
            out.errorText = error;
            co_return out;
        }
        if (!contentType.isEmpty()) request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        uploadSize = body->size();
        request.setHeader(QNetworkRequest::ContentLengthHeader, uploadSize);
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        reply = network.sendCustomRequest(request, verb, body);
        body->setParent(reply);
    }

    auto watch = std::make_shared<Watch>(clock, reply, ex.timeouts);
    watch->uploadDone = ex.body.isEmpty();
    watch->enter(Phase::connecting);

    QObject::connect(reply, &QNetworkReply::requestSent, reply, [watch] {
        watch->sent = true;
        if (!watch->answered) watch->enter(watch->uploadDone ? Phase::receiving : Phase::sending);
    });
    // Over TLS the request follows the handshake at once; an empty body reports no progress.
    QObject::connect(reply, &QNetworkReply::encrypted, reply, [watch] { watch->sent = true; });
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply,
                     [watch, progress = ex.onSendProgress, uploadSize](qint64 sent, qint64 total) {
                         // Qt gives a sequential body's total as the bytes sent so far.
                         if (uploadSize > 0 && sent > 0) total = uploadSize;
                         if (progress) progress(sent, total);
                         if (watch->answered || sent <= 0) return;
                         if (total > 0 && sent >= total) {
                             watch->uploadDone = true;
                             watch->enter(Phase::receiving);
                         } else {
                             watch->enter(Phase::sending);  // restarted on every piece
                         }
                     });
    const auto received = [watch] {
        watch->answered = true;
        watch->enter(Phase::receiving);  // restarted on every piece of the answer
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, received);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, received);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [progress = ex.onReceiveProgress](qint64 got, qint64 total) {
                         if (progress) progress(got, total);
                     });
    // The answer is held in memory until it ends, so one past the limit is cut off: at its
    // announced length when it has one, else as soon as it grows past it. Every piece is
    // looked at: Qt reports download progress at most every 100 ms.
    if (const qint64 limit = ex.maxAnswerBytes; limit > 0) {
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [watch, reply, limit] {
            bool known = false;
            const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
            if (known && length > limit) watch->dog.abortWith(RequestErrorKind::tooLarge);
        });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [watch, reply, limit] {
            if (reply->bytesAvailable() > limit) watch->dog.abortWith(RequestErrorKind::tooLarge);
        });
    }

    watch->dog.follow(ex.cancel);

    co_await watch->dog.ended();
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(reply, [](QNetworkReply* r) { r->deleteLater(); });
    // A connection that closed before any answer had carried the request (Qt resends only then).
    out.requestSent = watch->sent || reply->error() == QNetworkReply::RemoteHostClosedError ||
                      reply->error() == QNetworkReply::ContentReSendError;

    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError qtError = reply->error();
    if (const RequestErrorKind reason = watch->dog.reason(); reason != RequestErrorKind::none) {
        // Qt says nothing of a write without a body going out: it is written as soon as its
        // connection is up, so one that timed out may have been recorded.
        const bool timedOut = reason == RequestErrorKind::connectionTimeout ||
                              reason == RequestErrorKind::sendTimeout || reason == RequestErrorKind::receiveTimeout;
        if (timedOut && ex.body.isEmpty() && verb != "GET" && verb != "HEAD") out.requestSent = true;
        out.error = reason;
        out.errorText = abortText(reason, ex.maxAnswerBytes);
        co_return out;
    }
    if (statusAttr.isValid() && !isTransportError(qtError)) {
        QByteArray bytes = reply->readAll();
        if (answerCutShort(verb, statusAttr.toInt(), reply->rawHeaderPairs(), bytes.size())) {
            out.error = RequestErrorKind::connectionError;
            out.errorText = u"Connection closed before the answer's end"_s;
            co_return out;
        }
        out.status = statusAttr.toInt();
        out.headers = reply->rawHeaderPairs();
        out.bytes = std::move(bytes);
        const bool ok = *out.status >= 200 && *out.status <= 299 && qtError == QNetworkReply::NoError;
        out.error = ok ? RequestErrorKind::none : RequestErrorKind::badResponse;
        if (!ok) out.errorText = u"HTTP "_s + QString::number(*out.status);
        decodeBody(out, ex.bytes, ex.jsonText);
        co_return out;
    }
    out.error = qtError == QNetworkReply::NoError ? RequestErrorKind::unknown : kindOf(qtError);
    out.errorText = reply->errorString();
    co_return out;
}

}  // namespace network
