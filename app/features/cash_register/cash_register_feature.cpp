/*
 * Bundles the cash register's name and its shell routes into one Feature value.
 */
#include "features/cash_register/cash_register_feature.h"

#include "features/cash_register/cash_register_routes.h"

using namespace Qt::StringLiterals;

Feature cashRegisterFeature() {
    Feature f{.name = u"cash_register"_s};
    f.shellRoutes << cashRegisterRoutes();
    return f;
}
