#pragma once
// What the user does with an engagement banner: one impression per exposure, the action and
// its outcome, the dismissal. Kept in a bounded queue in memory and uploaded per banner in
// batches; one log per signed-in user.
#include "core/state/provider.h"
#include "core/time/clock.h"
#include "shared/models/json.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace inappbanner {

class InAppBannerRepository;

class BannerEngagement : public std::enable_shared_from_this<BannerEngagement> {
public:
    static constexpr int maxQueued = 500;
    static constexpr int maxBatch = 100;
    static constexpr qint64 flushEveryMs = 30'000;
    static constexpr qint64 impressionAfterMs = 1'000;

    // Starts the periodic flush.
    static std::shared_ptr<BannerEngagement> create(InAppBannerRepository& repository, Clock& clock);
    ~BannerEngagement();

    void visible(qint64 bannerId);
    void hidden(qint64 bannerId);
    // type: "cta_click" or "dismiss"; outcome: "opened", "unknown" or "failed".
    void action(qint64 bannerId, const QString& type, std::optional<QString> outcome = std::nullopt);
    void dismiss(qint64 bannerId);
    bool isDismissed(qint64 bannerId) const { return dismissed_.contains(bannerId); }
    QCoro::Task<void> flush();
    void dispose();

    // What waits for upload, oldest first, each with its banner_id.
    const QList<Json>& queued() const { return queue_; }

private:
    BannerEngagement(InAppBannerRepository& repository, Clock& clock);
    void recordImpression(qint64 bannerId);
    Json& append(qint64 bannerId, const QString& type);
    void flushLater();

    InAppBannerRepository* repository_;
    Clock* clock_;
    QList<Json> queue_;
    QSet<qint64> dismissed_;
    Timer flushTimer_;
    Timer impressionTimer_;
    std::optional<qint64> currentBanner_;
    std::optional<QString> exposureId_;
    bool impressionRecorded_ = false;
    bool flushing_ = false;
    bool disposed_ = false;
};

// The time as the upload wants it: UTC, milliseconds, "Z".
QString occurredAtText(const QDateTime& at);

// Rebuilt, empty, when the signed-in user's id changes.
extern const Provider<std::shared_ptr<BannerEngagement>> bannerEngagementProvider;

}  // namespace inappbanner
