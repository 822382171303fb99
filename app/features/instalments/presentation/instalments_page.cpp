#include "features/instalments/presentation/instalments_page.h"

#include "router/placeholder_page.h"

using namespace Qt::StringLiterals;

QWidget* buildInstalmentsPage(ProviderContainer&, const RouteMatch& match) {
    return makePlaceholderPage(u"InstalmentsPage"_s, match);
}
