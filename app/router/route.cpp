/*
 * Reads typed values from a match; a missing parameter is an empty string, fails conversion and
 * comes back absent.
 */
#include "router/route.h"

std::optional<qint64> RouteMatch::intParam(const QString& name) const {
    bool ok = false;
    const qint64 value = params.value(name).toLongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}

QString RouteMatch::queryValue(const QString& name) const { return query.queryItemValue(name, QUrl::FullyDecoded); }
