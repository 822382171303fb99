#include "features/kirim/kirim_routes.h"

#include "router/router.h"

#include <QtCore/QUrl>

bool KirimRoutes::isDraftLocation(QStringView location) { return location.startsWith(draftsPrefix); }

QString KirimRoutes::costText(QStringView shown) {
    QString out;
    out.reserve(shown.size());
    for (QChar c : shown) {
        if (c.isSpace()) continue;
        out += c == u',' ? QChar(u'.') : c;
    }
    return out;
}

void openKirimLocation(Router& router, const QString& location) {
    const QString path = QUrl(router.location()).path();
    if (path == KirimRoutes::form || KirimRoutes::isDraftLocation(path))
        router.push(location);
    else
        router.go(location);
}
