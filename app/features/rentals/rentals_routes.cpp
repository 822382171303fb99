/*
 * Builds the paths of the rental pages and carries the client's name in the add route's extra:
 * addExtra packs it and clientNameOf unpacks it.
 */
#include "features/rentals/rentals_routes.h"

#include "features/rentals/presentation/client_rentals_section.h"

#include <QtCore/QVariantHash>
#include <QtCore/QVariantMap>

using namespace Qt::StringLiterals;

QString RentalsRoutes::add(qint64 clientId) { return u"/clients/"_s + QString::number(clientId) + u"/rentals/new"_s; }

QString RentalsRoutes::details(qint64 clientId, qint64 rentalId) {
    return u"/clients/"_s + QString::number(clientId) + u"/rentals/"_s + QString::number(rentalId);
}

QVariant RentalsRoutes::addExtra(const std::optional<QString>& clientName) {
    QVariantMap extra;
    // A missing name keeps its key with an invalid value, which clientNameOf reads back as none.
    extra.insert(u"name"_s, clientName ? QVariant(*clientName) : QVariant());
    return extra;
}

std::optional<QString> RentalsRoutes::clientNameOf(const QVariant& extra) {
    QVariant name;
    if (extra.typeId() == QMetaType::QVariantMap)
        name = extra.toMap().value(u"name"_s);
    else if (extra.typeId() == QMetaType::QVariantHash)
        name = extra.toHash().value(u"name"_s);
    else
        return std::nullopt;
    // The type is checked because toString would turn a number such as 5 into the name "5".
    if (name.typeId() != QMetaType::QString) return std::nullopt;
    return name.toString();
}

QWidget* makeClientRentalsSection(ProviderContainer& container, qint64 clientId, const QString& clientName,
                                  QWidget* parent) {
    return buildClientRentalsSection(container, clientId, clientName, parent);
}
