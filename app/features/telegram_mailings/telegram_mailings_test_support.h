/*
 * Gives the Telegram mailing tests their route patterns and a rig with the steps they repeat.
 * Tests script a reply under a pattern and later count or inspect requests by the same pattern, so
 * both sides have to use these constants. The rig adds to the one shared by the mailing tests and
 * keeps its service, clock and container.
 */
#pragma once
// The rig of the Telegram mailing tests: the fake service (scripted, or with the demo data) and a
// run of the program signed in over it.
#include "features/mailings_common/mailing_rig_test_support.h"
#include "features/telegram_mailings/telegram_mailings_controller.h"

#include <QtCore/QStringList>
#include <QtCore/QUrlQuery>

#include "shared/models/json_io.h"

namespace telegrammailingstest {

using testkit::Reply;

// A name in braces stands for one part of the path, so a single pattern covers requests for
// different shops, clients or mailings.
inline const QString sendRoute = QStringLiteral("api/mobile/shops/{shop}/telegram-mailings/send-batch");
inline const QString mailingsRoute = QStringLiteral("api/mobile/shops/{shop}/telegram-mailings");
inline const QString statisticsRoute = QStringLiteral("api/mobile/shops/{shop}/telegram-mailings/statistics");
inline const QString eligibleRoute = QStringLiteral("api/mobile/shops/{shop}/telegram-mailings/eligible-clients");
inline const QString mailingRoute = QStringLiteral("api/mobile/shops/{shop}/telegram-mailings/{id}");
inline const QString cancelRoute = QStringLiteral("api/mobile/shops/{shop}/telegram-mailings/{id}/cancel");
inline const QString templatesRoute = QStringLiteral("api/mobile/shops/{shop}/telegram-templates");
inline const QString previewRoute =
    QStringLiteral("api/mobile/shops/{shop}/clients/{client}/telegram-templates/{id}/preview");
inline const QString messagesRoute = QStringLiteral("api/mobile/shops/{shop}/clients/{client}/telegram-messages");
inline const QString inviteRoute = QStringLiteral("api/mobile/shops/{shop}/clients/{client}/telegram-invite");
inline const QString inviteSentRoute = QStringLiteral("api/mobile/shops/{shop}/clients/{client}/telegram-invite/sent");

// The inherited constructors let a test write Rig rig for scripted replies or Rig rig(true) for
// the demo data.
struct Rig : mailingtest::Rig {
    using mailingtest::Rig::Rig;

    // The repository itself, for a test that calls it without a provider in between.
    mailings::TelegramMailingsRepository& telegram() {
        return container().read(mailings::telegramMailingsRepositoryProvider);
    }

    // Shops 3 and 4 where the user is the owner; shop 3 selected.
    void selectOwnedShop(qint64 shopId = 3) {
        // Both shop answers are scripted before signing in and selecting, so they are ready for
        // whatever those steps ask. The single-shop answer is fixed at id 3, the default argument.
        service.reply("GET", QStringLiteral("api/mobile/shops/{shop}"),
                      Reply::json(200, Json{{"data", {{"id", 3}, {"user_type", "OWNER"}}}}));
        service.reply("GET", QStringLiteral("api/mobile/shops/user-shops"),
                      Reply::json(200, Json{{"data",
                                             {{{"id", 3}, {"name", "Bir"}, {"user_type", "OWNER"}},
                                              {{"id", 4}, {"name", "Ikki"}, {"user_type", "OWNER"}}}}}));
        signIn();
        selectShop(shopId);
    }
    // Counts the requests since the rig began, so a test about reloads takes the number before and
    // after.
    int countOf(QByteArrayView method, const QString& pattern) const {
        return int(service.requests(method, pattern).size());
    }
};

}  // namespace telegrammailingstest
