#pragma once
// The period chips in their fixed order; the custom chip opens the range picker every time, and
// shows the picked days while a range is set.
#include "features/transactions_feed/data/feed_period.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class ProviderContainer;

namespace feed {

class FeedPeriodSelector : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(FeedPeriod, std::optional<FeedDateRange>)>;
    FeedPeriodSelector(ProviderContainer& container, OnChanged onChanged, QWidget* parent = nullptr);

    void setPeriod(FeedPeriod period, const std::optional<FeedDateRange>& range);
    AppButton* chip(FeedPeriod period) const { return chips_[int(period)]; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void tap(FeedPeriod period);
    static QCoro::Task<void> pickRange(QPointer<FeedPeriodSelector> self);
    void render();

    ProviderContainer& container_;
    OnChanged onChanged_;
    AppButton* chips_[7] = {};
    FeedPeriod period_ = FeedPeriod::allTime;
    std::optional<FeedDateRange> range_;
};

}  // namespace feed
