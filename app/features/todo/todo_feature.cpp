/*
 * Describes the to-do feature to the router: its name and shell routes.
 */
#include "features/todo/todo_feature.h"

#include "features/todo/todo_routes.h"

using namespace Qt::StringLiterals;

Feature todoFeature() {
    Feature f{.name = u"todo"_s};
    f.shellRoutes << todo::todoRoutes();
    return f;
}
