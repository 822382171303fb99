#pragma once
// The rig of the SMS mailing tests: the fake service (scripted, or with the demo data) and a run
// of the program signed in over it.
#include "features/mailings_common/mailing_rig_test_support.h"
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

// The SMS mailings of the shop as the service keeps them (see mailingtest::MailingBook).
inline const mailingtest::MailingChannel smsChannel{sendRoute,     mailingsRoute,  mailingRoute,
                                                    "sms_mailing", "sms_mailings", "sms_jobs"};
using MailingBook = mailingtest::MailingBook;

struct Rig : mailingtest::Rig {
    using mailingtest::Rig::Rig;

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
};

}  // namespace smsmailingstest
