#include "features/shop/shop_feature.h"

using namespace Qt::StringLiterals;

Feature shopFeature() {
    Feature f{.name = u"shop"_s};
    return f;
}
