/*
 * Builds the sales URLs and turns matched ones back into page arguments and widgets. SalesRoutes
 * writes ids and optional texts into a path and query, and the route table's handlers read them
 * through the helpers here. Encoder and decoder must change together, as must the key names on
 * both sides. A bad id in a path yields no page, while a bad number in a query just counts as
 * absent.
 */
#include "features/sales/sales_routes.h"

#include "core/state/container.h"
#include "features/sales/presentation/pos_page.h"
#include "features/sales/presentation/receipt_page.h"
#include "features/sales/presentation/sales_calc_page.h"

#include <QtCore/QUrl>

using namespace Qt::StringLiterals;

namespace {

// A query value encoded as a form field: UTF-8 percent-encoding, a space as "+".
QString salesQueryEncode(const QString& value) {
    // A literal plus becomes %2B first, so the only "+" left in the result stands for a space: "A
    // +1" gives "A+%2B1".
    return QString::fromLatin1(QUrl::toPercentEncoding(value, QByteArray(), QByteArray("+"))).replace(u"%20"_s, u"+"_s);
}

QString salesQuery(const QList<std::pair<QString, QString>>& items) {
    QStringList parts;
    // Only values are encoded; keys go in as they are, so they must be plain query-safe text.
    for (const auto& [key, value] : items) parts << key + u'=' + salesQueryEncode(value);
    return parts.isEmpty() ? QString() : u'?' + parts.join(u'&');
}

// The decoded value of a query key, "+" read as a space; none when the key is not there.
std::optional<QString> salesQueryValue(const RouteMatch& m, const QString& key) {
    if (!m.query.hasQueryItem(key)) return std::nullopt;
    QString raw = m.query.queryItemValue(key, QUrl::FullyEncoded);
    // Must come before decoding, while a literal plus is still %2B; done afterwards, it would turn
    // that plus into a space too.
    raw.replace(u'+', u"%20"_s);
    return QUrl::fromPercentEncoding(raw.toUtf8());
}

std::optional<qint64> salesWholeNumber(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    bool ok = false;
    // Lenient next to salesStrictId: " 12 " gives 12 and "-5" gives -5, but "12a", empty text or a
    // value beyond 64 bits gives none.
    const qint64 n = text->trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// A path segment of digits only.
std::optional<qint64> salesStrictId(const QString& segment) {
    if (segment.isEmpty() || !std::all_of(segment.begin(), segment.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    bool ok = false;
    // Digits alone can still overflow qint64, so the conversion is checked too.
    const qint64 n = segment.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

}  // namespace

QString SalesRoutes::client(qint64 clientId, std::optional<QString> name, std::optional<QString> phone) {
    QList<std::pair<QString, QString>> query;
    // A present but empty name is still written, as "name=", and reads back as empty text, not as
    // none.
    if (name) query.push_back({u"name"_s, *name});
    if (phone) query.push_back({u"phone"_s, *phone});
    return u"/sales/client/"_s + QString::number(clientId) + salesQuery(query);
}

QString SalesRoutes::calculator(std::optional<qint64> clientId, std::optional<QString> clientName,
                                std::optional<qint64> listId) {
    QList<std::pair<QString, QString>> query;
    if (clientId) query.push_back({u"clientId"_s, QString::number(*clientId)});
    if (clientName) query.push_back({u"clientName"_s, *clientName});
    if (listId) query.push_back({u"listId"_s, QString::number(*listId)});
    return u"/sales/calculator"_s + salesQuery(query);
}

QString SalesRoutes::receipt(qint64 debtId) { return u"/sales/receipt/"_s + QString::number(debtId); }

SalesCalcRouteArgs salesCalcRouteArgs(const RouteMatch& match) {
    SalesCalcRouteArgs a;
    // Only the exact value "1" counts; a missing key or "true" leaves it false.
    a.startNew = salesQueryValue(match, u"new"_s) == std::optional<QString>(u"1"_s);
    a.clientId = salesWholeNumber(salesQueryValue(match, u"clientId"_s));
    a.clientName = salesQueryValue(match, u"clientName"_s);
    a.clientPhone = salesQueryValue(match, u"clientPhone"_s);
    a.listId = salesWholeNumber(salesQueryValue(match, u"listId"_s));
    return a;
}

std::optional<sales::SalesPageArgs> salesClientRouteArgs(const RouteMatch& match) {
    const std::optional<qint64> id = salesStrictId(match.param(u"id"_s));
    if (!id) return std::nullopt;
    return sales::SalesPageArgs{id, salesQueryValue(match, u"name"_s), salesQueryValue(match, u"phone"_s)};
}

QList<RouteDef> salesRoutes() {
    return {
        {SalesRoutes::page.toString(),
         [](ProviderContainer& c, const RouteMatch&) -> QWidget* { return sales::makeSalesPage(c, {}); }},
        {u"/sales/client/:id"_s,
         [](ProviderContainer& c, const RouteMatch& m) -> QWidget* {
             const std::optional<sales::SalesPageArgs> args = salesClientRouteArgs(m);
             // A null widget here means the id segment was not a valid number.
             return args ? sales::makeSalesPage(c, *args) : nullptr;
         }},
        {u"/sales/calculator"_s,
         [](ProviderContainer& c, const RouteMatch& m) -> QWidget* {
             return new sales::SalesCalcPage(c, salesCalcRouteArgs(m));
         }},
        {u"/sales/receipt/:debtId"_s,
         [](ProviderContainer& c, const RouteMatch& m) -> QWidget* {
             const std::optional<qint64> id = salesStrictId(m.param(u"debtId"_s));
             return id ? new sales::SalesReceiptPage(c, *id, false) : nullptr;
         }},
    };
}
