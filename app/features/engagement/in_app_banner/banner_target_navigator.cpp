/*
 * Turns a banner's link into a page of the app and goes there. A link passes through slugOf, which
 * takes the slug out of the URL, then pathFor, which looks the slug up in the fixed table, and
 * last navigate, which asks the router whether it has that path before moving. Each step reports
 * failure by an empty optional or false, so a link that leads nowhere leaves the navigator
 * untouched.
 */
#include "features/engagement/in_app_banner/banner_target_navigator.h"

#include "core/state/container.h"
#include "router/navigator.h"
#include "router/router.h"

#include <QtCore/QDebug>
#include <QtCore/QHash>
#include <QtCore/QUrl>

#include <exception>

using namespace Qt::StringLiterals;

namespace inappbanner::BannerTargetNavigator {

namespace {
// Built on the first call and shared afterwards. Keys are lower case because slugOf lowers the
// host before the lookup; several slugs may lead to one page.
const QHash<QString, QString>& table() {
    static const QHash<QString, QString> paths{
        {u"home"_s, u"/home"_s},
        {u"profile"_s, u"/settings"_s},
        {u"profile_settings"_s, u"/settings"_s},
        {u"profile_menu"_s, u"/settings"_s},
        {u"security_settings"_s, u"/settings"_s},
        {u"change_password"_s, u"/settings"_s},
        {u"devices"_s, u"/settings"_s},
        {u"select_lang"_s, u"/settings"_s},
        {u"notification_settings"_s, u"/settings"_s},
        {u"create_referral_code"_s, u"/settings"_s},
        {u"sms_tariff"_s, u"/settings"_s},
        {u"balance_history"_s, u"/settings"_s},
        {u"wallet_balance_history"_s, u"/settings"_s},
        {u"client_settings"_s, u"/settings"_s},
        {u"business_control"_s, u"/shop"_s},
        {u"shop_settings"_s, u"/shop"_s},
        {u"on_boarding"_s, u"/intro"_s},
        {u"on_boarding_quiz"_s, u"/onboarding-quiz"_s},
        {u"transaction_history"_s, u"/statistics/transactions"_s},
        {u"notification"_s, u"/notifications"_s},
        {u"sms_template"_s, u"/sms-mailings"_s},
        {u"add_instalments"_s, u"/instalments"_s},
        {u"add_rental"_s, u"/clients"_s},
        {u"faq"_s, u"/faq"_s},
        {u"cash_register"_s, u"/kassa"_s},
        {u"sklad"_s, u"/sklad"_s},
        {u"telegram_mailings"_s, u"/telegram-mailings"_s},
        {u"ugc"_s, u"/ugc"_s},
        {u"social_tasks"_s, u"/social-tasks"_s},
        {u"shopping_list"_s, u"/shopping-list"_s},
        {u"todo"_s, u"/todo"_s},
        {u"transaction_confirmation"_s, u"/notifications"_s},
        {u"home_widgets"_s, u"/home"_s},
        {u"sales_calc"_s, u"/sklad"_s},
    };
    return paths;
}
}  // namespace

std::optional<QString> slugOf(const std::optional<QString>& link) {
    if (!link || link->isEmpty()) return std::nullopt;
    const QUrl url(*link, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != u"bexlora") return std::nullopt;
    QString slug = url.host().toLower();
    if (slug.isEmpty()) {
        const QStringList segments = url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
        if (!segments.isEmpty()) slug = segments.first();
    }
    if (slug.isEmpty()) return std::nullopt;
    return slug;
}

std::optional<QString> pathFor(const std::optional<QString>& link) {
    const std::optional<QString> slug = slugOf(link);
    if (!slug) return std::nullopt;
    const auto it = table().constFind(*slug);
    if (it == table().cend()) return std::nullopt;
    return *it;
}

bool navigate(ProviderContainer& container, const std::optional<QString>& link) {
    const std::optional<QString> path = pathFor(link);
    if (!path) {
        qDebug().noquote() << u"BannerTargetNavigator: no route for \""_s + link.value_or(QString()) + u'"';
        return false;
    }
    try {
        // The table may name a page the router does not have, so the path is matched before go()
        // is called. A standard exception from the read or the match counts as no route; go()
        // itself stands outside the try.
        if (!container.read(routerProvider).match(*path)) {
            qDebug().noquote() << u"BannerTargetNavigator: \""_s + *path + u"\" is not registered"_s;
            return false;
        }
    } catch (const std::exception&) {
        return false;
    }
    container.read(navigatorProvider).go(*path);
    return true;
}

}  // namespace inappbanner::BannerTargetNavigator
