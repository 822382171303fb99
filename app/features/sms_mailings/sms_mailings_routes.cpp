/*
 * Maps the SMS mailing paths to their pages and checks the id in a mailing's path before a page is
 * built from it.
 */
#include "features/sms_mailings/sms_mailings_routes.h"

#include "features/sms_mailings/presentation/sms_mailing_detail_page.h"
#include "features/sms_mailings/presentation/sms_mailings_page.h"
#include "router/placeholder_page.h"
#include "router/route.h"

using namespace Qt::StringLiterals;

namespace mailings {
namespace {
// Digits only: "+12", " 12" or "1e3" find no mailing.
std::optional<qint64> smsRouteMailingId(const QString& text) {
    // Empty text has to be refused here, since the loop would pass it and it would convert to 0.
    // Eighteen digits stay below the qint64 limit of about 9.22e18, so the conversion cannot
    // overflow. Leading zeros are accepted: "007" is mailing 7.
    if (text.isEmpty() || text.size() > 18) return std::nullopt;
    for (QChar c : text)
        if (c < u'0' || c > u'9') return std::nullopt;
    return text.toLongLong();
}
}  // namespace

QString SmsMailingsPaths::detail(qint64 mailingId) { return u"/sms-mailings/"_s + QString::number(mailingId); }

QList<RouteDef> smsMailingsRoutes() {
    return {{QStringView(SmsMailingsPaths::list).toString(),
             [](ProviderContainer& c, const RouteMatch&) -> QWidget* { return new SmsMailingsPage(c); }},
            {QStringView(SmsMailingsPaths::detailPattern).toString(),
             [](ProviderContainer& c, const RouteMatch& m) -> QWidget* {
                 const std::optional<qint64> id = smsRouteMailingId(m.param(u"id"_s));
                 if (!id) return makePlaceholderPage(u"NotFound"_s, m);
                 return new SmsMailingDetailPage(c, *id);
             }}};
}

}  // namespace mailings
