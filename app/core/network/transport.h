#pragma once
// One exchange over QNetworkAccessManager with time-outs on the Clock. Shared by the REST
// client and the start-up probe; no headers of its own, no retries, no token.
#include "core/network/http_response.h"
#include "core/network/request_types.h"

#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

class Clock;
class QNetworkAccessManager;

namespace network {

struct Exchange {
    QByteArray method;  // upper case
    QUrl url;
    QString path;  // for the log: the path as the caller's rewrite made it
    HeaderList headers;
    RequestBody body;
    Timeouts timeouts;
    CancelToken cancel;
    bool bytes = false;         // leave the body undecoded
    bool jsonText = false;      // leave a JSON body of success undecoded
    qint64 maxAnswerBytes = 0;  // abort an answer larger than this; 0: no limit
    std::function<void(qint64, qint64)> onSendProgress;
    std::function<void(qint64, qint64)> onReceiveProgress;
};

// Plain http only to loopback hosts (the fake service); https anywhere; nothing else.
bool isAllowedUrl(const QUrl& url);
bool isLoopbackHost(const QString& host);

// Whether a success that Qt reported whole holds fewer bytes than its Content-Length said: a
// connection closed in the middle of a body can end as if the body were done. Such an answer
// broke off like any other; a decoded (compressed) body is not counted, nor a body-less answer.
bool answerCutShort(const QByteArray& method, int status, const HeaderList& headers, qsizetype bodyBytes);

// Sends the exchange and awaits its end. Never throws: every outcome is an HttpResponse.
// A fired time-out or a cancel aborts the reply through a queued call, with the reason
// recorded, since Qt reports both as OperationCanceledError.
QCoro::Task<HttpResponse> perform(QNetworkAccessManager& network, Clock& clock, Exchange exchange);

}  // namespace network
