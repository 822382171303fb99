/*
 * Stacks a summary, a toolbar and a framed page of rows for one client list. The toolbar and the
 * pager change the list's query; a new query or a new loader result calls render(), which fills
 * the model and tells the frame what to present. Providers are looked up by list_, so two tables
 * for different lists do not mix.
 */
#include "features/statistics/presentation/stats_client_list_table.h"

#include "core/state/container.h"
#include "features/statistics/presentation/stats_list_frame.h"
#include "features/statistics/presentation/stats_list_parts.h"
#include "features/statistics/presentation/stats_list_summary.h"
#include "features/statistics/presentation/stats_list_toolbar.h"
#include "features/statistics/presentation/stats_rows_model.h"
#include "features/statistics/statistics_controller.h"
#include "features/statistics/statistics_texts.h"
#include "shared/widgets/page_fold.h"

#include <QtCore/QEvent>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace stats {

StatsClientListTable::StatsClientListTable(ProviderContainer& container, StatsClientList list, QWidget* parent)
    : QWidget(parent), container_(container), list_(list) {
    setObjectName(list == StatsClientList::creditors ? u"statsCreditorsTable"_s : u"statsDebtorsTable"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    summary_ = new StatsListSummary(container_, list == StatsClientList::creditors ? 1 : 0, this);
    column->addWidget(summary_);
    toolbar_ = new StatsListToolbar(container_, list, this);
    column->addWidget(toolbar_);
    // The frame gets two callbacks: the first drops the loaded page so that it is asked for again,
    // the second writes the chosen page to the query.
    frame_ = new StatsListFrame(
        container_,
        {{&StatsListText::colName, 4},
         {&StatsListText::colPhone, 3},
         {&StatsListText::colSeller, 3},
         {&StatsListText::colLastAction, 2},
         {&StatsListText::colBalance, 3}},
        [this] { container_.invalidate(statsClientListProvider(list_)); },
        [this](int page) { container_.notifier(statsListQueryProvider(list_)).setPage(page); }, this);
    column->addWidget(frame_, 1);
    PageFold::withPageOf(this, u"statisticsPage", [column](bool folded) { column->setSpacing(folded ? 6 : 12); });
    subscriptions_ += container_.listen(statsClientListProvider(list_), [this] { render(); });
    // The query is watched as well as the loader because the empty text depends on whether filters
    // are set.
    subscriptions_ += container_.listen(statsListQueryProvider(list_), [this] { render(); });
    render();
}

void StatsClientListTable::render() {
    const AsyncValue<Paged<ShopDebtor>> loaded = container_.read(statsClientListProvider(list_));
    const bool filtered = container_.read(statsListQueryProvider(list_)).hasFilters();
    // Null while no page is held: the model is then emptied and the frame gets no paginator.
    const Paged<ShopDebtor>* page = loaded.valueIf();
    const QList<ShopDebtor> debtors = page ? page->data : QList<ShopDebtor>();
    frame_->model()->setItems(debtors, &debtorRow);
    frame_->present(loaded, !debtors.isEmpty(), clientListEmptyText(list_, filtered),
                    page ? std::optional(page->paginator) : std::nullopt);
}

void StatsClientListTable::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Row and empty texts are made in render(), so a new language needs a full pass.
    if (event->type() == QEvent::LanguageChange) render();
}

}  // namespace stats
