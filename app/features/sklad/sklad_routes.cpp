/*
 * Builds the warehouse's locations and the table that turns a matched location into a page widget.
 * The two product routes take the id from the path and, if the navigation carried one, a ready
 * SkladProduct. A separate coroutine opens the new-product dialog and reduces its outcome to a
 * bool.
 */
#include "features/sklad/sklad_routes.h"

#include "features/sklad/presentation/catalog_import/catalog_import_page.h"
#include "features/sklad/presentation/create_product_dialog.h"
#include "features/sklad/presentation/detail/product_detail_page.h"
#include "features/sklad/presentation/product_inventory_page.h"
#include "features/sklad/presentation/sklad_page.h"
#include "router/placeholder_page.h"

using namespace Qt::StringLiterals;

// product(7) gives /sklad/products/7 and inventory(7) adds /inventory; both must keep matching the
// ":id" patterns in skladRoutes().
QString SkladRoutes::product(qint64 id) { return u"/sklad/products/"_s + QString::number(id); }
QString SkladRoutes::inventory(qint64 id) { return product(id) + u"/inventory"_s; }

namespace {
// None when the navigation carried nothing convertible to a product; the page then starts from the
// id alone.
std::optional<SkladProduct> skladExtraProduct(const RouteMatch& m) {
    if (!m.extra.canConvert<SkladProduct>()) return std::nullopt;
    return m.extra.value<SkladProduct>();
}

RouteDef catalogImportRoute() {
    return {SkladRoutes::catalogImport.toString(), [](ProviderContainer& c, const RouteMatch&) -> QWidget* {
                return new catalog_import::CatalogImportPage(c);
            }};
}
}  // namespace

QList<RouteDef> skladRoutes() {
    return {{SkladRoutes::page.toString(),
             [](ProviderContainer& c, const RouteMatch&) -> QWidget* { return new SkladPage(c); }},
            catalogImportRoute(),
            {u"/sklad/products/:id"_s,
             [](ProviderContainer& c, const RouteMatch& m) -> QWidget* {
                 const std::optional<qint64> id = m.intParam(u"id"_s);
                 // An id that does not read as an integer gets the placeholder page, so *id below
                 // is never taken from an empty optional.
                 if (!id) return makePlaceholderPage(u"ProductDetailPage"_s, m);
                 // Only the exact value "1" makes the page read-only; "readonly=true" does not.
                 return new ProductDetailPage(c, *id, skladExtraProduct(m), m.queryValue(u"readonly"_s) == u"1");
             }},
            {u"/sklad/products/:id/inventory"_s, [](ProviderContainer& c, const RouteMatch& m) -> QWidget* {
                 const std::optional<qint64> id = m.intParam(u"id"_s);
                 if (!id) return makePlaceholderPage(u"ProductInventoryPage"_s, m);
                 return new ProductInventoryPage(c, *id, skladExtraProduct(m));
             }}};
}

QCoro::Task<bool> showSkladCreateProductDialog(QWidget* context, ProviderContainer& container,
                                               std::optional<QString> name, std::optional<double> price) {
    QCoro::Task<std::optional<SkladProduct>> showing =
        showCreateProductDialog(container, context, CreateProductStart{std::nullopt, std::move(name), price});
    // An empty result means no product was created and becomes false.
    const std::optional<SkladProduct> created = co_await std::move(showing);
    co_return created.has_value();
}
