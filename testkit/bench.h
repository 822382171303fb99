#pragma once
// What the benchmark programs share (header only: they link no test library): the offscreen
// platform unless one is named, the program's own look, the number of runs, one authorised GET
// to the demo service, the median, the process's resident memory and its peak.
#include "core/time/local_zone.h"
#include "shared/l10n/l10n.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtCore/QByteArray>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace bench {

// Before the QApplication.
// Also the local zone, pinned as the program pins it at its start.
inline void useOffscreenUnlessNamed() {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    localzone::pinForProcess();
}

// After it: the fonts, the light theme and Uzbek, as a first start shows them.
inline void prepareLook() {
    theme::loadFonts();
    AppTheme::apply(Brightness::Light);
    l10n::setLanguage(u"uz");
}

// The first argument, else 5.
inline int runsFrom(int argc, char** argv) {
    return argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
}

// The body of GET base + path with the bearer token, waited for.
inline QByteArray demoGet(const QString& base, const QString& token, const QString& path) {
    QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(base + path)};
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QNetworkReply* reply = nam.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

inline double median(QList<double> v) {
    if (v.isEmpty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A figure of /proc/self/status in MB ("VmRSS:", "VmHWM:"); 0 where there is none.
inline double statusMb(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return double(line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong()) / 1024.0;
    return 0;
}
inline double residentMb() { return statusMb("VmRSS:"); }
inline double peakMb() { return statusMb("VmHWM:"); }
// What the heap holds in use (allocated, not freed), in MB; 0 where the allocator does not say.
inline double heapInUseMb() {
#if defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
#else
    return 0;
#endif
}
// The peak starts again from the resident size now.
inline void resetPeak() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}

}  // namespace bench
