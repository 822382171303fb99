/*
 * Downloads one address into a file, writing each chunk as it arrives. The coroutine starts the
 * request and then sleeps until the reply finishes, while signal handlers write the data and
 * restart the time-out. A Watch shared by these handlers records why a transfer was stopped, and
 * the coroutine turns that reason, the status and the file's state into one outcome.
 */
#include "core/update/update_download.h"

#include "core/network/transport.h"
#include "core/time/clock.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <qcoro/qcoronetworkreply.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace update {
namespace {

// Why this side ended the transfer; none means that the reply ended by itself, well or badly.
enum class Stop { none, timeout, cancel, writeFailed };

struct Watch {
    Clock* clock = nullptr;
    QPointer<QNetworkReply> reply;
    Stop reason = Stop::none;
    Timer timer;
    Clock::RealWork onTheWire;

    // Queued: abort() resumes the awaiting coroutine inside it.
    void abortWith(Stop why) {
        // The first reason wins: a cancel that follows a time-out changes nothing.
        if (reason != Stop::none || !reply) return;
        reason = why;
        timer.cancel();
        QPointer<QNetworkReply> r = reply;
        QMetaObject::invokeMethod(
            r,
            [r] {
                // The reply may have finished or been deleted before the queued call runs.
                if (r && !r->isFinished()) r->abort();
            },
            Qt::QueuedConnection);
    }
    // Replaces the running time-out. Zero or less switches it off, and after a stop it is not
    // started again.
    void arm(qint64 ms) {
        timer.cancel();
        if (ms > 0 && reason == Stop::none) timer = clock->after(ms, [this] { abortWith(Stop::timeout); });
    }
};

}  // namespace

QCoro::Task<DownloadOutcome> downloadToFile(QNetworkAccessManager& network, Clock& clock, DownloadRequest request) {
    DownloadOutcome out;
    // Checked before the file is opened, so a refused address leaves an existing target untouched.
    if (!network::isAllowedUrl(request.url)) {
        out.errorText = u"refused: only https, or plain http to a loopback host"_s;
        co_return out;
    }
    auto file = std::make_shared<QFile>(request.targetPath);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        out.webFailure = false;
        out.errorText = u"cannot write "_s + request.targetPath + u": "_s + file->errorString();
        co_return out;
    }

    QNetworkRequest http(request.url);
    // No credentials travel with the download, so a redirect to a mirror may be followed, but
    // never from https down to plain http.
    http.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    for (const auto& [name, value] : request.headers) http.setRawHeader(name, value);
    QNetworkReply* reply = network.get(http);

    auto watch = std::make_shared<Watch>();
    watch->clock = &clock;
    watch->reply = reply;
    watch->onTheWire = clock.realWork();
    // The connect limit holds until the headers arrive; from then on the receive limit applies,
    // counted anew from each chunk.
    watch->arm(request.connectTimeoutMs);
    const qint64 receiveMs = request.receiveTimeoutMs;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [watch, receiveMs] { watch->arm(receiveMs); });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [watch, receiveMs, file, reply] {
        watch->arm(receiveMs);  // restarted on every chunk
        const QByteArray chunk = reply->readAll();
        // A short write, as on a full disk, ends the transfer.
        if (file->write(chunk) != chunk.size()) watch->abortWith(Stop::writeFailed);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [progress = request.onProgress](qint64 got, qint64 total) {
                         if (progress) progress(got, total);
                     });
    CancelToken cancel = request.cancel;
    const int cancelId = cancel.subscribe([watch] { watch->abortWith(Stop::cancel); });
    // Covers a token cancelled before the subscription. If both calls arrive, the second does
    // nothing.
    if (cancel.isCancelled()) watch->abortWith(Stop::cancel);

    co_await reply;

    cancel.unsubscribe(cancelId);
    watch->timer.cancel();
    watch->onTheWire.release();
    // Deleted later, because the coroutine may have been resumed from inside one of the reply's
    // own signals.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(reply, [](QNetworkReply* r) { r->deleteLater(); });
    // Picks up data that no readyRead has delivered.
    if (watch->reason == Stop::none && reply->error() == QNetworkReply::NoError) {
        const QByteArray rest = reply->readAll();
        if (file->write(rest) != rest.size()) watch->reason = Stop::writeFailed;
    }
    const bool flushed = file->flush();
    file->close();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Looked at before the reply's error, since an abort leaves an error there too and would hide
    // the real reason.
    switch (watch->reason) {
    case Stop::timeout: out.errorText = u"timed out"_s; co_return out;
    case Stop::cancel: out.errorText = u"cancelled"_s; co_return out;
    case Stop::writeFailed:
        out.webFailure = false;
        out.errorText = u"cannot write "_s + request.targetPath;
        co_return out;
    case Stop::none: break;
    }
    if (status.isValid()) out.status = status.toInt();
    if (reply->error() != QNetworkReply::NoError || !out.status || *out.status < 200 || *out.status > 299) {
        out.errorText = reply->errorString();
        co_return out;
    }
    // Buffered data may fail to reach the disk only at the flush, so a 200 alone is not success.
    if (!flushed) {
        out.webFailure = false;
        out.errorText = u"cannot write "_s + request.targetPath;
        co_return out;
    }
    out.ok = true;
    co_return out;
}

}  // namespace update
