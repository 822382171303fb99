#include "features/instalments/presentation/instalment_details_page.h"

#include "router/placeholder_page.h"

using namespace Qt::StringLiterals;

QWidget* buildInstalmentDetailsPage(ProviderContainer&, const RouteMatch& match) {
    return makePlaceholderPage(u"InstalmentDetailsPage"_s, match);
}
