#pragma once
// The suppliers' routes: the list at "/suppliers", nearby suppliers, and a supplier's profile,
// settings and catalog under "/suppliers/:id". Other features open a supplier through
// SupplierRoutes::profile, with supplierRouteExtra when they know its name.
#include "router/route.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderContainer;
class QWidget;

namespace SupplierRoutes {
inline QString list() { return QStringLiteral("/suppliers"); }
inline QString discover() { return QStringLiteral("/suppliers/discover"); }
inline QString profile(qint64 id) { return QStringLiteral("/suppliers/") + QString::number(id); }
inline QString settings(qint64 id) { return profile(id) + QStringLiteral("/settings"); }
inline QString catalog(qint64 id) { return profile(id) + QStringLiteral("/catalog"); }
}  // namespace SupplierRoutes

// {"name": name}: the pages show it until the supplier's data has loaded.
QVariant supplierRouteExtra(const std::optional<QString>& name);

// What a supplier's page is opened with: the path's id (0 when it is not a number) and the
// name from the extra data when that is a map holding one.
struct SupplierRouteArgs {
    qint64 id = 0;
    std::optional<QString> name;
    bool operator==(const SupplierRouteArgs&) const = default;
};
SupplierRouteArgs supplierRouteArgs(const RouteMatch& match);

QList<RouteDef> suppliersRoutes();

// The add-supplier dialog for features that open it from elsewhere (the assistant); completes
// when it closes.
QCoro::Task<void> showSuppliersAddDialog(QWidget* context, ProviderContainer& container,
                                         std::optional<QString> initialName, std::optional<QString> initialPhone);
