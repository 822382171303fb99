#include "features/rentals/presentation/client_rentals_section.h"

#include "features/rentals/rentals_routes.h"
#include "router/placeholder_page.h"

using namespace Qt::StringLiterals;

QWidget* buildClientRentalsSection(ProviderContainer&, qint64 clientId, const QString&, QWidget* parent) {
    return new PlaceholderPage(u"ClientRentalsSection"_s, RentalsRoutes::add(clientId), parent);
}
