#include "features/rentals/presentation/rental_details_page.h"

#include "router/placeholder_page.h"

using namespace Qt::StringLiterals;

QWidget* buildRentalDetailsPage(ProviderContainer&, const RouteMatch& match) {
    return makePlaceholderPage(u"RentalDetailsPage"_s, match);
}
