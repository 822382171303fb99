#include "core/desktop/url_opener.h"

#include "core/config/env_provider.h"
#include "core/state/container.h"
#include "shared/l10n/l10n.h"

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtGui/QDesktopServices>

using namespace Qt::StringLiterals;

namespace {
#if defined(Q_OS_LINUX)
// The platform's opener hands every address to xdg-open and reports success whether or not an
// application takes it; an address of another scheme than the web's (an "sms:" link) opens only
// through the handler the desktop registered for that scheme.
bool openWithSchemeHandler(const QUrl& url) {
    QProcess query;
    query.start(u"xdg-mime"_s, {u"query"_s, u"default"_s, u"x-scheme-handler/"_s + url.scheme().toLower()});
    if (!query.waitForFinished(3000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return false;
    if (query.readAllStandardOutput().trimmed().isEmpty()) return false;
    return QProcess::startDetached(u"xdg-open"_s, {QString::fromLatin1(url.toEncoded())});
}

// xdg-open tells at once when nothing on the desktop takes an address (no browser: exit code 3),
// which Qt's opener reports as success; a browser it starts may keep it waiting, and that counts
// as taken. The process outlives the call until it ends.
bool openThroughXdgOpen(const QUrl& url) {
    auto* run = new QProcess;
    run->setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(run, &QProcess::finished, run, &QObject::deleteLater);
    run->start(u"xdg-open"_s, {QString::fromLatin1(url.toEncoded())});
    if (!run->waitForStarted(3000)) {
        delete run;
        return false;
    }
    if (!run->waitForFinished(1500)) return true;
    return run->exitStatus() == QProcess::NormalExit && run->exitCode() == 0;
}
#endif
}  // namespace

const Provider<UrlOpener> urlOpenerProvider([](Ref) -> UrlOpener {
    return [](const QUrl& url) {
#if defined(Q_OS_LINUX)
        const QString scheme = url.scheme().toLower();
        if (scheme != u"http" && scheme != u"https" && scheme != u"file") return openWithSchemeHandler(url);
        return openThroughXdgOpen(url);
#else
        return QDesktopServices::openUrl(url);
#endif
    };
});

bool isWebAddress(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

std::optional<QUrl> serviceFileUrl(const QString& address, const QString& baseUrl) {
    QString text = address.trimmed();
    if (text.isEmpty()) return std::nullopt;
    static const QRegularExpression scheme(u"^[A-Za-z][A-Za-z0-9+.-]*:"_s);
    if (!scheme.match(text).hasMatch()) {
        QString base = baseUrl;
        while (base.endsWith(u'/')) base.chop(1);
        while (text.startsWith(u'/')) text.remove(0, 1);
        text = base + u'/' + text;
    }
    if (!isWebAddress(text)) return std::nullopt;
    return QUrl(text, QUrl::StrictMode);
}

bool openServiceFile(ProviderContainer& container, const QString& address) {
    const std::optional<QUrl> url = serviceFileUrl(address, container.read(envProvider).baseUrl());
    return url && container.read(urlOpenerProvider)(*url);
}

QString fileOpenFailedText() { return l10n::tr(u"Не удалось открыть файл", u"Faylni ochib bo'lmadi"); }
