/*
 * Builds the clients page of the statistics: key figures, balances, a chart card and a card that
 * holds one of four lists. Most widgets are made once in the constructor, and provider changes
 * reach the render functions, which show, hide and fill them. The list is the exception:
 * renderList() deletes it and builds another when the shown choice changes. Rights decide which
 * blocks are visible. retranslate() sets the texts and ends in render(), so it also does the first
 * drawing.
 */
#include "features/statistics/presentation/stats_clients_tab.h"

#include "core/permissions/capabilities.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/statistics/presentation/chart_period_toolbar.h"
#include "features/statistics/presentation/stats_cards.h"
#include "features/statistics/presentation/stats_chart_body.h"
#include "features/statistics/presentation/stats_client_list_table.h"
#include "features/statistics/presentation/stats_currency_selector.h"
#include "features/statistics/presentation/stats_format.h"
#include "features/statistics/presentation/stats_installments_table.h"
#include "features/statistics/presentation/stats_panels.h"
#include "features/statistics/presentation/stats_transactions_table.h"
#include "features/statistics/statistics_controller.h"
#include "features/statistics/statistics_routes.h"
#include "features/statistics/statistics_texts.h"
#include "features/transactions_feed/transactions_feed_routes.h"
#include "router/navigator.h"
#include "shared/format/money_format.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/page_fold.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace stats {

namespace {
constexpr char16_t statsPieGlyph = 0xe6c4;       // pie_chart
constexpr char16_t statsUpRightGlyph = 0xf1e1;   // north_east
constexpr char16_t statsDownLeftGlyph = 0xf1e5;  // south_west
constexpr char16_t statsExpandGlyph = 0xf1ce;    // open_in_full
// Limits in pixels for the height that fitListsCard() gives the lists' card.
constexpr int statsListsCardMin = 520;
constexpr int statsListsCardMax = 820;

// An owner passes without the permission flag; other users need it. Statistics and charts are
// separate rights, so a user may see the figures without the chart or the other way round.
bool clientsTabSeesStatistics(const Capabilities& caps) { return caps.isOwner || caps.permissions.viewStatistics; }
bool clientsTabSeesCharts(const Capabilities& caps) { return caps.isOwner || caps.permissions.viewCharts; }
}  // namespace

StatsClientsTab::StatsClientsTab(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"statsClientsTab"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(u"statsClientsScroll"_s);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The lists' card takes its height from the viewport, so eventFilter() has to hear of the
    // viewport's resizes.
    scroll_->viewport()->installEventFilter(this);
    outer->addWidget(scroll_);

    auto* content = new QWidget(scroll_);
    content->setObjectName(u"statsClientsContent"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 16, 24, 8);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addStretch(1);
    currency_ = new StatsCurrencySelector(container_, content);
    header->addWidget(currency_);
    chartButton_ = iconButton(statsPieGlyph, u"statsChartButton"_s, content);
    connect(chartButton_, &QToolButton::clicked, this,
            [this] { container_.read(navigatorProvider).push(QStringView(StatisticsPaths::transactions).toString()); });
    header->addWidget(chartButton_);
    refresh_ = iconButton(icons::refresh, u"statsClientsRefresh"_s, content);
    // The rights are reloaded together with the figures, because they decide which of the blocks
    // are shown at all.
    connect(refresh_, &QToolButton::clicked, this, [this] {
        container_.invalidate(capabilitiesProvider);
        refreshStatistics(container_);
    });
    header->addWidget(refresh_);
    column->addLayout(header);
    column->addSpacing(12);

    kpis_ = new QWidget(content);
    kpis_->setObjectName(u"statsClientKpis"_s);
    auto* kpiRow = new QHBoxLayout(kpis_);
    // The gap below is this widget's own margin, as the column's spacing is 0. Hiding the block
    // then takes its gap away too; the balances do the same with their 16.
    kpiRow->setContentsMargins(0, 0, 0, 12);
    kpiRow->setSpacing(16);
    kpiCards_[0] = new StatsKpiCard(statsUpRightGlyph, &AppColors::errorColor, kpis_);
    kpiCards_[1] = new StatsKpiCard(statsDownLeftGlyph, &AppColors::positive, kpis_);
    kpiCards_[2] = new StatsKpiCard(icons::storefront, &AppColors::primaryColor, kpis_);
    for (int i = 0; i < 3; ++i) {
        kpiCards_[i]->setObjectName(u"statsClientKpi%1"_s.arg(i));
        kpiRow->addWidget(kpiCards_[i], 1);
    }
    // The first two cards share one action, while the third gets none. The coroutine is spawned
    // because it goes on waiting after the tap has been handled.
    const auto feed = [this] { spawn(openFeed(this), this); };
    kpiCards_[0]->setOnTap(feed);
    kpiCards_[1]->setOnTap(feed);
    column->addWidget(kpis_);

    balances_ = new QWidget(content);
    balances_->setObjectName(u"statsClientBalances"_s);
    auto* balanceColumn = new QVBoxLayout(balances_);
    balanceColumn->setContentsMargins(0, 0, 0, 16);
    balanceColumn->setSpacing(0);
    auto* balanceRow = new QHBoxLayout;
    balanceRow->setSpacing(12);
    rows_[0] = new StatsBalanceRow(&AppColors::errorColor, balances_);
    rows_[1] = new StatsBalanceRow(&AppColors::positive, balances_);
    rows_[2] = new StatsBalanceRow(&AppColors::primaryColor, balances_);
    for (int i = 0; i < 3; ++i) {
        rows_[i]->setObjectName(u"statsClientBalance%1"_s.arg(i));
        balanceRow->addWidget(rows_[i], 1);
    }
    balanceColumn->addLayout(balanceRow);
    // Stands in the same block as the rows: renderBalances() shows either this view or the rows.
    // Its retry asks for the balances alone.
    balancesError_ = new StatsErrorView(
        QString(), [this] { container_.invalidate(statisticBalancesProvider); }, true, balances_);
    balancesError_->setObjectName(u"statsClientBalancesError"_s);
    balanceColumn->addWidget(balancesError_);
    column->addWidget(balances_);

    chartCard_ = new CardFrame(content);
    chartCard_->setObjectName(u"statsClientChart"_s);
    chartCard_->body()->setSpacing(8);
    auto* chartRow = new QHBoxLayout;
    chartRow->setSpacing(8);
    toolbar_ = new ChartPeriodToolbar(container_, chartCard_);
    chartRow->addWidget(toolbar_, 1);
    details_ = new AppButton(AppButton::Variant::Text, chartCard_);
    details_->setObjectName(u"statsChartDetails"_s);
    connect(details_, &QPushButton::clicked, this,
            [this] { container_.read(navigatorProvider).push(QStringView(StatisticsPaths::transactions).toString()); });
    chartRow->addWidget(details_, 0, Qt::AlignTop);
    chartCard_->body()->addLayout(chartRow);
    chartBody_ = new StatsChartBody(container_, chartCard_);
    chartBody_->setLines(false);
    chartBody_->setFixedHeight(320);
    chartCard_->body()->addWidget(chartBody_);
    column->addWidget(chartCard_);
    column->addSpacing(16);

    listsCard_ = new CardFrame(content);
    listsCard_->setObjectName(u"statsClientLists"_s);
    auto* segmentRow = new QHBoxLayout;
    segmentRow->setSpacing(0);
    for (int i = 0; i < 4; ++i) {
        auto* b = new AppButton(AppButton::Variant::Chip, listsCard_);
        b->setObjectName(u"statsListSegment%1"_s.arg(i));
        b->setCheckable(true);
        // The segment's index is cast to ClientList, so the order of the buttons, their texts in
        // retranslate() and the enum's values must agree.
        connect(b, &QPushButton::clicked, this, [this, i] { choose(ClientList(i)); });
        segments_[i] = b;
        segmentRow->addWidget(b);
    }
    segmentRow->addStretch(1);
    listsCard_->body()->addLayout(segmentRow);
    column->addWidget(listsCard_);
    // Takes up spare height, so the cards above keep their own heights on a tall window.
    column->addStretch(1);
    scroll_->setWidget(content);
    // On a short window the lists' card keeps less room for its padding, so its rows stay.
    PageFold::withPageOf(this, u"statisticsPage", [this, column](bool folded) {
        column->setContentsMargins(folded ? 16 : 24, folded ? 10 : 16, folded ? 16 : 24, 8);
        listsCard_->setPadding(folded ? 8 : 16);
        listsCard_->body()->setSpacing(folded ? 6 : 12);
    });

    // Rights and instalments decide which parts exist on the page, so a change in either runs the
    // whole render(). The four listeners below redraw just the block that their figures belong to.
    subscriptions_ += container_.listen(currentCapabilitiesProvider, [this] { render(); });
    subscriptions_ += container_.listen(installmentClientsProvider, [this] { render(); });
    subscriptions_ += container_.listen(debitCreditSumProvider, [this] { renderKpis(); });
    subscriptions_ += container_.listen(statsDebtTotalProvider, [this] { renderKpis(); });
    subscriptions_ += container_.listen(statisticBalancesProvider, [this] { renderBalances(); });
    subscriptions_ += container_.listen(installmentTotalProvider, [this] { renderBalances(); });
    // Texts come before the first drawing, and retranslate() calls render() itself, so nothing
    // more is needed here.
    retranslate();
}

StatsClientsTab::~StatsClientsTab() = default;

// The list to show, which may differ from the one chosen: with instalments chosen but none held,
// it gives the debtors. chosen_ is left as it is, so the instalments come back once the loader
// holds some again.
StatsClientsTab::ClientList StatsClientsTab::shownList() const {
    const AsyncValue<InstallmentClientsState> instalments = container_.read(installmentClientsProvider);
    const bool hasAny = instalments.hasValue() && instalments.value().hasAny();
    return chosen_ == ClientList::installments && !hasAny ? ClientList::debtors : chosen_;
}

// Shared by the segments and the instalment balance row. It records the wish and leaves it to
// shownList() to decide whether that list can be shown.
void StatsClientsTab::choose(ClientList list) {
    chosen_ = list;
    render();
}

// Tests isHidden() and not isVisible(): a button inside a page that is not on screen is not
// visible, yet it still counts as a shown segment.
QList<AppButton*> StatsClientsTab::segments() const {
    QList<AppButton*> shown;
    for (AppButton* b : segments_)
        if (!b->isHidden()) shown << b;
    return shown;
}

// Opens the feed and reloads the client totals once it is closed, since entries may have changed
// in between. The tab is held by a QPointer because it can be destroyed during the wait.
QCoro::Task<void> StatsClientsTab::openFeed(QPointer<StatsClientsTab> self) {
    ProviderContainer& container = self->container_;
    // Read before the wait, so the feed opens in the currency selected on this page and limited to
    // client entries.
    const int currency = container.read(statsCurrencyProvider);
    const ResultPromise closed = container.read(navigatorProvider)
                                     .pushForResult(feed::transactionsFeedLocation(currency, feed::FeedSource::client));
    co_await closed;
    // The pointer must be tested before anything of the tab is used again; if the tab is gone,
    // there is nothing to refresh for.
    if (self) refreshClientTotals(self->container_);
}

// Applies the rights, then redraws all blocks. It may run any number of times: widgets are only
// shown, hidden and filled here, and the list is rebuilt just when it differs.
void StatsClientsTab::render() {
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    const bool statistics = clientsTabSeesStatistics(caps);
    const bool charts = clientsTabSeesCharts(caps);
    chartButton_->setVisible(charts);
    kpis_->setVisible(statistics);
    balances_->setVisible(statistics);
    chartCard_->setVisible(charts);
    if (charts && !chartActive_) {
        // The chart is asked for only once the right is known.
        chartActive_ = true;
        chartBody_->activate();
    }
    const AsyncValue<InstallmentClientsState> instalments = container_.read(installmentClientsProvider);
    const bool hasAny = instalments.hasValue() && instalments.value().hasAny();
    // The instalments' segment appears only when there are any. If it disappears while chosen,
    // renderList() moves on to the debtors.
    segments_[int(ClientList::installments)]->setVisible(hasAny);
    renderKpis();
    renderBalances();
    renderList();
}

// Fills the three cards from two loaders: debt and repayment come from one sum, open debt from its
// own total. One loader can therefore still be running while the other's cards already show
// figures.
void StatsClientsTab::renderKpis() {
    const AsyncValue<std::optional<DebitCreditSum>> sums = container_.read(debitCreditSumProvider);
    const std::optional<DebitCreditSum>* heldSums = sums.valueIf();
    // There are two ways to have no sum: the loader holds nothing yet, or it holds an empty
    // optional. Both end as a null pointer and so as a card without a value.
    const DebitCreditSum* sum = heldSums && *heldSums ? &**heldSums : nullptr;
    const QString sumCode = sum ? sum->currencyCode.value_or(QString()) : QString();
    kpiCards_[0]->setValue(sum ? std::optional(format::formatMoney(sum->debtAmount(), sumCode)) : std::nullopt);
    kpiCards_[1]->setValue(sum ? std::optional(format::formatMoney(sum->repaymentAmount(), sumCode)) : std::nullopt);
    // A loader that failed shows "—" while it is retried.
    const bool sumsLoading = sums.isLoading() && !sums.hasError();
    kpiCards_[0]->setLoading(sumsLoading);
    kpiCards_[1]->setLoading(sumsLoading);

    const AsyncValue<std::optional<StatsDebtTotal>> debt = container_.read(statsDebtTotalProvider);
    const std::optional<StatsDebtTotal>* heldDebt = debt.valueIf();
    const StatsDebtTotal* total = heldDebt && *heldDebt ? &**heldDebt : nullptr;
    kpiCards_[2]->setValue(total ? std::optional(format::formatMoney(statsAmount(total->totalAmount),
                                                                     total->currencyCode.value_or(QString())))
                                 : std::nullopt);
    kpiCards_[2]->setLoading(debt.isLoading() && !debt.hasError());
}

// Draws the balance rows or the error in their place. The rows have two sources, the balances and
// the instalment total, which is why both providers call it.
void StatsClientsTab::renderBalances() {
    const AsyncValue<std::optional<StatisticBalances>> loaded = container_.read(statisticBalancesProvider);
    // An error counts only when nothing is held. After a failed reload the earlier balances stay
    // on screen.
    const bool failed = loaded.hasError() && !loaded.hasValue();
    balancesError_->setVisible(failed);
    if (failed) balancesError_->setError(loaded.error());
    const std::optional<StatisticBalances>* held = loaded.valueIf();
    const StatisticBalances* balances = held && *held ? &**held : nullptr;
    // A reload over held balances does not show as loading, so the rows keep their figures in the
    // meantime.
    const bool loading = loaded.isLoading() && !loaded.hasValue();
    const std::optional<QString> code = balances ? std::optional(balances->currencyCode) : std::nullopt;
    // Value and label are tied by the row's index alone: row 0 shows inBalance and gets its label
    // and hint in retranslate(), so a change of order has to be made in both places.
    rows_[0]->setValue(balances ? statsMoney(code, balances->inBalance) : u"—"_s);
    rows_[1]->setValue(balances ? statsMoney(code, balances->outBalance) : u"—"_s);
    rows_[0]->setLoading(loading);
    rows_[1]->setLoading(loading);
    const double instalmentDebt = container_.read(installmentTotalProvider);
    // The instalment total is a bare number and borrows its currency code from the balances.
    rows_[2]->setValue(statsMoney(code, instalmentDebt));
    const AsyncValue<InstallmentClientsState> instalments = container_.read(installmentClientsProvider);
    const bool hasAny = instalments.hasValue() && instalments.value().hasAny();
    // An empty function takes the tap away. Without instalments the choice would fall back to the
    // debtors, so the row must not lead there.
    rows_[2]->setOnTap(hasAny ? std::function<void()>([this] { choose(ClientList::installments); })
                              : std::function<void()>());
    // On failure all three rows are hidden. Otherwise the first two show, and the third needs held
    // balances, for its currency code, and a debt above 0: a total of 0 leaves two rows.
    for (int i = 0; i < 3; ++i) rows_[i]->setVisible(!failed && (i < 2 || (balances && instalmentDebt > 0)));
}

void StatsClientsTab::renderList() {
    const ClientList shown = shownList();
    // Has to run before the early return. A click toggles a checkable button by itself, so
    // pressing the segment already shown would leave it unchecked if the marks were not set again.
    for (int i = 0; i < 4; ++i) segments_[i]->setChecked(ClientList(i) == shown);
    // Keeps the present table, with its scroll position and focus, when a render was caused by
    // something other than a change of list.
    if (built_ == shown) return;
    built_ = shown;
    // Each case below sets list_ again, so the old pointer is not used after this. Deleting the
    // widget also takes it out of the card's layout.
    delete list_;
    switch (shown) {
    case ClientList::debtors: list_ = new StatsClientListTable(container_, StatsClientList::debtors, listsCard_); break;
    case ClientList::creditors:
        list_ = new StatsClientListTable(container_, StatsClientList::creditors, listsCard_);
        break;
    case ClientList::installments: list_ = new StatsInstallmentsTable(container_, listsCard_); break;
    case ClientList::settlement: list_ = new StatsTransactionsTable(container_, listsCard_); break;
    }
    // The stretch of 1 gives the table the height that the segment row leaves free in the card.
    listsCard_->body()->addWidget(list_, 1);
    fitListsCard();
}

// Keeps the card 24 pixels lower than the viewport, within the limits: a viewport of 700 gives
// 676, one of 400 gives 520, and one of 1000 gives 820.
void StatsClientsTab::fitListsCard() {
    listsCard_->setFixedHeight(std::clamp(scroll_->viewport()->height() - 24, statsListsCardMin, statsListsCardMax));
}

bool StatsClientsTab::eventFilter(QObject* watched, QEvent* event) {
    // Only looks at the event and passes it on, so the scroll area still handles its own resize.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) fitListsCard();
    return QWidget::eventFilter(watched, event);
}

// Sets all texts that do not depend on loaded data. The amounts are formatted in the render
// functions, so the call to render() at the end brings them into the new language too.
void StatsClientsTab::retranslate() {
    const auto& colors = AppTheme::colors();
    chartButton_->setToolTip(StatsStrings::chart());
    refresh_->setToolTip(StatsStrings::refresh());
    kpiCards_[0]->setTitle(StatsChartText::debt());
    kpiCards_[1]->setTitle(StatsChartText::repayment());
    kpiCards_[2]->setTitle(StatsPageText::openDebt());
    kpiCards_[0]->setToolTip(StatsStrings::openFeed());
    kpiCards_[1]->setToolTip(StatsStrings::openFeed());
    rows_[0]->setLabel(StatsStrings::outgoingBalance());
    rows_[0]->setInfo(StatsStrings::customerDebtInfo());
    rows_[1]->setLabel(StatsStrings::incomingBalance());
    rows_[1]->setInfo(StatsStrings::customerAdvanceInfo());
    rows_[2]->setLabel(StatsStrings::installmentDebt());
    rows_[2]->setInfo(StatsStrings::installmentDebtInfo());
    details_->setText(StatsPageText::details());
    // The icon is made with a fixed colour from the theme, so it has to be built again when the
    // palette changes and not just when the language does.
    details_->setIcon(glyphIcon(statsExpandGlyph, colors.primary, 18));
    segments_[0]->setText(StatsPageText::debtors());
    segments_[1]->setText(StatsStrings::creditors());
    segments_[2]->setText(StatsPageText::installments());
    segments_[3]->setText(StatsPageText::settlement());
    render();
}

void StatsClientsTab::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    const QEvent::Type type = event->type();
    // One path serves language, palette and style changes: the texts, the coloured icon and the
    // figures are all renewed together.
    if (type == QEvent::LanguageChange || type == QEvent::PaletteChange || type == QEvent::StyleChange) retranslate();
}

}  // namespace stats
