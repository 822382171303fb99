#include "features/instalments/presentation/client_instalments_section.h"

#include "features/instalments/instalments_routes.h"
#include "router/placeholder_page.h"

using namespace Qt::StringLiterals;

QWidget* makeClientInstalmentsSection(ProviderContainer&, qint64, std::optional<QString>, std::optional<qint64>,
                                      QWidget* parent) {
    return new PlaceholderPage(u"ClientInstalmentsSection"_s, QStringView(InstalmentsRoutes::page).toString(), parent);
}
