/*
 * Holds the banner on show and decides when it goes away. Each build, run again when the session
 * changes, starts with no banner and queues a load. An answer must pass the dismissal checks to
 * become state, and a timer then clears it at its end time. Timers hold only weak pointers, and a
 * load compares the build's generation before it touches state.
 */
#include "features/engagement/in_app_banner/in_app_banner_controller.h"

#include "core/session/session.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/engagement/in_app_banner/banner_engagement.h"
#include "features/engagement/in_app_banner/data/in_app_banner_repository.h"

#include <QtCore/QDebug>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace inappbanner {

namespace {
// The cast is unchecked, so N must be the notifier's real type; an expired pointer gives null.
template <class N>
std::shared_ptr<N> lockAs(const std::weak_ptr<state_detail::NotifierBase>& weak) {
    return std::static_pointer_cast<N>(weak.lock());
}

QString describe(const ApiFailure& f) {
    QString text = f.message;
    if (f.statusCode) text += u" (HTTP "_s + QString::number(*f.statusCode) + u')';
    return text;
}
}  // namespace

std::optional<InAppBanner> InAppBannerController::build(Ref ref) {
    const Session session = ref.watch(sessionProvider);
    clock_ = &ref.container().clock();
    const int generation = ++generation_;
    dismissed_.clear();
    expiry_.cancel();
    std::weak_ptr<state_detail::NotifierBase> weak = weak_from_this();
    // A disposer that runs after a newer build sees another generation and leaves that build's
    // timers alone.
    ref.onDispose([weak, generation] {
        auto self = lockAs<InAppBannerController>(weak);
        if (!self || self->generation_ != generation) return;
        self->expiry_.cancel();
        self->firstLoad_.cancel();
    });
    firstLoad_.cancel();
    if (session.isLoggedIn)
        firstLoad_ = clock_->after(0, [weak] {
            if (auto self = lockAs<InAppBannerController>(weak)) spawn(self->load());
        });
    return std::nullopt;
}

bool InAppBannerController::signedIn() const { return ref().mounted() && ref().read(sessionProvider).isLoggedIn; }

QCoro::Task<void> InAppBannerController::load() {
    if (loading_ || !signedIn()) co_return;
    // Keeps the controller alive across the await.
    auto keep = shared_from_this();
    const StateGuard guard = this->guard();
    loading_ = true;
    const int generation = generation_;
    QCoro::Task<ApiResult<std::optional<InAppBanner>>> request = ref().read(inAppBannerRepositoryProvider).active();
    const ApiResult<std::optional<InAppBanner>> r = co_await std::move(request);
    // Cleared before the checks below, or a discarded answer would leave the flag set and block
    // later loads.
    loading_ = false;
    if (!guard.alive() || !ref().mounted() || generation != generation_) co_return;
    if (r.isFailure()) {
        qDebug().noquote() << u"InAppBanner.load failed: "_s + describe(r.failure());
        co_return;
    }
    std::optional<InAppBanner> banner = r.data();
    // Checked on the answer rather than before the request, since the user may dismiss the banner
    // while it is on its way.
    if (banner && (dismissed_.contains(banner->id) || ref().read(bannerEngagementProvider)->isDismissed(banner->id)))
        banner.reset();
    setState(std::move(banner));
    scheduleExpiry();
}

void InAppBannerController::scheduleExpiry() {
    expiry_.cancel();
    const std::optional<InAppBanner>& banner = state();
    if (!banner || !banner->endsAt) return;
    const qint64 left = banner->endsAt->toMSecsSinceEpoch() - clock_->nowMs();
    // A banner already past its end is taken down in the same call, with no timer.
    if (left <= 0) {
        setState(std::nullopt);
        return;
    }
    std::weak_ptr<state_detail::NotifierBase> weak = weak_from_this();
    expiry_ = clock_->after(left, [weak] {
        auto self = lockAs<InAppBannerController>(weak);
        if (self && self->ref().mounted()) self->setState(std::nullopt);
    });
}

QCoro::Task<void> InAppBannerController::dismiss() {
    if (!ref().mounted()) co_return;
    // Copied, because the state is cleared before the id and the flag are used.
    const std::optional<InAppBanner> banner = state();
    if (!banner) co_return;
    auto keep = shared_from_this();
    // Recorded before the request, so neither a failed post nor a load in flight brings the banner
    // back before the next build.
    dismissed_.insert(banner->id);
    expiry_.cancel();
    setState(std::nullopt);
    if (banner->engagementEnabled) {
        ref().read(bannerEngagementProvider)->dismiss(banner->id);
        co_return;
    }
    QCoro::Task<ApiResult<Unit>> request = ref().read(inAppBannerRepositoryProvider).dismiss(banner->id);
    const ApiResult<Unit> r = co_await std::move(request);
    if (r.isFailure()) qDebug().noquote() << u"InAppBanner.dismiss failed: "_s + describe(r.failure());
}

const NotifierProvider<InAppBannerController> inAppBannerProvider;

}  // namespace inappbanner
