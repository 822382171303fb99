/*
 * Makes an id one percent-encoded path segment and finds dot segments in a URL.
 */
#include "core/network/path_segment.h"

#include <QtCore/QUrl>

using namespace Qt::StringLiterals;

QString pathSegment(const QString& id) {
    if (id.isEmpty() || id == u"."_s || id == u".."_s) return u".."_s;
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

bool hasDotSegment(const QUrl& url) {
    // Full decoding turns %2F into a slash, so "x%2F..%2Fy" splits into x, .. and y.
    const QString path = url.path(QUrl::FullyDecoded);
    for (QStringView segment : QStringView(path).split(u'/'))
        if (segment == u"." || segment == u"..") return true;
    return false;
}
