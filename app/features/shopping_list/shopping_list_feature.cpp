/*
 * Bundles the feature's name and its page routes, as shell routes, into one value.
 */
#include "features/shopping_list/shopping_list_feature.h"

#include "features/shopping_list/shopping_list_routes.h"

using namespace Qt::StringLiterals;

Feature shoppingListFeature() {
    Feature f{.name = u"shopping_list"_s};
    f.shellRoutes << shoppinglist::shoppingListRoutes();
    return f;
}
