#pragma once
// The debtors or the creditors of the selected shop in the statistics currency: the summary
// line, the toolbar, and a page of rows with its pager. Sort, filters, range and page live in
// the list's own query holder, so each list keeps its settings.
#include "core/state/subscription.h"
#include "features/statistics/data/statistics_repository.h"

#include <QtWidgets/QWidget>

class ProviderContainer;

namespace stats {

class StatsListFrame;
class StatsListSummary;
class StatsListToolbar;

class StatsClientListTable : public QWidget {
    Q_OBJECT
public:
    StatsClientListTable(ProviderContainer& container, StatsClientList list, QWidget* parent = nullptr);

    StatsClientList list() const { return list_; }
    StatsListSummary* summary() const { return summary_; }
    StatsListToolbar* toolbar() const { return toolbar_; }
    StatsListFrame* frame() const { return frame_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();

    ProviderContainer& container_;
    StatsClientList list_;
    StatsListSummary* summary_ = nullptr;
    StatsListToolbar* toolbar_ = nullptr;
    StatsListFrame* frame_ = nullptr;
    Subscriptions subscriptions_;
};

}  // namespace stats
