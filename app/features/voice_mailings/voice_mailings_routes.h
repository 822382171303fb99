#pragma once
// Where the voice mailing pages are, and the routes that build them.
#include <QtCore/QList>
#include <QtCore/QString>

struct RouteDef;

namespace mailings {

struct VoiceMailingsPaths {
    static constexpr auto list = u"/voice-mailings";
    static constexpr auto settings = u"/voice-mailings/settings";
    static constexpr auto detailPattern = u"/voice-mailings/:id";

    // "/voice-mailings/15".
    static QString detail(qint64 mailingId);
};

// The mailings page, the speech settings and one mailing, in that order: the fixed settings path
// never reads as a mailing id. An id that is no decimal integer finds no page.
QList<RouteDef> voiceMailingsRoutes();

}  // namespace mailings
