/*
 * Ties the instalments page and the details pattern to the functions that build their pages, and
 * offers both routes to the router as one feature named "instalments".
 */
#include "features/instalments/instalments_feature.h"

#include "features/instalments/instalments_routes.h"
#include "features/instalments/presentation/instalment_details_page.h"
#include "features/instalments/presentation/instalments_page.h"

using namespace Qt::StringLiterals;

QList<RouteDef> instalmentsRoutes() {
    return {{QStringView(InstalmentsRoutes::page).toString(), buildInstalmentsPage},
            {QStringView(InstalmentsRoutes::detailsPattern).toString(), buildInstalmentDetailsPage}};
}

Feature instalmentsFeature() {
    Feature f{.name = u"instalments"_s};
    f.navigationRoutes << instalmentsRoutes();
    return f;
}
