/*
 * Downloads one address to a file with a network manager of its own and the REST client's
 * time-outs, then maps the outcome to an ApiResult. A failure is logged before it is mapped;
 * success hands back the target path.
 */
#include "core/network/plain_download.h"

#include "core/network/api_client.h"
#include "core/network/file_download.h"

#include <QtCore/QDebug>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// The order decides the kind: a time-out wins over any status, and a failure not marked webFailure
// is unknown before its status is looked at.
ApiFailure plainDownloadFailure(const network::DownloadOutcome& outcome) {
    if (outcome.timedOut) return ApiFailure::timeoutFailure();
    if (!outcome.webFailure) return ApiFailure::unknownFailure();
    if (outcome.status) {
        // A response with just the status lets ApiClient map it as it maps its own answers.
        HttpResponse answer;
        answer.error = RequestErrorKind::badResponse;
        answer.status = outcome.status;
        return ApiClient::failureOf(answer);
    }
    return ApiFailure::networkFailure();
}
}  // namespace

QCoro::Task<ApiResult<QString>> plainDownload(Clock& clock, QString url, QString targetPath) {
    // Owned by the coroutine frame, so the manager outlives the co_await below and goes when the
    // coroutine ends.
    auto access = std::make_unique<QNetworkAccessManager>();
    network::DownloadRequest download;
    download.url = QUrl(url);
    download.targetPath = targetPath;
    download.headers = {{"Accept", "*/*"}};
    download.connectTimeoutMs = RequestClient::timeouts.connectMs;
    download.receiveTimeoutMs = RequestClient::timeouts.receiveMs;
    const network::DownloadOutcome outcome = co_await network::downloadToFile(*access, clock, download);
    if (!outcome.ok) {
        // A signed address carries its secret in the query: the log keeps only the path.
        const QString shown = QUrl(url).adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString();
        qDebug().noquote() << u"API error: "_s + shown + u" -> "_s +
                                  (outcome.status ? QString::number(*outcome.status) : u"-"_s) + u' ' +
                                  outcome.errorText;
        co_return plainDownloadFailure(outcome);
    }
    co_return targetPath;
}
