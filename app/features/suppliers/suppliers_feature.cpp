#include "features/suppliers/suppliers_feature.h"

#include "features/suppliers/suppliers_routes.h"

using namespace Qt::StringLiterals;

Feature suppliersFeature() {
    Feature f{.name = u"suppliers"_s};
    f.shellRoutes << suppliersRoutes();
    return f;
}
