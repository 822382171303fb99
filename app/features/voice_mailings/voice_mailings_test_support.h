/*
 * Names the service's routes as the tests script and count them, and extends the common mailing
 * rig with the voice repository and a ready-made shop 3. The routes are templates with {shop} and
 * {id} left open; a test scripts replies by template and reads the real path back with pathOf().
 */
#pragma once
// The rig of the voice mailing tests: the fake service (scripted, or with the demo data) and a
// run of the program signed in over it.
#include "features/mailings_common/mailing_rig_test_support.h"
#include "features/voice_mailings/voice_mailings_controller.h"

#include <QtCore/QStringList>
#include <QtCore/QUrlQuery>

#include "shared/models/json_io.h"

namespace voicemailingstest {

using testkit::Reply;

inline const QString sendRoute = QStringLiteral("api/mobile/shops/{shop}/voice-mailings/call-batch");
// The trailing slash belongs to the route: single calls are listed at the root of voice-mailings,
// while whole mailings are under actions.
inline const QString historyRoute = QStringLiteral("api/mobile/shops/{shop}/voice-mailings/");
inline const QString mailingsRoute = QStringLiteral("api/mobile/shops/{shop}/voice-mailings/actions");
inline const QString statisticsRoute = QStringLiteral("api/mobile/shops/{shop}/voice-mailings/statistics");
inline const QString mailingRoute = QStringLiteral("api/mobile/shops/{shop}/voice-mailings/actions/{id}");
inline const QString cancelMailingRoute = QStringLiteral("api/mobile/shops/{shop}/voice-mailings/actions/{id}/cancel");
// Cancels one call by its id directly under voice-mailings; cancelling a whole mailing goes
// through actions/{id} above, so the two ids are not interchangeable.
inline const QString cancelCallRoute = QStringLiteral("api/mobile/shops/{shop}/voice-mailings/{id}/cancel");
inline const QString templatesRoute = QStringLiteral("api/mobile/shops/{shop}/voice-mailings/templates");
inline const QString templateRoute = QStringLiteral("api/mobile/shops/{shop}/voice-mailings/templates/{id}");
inline const QString previewRoute = QStringLiteral("api/mobile/shops/{shop}/voice-mailings/templates/{id}/preview");
inline const QString audioRoute = QStringLiteral("api/mobile/shops/{shop}/voice-mailings/templates/generate-audio");
inline const QString speechRoute = QStringLiteral("api/mobile/shops/{shop}/voice-mailings/speech-settings");

// The voice mailings of the shop as the service keeps them (see mailingtest::MailingBook).
inline const mailingtest::MailingChannel voiceChannel{sendRoute,           mailingsRoute,        mailingRoute,
                                                      "voice_call_action", "voice_call_actions", "voice_calls"};
using MailingBook = mailingtest::MailingBook;

// Inherits the common rig's constructors, so a test sets it up in the same ways.
struct Rig : mailingtest::Rig {
    using mailingtest::Rig::Rig;

    // Taken from the container, so a test calls the repository that is bound there and not one of
    // its own making.
    mailings::VoiceMailingsRepository& voice() { return container().read(mailings::voiceMailingsRepositoryProvider); }

    // Shop 3, selected, where the user is the owner or a seller.
    void selectShop3(bool owner = true) {
        // The shop's answers are scripted before signing in and selecting, so that requests set
        // off by either step find a reply.
        serveShop3(owner);
        // The role given here has to agree with the user_type that serveShop3() puts in the shop's
        // answers; both follow owner.
        signIn(1, QString::fromLatin1(owner ? "OWNER" : "SELLER"));
        selectShop(3);
    }
    // Scripts the shop in both places it can be read from, the single shop and the user's list,
    // with the same user_type in each.
    void serveShop3(bool owner = true) {
        const char* type = owner ? "OWNER" : "SELLER";
        service.reply("GET", QStringLiteral("api/mobile/shops/{shop}"),
                      Reply::json(200, Json{{"data", {{"id", 3}, {"user_type", type}}}}));
        // Here data is a list holding one shop, hence one more pair of braces than in the single
        // shop's answer above.
        service.reply("GET", QStringLiteral("api/mobile/shops/user-shops"),
                      Reply::json(200, Json{{"data", {{{"id", 3}, {"name", "Bir"}, {"user_type", type}}}}}));
    }
};

}  // namespace voicemailingstest
