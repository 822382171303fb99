#pragma once
// The banner the service puts above every page, read strictly: a wrong type in a key the card
// relies on fails the whole banner, so a half-read banner never reaches the screen.
#include "shared/models/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

namespace inappbanner {

struct InAppBannerModalTask {
    qint64 socialTaskId = 0;
    QString title;
    std::optional<QString> description;
    std::optional<QString> howToVideoUrl;
    std::optional<QString> targetUrl;
    double rewardAmount = 0;

    static InAppBannerModalTask fromJson(const Json& json);
    bool operator==(const InAppBannerModalTask&) const = default;
};

struct InAppBanner {
    bool engagementEnabled = false;
    std::optional<QDateTime> endsAt;
    qint64 id = 0;
    QString title;
    QString ctaLabel;
    std::optional<QString> deepLink;
    // Only an https address with a host.
    std::optional<QString> externalUrl;
    QString severity = QStringLiteral("info");
    bool isDismissible = true;
    int dismissAfterSeconds = 0;
    std::optional<InAppBannerModalTask> modal;

    static InAppBanner fromJson(const Json& json);
    // The banner under an object "data"; anything else is no banner.
    static std::optional<InAppBanner> fromResponse(const Json& body);
    bool operator==(const InAppBanner&) const = default;
};

}  // namespace inappbanner
