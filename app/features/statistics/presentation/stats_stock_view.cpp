/*
 * Turns one product statistics answer into the stock page: small formatters and row builders make
 * the texts, tiles pick which product list is shown, and StockContent lays out a single answer.
 * StockView sits above it and listens to the providers for the answer, the query and the two
 * currency lists. Each notification runs its render(), which chooses between spinner, error and
 * content and replaces the StockContent only when the answer or the currency code differs. The
 * chosen filter is held in both classes: StockContent reports a change by signal, and StockView
 * hands the value to the next StockContent it builds.
 */
#include "features/statistics/presentation/stats_stock_view.h"

#include "core/currency/currency_providers.h"
#include "core/state/container.h"
#include "features/statistics/presentation/product_stat_row_delegate.h"
#include "features/statistics/presentation/stats_blocks.h"
#include "features/statistics/presentation/stats_format.h"
#include "features/statistics/presentation/stats_panels.h"
#include "features/statistics/product_statistics_controller.h"
#include "features/statistics/statistics_texts.h"
#include "router/navigator.h"
#include "shared/format/trade_decimal.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace stats {

// The test for a whole number looks at the unrounded value: 25 gives "25%", while 12.04 is not
// whole and gives "12.0%".
QString marginPercentText(double percent) {
    const bool whole = percent == std::floor(percent);
    return QString::number(percent, 'f', whole ? 0 : 1) + u'%';
}

// The small-value branch keeps a slow seller apart from one that did not sell: 0.004 would round
// to zero at two decimals. Zero and negative values go to the formatter.
QString coverageAverageText(double dailyAverage) {
    if (dailyAverage > 0 && dailyAverage < 0.01) return u"<0.01"_s;
    return format::formatTradeDisplayDecimal(format::TradeValue(dailyAverage), u"");
}

// Rounding up means a started day counts as a full one: 12.1 gives 13 and 0.2 gives 1. Zero,
// negative and NaN input fail the comparison and give 0, so the cast to qint64 does not see them.
QString coverageDaysText(double estimatedDays) {
    const qint64 days = estimatedDays > 0 ? qint64(std::ceil(estimatedDays)) : 0;
    return l10n::tr(u"≈ %1 дн.", u"≈ %1 kun").arg(days);
}

// Returns a reference into stats, so the caller must keep stats alive while it uses the block. The
// deadStock case leaves the switch for the final return, which gives every path a value.
const ProductBlock& stockFilterBlock(const ProductStatistics& stats, StockFilter filter) {
    switch (filter) {
    case StockFilter::outOfStock: return stats.outOfStock;
    case StockFilter::lowStock: return stats.lowStock;
    case StockFilter::deadStock: break;
    }
    return stats.deadStock;
}

// The filter decides what the two value places hold. Out of stock leaves the first empty and puts
// the quantity in the second, in the error colour. Low stock joins quantity and threshold there,
// so 3 left with a threshold of 10 reads as "3 / 10". Dead stock fills both, quantity first and
// then the money tied up, with no colour of its own.
ProductStatRow stockFilterRow(const ProductStatItem& item, StockFilter filter, const std::optional<QString>& code) {
    switch (filter) {
    case StockFilter::outOfStock:
        return ProductStatRow{item.name, item.code, {}, statsQty(item.quantity), AppColors::errorColor()};
    case StockFilter::lowStock:
        return ProductStatRow{item.name,
                              item.code,
                              {},
                              statsQty(item.quantity) + u" / "_s + statsQty(item.threshold),
                              AppColors::attention()};
    case StockFilter::deadStock: break;
    }
    return ProductStatRow{item.name, item.code, statsQty(item.quantity), statsMoney(code, item.value)};
}

// Formats the whole list at once, unlike StockContent::renderSelected(), which builds the same
// rows one by one through stockFilterRow().
QList<ProductStatRow> stockFilterRows(const ProductStatistics& stats, StockFilter filter,
                                      const std::optional<QString>& code) {
    QList<ProductStatRow> rows;
    for (const ProductStatItem& item : stockFilterBlock(stats, filter).items)
        rows << stockFilterRow(item, filter, code);
    return rows;
}

// The minus sign is put in front unconditionally, so lossPerUnit has to arrive as a positive
// amount. A price of 80, a cost of 100 and a loss of 20 show "80 / 100" and "-20", each amount in
// the format of statsMoney().
ProductStatRow negativeMarginRow(const ProductStatItem& item, const std::optional<QString>& code) {
    return ProductStatRow{item.name, item.code, statsMoney(code, item.price) + u" / "_s + statsMoney(code, item.cost),
                          u"-"_s + statsMoney(code, item.lossPerUnit), AppColors::errorColor()};
}

QList<ProductStatRow> negativeMarginRows(const ProductBlock& block, const std::optional<QString>& code) {
    QList<ProductStatRow> rows;
    rows.reserve(block.items.size());
    for (const ProductStatItem& item : block.items) rows << negativeMarginRow(item, code);
    return rows;
}

// The second field stays empty because no product code is given for a coverage line; the daily
// average and the days left take the two value places.
ProductStatRow coverageRow(const StockCoverageItem& item) {
    return ProductStatRow{
        item.name,
        {},
        l10n::tr(u"В среднем за день: ", u"Kuniga o‘rtacha ") + coverageAverageText(item.dailyAverage),
        coverageDaysText(item.estimatedDays)};
}

QList<ProductStatRow> coverageRows(const StockCoverage& coverage) {
    QList<ProductStatRow> rows;
    rows.reserve(coverage.items.size());
    for (const StockCoverageItem& item : coverage.items) rows << coverageRow(item);
    return rows;
}

// Gives one row per group in the order of the groups. StockContent relies on this: it uses the
// activated row's number as an index into bySupplier, so skipping or sorting rows here would open
// the wrong supplier.
QList<ProductStatRow> supplierGroupRows(const QList<SupplierStockGroup>& groups, const std::optional<QString>& code) {
    QList<ProductStatRow> rows;
    rows.reserve(groups.size());
    for (const SupplierStockGroup& group : groups) {
        ProductStatRow row{group.supplierName.value_or(l10n::tr(u"Другое", u"Boshqa")),
                           {},
                           StatsStrings::productsCount(group.products),
                           statsMoney(code, group.value)};
        // Only a group with an id has a supplier page to open; the row for the others stays plain.
        row.tappable = group.supplierId.has_value();
        rows << row;
    }
    return rows;
}

// The colours are written into the labels' palettes here and not refreshed later. A theme change
// reaches the tile because StockView then builds a new StockContent with new tiles.
ProductStatTile::ProductStatTile(QString title, int count, std::optional<QColor> accent,
                                 std::optional<QString> subtitle, QWidget* parent)
    : QFrame(parent), accent_(accent) {
    setObjectName(u"productStatTile"_s);
    // A plain frame takes no keyboard focus; without this the keys handled in keyPressEvent()
    // would not reach the tile.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(4);
    auto* titleLabel = new QLabel(title, this);
    QPalette muted = titleLabel->palette();
    muted.setColor(QPalette::WindowText, AppTheme::colors().secondaryText);
    titleLabel->setPalette(muted);
    column->addWidget(titleLabel);
    count_ = new QLabel(QString::number(count), this);
    // The theme's fonts are sized in pixels: a point size to scale is not there.
    count_->setFont(theme::uiFont(24, QFont::Bold));
    QPalette accentPalette = count_->palette();
    accentPalette.setColor(QPalette::WindowText, this->accent());
    count_->setPalette(accentPalette);
    column->addWidget(count_);
    // The label is made even without a subtitle and merely hidden, so subtitleText() has no null
    // pointer to deal with.
    subtitle_ = new QLabel(subtitle.value_or(QString()), this);
    subtitle_->setFont(theme::uiFont(12));
    subtitle_->setPalette(muted);
    subtitle_->setVisible(subtitle.has_value());
    column->addWidget(subtitle_);
    column->addStretch(1);
}

// With no accent given, the theme's text colour is looked up at each call, so painting follows the
// current theme.
QColor ProductStatTile::accent() const { return accent_.value_or(AppTheme::colors().onSurface); }

QString ProductStatTile::countText() const { return count_->text(); }
// Asks isHidden() and not isVisible(), because the latter is also false while a parent window has
// not been shown yet.
QString ProductStatTile::subtitleText() const { return subtitle_->isHidden() ? QString() : subtitle_->text(); }

void ProductStatTile::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

void ProductStatTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto& colors = AppTheme::colors();
    QColor fill = colors.surfaceLowest;
    QColor border = colors.outline;
    qreal width = 1;
    if (selected_) {
        fill = accent();
        // The selected tile is filled with its accent at a tenth of full opacity, which leaves the
        // number in the same accent readable on top.
        fill.setAlphaF(0.1);
        border = accent();
        width = 1.5;
    }
    painter.setPen(QPen(border, width));
    painter.setBrush(fill);
    // The pen is centred on the outline, so the rectangle is drawn in by half the pen's width. At
    // 1.5 that is 0.75 on each side; without it the outer half of the border would be cut off at
    // the widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), 12, 12);
}

// The click counts on release and only inside the tile, so pressing, dragging off and letting go
// cancels it. The base class is called after the signal, so a slot must not delete the tile
// directly.
void ProductStatTile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
    QFrame::mouseReleaseEvent(event);
}

void ProductStatTile::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit clicked();
        // Returning without the base call keeps the key event accepted; the base class would
        // ignore it and pass it on to the parent.
        return;
    }
    QFrame::keyPressEvent(event);
}

// The progress line, spinner and error view are made once and stay for the life of the view; only
// the content below them is replaced. They must exist before the first render(), which uses all
// three without checking. The closing render() shows whatever state the providers already hold.
StockView::StockView(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(u"statsStockView"_s);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(8);
    progress_ = new ProgressLine(3, this);
    layout_->addWidget(progress_);
    spinner_ = new Spinner(36, 4, {}, this);
    layout_->addWidget(spinner_, 0, Qt::AlignHCenter);
    error_ = new StatsErrorView(
        QString(), [this] { container_.invalidate(productStatisticsProvider); }, false, this);
    layout_->addWidget(error_);
    subscriptions_ += container_.listen(productStatisticsProvider, [this] { render(); });
    // The query names the currency in which the amounts are shown, so a change of it can change
    // the code even with the same answer.
    subscriptions_ += container_.listen(productStatsQueryProvider, [this] { render(); });
    // The currency code comes with the currency lists.
    subscriptions_ += container_.listen(shopCurrenciesProvider, [this] { render(); });
    subscriptions_ += container_.listen(allCurrenciesProvider, [this] { render(); });
    render();
}

StockView::~StockView() = default;

void StockView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The content holds its texts and colours: laid out again in the new language or theme.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) {
        // An empty shown_ is unequal to every answer, so render() cannot take its shortcut and has
        // to build the content again.
        shown_.reset();
        render();
    }
}

bool StockView::showsSpinner() const { return !spinner_->isHidden(); }

// An answer wins over everything: while one is held it stays on screen, with the progress line
// during a reload, even if the reload fails. The error view appears only for a failure without an
// answer, and the spinner when there is neither.
void StockView::render() {
    const AsyncValue<std::optional<ProductStatistics>> loaded = container_.read(productStatisticsProvider);
    const std::optional<ProductStatistics>* held = loaded.valueIf();
    // Two levels can be empty: there may be no value yet, or the value may be an empty optional.
    // Both count as no answer.
    const ProductStatistics* stats = held && *held ? &**held : nullptr;
    const bool failed = !stats && loaded.hasError();
    spinner_->setVisible(!stats && !failed);
    error_->setVisible(failed);
    if (failed) error_->setError(loaded.error());
    progress_->setVisible(stats && loaded.isLoading());
    // Currency lists that have not loaded are passed as empty ones. When they arrive, their
    // subscriptions run render() again and the code is worked out anew.
    const std::optional<QString> code = [&] {
        const ProductStatsQuery query = container_.read(productStatsQueryProvider);
        const QList<CurrencyInfo> shop = container_.read(shopCurrenciesProvider).valueOr({});
        const QList<CurrencyInfo> all = container_.read(allCurrenciesProvider).valueOr({});
        return currencyCodeIn(shop, all, query.currencyId);
    }();
    if (!stats) {
        if (content_) content_->hide();
        return;
    }
    // Many notifications change nothing visible, such as a reload starting. Keeping the widgets
    // then avoids building every section again and losing their state. The show() is needed
    // because the content may have been hidden while no answer was held.
    if (content_ && shown_ == *stats && code_ == code) {
        content_->show();
        return;
    }
    shown_ = *stats;
    code_ = code;
    // Built anew for each answer; the selection outlives it. The old one goes once the event that
    // led here is done.
    if (content_) {
        // Hidden at once, since deletion comes later and a hidden widget takes no room in the
        // layout next to its replacement.
        content_->hide();
        content_->deleteLater();
    }
    content_ = new StockContent(*stats, code, selected_, this);
    // Brings a tile click back to the view, so that the next content starts with the same filter.
    connect(content_, &StockContent::selectedChanged, this, [this](StockFilter filter) { selected_ = filter; });
    connect(content_, &StockContent::supplierActivated, this,
            [this](qint64 id) { container_.read(navigatorProvider).push(u"/suppliers/%1"_s.arg(id)); });
    layout_->addWidget(content_);
}

// Works before an answer has arrived too: the filter is remembered and given to the first content.
// With content present, its selectedChanged signal writes the same value to selected_ again, which
// does no harm.
void StockView::select(StockFilter filter) {
    selected_ = filter;
    if (content_) content_->select(filter);
}

// Keeps its own copy of the answer, because the row callbacks set below read stats_ and code_
// whenever a row is asked for, long after the constructor has returned. Both are const, so row
// counts and checks made here keep holding.
StockContent::StockContent(ProductStatistics statistics, std::optional<QString> currencyCode, StockFilter selected,
                           QWidget* parent)
    : QWidget(parent), stats_(std::move(statistics)), code_(std::move(currencyCode)), selected_(selected) {
    setObjectName(u"stockContent"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Points at the member, as the parameter has already been moved from.
    const ProductStatistics* stats = &stats_;
    const std::optional<QString>& code = code_;
    // The models go with the columns.
    auto* models = new QObject;
    QList<QWidget*> left;
    QList<QWidget*> right;
    const StockValue& value = stats->stockValue;
    std::optional<QString> note;
    // The note exists only with a known percentage; 25 adds "25%" after the label.
    if (value.marginPercent) note = StatsStrings::averageMargin() + u": "_s + marginPercentText(*value.marginPercent);
    std::optional<QString> footnote;
    if (value.productsWithoutCost >= 1) footnote = StatsStrings::productsWithoutCost(value.productsWithoutCost);
    auto* card = new StatsHeadlineCard(StatsStrings::stockValue(), statsMoney(code, value.cost),
                                       {{StatsStrings::basisSelling(), statsMoney(code, value.selling), {}},
                                        {StatsStrings::expectedMargin(), statsMoney(code, value.margin), note}},
                                       footnote);
    card->setObjectName(u"stockValueCard"_s);
    valueCard_ = card;
    left << card;

    auto* tileRow = new QWidget;
    tileRow->setObjectName(u"stockTiles"_s);
    auto* tileLayout = new QHBoxLayout(tileRow);
    tileLayout->setContentsMargins(0, 12, 0, 12);
    tileLayout->setSpacing(12);
    // The position in tiles_ is the numeric value of StockFilter: 0 out of stock, 1 low stock, 2
    // dead stock. tile(), the click handler below and the titles in renderSelected() all depend on
    // that order, so a new or moved enumerator means changing them together.
    tiles_[0] =
        new ProductStatTile(StatsStrings::outOfStock(), stats->outOfStock.count, AppColors::errorColor(), {}, tileRow);
    tiles_[1] =
        new ProductStatTile(StatsStrings::lowStock(), stats->lowStock.count, AppColors::attention(), {}, tileRow);
    tiles_[2] = new ProductStatTile(StatsStrings::deadStock(), stats->deadStock.count, {},
                                    statsMoney(code, stats->deadStock.amount), tileRow);
    for (int i = 0; i < 3; ++i) {
        tileLayout->addWidget(tiles_[i], 1);
        connect(tiles_[i], &ProductStatTile::clicked, this, [this, i] { select(StockFilter(i)); });
    }
    left << tileRow;

    selectedRows_ = new ProductStatRowsModel(models);
    // Title, subtitle and rows are left empty here because renderSelected() fills them for the
    // chosen filter.
    selectedSection_ = new StatsSection(
        {QString(),
         QString(),
         {},
         nullptr,
         selectedRows_,
         new ProductStatRowDelegate,
         l10n::tr(u"Статистика за это время отсутствует", u"Bu vaqt mobaynida statistika mavjud emas")});
    selectedSection_->setObjectName(u"stockSelectedSection"_s);
    left << selectedSection_;

    // Without losses the section is not made at all and negativeSection_ stays null. The subtitle
    // takes count and amount from the block, while the number of rows comes from the items, the
    // list that the callback indexes.
    if (stats->negativeMargin.count > 0) {
        auto* model = new ProductStatRowsModel(models);
        model->setRows(int(stats->negativeMargin.items.size()),
                       [this](int row) { return negativeMarginRow(stats_.negativeMargin.items[row], code_); });
        negativeSection_ = new StatsSection(
            {StatsStrings::negativeMargin(),
             QString::number(stats->negativeMargin.count) + u" • "_s + statsMoney(code, stats->negativeMargin.amount),
             AppColors::errorColor(),
             nullptr,
             model,
             new ProductStatRowDelegate,
             {}});
        negativeSection_->setObjectName(u"stockNegativeMargin"_s);
        right << negativeSection_;
    }
    // Here the presence of the coverage decides, not its length: an empty list still gets its
    // section, along with a text for that case.
    if (stats->coverage) {
        auto* model = new ProductStatRowsModel(models);
        model->setRows(int(stats->coverage->items.size()),
                       [this](int row) { return coverageRow(stats_.coverage->items[row]); });
        coverageSection_ = new StatsSection({StatsStrings::coverageTitle(),
                                             StatsStrings::coverageWindow(stats->coverage->windowDays),
                                             {},
                                             nullptr,
                                             model,
                                             new ProductStatRowDelegate,
                                             StatsStrings::coverageEmpty()});
        coverageSection_->setObjectName(u"stockCoverage"_s);
        right << coverageSection_;
    }
    if (!stats->bySupplier.isEmpty()) {
        auto* supplierRows = new ProductStatRowsModel(models);
        // The supplier rows are formatted up front, unlike those of the other sections.
        supplierRows->setRows(supplierGroupRows(stats->bySupplier, code));
        supplierSection_ = new StatsSection(
            {StatsStrings::bySupplier(), QString(), {}, nullptr, supplierRows, new ProductStatRowDelegate, {}});
        supplierSection_->setObjectName(u"stockBySupplier"_s);
        // The row number is the index into bySupplier. A number outside the list or a group
        // without an id sends no signal.
        connect(supplierSection_, &StatsSection::rowActivated, this, [this](int row) {
            if (row < 0 || row >= stats_.bySupplier.size()) return;
            if (const std::optional<qint64> id = stats_.bySupplier[row].supplierId) emit supplierActivated(*id);
        });
        right << supplierSection_;
    }
    columns_ = new StatsTwoColumns(left, right, 1, 1, this);
    // The models had to exist before the columns did, so they get their owner only now; from here
    // on they are deleted with the columns.
    models->setParent(columns_);
    layout->addWidget(columns_);
    // Called directly, since select() returns early when given the filter that is already set.
    renderSelected();
}

// The signal goes out after the list has changed, so a listener sees the new state. The early
// return keeps repeated clicks on a tile from resetting its list.
void StockContent::select(StockFilter filter) {
    if (selected_ == filter) return;
    selected_ = filter;
    renderSelected();
    emit selectedChanged(filter);
}

// Brings the tiles, the heading and the list in line with selected_; it is the one place that
// fills the selected section.
void StockContent::renderSelected() {
    for (int i = 0; i < 3; ++i) tiles_[i]->setSelected(StockFilter(i) == selected_);
    const QString titles[] = {StatsStrings::outOfStock(), StatsStrings::lowStock(), StatsStrings::deadStock()};
    selectedSection_->setTitle(titles[int(selected_)]);
    selectedSection_->setSubtitle(selected_ == StockFilter::deadStock ? StatsStrings::deadStockHint(stats_.deadDays)
                                                                      : QString());
    // Formatted as they come into view: the dead stock may list thousands.
    const QList<ProductStatItem>& items = stockFilterBlock(stats_, selected_).items;
    // The filter is captured by value so that the callback stays tied to the list whose size was
    // given. Reading selected_ instead would go wrong during a switch: it changes before setRows()
    // runs, and row 500 of a long list could be looked up in a short one.
    selectedRows_->setRows(int(items.size()), [this, filter = selected_](int row) {
        return stockFilterRow(stockFilterBlock(stats_, filter).items[row], filter, code_);
    });
}

}  // namespace stats
