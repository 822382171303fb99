#pragma once
// The FAQ's route: "/faq", optionally "?id=" the entry to select first.
#include "router/route.h"

#include <QtCore/QList>

#include <optional>

namespace faq {

// The entry named by the query's "id" in decimal; none for anything else.
std::optional<qint64> faqIdOf(const QString& value);
QList<RouteDef> faqRoutes();

}  // namespace faq
