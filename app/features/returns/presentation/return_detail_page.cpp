#include "features/returns/presentation/return_detail_page.h"

#include "router/placeholder_page.h"
#include "router/route.h"

using namespace Qt::StringLiterals;

QWidget* buildReturnDetailPage(ProviderContainer&, const RouteMatch& match) { return makePlaceholderPage(u"ReturnDetailPage"_s, match); }
