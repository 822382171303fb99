#include "features/returns/presentation/linked_return_page.h"

#include "router/placeholder_page.h"
#include "router/route.h"

using namespace Qt::StringLiterals;

QWidget* buildLinkedReturnPage(ProviderContainer&, const RouteMatch& match) { return makePlaceholderPage(u"LinkedReturnPage"_s, match); }
