#pragma once
// The operation reports: the sales history and the reports of sales, returns and write-offs.
#include "features/operation_reports/operation_reports_routes.h"
#include "router/feature.h"

Feature operationReportsFeature();
