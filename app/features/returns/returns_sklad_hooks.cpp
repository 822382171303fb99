#include "features/returns/returns_sklad_hooks.h"

#include "features/sklad/sklad_hooks.h"
#include "router/router.h"

#include <QtCore/QUrlQuery>

using namespace Qt::StringLiterals;

namespace {
QString returnsFor(const SkladHookProduct& p) {
    QUrlQuery query;
    query.addQueryItem(u"productId"_s, QString::number(p.id));
    // Name and unit only when known; encoded in full, so a "%" in a name reads back as itself.
    const auto add = [&](const QString& key, const QString& value) {
        if (!value.trimmed().isEmpty()) query.addQueryItem(key, QString::fromUtf8(QUrl::toPercentEncoding(value)));
    };
    add(u"productName"_s, p.name);
    add(u"unit"_s, p.unit);
    return u"/returns?"_s + query.toString(QUrl::FullyEncoded);
}
}  // namespace

void registerReturnsSkladHooks(SkladHooks& hooks) {
    hooks.returnForProduct = [](Router& router, const SkladHookProduct& p) { router.push(returnsFor(p)); };
    hooks.writeOffForProduct = [](Router& router, const SkladHookProduct&) {
        router.push(u"/returns/new/write_off"_s);
    };
}
