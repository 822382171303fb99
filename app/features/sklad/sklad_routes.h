#pragma once
// The warehouse's routes and locations.
#include "router/route.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderContainer;
class QWidget;

namespace SkladRoutes {
inline constexpr QStringView page = u"/sklad";
inline constexpr QStringView catalogImport = u"/sklad/catalog-import";
QString product(qint64 id);
QString inventory(qint64 id);
}  // namespace SkladRoutes

QList<RouteDef> skladRoutes();

// The new-product dialog for features that open it from elsewhere (the assistant): true when a
// product was created.
QCoro::Task<bool> showSkladCreateProductDialog(QWidget* context, ProviderContainer& container,
                                               std::optional<QString> name, std::optional<double> price);
