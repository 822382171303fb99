#pragma once
// The clients who still owe on instalment plans, one currency at a time: the summary with the
// days-ago comparison, a chip per currency when there are two or more, and a page of rows.
#include "core/state/subscription.h"

#include <QtWidgets/QWidget>

class AppButton;
class ProviderContainer;

namespace stats {

class StatsListFrame;
class StatsListSummary;

class StatsInstallmentsTable : public QWidget {
    Q_OBJECT
public:
    explicit StatsInstallmentsTable(ProviderContainer& container, QWidget* parent = nullptr);

    StatsListSummary* summary() const { return summary_; }
    QWidget* currencyChips() const { return chips_; }
    QList<AppButton*> chipButtons() const;
    StatsListFrame* frame() const { return frame_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();

    ProviderContainer& container_;
    StatsListSummary* summary_ = nullptr;
    QWidget* chips_ = nullptr;
    QList<std::pair<int, QString>> chipsShown_;
    StatsListFrame* frame_ = nullptr;
    Subscriptions subscriptions_;
};

}  // namespace stats
