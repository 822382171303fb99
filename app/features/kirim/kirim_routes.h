#pragma once
// Goods-receipt locations, the form's arguments and the opener other features use.
#include "features/kirim/data/kirim_line.h"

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

// From the form or a draft the location goes on top (back returns to the receipt in progress);
// from anywhere else it replaces the stack.
void openKirimLocation(Router& router, const QString& location);
