/*
 * Maps the community's paths to their pages and reads what each page needs from the match: the tab
 * from the query, the categories from the extra, the member from the path. Input that cannot be
 * read gives a fallback instead of an error, so the page opens all the same.
 */
#include "features/community/community_routes.h"

#include "features/community/data/community_models.h"
#include "features/community/presentation/community_blocked_page.h"
#include "features/community/presentation/community_member_page.h"
#include "features/community/presentation/community_page.h"
#include "features/community/presentation/community_profile_page.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QVariantMap>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace community {

QString CommunityRoutes::member(qint64 userId) { return u"/community/members/"_s + QString::number(userId); }

// communityTabOf reads this same query back as tab 1; any other value, or none, is tab 0.
QString CommunityRoutes::directory() { return QStringView(page).toString() + u"?tab=directory"_s; }

int communityTabOf(const RouteMatch& match) { return match.queryValue(u"tab"_s) == u"directory" ? 1 : 0; }

std::optional<QList<CommunityMap>> communityCategoriesOf(const QVariant& extra) {
    // No list at all gives none, while a list without usable items gives an empty list, so the
    // page can tell them apart.
    if (extra.typeId() != QMetaType::QVariantList) return std::nullopt;
    QList<CommunityMap> out;
    for (const QVariant& item : extra.toList()) {
        if (item.metaType() == QMetaType::fromType<CommunityMap>()) {
            const CommunityMap map = item.value<CommunityMap>();
            // Copied, so the page shares no object with the sender.
            if (map && map->is_object()) out << std::make_shared<const Json>(*map);
        } else if (item.typeId() == QMetaType::QVariantMap) {
            const QByteArray text =
                QJsonDocument(QJsonObject::fromVariantMap(item.toMap())).toJson(QJsonDocument::Compact);
            // The last argument turns exceptions off: text that fails to parse becomes a discarded
            // value instead of throwing.
            out << std::make_shared<const Json>(Json::parse(text.constData(), nullptr, false));
        }
    }
    return out;
}

qint64 communityMemberIdOf(const RouteMatch& match) {
    const QString text = match.param(u"userId"_s);
    if (text.isEmpty()) return 0;
    // Checked by hand because toLongLong also takes a sign: "+5" gives 0 here, not 5.
    for (const QChar c : text)
        if (c < u'0' || c > u'9') return 0;
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    // Digits alone can still overflow: "9223372036854775808" is one past the largest qint64 and
    // gives 0.
    return ok ? id : 0;
}

QList<RouteDef> communityRoutes() {
    return {
        {QStringView(CommunityRoutes::page).toString(),
         [](ProviderContainer& c, const RouteMatch& m) -> QWidget* { return new CommunityPage(c, communityTabOf(m)); }},
        {QStringView(CommunityRoutes::profile).toString(),
         [](ProviderContainer& c, const RouteMatch& m) -> QWidget* {
             return new CommunityProfilePage(c, communityCategoriesOf(m.extra));
         }},
        {QStringView(CommunityRoutes::blocked).toString(),
         [](ProviderContainer& c, const RouteMatch&) -> QWidget* { return new CommunityBlockedPage(c); }},
        {QStringView(CommunityRoutes::memberPattern).toString(),
         [](ProviderContainer& c, const RouteMatch& m) -> QWidget* {
             return new CommunityMemberPage(c, communityMemberIdOf(m));
         }},
    };
}

}  // namespace community
