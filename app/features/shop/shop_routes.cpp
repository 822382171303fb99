/*
 * Writes the locations of the seller pages and builds the pages for matched ones. sellerRoute puts
 * a seller's name in the query and sellerName reads it back, so both must keep to the key "name".
 * The route lists tie each pattern to a builder that hands the id, the name and the location to
 * the page.
 */
#include "features/shop/shop_routes.h"

#include "features/shop/presentation/seller_pages.h"
#include "features/shop/presentation/shop_page.h"
#include "router/placeholder_page.h"

#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

using namespace Qt::StringLiterals;

namespace ShopRoutes {
QString sellerProfile(qint64 sellerId) { return u"/shop/sellers/"_s + QString::number(sellerId); }

QString sellerRoute(qint64 userId, const std::optional<QString>& name) {
    QString out = u"/shop/tracking/"_s + QString::number(userId);
    // Encoding keeps "Ali & Vali+1" one value: "&" becomes %26 and "+" becomes %2B. A name that is
    // given but empty still writes "?name=".
    if (name) out += u"?name="_s + QString::fromLatin1(QUrl::toPercentEncoding(*name));
    return out;
}

std::optional<QString> sellerName(const RouteMatch& match) {
    // Only text under "name" counts here; an extra of {"id": 5} falls through to the query.
    if (match.extra.typeId() == QMetaType::QVariantMap) {
        const QVariant name = match.extra.toMap().value(u"name"_s);
        if (name.typeId() == QMetaType::QString) return name.toString();
    }
    if (match.query.hasQueryItem(u"name"_s)) return match.queryValue(u"name"_s);
    return std::nullopt;
}
}  // namespace ShopRoutes

QList<RouteDef> shopShellRoutes() {
    return {{ShopRoutes::tracking(),
             [](ProviderContainer&, const RouteMatch& m) { return makePlaceholderPage(u"SellerTrackingPage"_s, m); }},
            {u"/shop/tracking/:userId"_s, [](ProviderContainer&, const RouteMatch& m) -> QWidget* {
                 // The router lets only decimal integers reach here.
                 const std::optional<qint64> id = m.intParam(u"userId"_s);
                 if (!id) return makePlaceholderPage(u"SellerRoutePage"_s, m);
                 return new SellerRoutePage(*id, ShopRoutes::sellerName(m), m.location);
             }}};
}

QList<RouteDef> shopNavigationRoutes() {
    return {{ShopRoutes::page(), [](ProviderContainer& c, const RouteMatch&) -> QWidget* { return new ShopPage(c); }},
            {u"/shop/sellers/:sellerId"_s, [](ProviderContainer&, const RouteMatch& m) -> QWidget* {
                 const std::optional<qint64> id = m.intParam(u"sellerId"_s);
                 if (!id) return makePlaceholderPage(u"SellerProfilePage"_s, m);
                 // The profile gets the extra whole, while the tracking page is given just the
                 // name found in it.
                 return new SellerProfilePage(*id, m.extra, ShopRoutes::sellerName(m), m.location);
             }}};
}
