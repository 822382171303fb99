#include "features/suppliers/suppliers_feature.h"

using namespace Qt::StringLiterals;

Feature suppliersFeature() {
    Feature f{.name = u"suppliers"_s};
    return f;
}
