/*
 * Builds the path of one agreement's details: id 42 gives "/instalments/42".
 */
#include "features/instalments/instalments_routes.h"

using namespace Qt::StringLiterals;

QString InstalmentsRoutes::details(qint64 id) { return u"/instalments/"_s + QString::number(id); }
