/*
 * Writes the feed page's location and reads it back: transactionsFeedLocation builds the query
 * that feedPageArgs later parses when the route opens the page. The parameter names must stay the
 * same in both.
 */
#include "features/transactions_feed/transactions_feed_routes.h"

#include "features/transactions_feed/data/transactions_feed_models.h"
#include "features/transactions_feed/presentation/transactions_feed_page.h"

#include <QtCore/QUrlQuery>

using namespace Qt::StringLiterals;

namespace feed {

QString transactionsFeedLocation(std::optional<int> currencyId, FeedSource source) {
    QUrlQuery query;
    query.addQueryItem(u"source"_s, feedSourceName(source));
    query.addQueryItem(u"direction"_s, u"all"_s);
    if (currencyId) query.addQueryItem(u"currency"_s, QString::number(*currencyId));
    return QStringView(TransactionsFeedPaths::feed).toString() + u'?' + query.toString(QUrl::FullyEncoded);
}

FeedPageArgs feedPageArgs(const QUrlQuery& query) {
    FeedPageArgs args;
    args.source =
        feedSourceFromName(query.queryItemValue(u"source"_s, QUrl::FullyDecoded)).value_or(FeedSource::client);
    // Presence is tested apart from the value, so "direction=" gives an empty text while a query
    // without it gives none.
    if (query.hasQueryItem(u"direction"_s)) args.direction = query.queryItemValue(u"direction"_s, QUrl::FullyDecoded);
    if (query.hasQueryItem(u"currency"_s)) {
        bool ok = false;
        // toInt returns 0 for "abc" and for a number too large for int; ok tells that from a real
        // "0", which is kept.
        const int id = query.queryItemValue(u"currency"_s, QUrl::FullyDecoded).toInt(&ok);
        if (ok) args.currencyId = id;
    }
    return args;
}

QList<RouteDef> transactionsFeedRoutes() {
    return {{QStringView(TransactionsFeedPaths::feed).toString(),
             [](ProviderContainer& c, const RouteMatch& m) -> QWidget* {
                 return new TransactionsFeedPage(c, feedPageArgs(m.query));
             }}};
}

}  // namespace feed
