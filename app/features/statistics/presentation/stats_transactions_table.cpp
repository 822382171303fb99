/*
 * Shows the shop's transactions as a paged table under a header with period chips and the chosen
 * period's totals. The widgets keep no copy of the data: a click or a page change goes to a
 * provider, the provider's listener calls render, and render reads everything again. The header
 * and the table listen separately, so new totals do not rebuild the rows. Both also render when
 * the language changes, since their texts are set there.
 */
#include "features/statistics/presentation/stats_transactions_table.h"

#include "core/state/container.h"
#include "features/statistics/presentation/stats_list_frame.h"
#include "features/statistics/presentation/stats_list_parts.h"
#include "features/statistics/presentation/stats_list_summary.h"
#include "features/statistics/presentation/stats_rows_model.h"
#include "features/statistics/statistics_controller.h"
#include "features/statistics/statistics_texts.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/spinner.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace stats {

namespace {
constexpr HisobPeriod statsPeriods[4] = {HisobPeriod::today, HisobPeriod::week, HisobPeriod::month, HisobPeriod::all};
// The all period leaves the switch and shares the final return, so every path gives a label.
QString statsPeriodLabel(HisobPeriod period) {
    switch (period) {
    case HisobPeriod::today: return StatsListText::today();
    case HisobPeriod::week: return StatsListText::week();
    case HisobPeriod::month: return StatsListText::month();
    case HisobPeriod::all: break;
    }
    return StatsStrings::allTime();
}
}  // namespace

HisobHeader::HisobHeader(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(u"hisobHeader"_s);
    auto* flow = new FlowLayout(this, 24, 10);
    flow->setContentsMargins(0, 0, 0, 0);
    auto* segments = new QWidget(this);
    segments->setObjectName(u"hisobPeriods"_s);
    auto* row = new QHBoxLayout(segments);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    for (int i = 0; i < 4; ++i) {
        periods_[i] = new AppButton(AppButton::Variant::Chip, segments);
        periods_[i]->setObjectName(u"hisobPeriod_"_s + QString::number(i));
        periods_[i]->setCheckable(true);
        const HisobPeriod period = statsPeriods[i];
        // A click has already toggled the checkable chip, so render first puts the checks back to
        // the held period. Without it, a click on the chosen chip would leave it unchecked if the
        // holder reports no change. With month held, a click on today goes back to month, and
        // select then moves the check to today through the listener.
        connect(periods_[i], &QPushButton::clicked, this, [this, period] {
            render();  // the selection follows the holder
            container_.notifier(hisobPeriodProvider).select(period);
        });
        row->addWidget(periods_[i]);
    }
    flow->addWidget(segments);
    spinner_ = new Spinner(18, 2, {}, this);
    spinner_->setObjectName(u"hisobSpinner"_s);
    flow->addWidget(spinner_);
    totals_ = new QWidget(this);
    totals_->setObjectName(u"hisobTotals"_s);
    auto* totalsFlow = new FlowLayout(totals_, 24, 10);
    totalsFlow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(totals_);
    // The sums are listened to only for their currency code, which may arrive after the totals.
    // The render at the end draws what the providers hold already.
    subscriptions_ += container_.listen(hisobPeriodProvider, [this] { render(); });
    subscriptions_ += container_.listen(hisobTotalsProvider, [this] { render(); });
    subscriptions_ += container_.listen(debitCreditSumProvider, [this] { render(); });
    render();
}

QStringList HisobHeader::totalsTexts() const {
    QStringList out;
    // isHidden asks for the widget's own flag, not for its visibility on screen, so the texts can
    // be read even while the header's window is not shown.
    if (totals_->isHidden()) return out;
    for (StatsSummaryItemView* v : summaryItemViews(totals_)) out << v->text();
    return out;
}

void HisobHeader::render() {
    const HisobPeriod period = container_.read(hisobPeriodProvider);
    for (int i = 0; i < 4; ++i) {
        periods_[i]->setText(statsPeriodLabel(statsPeriods[i]));
        periods_[i]->setChecked(statsPeriods[i] == period);
    }
    const AsyncValue<std::optional<HisobTotals>> loaded = container_.read(hisobTotalsProvider);
    const std::optional<HisobTotals>* held = loaded.valueIf();
    // There are two ways to have no totals: nothing loaded, or a loaded value that is empty. The
    // spinner shows only while loading with nothing to show, so a reload keeps the old totals in
    // place; a failure without totals shows neither.
    const bool has = held && *held;
    spinner_->setVisible(!has && loaded.isLoading());
    std::optional<QString> code;
    if (const std::optional<DebitCreditSum>* sums = container_.read(debitCreditSumProvider).valueIf(); sums && *sums)
        code = (*sums)->currencyCode;
    const QList<StatsSummaryItem> items = has ? hisobItems(**held, code) : QList<StatsSummaryItem>{};
    setSummaryItems(totals_, items, has && (*held)->previous);
    totals_->setVisible(has);
}

void HisobHeader::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) render();
}

StatsTransactionsTable::StatsTransactionsTable(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"statsTransactionsTable"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    header_ = new HisobHeader(container_, this);
    column->addWidget(header_);
    // The column titles are passed as functions and not as finished texts. The first callback
    // loads the list again, the second moves the page holder; the new rows come back through the
    // listener below.
    frame_ = new StatsListFrame(
        container_,
        {{&StatsListText::colDate, 2},
         {&StatsListText::colClient, 4},
         {&StatsListText::colPhone, 3},
         {&StatsListText::colType, 2},
         {&StatsListText::colSeller, 3},
         {&StatsListText::colAmount, 3}},
        [this] { container_.invalidate(shopTransactionsProvider); },
        [this](int page) { container_.notifier(statsTransactionsPageProvider).setPage(page); }, this);
    column->addWidget(frame_, 1);
    subscriptions_ += container_.listen(shopTransactionsProvider, [this] { render(); });
    render();
}

void StatsTransactionsTable::render() {
    const AsyncValue<Paged<ShopTransaction>> loaded = container_.read(shopTransactionsProvider);
    const Paged<ShopTransaction>* page = loaded.valueIf();
    // Without a loaded page the model gets an empty list and the frame no paginator. The frame
    // also receives the loading state itself, so it can tell an empty result from one that is
    // still loading or has failed.
    const QList<ShopTransaction> transactions = page ? page->data : QList<ShopTransaction>();
    frame_->model()->setItems(transactions, &transactionRow);
    frame_->present(loaded, !transactions.isEmpty(), StatsStrings::noTransactions(),
                    page ? std::optional(page->paginator) : std::nullopt);
}

void StatsTransactionsTable::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) render();
}

}  // namespace stats
