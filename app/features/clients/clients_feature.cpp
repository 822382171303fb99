#include "features/clients/clients_feature.h"

#include "features/clients/clients_routes.h"

using namespace Qt::StringLiterals;

Feature clientsFeature() {
    Feature f{.name = u"clients"_s};
    f.navigationRoutes << clientsRoute();
    return f;
}
