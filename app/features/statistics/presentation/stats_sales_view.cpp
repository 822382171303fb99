/*
 * Turns the loaded daily sales, latest sales and best sellers into cards laid out in two columns.
 * SalesView subscribes to the query, the three loaders and the currency lists, and a change in one
 * of them runs render(), which reads the current values and builds new cards. The free functions
 * convert loaded models into ProductStatRow lists, which the cards put into a ProductStatRowsModel
 * for display. Clicks travel the other way: the cards emit signals or call a retry callback, and
 * the view answers by navigating or by invalidating a provider. A rebuild replaces the cards, so
 * pointers got from the view's accessors are good only until the next render().
 */
#include "features/statistics/presentation/stats_sales_view.h"

#include "core/currency/currency_providers.h"
#include "core/network/parse_date.h"
#include "core/state/container.h"
#include "features/sales/sales_routes.h"
#include "features/statistics/presentation/product_stat_row_delegate.h"
#include "features/statistics/presentation/stats_format.h"
#include "features/statistics/statistics_texts.h"
#include "router/navigator.h"
#include "shared/format/date_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/row_list_view.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"

#include <QtCore/QEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace stats {

QList<ProductStatRow> dailySaleRows(const DailyProductSales& sales, const std::optional<QString>& code) {
    QList<ProductStatRow> rows;
    rows.reserve(sales.items.size());
    for (const DailySaleItem& item : sales.items) {
        // Revenue gets the primary colour here and in the total row, while the history and
        // best-seller rows leave the value colour unset.
        ProductStatRow row{item.name, item.code, StatsStrings::unitsSold(statsQty(item.qty)),
                           statsMoney(code, item.revenue), AppColors::primaryColor()};
        row.profit = item.profit;
        row.currencyCode = code;
        rows << row;
    }
    return rows;
}

// The figures come from the totals as loaded and are not summed from the item rows, so the line
// can count more products than the list shows. With 3 products and 2500 units the detail joins
// both counts with a bullet.
ProductStatRow dailySalesTotalRow(const DailySalesTotals& totals, const std::optional<QString>& code) {
    ProductStatRow row{
        StatsStrings::total(),
        {},
        StatsStrings::productsCount(totals.products) + u" • "_s + StatsStrings::unitsSold(statsQty(totals.qty)),
        statsMoney(code, totals.revenue),
        AppColors::primaryColor()};
    row.profit = totals.profit;
    row.currencyCode = code;
    return row;
}

QList<ProductStatRow> salesHistoryRows(const QList<feed::FeedItem>& sales, const std::optional<QString>& code) {
    QList<ProductStatRow> rows;
    rows.reserve(sales.size());
    for (const feed::FeedItem& sale : sales) {
        // An unreadable date gives no value and the row shows the missing-value dash instead. A
        // readable one is converted to local time first: 08:30 UTC reads 13:30 in Tashkent.
        const std::optional<QDateTime> at = parseDate(QStringView(sale.date));
        // The amount loses its sign, so -25000 reads as 25 000. The profit set below keeps its
        // sign, because there the sign tells a gain from a loss.
        ProductStatRow row{sale.clientName.value_or(QString()),
                           {},
                           at ? format::formatDateTime(at->toLocalTime()) : format::missingValue(),
                           statsMoney(code, std::abs(sale.amount))};
        row.profit = sale.profit;
        row.currencyCode = code;
        row.tappable = true;
        rows << row;
    }
    return rows;
}

QList<ProductStatRow> topSellingRows(const QList<ProductStatItem>& items, const std::optional<QString>& code) {
    QList<ProductStatRow> rows;
    rows.reserve(items.size());
    for (const ProductStatItem& item : items) {
        ProductStatRow row{item.name, item.code, StatsStrings::unitsSold(statsQty(item.unitsSold)),
                           statsMoney(code, item.revenue)};
        row.profit = item.profit;
        row.currencyCode = code;
        rows << row;
    }
    return rows;
}

// Builds a divider with a one-row list under it, using the same model and delegate types as the
// sections, so that a total is drawn like the rows above it. The returned box owns the model,
// because a Qt view does not take ownership of the model it is given.
QWidget* productStatRowLine(ProductStatRow row, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(dividerLine(box));
    auto* model = new ProductStatRowsModel(box);
    model->setRows({std::move(row)});
    QListView* list = rowListView(box, u"statsTotalRow"_s);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    list->setItemDelegate(new ProductStatRowDelegate(list));
    list->setModel(model);
    // The height is measured from the delegate's size hint, so delegate and model must be set and
    // the row loaded before this line. Qt returns -1 when there is nothing to measure, and the
    // lower bound of 1 covers that. The frame is counted twice, for top and bottom: a hint of 48
    // with a frame of 1 gives 50.
    list->setFixedHeight(std::max(1, list->sizeHintForRow(0)) + 2 * list->frameWidth());
    list->setFocusPolicy(Qt::NoFocus);
    column->addWidget(list);
    return box;
}

QWidget* centredSpinner(int diameter, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(u"statsCentredSpinner"_s);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 8, 0, 8);
    row->addStretch(1);
    // The second argument grows with the size: a diameter of 36 passes 4, one of 16 passes 2.
    row->addWidget(new Spinner(diameter, diameter > 20 ? 4 : 2, {}, box));
    row->addStretch(1);
    return box;
}

namespace {
// Null means no spinner beside the title, and titleSpinnerShown() relies on that by testing
// trailing() for null.
QWidget* titleSpinner(bool loading) { return loading ? new Spinner(16, 2) : nullptr; }

QString noSalesText(bool singleDay) { return singleDay ? StatsStrings::dailyNoSales() : StatsStrings::periodNoSales(); }

// An absent amount reads as a dash, while a present zero is still formatted as money, so unknown
// and nothing earned stay apart.
QString figureOrDash(const std::optional<QString>& code, const std::optional<double>& amount) {
    return amount ? statsMoney(code, *amount) : format::missingValue();
}
}  // namespace

// Picks one body for the card from the state, in this order: error, spinner, empty text, figures.
// A held value wins over both an error and a running load, so a reload keeps the old figures on
// show with just the small title spinner added.
DailySalesCard::DailySalesCard(const State& s, std::function<void()> retry, QWidget* parent)
    : StatsSection({StatsStrings::dailySales(),
                    QString(),
                    {},
                    titleSpinner(s.loading),
                    new ProductStatRowsModel,
                    new ProductStatRowDelegate,
                    QString()},
                   parent) {
    setObjectName(u"dailySalesCard"_s);
    // The cast holds because the constructor call above passed a ProductStatRowsModel. The card
    // then becomes the model's parent and so deletes it.
    rows_ = static_cast<ProductStatRowsModel*>(rowsView()->model());
    rows_->setParent(this);
    if (s.error && !s.value) {
        error_ = new StatsErrorView(*s.error, std::move(retry), true);
        addAboveRows(error_);
        return;
    }
    // With neither value nor error, a finished load counts as no sales, worded for a day or for a
    // period.
    if (!s.value) {
        if (s.loading) {
            spinner_ = centredSpinner(36);
            addAboveRows(spinner_);
        } else {
            setEmptyText(noSalesText(s.singleDay));
        }
        return;
    }
    // The item list alone decides this: without items the headline and total row are left out,
    // whatever the totals hold.
    if (s.value->items.isEmpty()) {
        setEmptyText(noSalesText(s.singleDay));
        return;
    }
    const DailySalesTotals& totals = s.value->totals;
    headline_ = new StatsHeadlineCard(StatsStrings::periodSalesTotal(), statsMoney(s.code, totals.revenue),
                                      {{StatsStrings::profit(), figureOrDash(s.code, totals.profit), {}},
                                       {StatsStrings::basisCost(), figureOrDash(s.code, totals.cost), {}}});
    addAboveRows(headline_);
    rows_->setRows(dailySaleRows(*s.value, s.code));
    // A copy stays in total_ so that totalRow() can report what the line below the list shows.
    total_ = dailySalesTotalRow(totals, s.code);
    addBelowRows(productStatRowLine(*total_));
}

// Shows the given sales and maps an activated row back to its sale id. The card takes no error: a
// failed load arrives as no sales with loading false, and so reads like an empty history.
SalesHistoryCard::SalesHistoryCard(const std::optional<QList<feed::FeedItem>>& sales, bool loading,
                                   const std::optional<QString>& code, QWidget* parent)
    : StatsSection({StatsStrings::salesHistory(),
                    QString(),
                    {},
                    new AppButton(StatsStrings::viewAll(), AppButton::Variant::Text),
                    new ProductStatRowsModel,
                    new ProductStatRowDelegate,
                    QString()},
                   parent) {
    setObjectName(u"salesHistoryCard"_s);
    viewAll_ = static_cast<AppButton*>(trailing());
    viewAll_->setObjectName(u"salesHistoryViewAll"_s);
    connect(viewAll_, &AppButton::clicked, this, &SalesHistoryCard::viewAllClicked);
    rows_ = static_cast<ProductStatRowsModel*>(rowsView()->model());
    rows_->setParent(this);
    // The first load ends here, before ids_ is filled and before row activation is connected. The
    // view makes a new card once the sales arrive.
    if (loading && !sales) {
        spinner_ = centredSpinner(16);
        addAboveRows(spinner_);
        return;
    }
    const QList<feed::FeedItem> list = sales.value_or(QList<feed::FeedItem>{});
    // ids_ runs parallel to the rows, so both must be filled from the same list in the same order.
    for (const feed::FeedItem& sale : list) ids_ << sale.id;
    rows_->setRows(salesHistoryRows(list, code));
    // An empty list that is being reloaded gets no text yet, since sales may still arrive.
    if (list.isEmpty() && !loading) setEmptyText(StatsStrings::salesHistoryEmpty());
    connect(this, &StatsSection::rowActivated, this, [this](int row) {
        // Row numbers outside ids_ are dropped. With ids 100, 101 and 102, activating row 1 emits
        // 101.
        if (row >= 0 && row < ids_.size()) emit saleActivated(ids_[row]);
    });
}

SalesView::SalesView(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(u"statsSalesView"_s);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    // Every provider that render() takes card data from is listened to here. One that is read
    // there but not listened to would leave stale cards on screen.
    subscriptions_ += container_.listen(productStatsQueryProvider, [this] { render(); });
    subscriptions_ += container_.listen(dailyProductSalesProvider, [this] { render(); });
    subscriptions_ += container_.listen(salesHistoryPreviewProvider, [this] { render(); });
    subscriptions_ += container_.listen(productStatisticsProvider, [this] { render(); });
    subscriptions_ += container_.listen(shopCurrenciesProvider, [this] { render(); });
    subscriptions_ += container_.listen(allCurrenciesProvider, [this] { render(); });
    // The first build needs layout_ to exist, because render() adds the columns to it.
    render();
}

SalesView::~SalesView() = default;

void SalesView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The cards hold their texts and colours: made again in the new language or theme.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) render();
}

// Builds the new cards completely, then swaps them for the old ones and updates the pointers
// behind the accessors. A part that is not built in this pass leaves its pointer null, which is
// how callers tell which state is shown.
void SalesView::render() {
    const ProductStatsQuery query = container_.read(productStatsQueryProvider);
    // Currency lists that hold no value yet count as empty, so the cards need not wait for them.
    // The subscriptions to both lists render again when they change.
    const std::optional<QString> code =
        currencyCodeIn(container_.read(shopCurrenciesProvider).valueOr({}),
                       container_.read(allCurrenciesProvider).valueOr({}), query.currencyId);

    const AsyncValue<std::optional<DailyProductSales>> daily = container_.read(dailyProductSalesProvider);
    DailySalesCard::State state;
    // There are two levels here: a null pointer means nothing is held, and a held but empty
    // optional means the load brought no sales data. Both leave state.value unset.
    if (const std::optional<DailyProductSales>* held = daily.valueIf()) state.value = *held;
    state.loading = daily.isLoading();
    if (daily.hasError()) state.error = daily.error();
    // A query without an end date covers one day, which selects the wording of the empty text.
    state.singleDay = !query.end;
    state.code = code;
    // Parented at once: a section that fills up shows itself, and must not do so as a window.
    auto* dailyCard = new DailySalesCard(
        state, [this] { container_.invalidate(dailyProductSalesProvider); }, this);

    QList<QWidget*> right;
    SalesHistoryCard* historyCard = nullptr;
    QLabel* note = nullptr;
    // Either the history card or the note is built, so one of historyCard() and scopedNote() is
    // null after each render.
    if (!query.hasFilters()) {
        const AsyncValue<QList<feed::FeedItem>> preview = container_.read(salesHistoryPreviewProvider);
        std::optional<QList<feed::FeedItem>> list;
        if (const QList<feed::FeedItem>* held = preview.valueIf()) list = *held;
        historyCard = new SalesHistoryCard(list, preview.isLoading(), code, this);
        connect(historyCard, &SalesHistoryCard::viewAllClicked, this,
                [this] { container_.read(navigatorProvider).push(u"/operation-reports?tab=sales"_s); });
        connect(historyCard, &SalesHistoryCard::saleActivated, this,
                [this](qint64 id) { container_.read(navigatorProvider).push(SalesRoutes::receipt(id)); });
        right << historyCard;
    } else {
        note = plainLabel(u"secondarySmall"_s, this, true);
        note->setObjectName(u"salesScopedNote"_s);
        note->setText(StatsStrings::scopedHistoryHidden());
        right << note;
    }

    const AsyncValue<std::optional<ProductStatistics>> loaded = container_.read(productStatisticsProvider);
    const std::optional<ProductStatistics>* held = loaded.valueIf();
    // Points into the local copy in loaded, so it must not be kept beyond this call. It is null
    // both when nothing is held and when the held optional is empty.
    const ProductStatistics* stats = held && *held ? &**held : nullptr;
    StatsSection* top = nullptr;
    StatsErrorView* topError = nullptr;
    QWidget* topSpinner = nullptr;
    // A held value is tested before the error, so a failed reload keeps showing the earlier best
    // sellers. The error view appears when there is nothing to show, and the spinner when there is
    // no error either.
    if (stats) {
        auto* model = new ProductStatRowsModel;
        model->setRows(topSellingRows(stats->topSelling, code));
        top = new StatsSection(
            {StatsStrings::topSelling(),
             QString(),
             {},
             nullptr,
             model,
             new ProductStatRowDelegate,
             l10n::tr(u"Статистика за это время отсутствует", u"Bu vaqt mobaynida statistika mavjud emas")},
            this);
        top->setObjectName(u"topSellingSection"_s);
        // The model had to exist before its section, so it gets its parent only now and is deleted
        // together with it.
        model->setParent(top);
        right << top;
    } else if (loaded.hasError()) {
        // The false asks for the full error view, where the daily card passes true for the compact
        // one.
        topError = new StatsErrorView(
            loaded.error(), [this] { container_.invalidate(productStatisticsProvider); }, false, this);
        right << topError;
    } else {
        auto* card = new QFrame(this);
        card->setObjectName(u"topSellingLoading"_s);
        card->setProperty("role", u"outlinedBox"_s);
        auto* column = new QVBoxLayout(card);
        column->addWidget(centredSpinner(36, card));
        topSpinner = card;
        right << card;
    }

    // The old cards go only now: the rows' signals that led here may still be on the stack.
    if (columns_) {
        // Deletion waits for the event loop, so the old columns are hidden at once. Otherwise they
        // would stay visible beside the new ones until then.
        columns_->hide();
        columns_->deleteLater();
    }
    columns_ = new StatsTwoColumns({dailyCard}, right, 3, 2, this);
    layout_->addWidget(columns_);
    daily_ = dailyCard;
    history_ = historyCard;
    scopedNote_ = note;
    topSelling_ = top;
    topError_ = topError;
    topSpinner_ = topSpinner;
}

}  // namespace stats
