/*
 * Holds the service addresses and derives the base URL, request paths and window title from them.
 * The addresses come from build macros, and the dev one can be replaced at run time; the Env
 * constructor then gives each a trailing slash, which the comparisons and joins below rely on.
 * Only resolve() sets override_, and the other answers are worked out from baseUrl() on each call,
 * so they follow a switch to the backup host at once.
 */
#include "core/config/env.h"

#include "core/network/transport.h"
#include "core/storage/local_storage.h"
#include "core/time/clock.h"

#include <QtCore/QDebug>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

#ifndef BEXLORA_PROD_URL
#define BEXLORA_PROD_URL ""
#endif
#ifndef BEXLORA_BACKUP_URL
#define BEXLORA_BACKUP_URL ""
#endif
#ifndef BEXLORA_CLIENT_BOT_HANDLE
#define BEXLORA_CLIENT_BOT_HANDLE "@bexlora_client_bot"
#endif
#ifndef BEXLORA_SELLER_ACTIVITY_BOT
#define BEXLORA_SELLER_ACTIVITY_BOT "bexlora_activity_bot"
#endif
#ifndef BEXLORA_DEV_URL
#define BEXLORA_DEV_URL "http://127.0.0.1:8765/"
#endif

namespace {
QString withSlash(QString url) {
    // An empty address stays empty, because emptiness is how a missing production or backup entry
    // is recognised.
    if (!url.isEmpty() && !url.endsWith(u'/')) url += u'/';
    return url;
}

// Host of a URL, or empty when the text does not parse as one with a host.
QString hostOf(const QString& url) {
    const QUrl u(url, QUrl::StrictMode);
    return u.isValid() ? u.host() : QString();
}
}  // namespace

EnvUrls EnvUrls::fromBuild() {
    return withRunTimeDevUrl(EnvUrls{QString::fromUtf8(BEXLORA_PROD_URL), QString::fromUtf8(BEXLORA_BACKUP_URL),
                                     QString::fromUtf8(BEXLORA_DEV_URL)},
                             qEnvironmentVariable("BEXLORA_DEV_URL"));
}

EnvUrls EnvUrls::withRunTimeDevUrl(EnvUrls built, const QString& devUrl) {
    // Checked before the address is parsed, so a build with a production address ignores even a
    // malformed value without a warning.
    if (devUrl.isEmpty() || !built.prod.isEmpty()) return built;
    const QUrl u(devUrl, QUrl::StrictMode);
    // Validity alone is not enough: "8875" parses as a relative URL with neither scheme nor host.
    if (!u.isValid() || (u.scheme() != u"http" && u.scheme() != u"https") || u.host().isEmpty()) {
        qWarning().noquote() << u"BEXLORA_DEV_URL is not an http(s) address, ignored: "_s + devUrl;
        return built;
    }
    built.dev = devUrl;
    return built;
}

Env::Env(EnvUrls urls)
    : urls_{withSlash(std::move(urls.prod)), withSlash(std::move(urls.backup)), withSlash(std::move(urls.dev))} {}

QString Env::clientBotHandle() { return QString::fromUtf8(BEXLORA_CLIENT_BOT_HANDLE); }

QString Env::sellerActivityBotUsername() { return QString::fromUtf8(BEXLORA_SELLER_ACTIVITY_BOT); }

QString Env::defaultBaseUrl() const { return urls_.prod.isEmpty() ? urls_.dev : urls_.prod; }

QString Env::baseUrl() const { return override_ ? *override_ : defaultBaseUrl(); }

QString Env::desktopApiHost() const { return hostOf(urls_.prod); }

bool Env::usesDesktopApi() const {
    const QString host = hostOf(baseUrl());
    // The emptiness check matters when there is no production address: a base such as "not a url/"
    // also has no host, and two empty hosts would compare equal.
    return !host.isEmpty() && host == desktopApiHost();
}

QString Env::apiPath(const QString& path) const {
    if (!usesDesktopApi()) return path;
    QStringView p(path);
    if (p.startsWith(u'/')) p = p.mid(1);
    // 11 is the length of "api/mobile/", so "api/mobile/realtime" becomes "api/realtime". The
    // leading slash is dropped only for this match; a path that does not match is returned with
    // its slash.
    if (p.startsWith(u"api/mobile/")) return u"api/"_s + p.mid(11).toString();
    return path;
}

bool Env::isProd() const {
    const QString base = baseUrl();
    // An exact text match, which works because base is one of the stored, already slashed
    // addresses. The emptiness checks keep an unset entry from matching an empty base.
    return (!urls_.prod.isEmpty() && base == urls_.prod) || (!urls_.backup.isEmpty() && base == urls_.backup);
}

QString Env::windowTitle() const {
    const QString title = u"Bexlora "_s + QString::fromLatin1(appVersion);
    if (isProd()) return title;
    const QString host = hostOf(baseUrl());
    return title + u" · "_s + (host.isEmpty() ? baseUrl() : host);
}

QCoro::Task<void> Env::resolve(const LocalStorage& storage, Clock& clock) {
    // Without a production address there is nothing to probe, and once override_ is set a further
    // call does nothing.
    if (urls_.prod.isEmpty() || defaultBaseUrl() != urls_.prod || override_) co_return;
    // Signed in against production last time: no probe.
    if (!storage.token().isEmpty() && storage.getTokenServer() == urls_.prod) co_return;

    // A client of its own: no token, no retries, short time-outs.
    auto* network = new QNetworkAccessManager;
    network::Exchange probe;
    probe.method = "GET";
    probe.path = u"api/get-policy"_s;
    probe.url = QUrl(urls_.prod + probe.path);
    probe.headers = {{"Accept", "application/json"}};
    probe.timeouts = Timeouts{probeTimeoutMs, 0, probeTimeoutMs};
    QCoro::Task<HttpResponse> pending = network::perform(*network, clock, std::move(probe));
    const HttpResponse answer = co_await std::move(pending);
    // The reply may still be on the stack: the client goes once it has returned.
    network->deleteLater();

    // Only the key is required, so a null "data" still keeps production, while a 201 or a JSON
    // list does not.
    if (answer.isSuccess() && answer.status == 200 && answer.json().is_object() && answer.json().contains("data"))
        co_return;
    // A readable answer of the wrong shape, such as a 200 list, switches without this message;
    // only a failed request or undecodable body is logged.
    if (!answer.isSuccess() || !answer.decodeError.isEmpty())
        qDebug().noquote() << u"Prod domeni ishlamayapti, zaxira serverga o'tiladi: "_s +
                                  (answer.isSuccess() ? answer.decodeError : answer.errorText);
    // Without a backup host there is nowhere to go: production stays.
    if (!urls_.backup.isEmpty()) override_ = urls_.backup;
}
