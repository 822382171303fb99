/*
 * Draws a timeline of buckets as scaled income and expense columns with a balance line over them,
 * and shows the figures of the bucket under the pointer. setTimeline() stores the data and
 * rebuild() makes categories, tick labels and series anew from it; a theme change leads to the
 * same rebuild. Columns are plotted as fractions on a hidden axis, while the balance keeps its
 * real values on the right axis. Mouse moves and presses go to track(), which turns the x position
 * into a bucket; a resize or rebuild drops that mark through untrack().
 */
#include "features/cash_register/presentation/widgets/kassa_balance_chart.h"

#include "features/cash_register/cash_register_texts.h"
#include "features/cash_register/presentation/widgets/kassa_chart_tooltip.h"
#include "features/cash_register/presentation/widgets/kassa_payment_types.h"
#include "shared/format/money_format.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>
#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QGraphicsLayout>
#include <QtWidgets/QGraphicsLineItem>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Two buckets with one label stay two categories: the axis needs distinct texts, so repeats
// carry invisible marks.
constexpr QChar kassaLabelMark = QChar(0x200B);

QString kassaAxisText(QString label) { return label.remove(kassaLabelMark); }

// Two decimals with trailing zeros cut: 1.50 gives "1.5" and 2.00 gives "2". A small negative such
// as -0.001 first becomes "-0.00", then "-0", and is returned as "0".
QString kassaTrimmedDecimals(double value) {
    QString text = QString::number(value, 'f', 2);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0')) text.chop(1);
        if (text.endsWith(u'.')) text.chop(1);
    }
    return text == u"-0" ? u"0"_s : text;
}

// Rounds a step up to 1, 2, 2.5, 5 or 10 times a power of ten. For 215 the magnitude is 100 and
// the fraction 2.15, so the step is 250.
double kassaNiceStep(double raw) {
    // Written as a negation so that NaN is caught too; log10 below needs a finite number above 0.
    if (!(raw > 0) || !std::isfinite(raw)) return 1;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double fraction = raw / magnitude;
    const double nice = fraction <= 1 ? 1 : fraction <= 2 ? 2 : fraction <= 2.5 ? 2.5 : fraction <= 5 ? 5 : 10;
    return nice * magnitude;
}

}  // namespace

QString kassaShortDate(const QString& date) {
    if (date.size() == 7) return date.mid(5, 2) + u'.' + date.mid(2, 2);
    // Cut by position without checking the date, so a text with a time after the day works too:
    // "2024-03-07T10:00" gives "07.03".
    if (date.size() >= 10) return date.mid(8, 2) + u'.' + date.mid(5, 2);
    return date;
}

QString kassaTooltipDate(const QString& date) {
    if (date.size() == 7) {
        const QDate day = QDate::fromString(date + u"-01"_s, Qt::ISODate);
        return day.isValid() ? day.toString(u"MM.yyyy"_s) : date;
    }
    QDate day = QDate::fromString(date, Qt::ISODate);
    if (!day.isValid()) day = QDateTime::fromString(date, Qt::ISODate).date();
    return day.isValid() ? day.toString(u"dd.MM.yyyy"_s) : date;
}

QString kassaCompactNumber(double value) {
    const double magnitude = std::abs(value);
    if (magnitude >= 1e9) return kassaTrimmedDecimals(value / 1e9) + u'B';
    if (magnitude >= 1e6) return kassaTrimmedDecimals(value / 1e6) + u'M';
    if (magnitude >= 1e3) return kassaTrimmedDecimals(value / 1e3) + u'K';
    return kassaTrimmedDecimals(value);
}

KassaChartScale KassaChartScale::of(const QList<KassaTimelineBucket>& buckets) {
    double income = 0;
    double expense = 0;
    for (const KassaTimelineBucket& b : buckets) {
        income = std::max(income, b.income);
        expense = std::max(expense, b.expense);
    }
    // rebuild() divides by these, so 1 stands in for a largest of 0 and the division stays
    // defined.
    return {income > 0 ? income : 1, expense > 0 ? expense : 1};
}

// The label must come without the axis marks, since it is compared with the plain short date. An
// empty label matches no dated bucket and leaves the position to decide.
int kassaBucketAt(const QList<KassaTimelineBucket>& buckets, const QString& label, int position) {
    for (int i = 0; i < buckets.size(); ++i)
        if (kassaShortDate(buckets[i].date) == label) return i;
    return position >= 0 && position < buckets.size() ? position : -1;
}

QStringList kassaBucketLines(const KassaTimelineBucket& bucket, const QString& currency) {
    return {kassaTooltipDate(bucket.date),
            cash_register_texts::incomes() + u": "_s + format::formatMoney(bucket.income, currency),
            cash_register_texts::expenses() + u": "_s + format::formatMoney(std::abs(bucket.expense), currency),
            cash_register_texts::net() + u": "_s + format::formatMoney(bucket.net, currency, true),
            cash_register_texts::balance() + u": "_s + format::formatMoney(bucket.runningBalance, currency)};
}

// Covers the range in steps of about a quarter of it. For 120 to 980 the raw step 215 becomes 250,
// the first tick is 0 and the last 1000, which gives five ticks.
QList<double> kassaBalanceTicks(double low, double high) {
    if (!std::isfinite(low) || !std::isfinite(high)) return {0, 1};
    // A flat balance gets room on both sides: 500 becomes 450 to 550, and 0 becomes -1 to 1.
    if (high - low < 1e-9) {
        const double pad = std::max(1.0, std::abs(high) * 0.1);
        low -= pad;
        high += pad;
    }
    const double step = kassaNiceStep((high - low) / 4);
    QList<double> ticks;
    const double first = std::floor(low / step) * step;
    // With high 1000 and step 250 the bound is 1249.75, so 1000 gets in and 1250 does not. The cap
    // of 12 ends the loop even if the step is too small to change v. A sum that lands a hair off 0
    // is stored as 0.
    for (double v = first; v < high + step * 0.999 && ticks.size() < 12; v += step)
        ticks << (std::abs(v) < step * 1e-9 ? 0 : v);
    return ticks;
}

KassaBalanceChart::KassaBalanceChart(QWidget* parent) : QChartView(parent) {
    setObjectName(u"kassaBalanceChart"_s);
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    setBackgroundBrush(Qt::NoBrush);
    setStyleSheet(u"background: transparent"_s);
    setMouseTracking(true);
    setRubberBand(QChartView::NoRubberBand);
    QChart* c = chart();
    c->setAnimationOptions(QChart::NoAnimation);
    c->setBackgroundVisible(false);
    c->setPlotAreaBackgroundVisible(false);
    c->layout()->setContentsMargins(0, 0, 0, 0);
    c->setBackgroundRoundness(0);
    c->setMargins(QMargins(4, 4, 4, 4));
    c->legend()->setAlignment(Qt::AlignTop);
    c->legend()->setVisible(true);

    xAxis_ = new QBarCategoryAxis(c);
    xAxis_->setGridLineVisible(false);
    // Turned labels have room enough; Qt would cut them to the column's width.
    xAxis_->setTruncateLabels(false);
    c->addAxis(xAxis_, Qt::AlignBottom);
    yAxis_ = new QValueAxis(c);
    // The largest income lands on 1 and the largest expense on -1; the rest is space beyond them.
    yAxis_->setRange(-1.1, 1.1);
    yAxis_->setVisible(false);
    c->addAxis(yAxis_, Qt::AlignLeft);
    balanceAxis_ = new QCategoryAxis(c);
    balanceAxis_->setObjectName(u"balanceAxis"_s);
    balanceAxis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    balanceAxis_->setLineVisible(false);
    balanceAxis_->setGridLineVisible(true);
    c->addAxis(balanceAxis_, Qt::AlignRight);
    // The columns are scaled each to its own largest, so their axis names only those two ends.
    columnsAxis_ = new QCategoryAxis(c);
    columnsAxis_->setObjectName(u"columnsAxis"_s);
    columnsAxis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    columnsAxis_->setLineVisible(false);
    columnsAxis_->setGridLineVisible(false);
    columnsAxis_->setRange(-1.1, 1.1);
    c->addAxis(columnsAxis_, Qt::AlignLeft);

    connect(c, &QChart::plotAreaChanged, this, [this] { fitLabels(); });
    trackLine_ = new QGraphicsLineItem(c);
    trackLine_->setZValue(20);
    trackLine_->hide();
    tooltip_ = new KassaChartTooltip(this);
    // Runs last, as it colours the axes and trackLine_ without null checks.
    applyColors();
}

void KassaBalanceChart::setTimeline(const KassaTimeline& timeline, Shown shown) {
    timeline_ = timeline;
    shown_ = shown;
    rebuild();
}

void KassaBalanceChart::rebuild() {
    untrack();
    QChart* c = chart();
    // Deletes the old series too, and their bar sets with them; the axes stay and are refilled
    // below.
    c->removeAllSeries();
    const QList<KassaTimelineBucket>& buckets = timeline_.buckets;

    QStringList labels;
    for (const KassaTimelineBucket& b : buckets) {
        // The days 2023-03-07 and 2024-03-07 both read "07.03"; the second gets one mark, a third
        // two. Without the marks the axis would have fewer categories than there are buckets, and
        // columns would no longer match their dates.
        QString label = kassaShortDate(b.date);
        while (labels.contains(label)) label += kassaLabelMark;
        labels << label;
    }
    xAxis_->clear();
    xAxis_->append(labels);

    double low = 0;
    double high = 0;
    for (int i = 0; i < buckets.size(); ++i) {
        // The first bucket sets both ends, so balances from 900 to 1100 give a scale from 900 to
        // 1100 and not one from 0.
        low = i ? std::min(low, buckets[i].runningBalance) : buckets[i].runningBalance;
        high = i ? std::max(high, buckets[i].runningBalance) : buckets[i].runningBalance;
    }
    // The axis is emptied before the new start value and ticks go in, because QCategoryAxis takes
    // a further category only if its value lies above the last one.
    for (const QString& label : balanceAxis_->categoriesLabels()) balanceAxis_->remove(label);
    const QList<double> ticks = kassaBalanceTicks(low, buckets.isEmpty() ? 1 : high);
    balanceAxis_->setStartValue(ticks.first());
    for (const double tick : ticks) {
        QString label = kassaCompactNumber(tick);
        while (balanceAxis_->categoriesLabels().contains(label)) label += kassaLabelMark;
        balanceAxis_->append(label, tick);
    }
    balanceAxis_->setRange(ticks.first(), ticks.last());

    const KassaChartScale scale = KassaChartScale::of(buckets);
    for (const QString& label : columnsAxis_->categoriesLabels()) columnsAxis_->remove(label);
    columnsAxis_->setStartValue(-1.1);
    double largestExpense = 0;
    double largestIncome = 0;
    for (const KassaTimelineBucket& b : buckets) {
        largestExpense = std::max(largestExpense, b.expense);
        largestIncome = std::max(largestIncome, b.income);
    }
    // Appended from the bottom up, -1, 0, 1, with the real amounts as texts; an end whose largest
    // is 0 gets no label.
    if (shown_.expenses && largestExpense > 0) columnsAxis_->append(kassaCompactNumber(-largestExpense), -1);
    if (shown_.incomes || shown_.expenses) columnsAxis_->append(u"0"_s, 0);
    if (shown_.incomes && largestIncome > 0) columnsAxis_->append(kassaCompactNumber(largestIncome), 1);
    columnsAxis_->setRange(-1.1, 1.1);
    if (shown_.incomes || shown_.expenses) {
        auto* bars = new QStackedBarSeries(c);
        bars->setBarWidth(0.6);
        if (shown_.incomes) {
            auto* set = new QBarSet(cash_register_texts::incomes(), bars);
            set->setColor(QColor::fromRgba(kassaIncomeGreen));
            set->setBorderColor(Qt::transparent);
            for (const KassaTimelineBucket& b : buckets) set->append(b.income / scale.income);
            bars->append(set);
        }
        if (shown_.expenses) {
            auto* set = new QBarSet(cash_register_texts::expenses(), bars);
            set->setColor(AppColors::errorColor());
            set->setBorderColor(Qt::transparent);
            // With a largest expense of 600, one of 300 is drawn down to -0.5.
            for (const KassaTimelineBucket& b : buckets) set->append(-(b.expense / scale.expense));
            bars->append(set);
        }
        c->addSeries(bars);
        // An axis can be attached only once the series is in the chart.
        bars->attachAxis(xAxis_);
        bars->attachAxis(yAxis_);
    }
    if (shown_.balance) {
        auto* line = new QLineSeries(c);
        line->setName(cash_register_texts::balance());
        QPen pen(AppColors::primaryColor(), 2.5);
        line->setPen(pen);
        // Category i is centred on x = i, so each point sits on the middle of its column.
        for (int i = 0; i < buckets.size(); ++i) line->append(i, buckets[i].runningBalance);
        c->addSeries(line);
        line->attachAxis(xAxis_);
        line->attachAxis(balanceAxis_);
    }
    applyColors();
    fitLabels();
}

void KassaBalanceChart::applyColors() {
    const ThemeColors& colors = AppTheme::colors();
    QChart* c = chart();
    c->legend()->setLabelColor(colors.onSurface);
    for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(xAxis_), static_cast<QAbstractAxis*>(balanceAxis_),
                                static_cast<QAbstractAxis*>(columnsAxis_)}) {
        axis->setLabelsColor(colors.secondaryText);
        axis->setLinePenColor(colors.outline);
        QPen grid(colors.outline, 1);
        axis->setGridLinePen(grid);
    }
    QColor line = AppColors::primaryColor();
    line.setAlphaF(0.45);
    trackLine_->setPen(QPen(line, 1.5));
}

// Turns the date labels when a column is too narrow for them. With a widest label of 40, 14
// buckets on 700 pixels have 50 each and stay level; 20 buckets have 35, below 48, and turn.
void KassaBalanceChart::fitLabels() {
    const int count = int(timeline_.buckets.size());
    if (count == 0) return;
    const QFontMetrics fm(xAxis_->labelsFont());
    int widest = 0;
    for (const QString& label : xAxis_->categories())
        widest = std::max(widest, fm.horizontalAdvance(kassaAxisText(label)));
    // Before the first layout the plot is about the view's width.
    const qreal plot = chart()->plotArea().width() > 0 ? chart()->plotArea().width() : width() - 80;
    xAxis_->setLabelsAngle(plot / count < widest + 8 ? -45 : 0);
}

QPoint KassaBalanceChart::bucketCentre(int index) const {
    const QRectF plot = chart()->plotArea();
    const int count = std::max<int>(1, int(timeline_.buckets.size()));
    // The half step leads from the column's left edge to its middle: at left 60, width 700 and 7
    // buckets, index 2 gives 60 + 2.5 * 100 = 310.
    const QPointF inChart(plot.left() + (index + 0.5) * plot.width() / count, plot.center().y());
    return mapFromScene(chart()->mapToScene(inChart));
}

void KassaBalanceChart::track(QPoint at) {
    const QList<KassaTimelineBucket>& buckets = timeline_.buckets;
    const QRectF plot = chart()->plotArea();
    const QPointF p = chart()->mapFromScene(mapToScene(at));
    // The right edge itself is left out, as it would give a position one past the last bucket.
    if (buckets.isEmpty() || plot.width() <= 0 || p.x() < plot.left() || p.x() >= plot.right() || p.y() < plot.top() ||
        p.y() > plot.bottom()) {
        untrack();
        return;
    }
    const int position = int((p.x() - plot.left()) / (plot.width() / buckets.size()));
    const QStringList categories = xAxis_->categories();
    const QString label = position < categories.size() ? kassaAxisText(categories[position]) : QString();
    const int index = kassaBucketAt(buckets, label, position);
    if (index < 0) {
        untrack();
        return;
    }
    tracked_ = index;
    const qreal x = plot.left() + (position + 0.5) * plot.width() / buckets.size();
    trackLine_->setLine(x, plot.top(), x, plot.bottom());
    trackLine_->show();
    tooltip_->showLines(kassaBucketLines(buckets[index], timeline_.currencyCode), at);
}

void KassaBalanceChart::untrack() {
    tracked_ = -1;
    if (trackLine_) trackLine_->hide();
    if (tooltip_) tooltip_->hide();
}

void KassaBalanceChart::mouseMoveEvent(QMouseEvent* event) {
    QChartView::mouseMoveEvent(event);
    track(event->position().toPoint());
}

void KassaBalanceChart::mousePressEvent(QMouseEvent* event) {
    QChartView::mousePressEvent(event);
    track(event->position().toPoint());
}

void KassaBalanceChart::leaveEvent(QEvent* event) {
    QChartView::leaveEvent(event);
    untrack();
}

void KassaBalanceChart::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    untrack();
    fitLabels();
}

// setStyleSheet() in the constructor can bring a style change before the axes exist; the
// balanceAxis_ check holds rebuild() back until then.
void KassaBalanceChart::changeEvent(QEvent* event) {
    QChartView::changeEvent(event);
    // The series take the theme's colours when they are made.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) && balanceAxis_) rebuild();
}
