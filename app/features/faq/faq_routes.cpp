/*
 * Maps "/faq" to its page and parses the optional entry id.
 */
#include "features/faq/faq_routes.h"

#include "features/faq/presentation/faq_page.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace faq {

std::optional<qint64> faqIdOf(const QString& value) {
    // Eighteen digits at most stay below the 64-bit limit, so the conversion can't overflow. "007"
    // gives 7; "-5", "+5" and "" give none.
    const bool decimal = !value.isEmpty() && value.size() <= 18 &&
                         std::all_of(value.begin(), value.end(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; });
    if (!decimal) return std::nullopt;
    return value.toLongLong();
}

QList<RouteDef> faqRoutes() {
    return {{u"/faq"_s, [](ProviderContainer& c, const RouteMatch& m) -> QWidget* {
                 return new FaqPage(c, faqIdOf(m.queryValue(u"id"_s)));
             }}};
}

}  // namespace faq
