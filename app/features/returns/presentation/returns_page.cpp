#include "features/returns/presentation/returns_page.h"

#include "router/placeholder_page.h"
#include "router/route.h"

using namespace Qt::StringLiterals;

QWidget* buildReturnsPage(ProviderContainer&, const RouteMatch& match) { return makePlaceholderPage(u"ReturnsPage"_s, match); }
