#pragma once
// Stand-ins for the pages not built yet: placeholder pages under their real paths, so links and
// deep links land somewhere honest. A feature that builds its pages takes the place of its line
// in appFeatures().
#include "router/feature.h"

namespace planned {
// Inside the shell.
Feature aiImport();
Feature transactionsFeed();
Feature faq();
Feature engagement();
// Navigation items.
}  // namespace planned
