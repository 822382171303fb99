/*
 * Shows the totals above a client list as a wrapping row of small painted label and value pairs.
 * StatsListSummary listens to the summary and to the two sources of a currency code, and any
 * change leads to render(). That reads everything again, builds the items and replaces the views
 * only if the items differ from those shown. The free functions work on any holder whose layout is
 * a FlowLayout.
 */
#include "features/statistics/presentation/stats_list_summary.h"

#include "core/state/container.h"
#include "features/statistics/presentation/stats_rows_model.h"
#include "features/statistics/statistics_controller.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/layouts.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>

using namespace Qt::StringLiterals;

namespace stats {

namespace {
constexpr int statsItemGap = 8;
}

StatsSummaryItemView::StatsSummaryItemView(StatsSummaryItem item, bool small, QWidget* parent)
    : QWidget(parent), item_(std::move(item)), small_(small) {
    setObjectName(u"statsSummaryItem"_s);
    setToolTip(item_.tooltip);
}

// A new text can change the size hint, so the layout has to be told as well as the painting.
void StatsSummaryItemView::setItem(StatsSummaryItem item) {
    item_ = std::move(item);
    setToolTip(item_.tooltip);
    updateGeometry();
    update();
}

// A tone colours label and value alike; without one the label is secondary and the value uses the
// normal text colour. Colours are looked up at each paint, not stored.
QColor StatsSummaryItemView::labelColor() const {
    return item_.tone ? statsToneColor(*item_.tone) : AppTheme::colors().secondaryText;
}

QColor StatsSummaryItemView::valueColor() const {
    return item_.tone ? statsToneColor(*item_.tone) : AppTheme::colors().onSurface;
}

QString StatsSummaryItemView::text() const { return item_.value ? item_.label + u' ' + *item_.value : item_.label; }

// The small form shrinks the label only; the value's font depends on emphasis alone.
QFont StatsSummaryItemView::labelFont() const { return theme::uiFont(small_ ? 12 : 14); }

QFont StatsSummaryItemView::valueFont() const {
    return item_.emphasised ? theme::uiFont(16, QFont::Bold) : theme::uiFont(14, QFont::DemiBold);
}

// Measures with the same fonts and gap that paintEvent() uses, so the two must change together. A
// label of 60 px and a value of 50 give 60 + 8 + 50 + 2 = 120 px.
QSize StatsSummaryItemView::sizeHint() const {
    const QFontMetrics label(labelFont());
    int w = label.horizontalAdvance(item_.label);
    int h = label.height();
    if (item_.value) {
        const QFontMetrics value(valueFont());
        w += statsItemGap + value.horizontalAdvance(*item_.value);
        h = std::max(h, value.height());
    }
    return {w + 2, h + 4};
}

void StatsSummaryItemView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(labelFont());
    p.setPen(labelColor());
    const QFontMetrics label(labelFont());
    p.drawText(QRect(0, 0, width(), height()), int(Qt::AlignLeft | Qt::AlignVCenter), item_.label);
    if (!item_.value) return;
    p.setFont(valueFont());
    p.setPen(valueColor());
    const int x = label.horizontalAdvance(item_.label) + statsItemGap;
    p.drawText(QRect(x, 0, width() - x, height()), int(Qt::AlignLeft | Qt::AlignVCenter), *item_.value);
}

// The holder's layout must already be a FlowLayout, as the cast is unchecked. lastSmall affects
// only the final item: index 2 of three.
void setSummaryItems(QWidget* holder, const QList<StatsSummaryItem>& items, bool lastSmall) {
    auto* flow = static_cast<FlowLayout*>(holder->layout());
    clearLayout(flow);
    // The views being replaced leave at once, so that a reader sees only the new ones.
    for (StatsSummaryItemView* old :
         holder->findChildren<StatsSummaryItemView*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Without a parent the old view is hidden and no longer found as a child, while
        // deleteLater() puts off its destruction until control is back in the event loop.
        old->setParent(nullptr);
        old->deleteLater();
    }
    for (qsizetype i = 0; i < items.size(); ++i)
        flow->addWidget(new StatsSummaryItemView(items[i], lastSmall && i == items.size() - 1, holder));
}

// Follows the layout rather than the child list, so the views come in the order shown. A holder
// without a layout gives an empty list.
QList<StatsSummaryItemView*> summaryItemViews(const QWidget* holder) {
    QList<StatsSummaryItemView*> out;
    for (int i = 0; holder->layout() && i < holder->layout()->count(); ++i)
        if (auto* view = qobject_cast<StatsSummaryItemView*>(holder->layout()->itemAt(i)->widget())) out << view;
    return out;
}

// The balances are asked first and the debit and credit sums only if no balances are held. Each
// has two layers to pass: the async value may hold nothing yet, and what it holds may be an empty
// optional.
std::optional<QString> summaryCurrencyCode(ProviderContainer& container) {
    const AsyncValue<std::optional<StatisticBalances>> balances = container.read(statisticBalancesProvider);
    if (const std::optional<StatisticBalances>* held = balances.valueIf(); held && *held) return (*held)->currencyCode;
    const AsyncValue<std::optional<DebitCreditSum>> sums = container.read(debitCreditSumProvider);
    if (const std::optional<DebitCreditSum>* held = sums.valueIf(); held && *held) return (*held)->currencyCode;
    return std::nullopt;
}

StatsListSummary::StatsListSummary(ProviderContainer& container, int kind, QWidget* parent)
    : QWidget(parent), container_(container), kind_(kind) {
    setObjectName(u"statsListSummary"_s);
    // Must come before render(), which casts this widget's layout to a FlowLayout.
    auto* flow = new FlowLayout(this, 28, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    subscriptions_ += container_.listen(clientStatsSummaryProvider, [this] { render(); });
    // The balances and the sums matter only for the currency code, which may arrive after the
    // summary itself.
    subscriptions_ += container_.listen(statisticBalancesProvider, [this] { render(); });
    subscriptions_ += container_.listen(debitCreditSumProvider, [this] { render(); });
    render();
}

QStringList StatsListSummary::texts() const {
    QStringList out;
    for (StatsSummaryItemView* v : items()) out << v->text();
    return out;
}

void StatsListSummary::render() {
    const AsyncValue<std::optional<ClientStatsSummary>> loaded = container_.read(clientStatsSummaryProvider);
    // Points into the local value above, so that value has to stay alive until the items are
    // built.
    const std::optional<ClientStatsSummary>* held = loaded.valueIf();
    QList<StatsSummaryItem> items;
    if (held && *held) items = summaryItems(kind_, **held, summaryCurrencyCode(container_));
    // Three sources trigger this, often without changing the text, and the comparison then spares
    // the views. An empty list goes through regardless, clearing whatever views are left.
    if (items != shown_ || items.isEmpty()) {
        shown_ = items;
        setSummaryItems(this, items);
    }
    setVisible(!items.isEmpty());
}

void StatsListSummary::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // Forgetting the shown items forces new views even if some texts are the same in both
        // languages.
        shown_.clear();
        render();
    }
}

}  // namespace stats
