#pragma once
// Where the returns pages are, for this feature and its callers.
#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <optional>

struct RouteMatch;

// What the form route may be opened with, as its extra object.
struct ReturnFormArgs {
    std::optional<qint64> productId;
    std::optional<QString> productName;
    std::optional<QString> unit;
    bool operator==(const ReturnFormArgs&) const = default;
};
Q_DECLARE_METATYPE(ReturnFormArgs)

struct ReturnsRoutes {
    static constexpr auto page = u"/returns";
    static constexpr auto formPattern = u"/returns/new/:kind";
    static constexpr auto detailPattern = u"/returns/doc/:id";
    static constexpr auto linkedPattern = u"/returns/linked/:id";

    static QString form(const QString& kind);
    static QString detail(qint64 documentId);
    static QString linked(qint64 requestId);
    // "/returns?productId=5&productName=Olma+qizil&unit=kg": name and unit only when given,
    // values encoded as an HTML form encodes them (read back with formValue).
    static QString forProduct(const std::optional<QString>& productName, qint64 productId,
                              const std::optional<QString>& unit);
    // A query value of the route as an HTML form decodes it ("+" is a space); none when absent.
    static std::optional<QString> formValue(const RouteMatch& match, const QString& name);
};
