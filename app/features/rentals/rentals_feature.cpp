/*
 * Pairs the add and details patterns with their page builders and hands them over as shell routes,
 * the add route first because the details pattern would also fit "new".
 */
#include "features/rentals/rentals_feature.h"

#include "features/rentals/presentation/add_rental_page.h"
#include "features/rentals/presentation/rental_details_page.h"
#include "features/rentals/rentals_routes.h"

using namespace Qt::StringLiterals;

QList<RouteDef> rentalsRoutes() {
    return {{QStringView(RentalsRoutes::addPattern).toString(), buildAddRentalPage},
            {QStringView(RentalsRoutes::detailsPattern).toString(), buildRentalDetailsPage}};
}

Feature rentalsFeature() {
    Feature f{.name = u"rentals"_s};
    f.shellRoutes << rentalsRoutes();
    return f;
}
