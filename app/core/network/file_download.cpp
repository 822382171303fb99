#include "core/network/file_download.h"

#include "core/network/reply_watchdog.h"
#include "core/network/transport.h"

#include <QtCore/QSaveFile>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <qcoro/qcoronetworkreply.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace network {
namespace {
// The one reason the download breaks a transfer off by itself.
constexpr RequestErrorKind writeFailed = RequestErrorKind::unknown;
}  // namespace

QCoro::Task<DownloadOutcome> downloadToFile(QNetworkAccessManager& network, Clock& clock, DownloadRequest request) {
    DownloadOutcome out;
    if (!isAllowedUrl(request.url)) {
        out.errorText = u"refused: only https, or plain http to a loopback host"_s;
        co_return out;
    }
    // Written beside the target and moved over it only once complete: a failed download leaves
    // the file that was there before.
    auto file = std::make_shared<QSaveFile>(request.targetPath);
    if (!file->open(QIODevice::WriteOnly)) {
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

    // Shared with the reply's connections, which last until the reply is deleted.
    auto watchdog = std::make_shared<ReplyWatchdog>(clock, reply);
    watchdog->arm(request.connectTimeoutMs, RequestErrorKind::connectionTimeout);
    const qint64 receiveMs = request.receiveTimeoutMs;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                     [watchdog, receiveMs] { watchdog->arm(receiveMs, RequestErrorKind::receiveTimeout); });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [watchdog, receiveMs, file, reply] {
        watchdog->arm(receiveMs, RequestErrorKind::receiveTimeout);  // restarted on every chunk
        const QByteArray chunk = reply->readAll();
        if (file->write(chunk) != chunk.size()) watchdog->abortWith(writeFailed);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [progress = request.onProgress](qint64 got, qint64 total) {
                         if (progress) progress(got, total);
                     });
    watchdog->follow(request.cancel);

    co_await watchdog->ended();
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(reply, [](QNetworkReply* r) { r->deleteLater(); });
    // Unless committed below, the partial file goes now, not when the reply is deleted.
    std::unique_ptr<QSaveFile, void (*)(QSaveFile*)> discard(file.get(), [](QSaveFile* f) {
        f->cancelWriting();
        (void)f->commit();
    });
    RequestErrorKind reason = watchdog->reason();
    if (reason == RequestErrorKind::none && reply->error() == QNetworkReply::NoError) {
        const QByteArray rest = reply->readAll();
        if (file->write(rest) != rest.size()) reason = writeFailed;
    }
    const bool flushed = file->flush();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    switch (reason) {
    case RequestErrorKind::none: break;
    case RequestErrorKind::cancel: out.errorText = u"cancelled"_s; co_return out;
    case writeFailed:
        out.webFailure = false;
        out.errorText = u"cannot write "_s + request.targetPath;
        co_return out;
    default:
        out.timedOut = true;
        out.errorText = u"timed out"_s;
        co_return out;
    }
    if (status.isValid()) out.status = status.toInt();
    if (reply->error() != QNetworkReply::NoError || !out.status || *out.status < 200 || *out.status > 299) {
        out.errorText = reply->errorString();
        co_return out;
    }
    discard.release();
    if (!flushed || !file->commit()) {
        out.webFailure = false;
        out.errorText = u"cannot write "_s + request.targetPath;
        co_return out;
    }
    out.ok = true;
    co_return out;
}

}  // namespace network
