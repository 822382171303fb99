/*
 * Loads the guidance videos and opens their links. The provider sends the request and hands the
 * body to parseGuidanceVideos(), which builds each entry with fromJson(); a field of the wrong
 * type throws ParseError. Opening a link is separate and goes through an opener supplied by the
 * caller.
 */
#include "features/guidance/guidance_videos.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/network/parse_error.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
// A missing or null field gives the fallback, but an empty string is kept as it is; any other type
// throws with the field's name.
QString textField(const Json& o, const char* key, const QString& fallback) {
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return fallback;
    if (!it->is_string()) throw ParseError(key);
    return QString::fromStdString(it->get<std::string>());
}
}  // namespace

GuidanceVideo GuidanceVideo::fromJson(const Json& o) {
    if (!o.is_object()) throw ParseError("guidance video");
    // The value is not kept; the call only makes a slug that is not text fail the entry.
    textField(o, "slug", {});
    GuidanceVideo v;
    v.emoji = textField(o, "emoji", u"📋"_s);
    v.titleUz = textField(o, "title_uz", {});
    v.titleRu = textField(o, "title_ru", {});
    v.titleEn = textField(o, "title_en", {});
    v.youtubeUrl = textField(o, "youtube_url", {});
    return v;
}

// Any code but "ru" and "en" gives the Uzbek title. An absent translation stays empty.
QString GuidanceVideo::titleFor(const QString& lang) const {
    if (lang == u"ru") return titleRu;
    if (lang == u"en") return titleEn;
    return titleUz;
}

GuidanceVideos parseGuidanceVideos(const Json& body) {
    GuidanceVideos out;
    if (!body.is_object()) throw ParseError("data");
    auto data = body.find("data");
    // No data is an empty list, but one bad item below fails the whole reply.
    if (data == body.end() || data->is_null()) return out;
    if (!data->is_array()) throw ParseError("data");
    for (const Json& item : *data) out.append(GuidanceVideo::fromJson(item));
    return out;
}

const FutureProvider<GuidanceVideos> guidanceVideosProvider(AutoDispose,
                                                            [](Ref ref) -> QCoro::Task<ApiResult<GuidanceVideos>> {
                                                                ApiClient& api = ref.read(apiClientProvider);
                                                                // Passed as a function, so api.call() can issue the
                                                                // request itself.
                                                                auto request = [](RequestClient& c) {
                                                                    return c.get(u"api/mobile/guidance-videos"_s);
                                                                };
                                                                ApiResult<GuidanceVideos> result =
                                                                    co_await api.call(request, &parseGuidanceVideos);
                                                                co_return result;
                                                            });

bool openGuidanceVideo(const QString& url, const UrlOpener& opener) {
    // Strict mode repairs nothing, so outer spaces are trimmed first. Only http and https links
    // with a host reach the opener.
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty()) return false;
    const QString scheme = parsed.scheme().toLower();
    if (scheme != u"http" && scheme != u"https") return false;
    // An unset opener gives false, not a call through an empty function.
    return opener && opener(parsed);
}
