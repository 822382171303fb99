#pragma once
// The program's features, listed once: start-up takes their bindings, the root view keeps their
// watchers alive and the route table takes their routes in this order (the first match wins).
#include "router/feature.h"

#include <QtCore/QList>

#include <vector>

QList<Feature> appFeatures();

// The features' start-up bindings, in list order, then what their finishers bind.
std::vector<Override> featureOverrides(const QList<Feature>& features);

// The table of what reloads after a change of the ledger, as the features fill it; every test
// container binds it too.
Override ledgerReloadsOverride(const QList<Feature>& features);
