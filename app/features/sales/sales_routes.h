#pragma once
// The point of sale's routes and the locations other features open: the sale for a client,
// the sales calculator and a sale's receipt.
#include "router/route.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace sales {
struct SalesPageArgs;
}

namespace SalesRoutes {
inline constexpr QStringView page = u"/sales";
// "/sales/client/42?name=A+B": name and phone only when given.
QString client(qint64 clientId, std::optional<QString> name = std::nullopt,
               std::optional<QString> phone = std::nullopt);
QString calculator(std::optional<qint64> clientId = std::nullopt, std::optional<QString> clientName = std::nullopt,
                   std::optional<qint64> listId = std::nullopt);
QString receipt(qint64 debtId);
}  // namespace SalesRoutes

// What the calculator route hands its page.
struct SalesCalcRouteArgs {
    bool startNew = false;
    std::optional<qint64> clientId;
    std::optional<QString> clientName;
    std::optional<QString> clientPhone;
    std::optional<qint64> listId;
    bool operator==(const SalesCalcRouteArgs&) const = default;
};
SalesCalcRouteArgs salesCalcRouteArgs(const RouteMatch& match);
// What "/sales/client/:id" hands its page; none when the id is not a whole number.
std::optional<sales::SalesPageArgs> salesClientRouteArgs(const RouteMatch& match);

QList<RouteDef> salesRoutes();
