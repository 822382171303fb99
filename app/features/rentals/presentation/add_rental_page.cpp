#include "features/rentals/presentation/add_rental_page.h"

#include "router/placeholder_page.h"

using namespace Qt::StringLiterals;

QWidget* buildAddRentalPage(ProviderContainer&, const RouteMatch& match) {
    return makePlaceholderPage(u"AddRentalPage"_s, match);
}
