/*
 * Records what happens to the banner on screen and uploads it. Showing a banner opens an exposure
 * with its own id and starts a one-second timer; when it fires, or an action comes first, the
 * impression is queued. Events pass through append into one queue, which flush sends banner by
 * banner, started by the impression, by an action or by the periodic timer. Dismissals are also
 * remembered apart from the queue. After dispose no new exposure, action or flush starts.
 */
#include "features/engagement/in_app_banner/banner_engagement.h"

#include "core/session/session.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/engagement/common/engagement_utils.h"
#include "features/engagement/in_app_banner/data/in_app_banner_repository.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include "shared/models/json_io.h"

#include <string>

using namespace Qt::StringLiterals;

namespace inappbanner {

namespace {
// Statuses after which the banner's queued events are given up. Others, such as 500, and no status
// at all keep them for a later flush.
bool dropsTheBanner(int status) { return status == 400 || status == 403 || status == 404 || status == 422; }
}  // namespace

QString occurredAtText(const QDateTime& at) { return at.toUTC().toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"_s); }

BannerEngagement::BannerEngagement(InAppBannerRepository& repository, Clock& clock)
    : repository_(&repository), clock_(&clock) {}

BannerEngagement::~BannerEngagement() = default;

std::shared_ptr<BannerEngagement> BannerEngagement::create(InAppBannerRepository& repository, Clock& clock) {
    std::shared_ptr<BannerEngagement> log(new BannerEngagement(repository, clock));
    std::weak_ptr<BannerEngagement> weak = log;
    // The log owns this timer, so a shared pointer in the callback would keep the log alive
    // forever.
    log->flushTimer_ = clock.every(flushEveryMs, [weak] {
        if (auto self = weak.lock()) spawn(self->flush());
    });
    return log;
}

void BannerEngagement::visible(qint64 bannerId) {
    // A repeated call for the banner already up keeps its exposure id and lets the running timer
    // go on.
    if (disposed_ || currentBanner_ == bannerId) return;
    impressionTimer_.cancel();
    currentBanner_ = bannerId;
    exposureId_ = engagement::uuidV4();
    impressionRecorded_ = false;
    std::weak_ptr<BannerEngagement> weak = weak_from_this();
    impressionTimer_ = clock_->after(impressionAfterMs, [weak, bannerId] {
        auto self = weak.lock();
        if (!self) return;
        self->recordImpression(bannerId);
        spawn(self->flush());
    });
}

void BannerEngagement::hidden(qint64 bannerId) {
    // A late call for a banner already replaced is ignored: after visible(8), hidden(7) leaves 8
    // up.
    if (currentBanner_ != bannerId) return;
    impressionTimer_.cancel();
    currentBanner_.reset();
    exposureId_.reset();
    impressionRecorded_ = false;
}

void BannerEngagement::recordImpression(qint64 bannerId) {
    if (impressionRecorded_ || currentBanner_ != bannerId) return;
    impressionRecorded_ = true;
    append(bannerId, u"impression"_s);
}

void BannerEngagement::action(qint64 bannerId, const QString& type, std::optional<QString> outcome) {
    if (disposed_) return;
    // With no exposure of this banner open, one is opened here, so the impression and the action
    // carry the same exposure id.
    if (currentBanner_ != bannerId) visible(bannerId);
    impressionTimer_.cancel();
    recordImpression(bannerId);
    Json& event = append(bannerId, type);
    // The reference points into the queue, so the outcome is written before the flush can change
    // the queue.
    if (outcome) event["launch_outcome"] = outcome->toStdString();
    flushLater();
}

void BannerEngagement::dismiss(qint64 bannerId) {
    dismissed_.insert(bannerId);
    // Queued before hidden, which clears the exposure id that the event has to carry.
    action(bannerId, u"dismiss"_s);
    hidden(bannerId);
}

Json& BannerEngagement::append(qint64 bannerId, const QString& type) {
    Json event = Json::object();
    event["banner_id"] = bannerId;
    event["event_id"] = engagement::uuidV4().toStdString();
    event["exposure_id"] = exposureId_ ? Json(exposureId_->toStdString()) : Json(nullptr);
    event["type"] = type.toStdString();
    event["occurred_at"] = occurredAtText(clock_->now()).toStdString();
    queue_.append(std::move(event));
    while (queue_.size() > maxQueued) queue_.removeFirst();
    return queue_.last();
}

void BannerEngagement::flushLater() { spawn(flush()); }

QCoro::Task<void> BannerEngagement::flush() {
    if (disposed_ || flushing_ || queue_.isEmpty()) co_return;
    // Keeps the log alive while the coroutine waits for an answer.
    auto keep = shared_from_this();
    flushing_ = true;
    // Lowers the flag however the coroutine ends. Declared after keep, so it is destroyed first,
    // while the flag's owner still exists.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{flushing_};
    while (!disposed_ && !queue_.isEmpty()) {
        const qint64 bannerId = queue_.first()["banner_id"].get<qint64>();
        Json batch = Json::array();
        QSet<QString> ids;
        for (const Json& event : queue_) {
            // A batch ends at the first event of another banner, which keeps the order: 7, 7, 9, 7
            // goes out as two events of 7, one of 9, one of 7.
            if (event["banner_id"].get<qint64>() != bannerId || batch.size() >= std::size_t(maxBatch)) break;
            // The queue keeps the original until the upload succeeds. The banner's id is passed
            // beside the batch, not inside each event.
            Json copy = event;
            copy.erase("banner_id");
            ids.insert(QString::fromStdString(copy["event_id"].get<std::string>()));
            batch.push_back(std::move(copy));
        }
        bool holdsDismiss = false;
        for (const Json& e : batch) holdsDismiss = holdsDismiss || e["type"] == "dismiss";
        QCoro::Task<ApiResult<Unit>> upload = repository_->uploadEvents(bannerId, std::move(batch));
        const ApiResult<Unit> sent = co_await std::move(upload);
        if (disposed_) break;
        if (sent.isSuccess()) {
            // Removed by id, not by count: while the upload was under way, append may have added
            // events at the end or dropped old ones from the front.
            queue_.removeIf([&ids](const Json& e) {
                return ids.contains(QString::fromStdString(e["event_id"].get<std::string>()));
            });
            continue;
        }
        const std::optional<int> status = sent.failure().statusCode;
        if (!status || !dropsTheBanner(*status)) break;
        if (*status == 404 && holdsDismiss) {
            // The service no longer takes events of this banner; the dismissal must still reach it.
            QCoro::Task<ApiResult<Unit>> plain = repository_->dismiss(bannerId);
            (void)co_await std::move(plain);
            if (disposed_) break;
        }
        // Takes all events of the banner, including those past this batch and those queued during
        // the wait; the loop then goes on with the next banner.
        queue_.removeIf([bannerId](const Json& e) { return e["banner_id"].get<qint64>() == bannerId; });
    }
}

// A flush waiting for an answer sees the flag when it resumes and stops without touching the
// queue.
void BannerEngagement::dispose() {
    disposed_ = true;
    flushTimer_.cancel();
    impressionTimer_.cancel();
}

const Provider<std::shared_ptr<BannerEngagement>> bannerEngagementProvider([](Ref ref) {
    // Watching the id ties the log to the user; the value itself is not needed.
    const qint64 userId = ref.watch(sessionProvider.select([](const Session& s) { return s.id; }));
    (void)userId;
    auto log = BannerEngagement::create(ref.read(inAppBannerRepositoryProvider), ref.container().clock());
    std::weak_ptr<BannerEngagement> weak = log;
    ref.onDispose([weak] {
        if (auto self = weak.lock()) self->dispose();
    });
    return log;
});

}  // namespace inappbanner
