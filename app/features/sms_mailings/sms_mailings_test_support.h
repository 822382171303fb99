#pragma once
// The rig of the SMS mailing tests: the fake service (scripted, or with the demo data) and a run
// of the program signed in over it.
#include "core/shop/shop_test_support.h"
#include "features/sms_mailings/sms_mailings_controller.h"

#include <QtCore/QStringList>
#include <QtCore/QUrlQuery>

#include "shared/models/json_io.h"

namespace smsmailingstest {

using testkit::Reply;

inline const QString sendRoute = QStringLiteral("api/mobile/shops/{shop}/sms-mailings/send-batch");
inline const QString historyRoute = QStringLiteral("api/mobile/shops/{shop}/sms-mailings");
inline const QString mailingsRoute = QStringLiteral("api/mobile/shops/{shop}/sms-mailings/actions");
inline const QString statisticsRoute = QStringLiteral("api/mobile/shops/{shop}/sms-mailings/statistics");
inline const QString mailingRoute = QStringLiteral("api/mobile/shops/{shop}/sms-mailings/{id}");
inline const QString cancelRoute = QStringLiteral("api/mobile/shops/{shop}/sms-mailings/{id}/cancel");
inline const QString serviceTemplatesRoute = QStringLiteral("api/mobile/shops/{shop}/sms-templates/mailings");
inline const QString userTemplatesRoute = QStringLiteral("api/mobile/sms-templates/user/{id}");
inline const QString variablesRoute = QStringLiteral("api/mobile/sms-templates/variables/{type}");

struct Rig : shoptest::Rig {
    explicit Rig(bool demo = false) : shoptest::Rig(shoptest::RigOptions{.demo = demo, .realtime = false}) {}

    mailings::SmsMailingsRepository& sms() { return container().read(mailings::smsMailingsRepositoryProvider); }
    mailings::MailingCommonRepository& common() { return container().read(mailings::mailingCommonRepositoryProvider); }

    // Shop 3 where the user is the owner, selected.
    void selectOwnedShop() {
        service.reply("GET", QStringLiteral("api/mobile/shops/{shop}"),
                      Reply::json(200, Json{{"data", {{"id", 3}, {"user_type", "OWNER"}}}}));
        service.reply("GET", QStringLiteral("api/mobile/shops/user-shops"),
                      Reply::json(200, Json{{"data", {{{"id", 3}, {"name", "Bir"}, {"user_type", "OWNER"}}}}}));
        signIn();
        selectShop(3);
    }

    // The query of the last request of a route as "key=value", in the order sent.
    QStringList queryOf(QByteArrayView method, const QString& path) const {
        QStringList items;
        if (const auto r = service.lastRequest(method, path))
            for (const auto& [k, v] : r->query.queryItems(QUrl::FullyDecoded)) items << k + u'=' + v;
        return items;
    }
    std::string bodyOf(QByteArrayView method, const QString& path) const {
        const auto r = service.lastRequest(method, path);
        return r ? r->json().dump() : std::string();
    }
    QString pathOf(QByteArrayView method, const QString& pattern) const {
        const auto r = service.lastRequest(method, pattern);
        return r ? r->path : QString();
    }
};

}  // namespace smsmailingstest
