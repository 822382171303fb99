/*
 * Ties the three voice mailing paths to the pages they open. Each route's builder receives the
 * container and the match and returns a new widget; the detail route first turns its id text into
 * a number and falls back to the placeholder page when that fails. detail() builds the paths that
 * detailPattern matches, so the two have to change together.
 */
#include "features/voice_mailings/voice_mailings_routes.h"

#include "features/voice_mailings/presentation/voice_mailing_detail_page.h"
#include "features/voice_mailings/presentation/voice_mailings_page.h"
#include "features/voice_mailings/presentation/voice_speech_settings_page.h"
#include "router/placeholder_page.h"
#include "router/route.h"

using namespace Qt::StringLiterals;

namespace mailings {
namespace {
// Digits only: "+12", " 12" or "1e3" find no mailing.
std::optional<qint64> voiceRouteMailingId(const QString& text) {
    // Eighteen digits always fit a qint64, whose maximum has nineteen, so toLongLong() below
    // cannot overflow. Leading zeros pass: "007" gives 7.
    if (text.isEmpty() || text.size() > 18) return std::nullopt;
    for (QChar c : text)
        if (c < u'0' || c > u'9') return std::nullopt;
    return text.toLongLong();
}
}  // namespace

QString VoiceMailingsPaths::detail(qint64 mailingId) { return u"/voice-mailings/"_s + QString::number(mailingId); }

QList<RouteDef> voiceMailingsRoutes() {
    return {{QStringView(VoiceMailingsPaths::list).toString(),
             [](ProviderContainer& c, const RouteMatch&) -> QWidget* { return new VoiceMailingsPage(c); }},
            {QStringView(VoiceMailingsPaths::settings).toString(),
             [](ProviderContainer& c, const RouteMatch&) -> QWidget* { return new VoiceSpeechSettingsPage(c); }},
            {QStringView(VoiceMailingsPaths::detailPattern).toString(),
             [](ProviderContainer& c, const RouteMatch& m) -> QWidget* {
                 const std::optional<qint64> id = voiceRouteMailingId(m.param(u"id"_s));
                 if (!id) return makePlaceholderPage(u"NotFound"_s, m);
                 return new VoiceMailingDetailPage(c, *id);
             }}};
}

}  // namespace mailings
