#pragma once
// The banner shown above every page: loaded when the session changes, on the host's timer and
// on the service's word; gone when it expires or the user dismisses it.
#include "core/state/notifier.h"
#include "core/time/clock.h"
#include "features/engagement/in_app_banner/data/in_app_banner_models.h"

#include <QtCore/QSet>

#include <qcoro/qcorotask.h>

#include <optional>

namespace inappbanner {

class InAppBannerController : public Notifier<std::optional<InAppBanner>> {
public:
    // Does nothing while a load runs or when signed out.
    QCoro::Task<void> load();
    QCoro::Task<void> dismiss();

protected:
    std::optional<InAppBanner> build(Ref ref) override;

private:
    bool signedIn() const;
    void scheduleExpiry();

    Clock* clock_ = nullptr;
    QSet<qint64> dismissed_;
    Timer expiry_;
    Timer firstLoad_;
    bool loading_ = false;
    int generation_ = 0;
};

// Lives for the whole run; rebuilt on any change of the session.
extern const NotifierProvider<InAppBannerController> inAppBannerProvider;

}  // namespace inappbanner
