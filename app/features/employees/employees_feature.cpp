/*
 * Builds the named Feature whose shell routes are the employees list and detail pages.
 */
#include "features/employees/employees_feature.h"

#include "features/employees/employees_routes.h"

using namespace Qt::StringLiterals;

Feature employeesFeature() {
    Feature f{.name = u"employees"_s};
    f.shellRoutes << employees::employeesRoutes();
    return f;
}
