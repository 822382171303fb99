/*
 * Writes the paths of the shopping-list pages and builds the page for a matched path. Ids in a
 * path are checked first, and one that is no integer leads to the not-found page; a bad query
 * value merely counts as absent. The path writers and the patterns in the header describe the same
 * addresses, so they have to change together.
 */
#include "features/shopping_list/shopping_list_routes.h"

#include "features/shopping_list/presentation/shared_shopping_list_page.h"
#include "features/shopping_list/presentation/shopping_list_page.h"
#include "features/shopping_list/presentation/shopping_list_quote_detail_page.h"
#include "features/shopping_list/presentation/shopping_list_quotes_page.h"
#include "features/shopping_list/presentation/shopping_list_scope.h"
#include "features/shopping_list/presentation/supplier_pending_shares_page.h"
#include "features/shopping_list/presentation/supplier_quote_create_page.h"
#include "features/shopping_list/shopping_list_strings.h"
#include "router/route.h"
#include "shared/widgets/labels.h"

#include <QtCore/QUrl>
#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;

namespace shoppinglist {

QString ShoppingListRoutes::quotes(qint64 listId) {
    return u"/shopping-list/lists/"_s + QString::number(listId) + u"/quotes"_s;
}

QString ShoppingListRoutes::quoteDetail(qint64 listId, qint64 quoteId, std::optional<qint64> shareId, bool isSupplier) {
    QString path = quotes(listId) + u'/' + QString::number(quoteId);
    // Collected first and joined afterwards, so "?" appears only when something follows and "&"
    // only between two parts. A false isSupplier is written by leaving it out, which
    // quoteDetailQuery() reads back as false.
    QStringList parts;
    if (shareId) parts << u"shareId="_s + QString::number(*shareId);
    if (isSupplier) parts << u"supplier=1"_s;
    if (!parts.isEmpty()) path += u'?' + parts.join(u'&');
    return path;
}

QString ShoppingListRoutes::supplierQuote(qint64 shareId) {
    return u"/shopping-list/pending-shares/"_s + QString::number(shareId) + u"/quote"_s;
}

QString ShoppingListRoutes::shared(const QString& uuid) {
    // The encoded bytes are plain ASCII, so fromLatin1() loses nothing. "a/b" becomes "a%2Fb",
    // while letters, digits and hyphens stay as they are.
    return u"/shopping-list/shared/"_s + QString::fromLatin1(QUrl::toPercentEncoding(uuid));
}

namespace {
// The flag is needed because toLongLong() also returns 0 on failure: "0" gives 0, while "abc", an
// empty text or a number too large for 64 bits gives nullopt.
std::optional<qint64> integerText(const QString& text) {
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// A path id that is not an integer: the list cannot be found, and nothing is asked for.
QWidget* notFoundPage(ProviderContainer& container) {
    // The factory ignores the blocs it is handed, as the label needs no shop data.
    return new ShoppingListScope(container, [](QWidget* parent, ShoppingListBlocs&) -> QWidget* {
        QLabel* label = plainLabel(u"heading"_s, parent);
        label->setObjectName(u"notFoundTitle"_s);
        label->setAlignment(Qt::AlignCenter);
        label->setText(SlText().listNotFound());
        return label;
    });
}
}  // namespace

QuoteDetailQuery quoteDetailQuery(const RouteMatch& match) {
    // A missing value and a malformed one end alike: no share id, and not a supplier. So
    // "supplier=true" reads as false.
    return {integerText(match.queryValue(u"shareId"_s)), match.queryValue(u"supplier"_s) == u"1"};
}

std::optional<qint64> preselectedListId(const RouteMatch& match) { return integerText(match.queryValue(u"list"_s)); }

QList<RouteDef> shoppingListRoutes() {
    return {
        {QStringView(ShoppingListRoutes::root).toString(),
         [](ProviderContainer& c, const RouteMatch& m) -> QWidget* {
             // Without a usable "list" value this passes nullopt and the page opens with no list
             // asked for.
             return new ShoppingListPage(c, preselectedListId(m));
         }},
        {QStringView(ShoppingListRoutes::pendingShares).toString(),
         [](ProviderContainer& c, const RouteMatch&) -> QWidget* { return new SupplierPendingSharesPage(c); }},
        {QStringView(ShoppingListRoutes::supplierQuotePattern).toString(),
         [](ProviderContainer& c, const RouteMatch& m) -> QWidget* {
             // The name has to match the segment after the colon in supplierQuotePattern; the same
             // goes for the other routes' parameters.
             const std::optional<qint64> shareId = m.intParam(u"shareId"_s);
             if (!shareId) return notFoundPage(c);
             return new SupplierQuoteCreatePage(c, *shareId);
         }},
        {QStringView(ShoppingListRoutes::quotesPattern).toString(),
         [](ProviderContainer& c, const RouteMatch& m) -> QWidget* {
             const std::optional<qint64> listId = m.intParam(u"listId"_s);
             if (!listId) return notFoundPage(c);
             return new ShoppingListQuotesPage(c, *listId);
         }},
        {QStringView(ShoppingListRoutes::quoteDetailPattern).toString(),
         [](ProviderContainer& c, const RouteMatch& m) -> QWidget* {
             const std::optional<qint64> listId = m.intParam(u"listId"_s);
             const std::optional<qint64> quoteId = m.intParam(u"quoteId"_s);
             // Both path ids are required, whereas the share id from the query may be absent and
             // is passed on as an optional.
             if (!listId || !quoteId) return notFoundPage(c);
             const QuoteDetailQuery q = quoteDetailQuery(m);
             return new ShoppingListQuoteDetailPage(c, *listId, *quoteId, q.shareId, q.isSupplier);
         }},
        {QStringView(ShoppingListRoutes::sharedPattern).toString(),
         [](ProviderContainer& c, const RouteMatch& m) -> QWidget* {
             // The uuid stays text, so there is no integer check and no not-found branch here.
             return new SharedShoppingListPage(c, m.param(u"uuid"_s));
         }},
    };
}

}  // namespace shoppinglist
