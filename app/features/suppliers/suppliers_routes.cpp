/*
 * Builds the suppliers' route table and carries a supplier's name from the caller to the page
 * being opened. supplierRouteExtra packs the name, and supplierRouteArgs takes it out of the match
 * again together with the id. The three pages under "/suppliers/:id" are all opened through it, so
 * they treat a bad id or a missing name alike.
 */
#include "features/suppliers/suppliers_routes.h"

#include "features/suppliers/presentation/supplier_catalog_page.h"
#include "features/suppliers/presentation/supplier_dialogs.h"
#include "features/suppliers/presentation/supplier_discovery_page.h"
#include "features/suppliers/presentation/supplier_profile_page.h"
#include "features/suppliers/presentation/supplier_settings_page.h"
#include "features/suppliers/presentation/suppliers_page.h"

#include <QtCore/QVariantMap>

using namespace Qt::StringLiterals;

QVariant supplierRouteExtra(const std::optional<QString>& name) {
    QVariantMap map;
    // Without a name the map stays empty; supplierRouteArgs then finds no value under "name" and
    // leaves the name unset.
    if (name) map.insert(u"name"_s, *name);
    return map;
}

SupplierRouteArgs supplierRouteArgs(const RouteMatch& match) {
    SupplierRouteArgs args{.id = match.intParam(u"id"_s).value_or(0)};
    if (match.extra.typeId() == QMetaType::QVariantMap) {
        const QVariant name = match.extra.toMap().value(u"name"_s);
        // The type is checked before converting, because toString would turn a number such as 5
        // into the name "5".
        if (name.typeId() == QMetaType::QString) args.name = name.toString();
    }
    return args;
}

QList<RouteDef> suppliersRoutes() {
    // "/suppliers/discover" stands ahead of "/suppliers/:id", which has the same number of
    // segments; read as an id, "discover" is not a number and would give 0.
    return {{SupplierRoutes::list(),
             [](ProviderContainer& container, const RouteMatch&) -> QWidget* { return new SuppliersPage(container); }},
            {SupplierRoutes::discover(),
             [](ProviderContainer& container, const RouteMatch&) -> QWidget* {
                 return new SupplierDiscoveryPage(container);
             }},
            {u"/suppliers/:id"_s,
             [](ProviderContainer& container, const RouteMatch& match) -> QWidget* {
                 SupplierRouteArgs args = supplierRouteArgs(match);
                 return new SupplierProfilePage(container, args.id, std::move(args.name));
             }},
            {u"/suppliers/:id/settings"_s,
             [](ProviderContainer& container, const RouteMatch& match) -> QWidget* {
                 SupplierRouteArgs args = supplierRouteArgs(match);
                 return new SupplierSettingsPage(container, args.id, std::move(args.name));
             }},
            {u"/suppliers/:id/catalog"_s, [](ProviderContainer& container, const RouteMatch& match) -> QWidget* {
                 SupplierRouteArgs args = supplierRouteArgs(match);
                 return new SupplierCatalogPage(container, args.id, std::move(args.name));
             }}};
}

QCoro::Task<void> showSuppliersAddDialog(QWidget* context, ProviderContainer& container,
                                         std::optional<QString> initialName, std::optional<QString> initialPhone) {
    // The supplier the dialog gives back is dropped, so the caller learns only that it closed. The
    // coroutine holds container by reference, so the container must outlive the dialog.
    QCoro::Task<std::optional<SupplierListItem>> showing =
        showAddSupplierDialog(context, container, AddSupplierOptions{std::move(initialName), std::move(initialPhone)});
    (void)co_await std::move(showing);
}
