#pragma once
// Goods-receipt locations, the form's arguments and the opener other features use, and the
// routes of the goods-receipt pages built so far.
#include "features/kirim/data/kirim_line.h"
#include "router/route.h"

#include <QtCore/QString>

#include <optional>

class Router;

namespace KirimRoutes {
inline constexpr QStringView list = u"/kirim";
inline constexpr QStringView form = u"/kirim/new";
inline constexpr QStringView draftsPrefix = u"/kirim/drafts/";

bool isDraftLocation(QStringView location);
// "/kirim/drafts/15", or "/kirim/drafts/15?shop=3" with a shop.
QString draft(qint64 draftId, std::optional<qint64> shopId = std::nullopt);
}  // namespace KirimRoutes

// The form's arguments of a route: its extra when that is a KirimFormArgs, else an empty receipt
// started by hand.
KirimFormArgs kirimFormArgsOf(const RouteMatch& match);
// "/kirim/new": the goods-receipt form.
QList<RouteDef> kirimRoutes();

// From the form or a draft the location goes on top (back returns to the receipt in progress);
// from anywhere else it replaces the stack.
void openKirimLocation(Router& router, const QString& location);
