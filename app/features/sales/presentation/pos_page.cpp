#include "features/sales/presentation/pos_page.h"

#include "router/placeholder_page.h"

using namespace Qt::StringLiterals;

namespace sales {

// Stands in until the page itself is built.
QWidget* makeSalesPage(ProviderContainer&, SalesPageArgs args) {
    QString location = u"/sales"_s;
    if (args.clientId) location += u"/client/"_s + QString::number(*args.clientId);
    return new PlaceholderPage(u"SalesPage"_s, location);
}

}  // namespace sales
