#pragma once
// Puts the active in-app banner above a page and keeps it fresh: a reload every 300 s and on
// the service's word over realtime, for the signed-in user. The page slides down when a banner
// comes and up when it goes.
#include "core/realtime/realtime_service.h"
#include "core/state/subscription.h"
#include "core/time/clock.h"
#include "features/engagement/in_app_banner/data/in_app_banner_models.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class ProviderContainer;
class QVBoxLayout;

namespace inappbanner {
class InAppBannerCard;
}

class InAppBannerHost : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 reloadEveryMs = 300'000;
    static constexpr qint64 slideMs = 200;
    static inline const QString channel = QStringLiteral("in-app-banners");
    static inline const QString changedEvent = QStringLiteral("banners.changed");

    InAppBannerHost(ProviderContainer& container, QWidget* child, QWidget* parent = nullptr);
    ~InAppBannerHost() override;

    // The card of the banner shown; null when there is none (also while one slides away).
    inappbanner::InAppBannerCard* card() const;
    bool hasSubscription() const { return realtime_.active(); }
    bool isSliding() const { return slideTick_.active(); }
    // The height the banner takes above the page now (0 without one).
    int bannerHeight() const { return bannerHeight_; }
    // Below this height the banner is a thin strip, so that a short window keeps its room for
    // the page.
    static constexpr int stripBelowHeight = 800;
    // Below this the strip is thinner still (the shell folds its own chrome there too).
    static constexpr int thinBelowHeight = 640;

    QSize sizeHint() const override;
    // The page's own: the banner takes its room from the page, and never raises the window's
    // minimum.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void subscribe();
    void present(const std::optional<inappbanner::InAppBanner>& banner);
    int wantedHeight() const;
    void slideTo(int height);
    void slideStep();
    void dropLeaving();
    void setBannerHeight(int height);
    void place();
    int topGap() const;

    ProviderContainer& container_;
    QPointer<QWidget> child_;
    QWidget* box_ = nullptr;
    QVBoxLayout* boxLayout_ = nullptr;
    QPointer<inappbanner::InAppBannerCard> card_;
    QPointer<inappbanner::InAppBannerCard> leaving_;
    Timer reload_;
    Timer resubscribe_;
    Timer slideTick_;
    int bannerHeight_ = 0;
    int slideFrom_ = 0;
    int slideTo_ = 0;
    qint64 slideStart_ = 0;
    RealtimeSubscription realtime_;
    Subscriptions subscriptions_;
};
