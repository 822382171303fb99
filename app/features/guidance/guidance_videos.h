#pragma once
// The service's instruction videos ("api/mobile/guidance-videos") and opening one of them in
// the user's browser or video application.
#include "core/desktop/url_opener.h"
#include "core/state/provider.h"
#include "shared/models/json.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>

struct GuidanceVideo {
    QString emoji;
    QString titleUz;
    QString titleRu;
    QString titleEn;
    QString youtubeUrl;

    // Strict: each key holds text or is absent; anything else makes the whole answer unreadable.
    static GuidanceVideo fromJson(const Json& o);
    // The title for a stored language code: "ru", "en", else Uzbek.
    QString titleFor(const QString& lang) const;

    bool operator==(const GuidanceVideo&) const = default;
};

using GuidanceVideos = QList<GuidanceVideo>;

// The body's "data" list; an absent one is empty.
GuidanceVideos parseGuidanceVideos(const Json& body);

// Loaded while a page shows it; nothing is kept between visits.
extern const FutureProvider<GuidanceVideos> guidanceVideosProvider;

// Opens the address when it is a valid http or https one (never "file:" or another scheme the
// platform would run something for). Whether it was handed on.
bool openGuidanceVideo(const QString& url, const UrlOpener& opener);
