#pragma once
// Where a client's rental pages are, for this feature and its callers, and the client page's
// rentals section.
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

class ProviderContainer;
class QWidget;

struct RentalsRoutes {
    // "new" comes first in the route table, so it is never taken for a rental id.
    static constexpr auto addPattern = u"/clients/:clientId/rentals/new";
    static constexpr auto detailsPattern = u"/clients/:clientId/rentals/:rentalId";

    // "/clients/5/rentals/new"
    static QString add(qint64 clientId);
    // "/clients/5/rentals/17"
    static QString details(qint64 clientId, qint64 rentalId);

    // The add route's extra: {"name": clientName}.
    static QVariant addExtra(const std::optional<QString>& clientName);
    // The client's name from the add route's extra: its "name" when the extra is a map, else none.
    static std::optional<QString> clientNameOf(const QVariant& extra);
};

// The client page's "Ijara" mode: the client's agreements, the filter and the create button.
QWidget* makeClientRentalsSection(ProviderContainer& container, qint64 clientId, const QString& clientName,
                                  QWidget* parent);
