/*
 * Builds the chart page once and then refreshes it from three sides: the user's rights, the chart
 * data, and the language or theme. A change of rights goes to renderAccess, which picks the
 * content or the notice and, the first time the right is there, subscribes to the data and
 * activates the chart body. New data goes to renderData, which fills the two total chips and the
 * table of points. Texts and icons are set in retranslate, which also runs renderData again once
 * access was given, because the chip labels depend on the language.
 */
#include "features/statistics/presentation/transaction_chart_page.h"

#include "core/permissions/capabilities.h"
#include "core/state/container.h"
#include "core/time/clock.h"
#include "features/statistics/presentation/chart_period_toolbar.h"
#include "features/statistics/presentation/chart_point_row_delegate.h"
#include "features/statistics/presentation/chart_points_model.h"
#include "features/statistics/presentation/stats_chart_body.h"
#include "features/statistics/presentation/stats_currency_selector.h"
#include "features/statistics/presentation/stats_panels.h"
#include "features/statistics/statistics_controller.h"
#include "features/statistics/statistics_routes.h"
#include "features/statistics/statistics_texts.h"
#include "router/navigator.h"
#include "shared/format/calendar_days.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/table_header_row.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace stats {

namespace {
// Private use code points, which have a shape only in an icon font.
constexpr char16_t statsBarsGlyph = 0xe26b;   // bar_chart
constexpr char16_t statsLinesGlyph = 0xe6e1;  // show_chart
// The table keeps this width; the chart card has the row's only stretch and takes what is left.
constexpr int statsPointsWidth = 360;
}  // namespace

// The font set here is what font() returns in both sizeHint and paintEvent, so the label is
// measured and drawn alike. The bold font of the amount is made separately in each of them and has
// to stay the same in both.
StatsTotalChip::StatsTotalChip(std::function<QColor()> color, QWidget* parent)
    : QWidget(parent), color_(std::move(color)) {
    setFont(theme::uiFont(13));
}

// The size hint depends on the texts, so without updateGeometry the layout would keep the old
// width and could cut a longer amount. The update call repaints even when the size stays the same.
void StatsTotalChip::setTexts(const QString& label, const QString& amount) {
    label_ = label;
    amount_ = amount;
    updateGeometry();
    update();
}

// The 24 is the 12 px where the text starts in paintEvent and as much on the right. A head 40 px
// wide and an amount of 70 give 40 + 70 + 24 = 134. The 14 leaves 7 px above and 7 below the text.
QSize StatsTotalChip::sizeHint() const {
    const QFontMetrics plain(font());
    const QFontMetrics bold(theme::uiFont(13, QFont::DemiBold));
    return {plain.horizontalAdvance(label_ + u": "_s) + bold.horizontalAdvance(amount_) + 24, plain.height() + 14};
}

void StatsTotalChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor color = color_();
    // A copy, so that the low alpha of the background does not reach the pen used for the amount.
    QColor tint = color;
    tint.setAlphaF(0.10);
    p.setBrush(tint);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    const QString head = label_ + u": "_s;
    const QFontMetrics plain(font());
    // Centres the line of text. With an ascent of 13, a descent of 4 and a height of 31 the
    // baseline is (31 + 13 - 4) / 2 = 20, so the text runs from 7 to 24 and 7 px stay free on both
    // sides.
    const int baseline = (height() + plain.ascent() - plain.descent()) / 2;
    p.setPen(AppTheme::colors().secondaryText);
    p.drawText(12, baseline, head);
    p.setFont(theme::uiFont(13, QFont::DemiBold));
    p.setPen(color);
    // The head was drawn in the plain font, so its width comes from the plain metrics although the
    // painter now holds the bold font.
    p.drawText(12 + plain.horizontalAdvance(head), baseline, amount_);
}

TransactionChartPage::TransactionChartPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"transactionChartPage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    back_ = iconButton(icons::arrowBack, u"chartBack"_s, this);
    // With nothing to pop, for example when the page is the first one opened, the button leads to
    // the statistics page instead.
    connect(back_, &QToolButton::clicked, this, [this] {
        Navigator& nav = container_.read(navigatorProvider);
        if (nav.canPop())
            nav.pop();
        else
            nav.go(QStringView(StatisticsPaths::statistics).toString());
    });
    header->addWidget(back_);
    title_ = plainLabel(u"largeTitle"_s, this);
    header->addWidget(title_);
    header->addStretch(1);
    currency_ = new StatsCurrencySelector(container_, this);
    header->addWidget(currency_);
    refresh_ = iconButton(icons::refresh, u"chartRefresh"_s, this);
    connect(refresh_, &QToolButton::clicked, this, [this] { container_.invalidate(chartStatsProvider); });
    header->addWidget(refresh_);
    column->addLayout(header);

    stack_ = new QStackedWidget(this);
    content_ = new QWidget(stack_);
    auto* body = new QVBoxLayout(content_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(14);

    auto* toolRow = new QHBoxLayout;
    toolRow->setSpacing(12);
    toolbar_ = new ChartPeriodToolbar(container_, content_);
    toolRow->addWidget(toolbar_, 1);
    auto* toggle = new QWidget(content_);
    auto* toggleRow = new QHBoxLayout(toggle);
    toggleRow->setContentsMargins(0, 0, 0, 0);
    toggleRow->setSpacing(0);
    bars_ = new AppButton(AppButton::Variant::Chip, toggle);
    bars_->setObjectName(u"chartBars"_s);
    linesButton_ = new AppButton(AppButton::Variant::Chip, toggle);
    linesButton_->setObjectName(u"chartLines"_s);
    for (AppButton* b : {bars_, linesButton_}) {
        b->setCheckable(true);
        toggleRow->addWidget(b);
    }
    // A click on a checkable button toggles it first, so clicking the chosen one would uncheck it.
    // The two are in no exclusive group; setLines puts both states right after every click.
    connect(bars_, &QPushButton::clicked, this, [this] { setLines(false); });
    connect(linesButton_, &QPushButton::clicked, this, [this] { setLines(true); });
    toolRow->addWidget(toggle, 0, Qt::AlignTop);
    body->addLayout(toolRow);

    totals_ = new QWidget(content_);
    totals_->setObjectName(u"chartTotals"_s);
    auto* totalsRow = new QHBoxLayout(totals_);
    totalsRow->setContentsMargins(0, 0, 0, 0);
    totalsRow->setSpacing(10);
    debtChip_ = new StatsTotalChip(&AppColors::errorColor, totals_);
    debtChip_->setObjectName(u"chartDebtTotal"_s);
    repaymentChip_ = new StatsTotalChip(&AppColors::positive, totals_);
    repaymentChip_->setObjectName(u"chartRepaymentTotal"_s);
    totalsRow->addWidget(debtChip_);
    totalsRow->addWidget(repaymentChip_);
    totalsRow->addStretch(1);
    body->addWidget(totals_);

    auto* main = new QHBoxLayout;
    main->setSpacing(16);
    auto* chartCard = new CardFrame(content_);
    chartCard->setObjectName(u"chartCard"_s);
    body_ = new StatsChartBody(container_, chartCard);
    chartCard->body()->addWidget(body_);
    main->addWidget(chartCard, 1);

    auto* pointsCard = new CardFrame(content_);
    pointsCard->setObjectName(u"chartPoints"_s);
    pointsCard->setFixedWidth(statsPointsWidth);
    pointsCard->body()->setContentsMargins(0, 0, 0, 0);
    pointsCard->body()->setSpacing(0);
    // The column texts start empty and come from retranslate, which passes one label for each of
    // these three columns in the same order.
    pointsHeader_ = new TableHeaderRow(
        {{QString(), chartPointColumns[0]}, {QString(), chartPointColumns[1]}, {QString(), chartPointColumns[2]}},
        QMargins(chartPointPadding, 10, chartPointPadding, 10), pointsCard);
    pointsHeader_->label(1)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pointsHeader_->label(2)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pointsCard->body()->addWidget(pointsHeader_);
    auto* divider = new QFrame(pointsCard);
    divider->setFrameShape(QFrame::HLine);
    divider->setObjectName(u"divider"_s);
    pointsCard->body()->addWidget(divider);
    pointsStack_ = new QStackedWidget(pointsCard);
    pointsEmpty_ = plainLabel(u"hint"_s, pointsStack_);
    pointsEmpty_->setObjectName(u"chartPointsEmpty"_s);
    pointsEmpty_->setAlignment(Qt::AlignCenter);
    pointsStack_->addWidget(pointsEmpty_);
    points_ = new QListView(pointsStack_);
    points_->setObjectName(u"chartPointsList"_s);
    points_->setFrameShape(QFrame::NoFrame);
    // Lets the view take one row's size for all, so the delegate has to keep its rows equally
    // high.
    points_->setUniformItemSizes(true);
    points_->setSelectionMode(QAbstractItemView::NoSelection);
    points_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // setModel and setItemDelegate take no ownership, so the list is made the parent of both and
    // they go with it.
    model_ = new ChartPointsModel(points_);
    points_->setModel(model_);
    points_->setItemDelegate(new ChartPointRowDelegate(points_));
    pointsStack_->addWidget(points_);
    pointsCard->body()->addWidget(pointsStack_, 1);
    main->addWidget(pointsCard);
    body->addLayout(main, 1);
    // This is index 0 and the notice added below is index 1. renderAccess switches by these
    // numbers, so the order of the two calls matters.
    stack_->addWidget(content_);

    auto* locked = new QWidget(stack_);
    auto* lockedColumn = new QVBoxLayout(locked);
    lockedColumn->setContentsMargins(0, 0, 0, 0);
    noAccess_ = new StatsNoAccess(QString(), locked);
    lockedColumn->addWidget(noAccess_);
    stack_->addWidget(locked);
    column->addWidget(stack_, 1);

    subscriptions_ += container_.listen(currentCapabilitiesProvider, [this] { renderAccess(); });
    // Comes after the widgets it writes to exist. allowed_ is still false here, so no data is read
    // until renderAccess has checked the right.
    retranslate();
    renderAccess();
}

// The subscription members are destroyed before the QWidget base deletes the child widgets that
// their callbacks write to.
TransactionChartPage::~TransactionChartPage() = default;

// setChecked does not emit clicked, so setting the buttons here does not call this method again.
void TransactionChartPage::setLines(bool lines) {
    lines_ = lines;
    bars_->setChecked(!lines);
    linesButton_->setChecked(lines);
    body_->setLines(lines);
}

void TransactionChartPage::renderAccess() {
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    // An owner needs no separate permission; for anyone else viewCharts decides.
    const bool allowed = caps.isOwner || caps.permissions.viewCharts;
    title_->setVisible(allowed);
    currency_->setVisible(allowed);
    refresh_->setVisible(allowed);
    stack_->setCurrentIndex(allowed ? 0 : 1);
    // allowed_ is set once and not cleared, so the subscription and the activation happen once per
    // page, however often the rights change. It is set before listening because renderData returns
    // early without it.
    if (allowed && !allowed_) {
        // The chart is asked for only once the right is known.
        allowed_ = true;
        chartData_ = container_.listen(chartStatsProvider, [this] { renderData(); });
        body_->activate();
    }
    // On the first run neither button is checked yet; this marks the one that matches lines_.
    setLines(lines_);
    renderData();
}

void TransactionChartPage::renderData() {
    if (!allowed_) return;
    // Kept in a local because stats below is reached through it and is used until the end of the
    // method.
    const AsyncValue<std::optional<ChartStats>> loaded = container_.read(chartStatsProvider);
    const std::optional<ChartStats>* held = loaded.valueIf();
    // Three cases end as null and look alike here: no value held yet, an answer without
    // statistics, and statistics without points. A failed reload that still holds its old value is
    // none of them, so the figures stay.
    const ChartStats* stats = held && *held && !(*held)->points.isEmpty() ? &**held : nullptr;
    totals_->setVisible(stats != nullptr);
    if (stats) {
        const QString currency = stats->currency.value_or(QString());
        debtChip_->setTexts(StatsChartText::debt(), format::formatMoney(stats->totalDebts(), currency));
        repaymentChip_->setTexts(StatsChartText::repayment(), format::formatMoney(stats->totalRepayments(), currency));
        // Today comes from clockProvider and not straight from the system, so a replaced clock
        // governs the date labels too.
        model_->setPoints(stats->points, format::localDay(container_.read(clockProvider).nowMs()));
        pointsStack_->setCurrentWidget(points_);
    } else {
        // Empties the model as well as hiding the list, so no points of an earlier answer stay
        // behind. With no rows there is no date to label, hence the null QDate.
        model_->setPoints({}, QDate());
        pointsStack_->setCurrentWidget(pointsEmpty_);
    }
}

// The glyph icons are drawn in a fixed colour when they are made, so a change of theme needs new
// ones and not only a repaint.
void TransactionChartPage::retranslate() {
    back_->setToolTip(l10n::tr(u"Назад", u"Orqaga"));
    title_->setText(StatsChartText::statistics());
    refresh_->setToolTip(StatsStrings::refresh());
    bars_->setToolTip(StatsChartText::bars());
    bars_->setIcon(glyphIcon(statsBarsGlyph, AppTheme::colors().onSurface, 20));
    linesButton_->setIcon(glyphIcon(statsLinesGlyph, AppTheme::colors().onSurface, 20));
    linesButton_->setToolTip(StatsChartText::lines());
    pointsHeader_->setLabels({StatsChartText::pointDate(), StatsChartText::debt(), StatsChartText::repayment()});
    pointsEmpty_->setText(StatsChartText::notAvailable());
    if (allowed_) renderData();
}

void TransactionChartPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    const QEvent::Type type = event->type();
    // The icons carry the theme's colours.
    if (type == QEvent::LanguageChange || type == QEvent::PaletteChange || type == QEvent::StyleChange) retranslate();
}

}  // namespace stats
