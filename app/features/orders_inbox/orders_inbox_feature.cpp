#include "features/orders_inbox/orders_inbox_feature.h"

using namespace Qt::StringLiterals;

Feature ordersInboxFeature() {
    Feature f{.name = u"orders_inbox"_s};
    return f;
}
