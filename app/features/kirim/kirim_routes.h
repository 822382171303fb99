#pragma once
// Goods-receipt locations, the form's arguments and the opener other features use.
#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <optional>

class Router;

// One line of the goods-receipt form.
struct KirimLine {
    qint64 productId = 0;
    QString name;
    QString unit;
    std::optional<double> quantity;
    QString cost;  // decimal text with "." as the separator, e.g. "12500.50"
    bool operator==(const KirimLine&) const = default;
};

// What "/kirim/new" is given as extra data.
struct KirimFormArgs {
    QList<KirimLine> lines;
    QString source = QStringLiteral("manual");
    bool operator==(const KirimFormArgs&) const = default;
};
Q_DECLARE_METATYPE(KirimFormArgs)

namespace KirimRoutes {
inline constexpr QStringView list = u"/kirim";
inline constexpr QStringView form = u"/kirim/new";
inline constexpr QStringView draftsPrefix = u"/kirim/drafts/";

bool isDraftLocation(QStringView location);
// A cost as shown ("12 500,50") as the form takes it ("12500.50").
QString costText(QStringView shown);
}  // namespace KirimRoutes

// From the form or a draft the location goes on top (back returns to the receipt in progress);
// from anywhere else it replaces the stack.
void openKirimLocation(Router& router, const QString& location);
