/*
 * Builds the returns locations and reads their query values back, using form encoding in both
 * directions.
 */
#include "features/returns/returns_routes.h"

#include "router/route.h"

#include <QtCore/QUrl>

using namespace Qt::StringLiterals;

namespace {
QString returnsFormEncoded(const QString& value) {
    // Spaces are left out of the percent encoding so they can become "+" afterwards; a real plus
    // is "%2B" by then. "a+b c" gives "a%2Bb+c".
    return QString::fromLatin1(QUrl::toPercentEncoding(value, " ").replace(' ', '+'));
}
}  // namespace

QString ReturnsRoutes::form(const QString& kind) { return u"/returns/new/"_s + kind; }

QString ReturnsRoutes::detail(qint64 documentId) { return u"/returns/doc/"_s + QString::number(documentId); }

QString ReturnsRoutes::linked(qint64 requestId) { return u"/returns/linked/"_s + QString::number(requestId); }

QString ReturnsRoutes::forProduct(const std::optional<QString>& productName, qint64 productId,
                                  const std::optional<QString>& unit) {
    QString out = u"/returns?productId="_s + QString::number(productId);
    if (productName) out += u"&productName="_s + returnsFormEncoded(*productName);
    if (unit) out += u"&unit="_s + returnsFormEncoded(*unit);
    return out;
}

std::optional<QString> ReturnsRoutes::formValue(const RouteMatch& match, const QString& name) {
    if (!match.query.hasQueryItem(name)) return std::nullopt;
    // Read still encoded, while "+" and "%2B" differ. Replacing after decoding would turn a real
    // plus into a space.
    QString encoded = match.query.queryItemValue(name, QUrl::FullyEncoded);
    encoded.replace(u'+', u' ');
    return QUrl::fromPercentEncoding(encoded.toUtf8());
}
