#include "features/sklad/sklad_routes.h"

#include "features/sklad/presentation/sklad_page.h"
#include "router/placeholder_page.h"

using namespace Qt::StringLiterals;

QString SkladRoutes::product(qint64 id) { return u"/sklad/products/"_s + QString::number(id); }
QString SkladRoutes::inventory(qint64 id) { return product(id) + u"/inventory"_s; }

namespace {
RouteDef skladPlaceholder(QString pattern, QString name) {
    return {std::move(pattern),
            [name](ProviderContainer&, const RouteMatch& m) { return makePlaceholderPage(name, m); }};
}
}  // namespace

QList<RouteDef> skladRoutes() {
    return {{SkladRoutes::page.toString(),
             [](ProviderContainer& c, const RouteMatch&) -> QWidget* { return new SkladPage(c); }},
            skladPlaceholder(SkladRoutes::catalogImport.toString(), u"CatalogImportPage"_s),
            skladPlaceholder(u"/sklad/products/:id"_s, u"ProductDetailPage"_s),
            skladPlaceholder(u"/sklad/products/:id/inventory"_s, u"ProductInventoryPage"_s)};
}
