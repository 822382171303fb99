#pragma once
// A route of the path table and what a page receives when its route is matched.
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QUrlQuery>
#include <QtCore/QVariant>

#include <functional>
#include <optional>

class ProviderContainer;
class QWidget;

struct RouteMatch {
    QString pattern;   // as registered, e.g. "/clients/:clientId"
    QString path;      // as navigated, e.g. "/clients/5"
    QString location;  // path and query, e.g. "/sales/calculator?new=1"
    QHash<QString, QString> params;
    QUrlQuery query;
    QVariant extra;  // typed data handed over by the navigating page

    QString param(const QString& name) const { return params.value(name); }
    // An integer parameter; absent when missing or not an integer.
    std::optional<qint64> intParam(const QString& name) const;
    QString queryValue(const QString& name) const;
};

// Builds the page of a matched route; the router takes ownership of the widget.
using PageBuilder = std::function<QWidget*(ProviderContainer&, const RouteMatch&)>;
// A route that shows no page of its own: it may act (open a panel) and names where to go
// instead; absent leaves the location as it is.
using RouteRedirect = std::function<std::optional<QString>(ProviderContainer&, const RouteMatch&)>;

struct RouteDef {
    QString pattern;
    PageBuilder build;
    RouteRedirect redirect = {};
};
