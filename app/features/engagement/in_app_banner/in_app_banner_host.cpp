#include "features/engagement/in_app_banner/in_app_banner_host.h"

#include "core/realtime/realtime_provider.h"
#include "core/session/session.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/engagement/in_app_banner/in_app_banner_card.h"
#include "features/engagement/in_app_banner/in_app_banner_controller.h"

#include <QtCore/QDebug>
#include <QtCore/QEvent>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int bannerHostSide = 24;
constexpr int bannerHostTop = 12;
constexpr int bannerHostStripTop = 6;
constexpr int bannerHostThinTop = 4;
constexpr qint64 bannerHostFrameMs = 16;

// Signed out counts as no user, so signing in as the same id subscribes again.
qint64 bannerHostUserKey(const Session& s) { return s.isLoggedIn ? s.id : qint64(-1); }
}  // namespace

InAppBannerHost::InAppBannerHost(ProviderContainer& container, QWidget* child, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"inAppBannerHost"_s);
    // Placed by hand rather than by a layout: a layout would raise the window's minimum with
    // every step of the slide.
    box_ = new QWidget(this);
    box_->setObjectName(u"inAppBannerBox"_s);
    boxLayout_ = new QVBoxLayout(box_);
    boxLayout_->setContentsMargins(bannerHostSide, bannerHostTop, bannerHostSide, 0);
    boxLayout_->setSpacing(0);
    boxLayout_->setAlignment(Qt::AlignTop);
    child_ = child;
    if (child) {
        child->setParent(this);
        child->show();
    }
    place();

    Clock& clock = container_.clock();
    reload_ = clock.every(reloadEveryMs, this,
                          [this] { spawn(container_.notifier(inappbanner::inAppBannerProvider).load(), this); });
    subscriptions_ +=
        container_.listen(inappbanner::inAppBannerProvider,
                          [this](const std::optional<inappbanner::InAppBanner>& banner) { present(banner); });
    subscriptions_ +=
        container_.listen(sessionProvider.select([](const Session& s) { return bannerHostUserKey(s); }), [this] {
            // Once the session's change has gone through the graph, so the realtime service is the new user's.
            resubscribe_ = container_.clock().after(0, this, [this] { subscribe(); });
        });
    present(container_.read(inappbanner::inAppBannerProvider));
    resubscribe_ = clock.after(0, this, [this] { subscribe(); });
}

InAppBannerHost::~InAppBannerHost() {
    subscriptions_.clear();
    reload_.cancel();
    resubscribe_.cancel();
    slideTick_.cancel();
    realtime_.dispose();
}

inappbanner::InAppBannerCard* InAppBannerHost::card() const { return card_.data(); }

void InAppBannerHost::changeEvent(QEvent* event) {
    // The service words the banner in the language asked for: a switch asks again at once.
    if (event->type() == QEvent::LanguageChange && container_.read(sessionProvider).isLoggedIn)
        spawn(container_.notifier(inappbanner::inAppBannerProvider).load(), this);
    QWidget::changeEvent(event);
}

void InAppBannerHost::subscribe() {
    realtime_.dispose();
    if (!container_.read(sessionProvider).isLoggedIn) return;
    try {
        const std::shared_ptr<RealtimeService> service = container_.read(realtimeServiceProvider);
        if (!service) return;
        QPointer<InAppBannerHost> self(this);
        // Whatever the event carries, the banner is asked for again, and so whenever events may
        // have gone by unseen (the channel subscribed again); the periodic reload stays the
        // fallback, so the channel's errors are let go.
        const auto reload = [self] {
            if (self) spawn(self->container_.notifier(inappbanner::inAppBannerProvider).load(), self.data());
        };
        realtime_ = service->subscribe(
            channel, changedEvent, [reload](const Json&) { reload(); }, {}, [](const QString&) {}, reload);
    } catch (const std::exception& e) {
        qDebug().noquote() << u"InAppBannerHost: no realtime subscription: "_s + QString::fromUtf8(e.what());
    }
}

void InAppBannerHost::present(const std::optional<inappbanner::InAppBanner>& banner) {
    if (banner && card_ && card_->bannerId() == banner->id) {
        card_->setBanner(*banner);
        slideTo(wantedHeight());
        return;
    }
    if (card_) {
        card_->retire();
        dropLeaving();
        leaving_ = card_;
        card_ = nullptr;
    }
    if (banner) {
        // A new banner takes the old one's place at once.
        dropLeaving();
        card_ = new inappbanner::InAppBannerCard(container_, *banner, box_);
        card_->setStrip(height() < stripBelowHeight);
        card_->setThin(height() < thinBelowHeight);
        boxLayout_->addWidget(card_);
        card_->show();
    }
    slideTo(wantedHeight());
}

int InAppBannerHost::wantedHeight() const {
    if (!card_) return 0;
    const int inner = std::max(0, width() - 2 * bannerHostSide);
    const int card = card_->hasHeightForWidth() ? card_->heightForWidth(inner) : card_->sizeHint().height();
    return topGap() + std::max(card, card_->minimumSizeHint().height());
}

void InAppBannerHost::slideTo(int height) {
    slideTick_.cancel();
    if (!isVisible() || bannerHeight_ == height) {
        setBannerHeight(height);
        if (height == 0) dropLeaving();
        return;
    }
    slideFrom_ = bannerHeight_;
    slideTo_ = height;
    slideStart_ = container_.clock().nowMs();
    slideTick_ = container_.clock().every(bannerHostFrameMs, this, [this] { slideStep(); });
}

void InAppBannerHost::slideStep() {
    const double t = std::clamp(double(container_.clock().nowMs() - slideStart_) / double(slideMs), 0.0, 1.0);
    const double eased = 1.0 - std::pow(1.0 - t, 3.0);
    setBannerHeight(int(std::lround(slideFrom_ + (slideTo_ - slideFrom_) * eased)));
    if (t < 1.0) return;
    slideTick_.cancel();
    if (slideTo_ == 0) dropLeaving();
}

void InAppBannerHost::dropLeaving() {
    if (!leaving_) return;
    leaving_->hide();
    leaving_->deleteLater();
    leaving_ = nullptr;
}

void InAppBannerHost::setBannerHeight(int height) {
    if (height == bannerHeight_) return;
    bannerHeight_ = height;
    place();
    updateGeometry();
}

void InAppBannerHost::place() {
    const int banner = std::min(bannerHeight_, height());
    box_->setGeometry(0, 0, width(), banner);
    box_->setVisible(banner > 0);
    // The card keeps its own height while the box is shorter: the slide shows part of it.
    boxLayout_->setContentsMargins(bannerHostSide, topGap(), bannerHostSide, 0);
    if (card_) card_->setFixedHeight(std::max(0, wantedHeight() - topGap()));
    if (leaving_) leaving_->setFixedHeight(leaving_->height());
    if (child_) child_->setGeometry(0, banner, width(), std::max(0, height() - banner));
}

QSize InAppBannerHost::sizeHint() const {
    const QSize page = child_ ? child_->sizeHint() : QSize(0, 0);
    return {page.width(), page.height() + bannerHeight_};
}

QSize InAppBannerHost::minimumSizeHint() const { return child_ ? child_->minimumSizeHint() : QSize(0, 0); }

int InAppBannerHost::topGap() const {
    if (!card_ || !card_->isStrip()) return bannerHostTop;
    return card_->isThin() ? bannerHostThinTop : bannerHostStripTop;
}

void InAppBannerHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (card_) {
        card_->setStrip(height() < stripBelowHeight);
        card_->setThin(height() < thinBelowHeight);
    }
    // The title wraps anew at another width.
    if (!isSliding() && card_) bannerHeight_ = wantedHeight();
    place();
}
