#pragma once
// Goods-receipt locations, the form's arguments and the opener other features use, and the
// routes of the goods-receipt pages.
#include "router/route.h"

#include <QtCore/QString>

#include <optional>

class Router;
struct KirimFormArgs;

namespace KirimRoutes {
inline constexpr QStringView list = u"/kirim";
inline constexpr QStringView form = u"/kirim/new";
inline constexpr QStringView draftsPrefix = u"/kirim/drafts/";

bool isDraftLocation(QStringView location);
// "/kirim/drafts/15", or "/kirim/drafts/15?shop=3" with a shop.
QString draft(qint64 draftId, std::optional<qint64> shopId = std::nullopt);
}  // namespace KirimRoutes

// "/kirim": 1 (the drafts) when the query's tab is "drafts", else 0 (the history).
int kirimTabOf(const RouteMatch& match);
// "/kirim/drafts/:draftId": the id (0 when it is no number) and the query's shop (none when
// absent or no number).
struct KirimDraftLink {
    qint64 id = 0;
    std::optional<qint64> shop;
};
KirimDraftLink kirimDraftLinkOf(const RouteMatch& match);

// The form's arguments of a route: its extra when that is a KirimFormArgs, else an empty receipt
// started by hand.
KirimFormArgs kirimFormArgsOf(const RouteMatch& match);
// "/kirim" (the goods-receipt page), "/kirim/drafts/:draftId" (a draft link), "/kirim/new" (the form).
QList<RouteDef> kirimRoutes();

// From the form or a draft the location goes on top (back returns to the receipt in progress);
// from anywhere else it replaces the stack.
void openKirimLocation(Router& router, const QString& location);
