#pragma once
// What one exchange with the service gave: the answer (status, headers, body) or why there is
// none. The request client's failures are values of this type, never exceptions.
#include "shared/models/json.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>
#include <optional>

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

enum class RequestErrorKind {
    none,               // an answer with a status in 200..299
    badResponse,        // an answer with any other status
    connectionTimeout,  // not sent within the connect time-out
    sendTimeout,        // the body stalled longer than the send time-out
    receiveTimeout,     // the answer stalled longer than the receive time-out
    connectionError,    // no connection could be made, or it broke
    badCertificate,     // TLS refused the peer
    cancel,             // cancelled on purpose
    insecureUrl,        // refused before sending: plain http to a host that is not loopback
    tooLarge,           // the answer grew past the size limit and was aborted
    unknown,            // anything else
};

struct HttpResponse {
    RequestErrorKind error = RequestErrorKind::unknown;
    std::optional<int> status;
    QByteArray method;
    QUrl url;
    QString path;                      // the request path as sent (after the desktop rewrite), no query
    HeaderList headers;                // of the answer
    QByteArray bytes;                  // the raw body
    std::shared_ptr<const Json> body;  // the decoded body: JSON, a JSON string for text, or null
    QString errorText;                 // why it failed, for the debug log
    QString decodeError;               // a success whose JSON body did not decode (the body is then null)
    bool jsonText = false;             // a success's JSON body left undecoded in bytes (the body is null)
    // The request went out (its head at least). Without an answer, the service may still have
    // acted on it.
    bool requestSent = false;

    bool isSuccess() const { return error == RequestErrorKind::none; }
    // The decoded body; a null JSON value when there is none.
    const Json& json() const;
    // Header of the answer by case-insensitive name; empty when absent.
    QByteArray header(QByteArrayView name) const;
};
