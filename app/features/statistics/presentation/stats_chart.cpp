/*
 * Draws two series of amounts per date as rounded columns or smooth curves, and answers a press
 * with a tooltip. Qt Charts supplies the plot area, the value scale and the legend, while three
 * graphics items parented to the chart paint the columns, the curves and the date labels from the
 * view's own data. setData() stores an answer and runs rebuild(), which ends in rebuildSeries(),
 * or goes straight to the latter when the answer and the day are unchanged. Painting and hit
 * testing share barRect() and linePoint(), so a press finds a point where it was drawn.
 */
#include "features/statistics/presentation/stats_chart.h"

#include "features/statistics/presentation/chart_labels.h"
#include "features/statistics/statistics_texts.h"
#include "shared/format/money_format.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QSplineSeries>
#include <QtCharts/QValueAxis>
#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>
#include <QtWidgets/QGraphicsItem>
#include <QtWidgets/QGraphicsLayout>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace stats {

namespace {

// The value axis needs distinct texts: a repeated label carries invisible marks.
constexpr QChar statsLabelMark = QChar(0x200B);  // on the value axis

// A category 100 wide gets a pair 70 wide: two columns of 28 with a gap of 14 between them.
constexpr qreal statsPairShare = 0.7;  // of a category's width
constexpr qreal statsGapShare = 0.2;   // of the pair's width, between its two columns
constexpr qreal statsBarRadius = 5;
constexpr qreal statsLineWidth = 2.5;
constexpr qreal statsMarkerSize = 6;

QColor statsSeriesColor(int series) { return series == 0 ? AppColors::errorColor() : AppColors::positive(); }

// Rounds a step up to 1, 2, 2.5, 5 or 10 times a power of ten: 225 is 2.25 times 100 and becomes
// 250. Zero, negative and non-finite input gives 1, since the logarithm has no use for it.
double statsNiceStep(double raw) {
    if (!(raw > 0) || !std::isfinite(raw)) return 1;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double fraction = raw / magnitude;
    const double nice = fraction <= 1 ? 1 : fraction <= 2 ? 2 : fraction <= 2.5 ? 2.5 : fraction <= 5 ? 5 : 10;
    return nice * magnitude;
}

}  // namespace

// Steps from 0 until a tick reaches high. For 900 the raw step 225 becomes 250, giving 0, 250,
// 500, 750 and 1000; for 1000 the last tick is high itself. Without a usable high the scale runs
// from 0 to 1, so the list is never empty and rebuild() can take its last value.
QList<double> statsChartTicks(double high) {
    if (!(high > 0) || !std::isfinite(high)) high = 1;
    const double step = statsNiceStep(high / 4);
    QList<double> ticks;
    // Rounding the step up means about five ticks are enough; the bound of 12 ends the loop
    // whatever the step is.
    for (double v = 0; ticks.size() < 12; v += step) {
        ticks << v;
        if (v >= high) break;
    }
    return ticks;
}

// The natural cubic spline through the points, as Bezier segments: the curve passes through
// every point with continuous slope and bend, and bends not at all at the two ends.
QPainterPath statsSplinePath(const QList<QPointF>& knots) {
    QPainterPath path;
    const qsizetype n = knots.size() - 1;
    if (n < 0) return path;
    path.moveTo(knots[0]);
    if (n == 0) return path;
    if (n == 1) {
        path.lineTo(knots[1]);
        return path;
    }
    // The first control point of every segment, from the tridiagonal system of the spline.
    const auto segments = static_cast<size_t>(n);
    std::vector<QPointF> first(segments), rhs(segments);
    std::vector<qreal> tmp(segments);
    // The end rows differ from the inner ones because the curve has no bend at its ends. The last
    // row is halved so that its entry left of the diagonal is 1 like the others, which leaves 3.5
    // on the diagonal and lets one elimination loop serve every row.
    rhs[0] = knots[0] + 2 * knots[1];
    for (qsizetype i = 1; i < n - 1; ++i) rhs[size_t(i)] = 4 * knots[i] + 2 * knots[i + 1];
    rhs[size_t(n - 1)] = (8 * knots[n - 1] + knots[n]) / 2;
    // Forward elimination: b is the current pivot and tmp keeps the factor that the back
    // substitution needs. For heights 0, 1, 0 the right sides are 2 and 4, so this pass gives 1
    // and then (4 - 1) / 3 = 1.
    qreal b = 2;
    first[0] = rhs[0] / b;
    for (qsizetype i = 1; i < n; ++i) {
        tmp[size_t(i)] = 1 / b;
        b = (i < n - 1 ? 4 : 3.5) - tmp[size_t(i)];
        first[size_t(i)] = (rhs[size_t(i)] - first[size_t(i - 1)]) / b;
    }
    // Back substitution runs from the last segment to the first, since each value needs the
    // finished one after it. In the example the first value becomes 1 - 0.5 * 1 = 0.5.
    for (qsizetype i = 1; i < n; ++i) first[size_t(n - i - 1)] -= tmp[size_t(n - i)] * first[size_t(n - i)];
    for (qsizetype i = 0; i < n; ++i) {
        // The second control point mirrors the next segment's first one through the shared knot,
        // which keeps the slope continuous there. The last segment has no next one and takes the
        // midpoint between its first control point and the end knot. Heights 0, 1, 0 give the
        // controls 0.5, 1 and then 1, 0.5.
        const QPointF second =
            i < n - 1 ? 2 * knots[i + 1] - first[size_t(i + 1)] : (knots[n] + first[size_t(n - 1)]) / 2;
        path.cubicTo(first[size_t(i)], second, knots[i + 1]);
    }
    return path;
}

// The columns, painted over the plot: Qt's bars have no rounded corners.
class StatsBarsItem : public QGraphicsItem {
public:
    // As a child of the chart left at its origin, the item shares the chart's coordinates, so
    // plotArea() and barRect() need no mapping. The chart owns it and deletes it.
    StatsBarsItem(StatsChart* view, QGraphicsItem* parent) : QGraphicsItem(parent), view_(view) {
        setAcceptedMouseButtons(Qt::NoButton);
        setZValue(10);
    }
    QRectF boundingRect() const override { return view_->chart()->plotArea(); }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        const int count = int(view_->stats_.points.size());
        for (int series = 0; series < 2; ++series) {
            p->setBrush(statsSeriesColor(series));
            for (int i = 0; i < count; ++i) {
                const QRectF r = view_->barRect(i, series);
                // A value of 0 has no height and is skipped, as is the empty rectangle that
                // barRect() returns when there is nothing to lay out.
                if (r.height() <= 0 || r.width() <= 0) continue;
                // Half the width keeps the two corners from crossing, and the height keeps a very
                // low column's corners from reaching below the baseline.
                const qreal radius = std::min({statsBarRadius, r.width() / 2, r.height()});
                QPainterPath path;
                path.moveTo(r.bottomLeft());
                path.lineTo(r.left(), r.top() + radius);
                path.quadTo(r.topLeft(), QPointF(r.left() + radius, r.top()));
                path.lineTo(r.right() - radius, r.top());
                path.quadTo(r.topRight(), QPointF(r.right(), r.top() + radius));
                path.lineTo(r.bottomRight());
                path.closeSubpath();
                p->drawPath(path);
            }
        }
    }
    // The bounds are read from the plot area, so the scene has to be told that they may differ;
    // update() alone would repaint within what it already knows.
    void refresh() {
        prepareGeometryChange();
        update();
    }

private:
    StatsChart* view_;
};

// The curves and their markers, painted over the plot: Qt's spline series strokes its curve far
// too slowly for a year of days, so its series only carry the points, the legend and the scale.
class StatsLinesItem : public QGraphicsItem {
public:
    StatsLinesItem(StatsChart* view, QGraphicsItem* parent) : QGraphicsItem(parent), view_(view) {
        setAcceptedMouseButtons(Qt::NoButton);
        setZValue(10);
    }
    QRectF boundingRect() const override {
        // Markers on the edge of the plot reach beyond it, so the bounds are wider than the plot;
        // otherwise leftovers of them could stay on screen.
        const qreal pad = statsMarkerSize + statsLineWidth;
        return view_->chart()->plotArea().adjusted(-pad, -pad, pad, pad);
    }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
        const int count = int(view_->stats_.points.size());
        if (count == 0 || view_->chart()->plotArea().width() <= 0) return;
        p->setRenderHint(QPainter::Antialiasing);
        // The marker pixmap is made at the device's own pixel ratio, so that it stays sharp on a
        // scaled screen.
        const qreal ratio = p->device() ? p->device()->devicePixelRatioF() : 1;
        for (int series = 0; series < 2; ++series) {
            QList<QPointF> knots;
            knots.reserve(count);
            for (int i = 0; i < count; ++i) knots << view_->linePoint(i, series);
            const QColor color = statsSeriesColor(series);
            QPen pen(color, statsLineWidth);
            pen.setCapStyle(Qt::RoundCap);
            p->save();
            // Between two knots the spline can swing past their values, for example below zero,
            // and the clip cuts that off. It is lifted before the markers are stamped, so a marker
            // on the baseline shows whole.
            p->setClipRect(view_->chart()->plotArea());
            p->setPen(pen);
            p->setBrush(Qt::NoBrush);
            // Segment by segment: the raster engine strokes one long curve of a jagged year many
            // times slower than its pieces.
            const QPainterPath curve = statsSplinePath(knots);
            if (curve.elementCount() < 4) p->drawPath(curve);  // two points: a straight line
            // The path is one move followed by three elements per curve, so the element before e
            // is where the previous piece ended and this one starts.
            for (int e = 1; e + 2 < curve.elementCount(); e += 3) {
                QPainterPath piece(curve.elementAt(e - 1));
                piece.cubicTo(curve.elementAt(e), curve.elementAt(e + 1), curve.elementAt(e + 2));
                p->drawPath(piece);
            }
            p->restore();
            // One marker drawn once and stamped at every point.
            const QPixmap dot = markerFor(color, ratio);
            // The pixmap's width is in device pixels; dividing by the ratio brings it back to the
            // painter's units.
            const qreal half = dot.width() / ratio / 2;
            for (const QPointF& at : knots)
                p->drawPixmap(QPointF(std::round(at.x() - half), std::round(at.y() - half)), dot);
        }
    }
    void refresh() {
        prepareGeometryChange();
        update();
    }

private:
    // Returns the cached dot for this colour and pixel ratio, or paints and stores it. A theme
    // change brings new colours, so the old entries are dropped once more than four have gathered.
    QPixmap markerFor(const QColor& color, qreal ratio) {
        for (const Marker& m : markers_)
            if (m.color == color && m.ratio == ratio) return m.pixmap;
        // The marker's circle, outlined by the line's pen as Qt draws its points.
        const qreal outer = statsMarkerSize + statsLineWidth;
        // The circle with its outline is 6 + 2.5 = 8.5 across, which makes a side of 11 and leaves
        // a margin for the smoothed edge.
        const int side = int(std::ceil(outer)) + 2;
        QPixmap pixmap(QSize(side, side) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter d(&pixmap);
        d.setRenderHint(QPainter::Antialiasing);
        d.setPen(QPen(color, statsLineWidth));
        d.setBrush(color);
        d.drawEllipse(QPointF(side / 2.0, side / 2.0), statsMarkerSize / 2, statsMarkerSize / 2);
        // The painter has to let go of the pixmap before it is copied into the cache.
        d.end();
        if (markers_.size() > 4) markers_.clear();
        markers_.push_back({color, ratio, pixmap});
        return pixmap;
    }

    struct Marker {
        QColor color;
        qreal ratio;
        QPixmap pixmap;
    };
    StatsChart* view_;
    std::vector<Marker> markers_;
};

// The category labels under the plot, one per point (every n-th where even turned ones would
// overlap): Qt's category axis lays out an item per category, far too slow for a year of days.
class StatsAxisLabelsItem : public QGraphicsItem {
public:
    StatsAxisLabelsItem(StatsChart* view, QGraphicsItem* parent) : QGraphicsItem(parent), view_(view) {
        setAcceptedMouseButtons(Qt::NoButton);
        setZValue(10);
    }
    // The bounds start at the plot's bottom edge and reach far to the left and down, because
    // turned labels hang that way from their category. On the right 20 are left, for half of a
    // centred label.
    QRectF boundingRect() const override {
        const QRectF plot = view_->chart()->plotArea();
        return QRectF(plot.left() - 200, plot.bottom(), plot.width() + 220, 240);
    }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
        const QRectF plot = view_->chart()->plotArea();
        const int count = int(view_->labels_.size());
        if (count == 0 || plot.width() <= 0) return;
        p->setRenderHint(QPainter::Antialiasing);
        p->setFont(view_->labelsFont_);
        p->setPen(AppTheme::colors().secondaryText);
        const QFontMetricsF fm(view_->labelsFont_);
        const qreal category = plot.width() / count;
        // fitLabels() keeps the stride at 1 or more, so the loop always moves on. The first label
        // is always drawn.
        for (int i = 0; i < count; i += view_->stride_) {
            const QString& text = view_->labels_[i];
            const qreal x = plot.left() + (i + 0.5) * category;
            if (view_->angle_ == 0) {
                p->drawText(QPointF(x - fm.horizontalAdvance(text) / 2, plot.bottom() + 6 + fm.ascent()), text);
                continue;
            }
            // The origin moves to the category's middle and the text is drawn to end there, so
            // that after turning by -45 degrees its end points at the category and its start hangs
            // to the lower left.
            p->save();
            p->translate(x, plot.bottom() + 6);
            p->rotate(view_->angle_);
            p->drawText(QPointF(-fm.horizontalAdvance(text), fm.ascent() / 2), text);
            p->restore();
        }
    }
    void refresh() {
        prepareGeometryChange();
        update();
    }

private:
    StatsChart* view_;
};

StatsChart::StatsChart(QWidget* parent) : QChartView(parent) {
    setObjectName(u"statsChart"_s);
    setRenderHint(QPainter::Antialiasing);
    // Without a frame the viewport begins at the view's own corner, so positions mapped from the
    // scene can also place the tooltip, which is a child of the view.
    setFrameShape(QFrame::NoFrame);
    setBackgroundBrush(Qt::NoBrush);
    setStyleSheet(u"background: transparent"_s);
    setRubberBand(QChartView::NoRubberBand);
    QChart* c = chart();
    c->setAnimationOptions(QChart::NoAnimation);
    c->setBackgroundVisible(false);
    c->setPlotAreaBackgroundVisible(false);
    c->setBackgroundRoundness(0);
    c->layout()->setContentsMargins(0, 0, 0, 0);
    c->setMargins(QMargins(4, 4, 8, 4));
    c->legend()->setAlignment(Qt::AlignTop);
    c->legend()->setVisible(true);

    // One category per point at whole numbers; the labels are drawn by the labels item.
    xAxis_ = new QValueAxis(c);
    xAxis_->setGridLineVisible(false);
    xAxis_->setLabelsVisible(false);
    xAxis_->setTickCount(2);
    c->addAxis(xAxis_, Qt::AlignBottom);
    yAxis_ = new QCategoryAxis(c);
    yAxis_->setObjectName(u"statsValueAxis"_s);
    // Puts each text at its tick's value instead of in the middle between two ticks.
    yAxis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    yAxis_->setLineVisible(false);
    yAxis_->setGridLineVisible(true);
    c->addAxis(yAxis_, Qt::AlignLeft);
    labelsFont_ = theme::uiFont(11);
    yAxis_->setLabelsFont(labelsFont_);

    barsItem_ = new StatsBarsItem(this, c);
    linesItem_ = new StatsLinesItem(this, c);
    linesItem_->setVisible(false);
    labelsItem_ = new StatsAxisLabelsItem(this, c);
    // fitLabels() may set new margins, which changes the plot area and brings the signal back
    // here. It ends because margins that already fit are not set again.
    connect(c, &QChart::plotAreaChanged, this, [this] {
        barsItem_->refresh();
        linesItem_->refresh();
        fitLabels();
        labelsItem_->refresh();
    });
    tooltip_ = new StatsChartTooltip(this);
    // Needs both axes and the lines item, so it comes after they are made.
    applyColors();
}

void StatsChart::setData(const ChartStats& stats, bool lines, QDate today) {
    // Bars to lines with the same answer keeps the axes: only the series change.
    const bool sameAxes = stats == stats_ && today == today_ && !labels_.isEmpty();
    stats_ = stats;
    lines_ = lines;
    today_ = today;
    if (sameAxes)
        rebuildSeries();
    else
        rebuild();
}

// An index outside the list gives 0; the series has to be 0 or 1.
double StatsChart::valueOf(int index, int series) const { return values_[series].value(index); }

// Remakes what depends on the answer, the day or the language: labels, values and both scales.
// rebuildSeries() comes last because it reads the values and attaches the series to the axes.
void StatsChart::rebuild() {
    tooltip_->hide();
    QChart* c = chart();
    c->removeAllSeries();
    // Removing the series deletes them, so the pointers to them must not outlive the call.
    bars_ = nullptr;
    debtLine_ = repaymentLine_ = nullptr;
    const int count = int(stats_.points.size());

    labels_.clear();
    values_[0].clear();
    values_[1].clear();
    double high = 0;
    for (int i = 0; i < count; ++i) {
        labels_ << chartDateLabel(stats_.points[i].date, today_);
        values_[0] << stats_.points[i].debtAmount();
        values_[1] << stats_.points[i].repayments();
        high = std::max({high, values_[0].last(), values_[1].last()});
    }
    // Whole numbers are the category centres: three points give the range -0.5 to 2.5, one unit
    // for each.
    xAxis_->setRange(-0.5, std::max(0, count) - 0.5);

    // The list of labels is a copy, so removing from the axis does not disturb the loop.
    for (const QString& label : yAxis_->categoriesLabels()) yAxis_->remove(label);
    const QList<double> ticks = statsChartTicks(high);
    yAxis_->setStartValue(0);
    for (const double tick : ticks) {
        QString label = statsCompactNumber(tick);
        while (yAxis_->categoriesLabels().contains(label)) label += statsLabelMark;
        yAxis_->append(label, tick);
    }
    // The scale ends on the last tick, so a highest value of 900 under a tick of 1000 fills 90 %
    // of the plot's height.
    yAxis_->setRange(0, ticks.last());
    rebuildSeries();
}

// Swaps the chart's series for the chosen style and leaves labels, values and scales alone. Index
// 0 is debts and 1 repayments here, in values_ and in the colours, so the order of adding matters.
void StatsChart::rebuildSeries() {
    tooltip_->hide();
    QChart* c = chart();
    c->removeAllSeries();
    bars_ = nullptr;
    debtLine_ = repaymentLine_ = nullptr;
    const int count = int(stats_.points.size());
    const QString names[] = {StatsChartText::debt(), StatsChartText::repayment()};
    if (!lines_) {
        bars_ = new QBarSeries(c);
        bars_->setBarWidth(statsPairShare);
        for (int series = 0; series < 2; ++series) {
            auto* set = new QBarSet(names[series], bars_);
            // Drawn by the bars item; the series keeps the legend and the scale.
            set->setColor(Qt::transparent);
            set->setBorderColor(Qt::transparent);

            bars_->append(set);
        }
        // A series has to belong to the chart before an axis can be attached to it.
        c->addSeries(bars_);
        bars_->attachAxis(xAxis_);
        bars_->attachAxis(yAxis_);
    } else {
        QSplineSeries* made[2] = {};
        for (int series = 0; series < 2; ++series) {
            auto* line = new QSplineSeries(c);
            line->setName(names[series]);
            // Drawn by the lines item; the series keeps the points, the legend and the scale.
            line->setPointsVisible(false);
            line->setPen(Qt::NoPen);
            QList<QPointF> points;
            points.reserve(count);
            for (int i = 0; i < count; ++i) points << QPointF(i, valueOf(i, series));
            // Replacing the points in one go signals one change instead of one per point.
            line->replace(points);
            c->addSeries(line);
            line->attachAxis(xAxis_);
            line->attachAxis(yAxis_);
            made[series] = line;
        }
        debtLine_ = made[0];
        repaymentLine_ = made[1];
    }
    barsItem_->setVisible(!lines_);
    linesItem_->setVisible(lines_);
    // The legend's markers are made anew with the series, so they need their colours again after
    // every swap.
    applyColors();
    fitLabels();
    barsItem_->refresh();
    linesItem_->refresh();
}

void StatsChart::applyColors() {
    const ThemeColors& colors = AppTheme::colors();
    QChart* c = chart();
    c->legend()->setLabelColor(colors.onSurface);
    xAxis_->setLabelsColor(colors.secondaryText);
    yAxis_->setLabelsColor(colors.secondaryText);
    xAxis_->setLinePenColor(colors.outline);
    QPen grid(colors.outline, 1);
    yAxis_->setGridLinePen(grid);
    QList<QLegendMarker*> markers;
    if (bars_) markers = c->legend()->markers(bars_);
    for (QSplineSeries* line : {debtLine_, repaymentLine_})
        if (line) markers << c->legend()->markers(line);
    // The markers come in the order in which the series were added, so the place in the list is
    // the series index. Without this they would show the transparent fill of the series.
    for (int i = 0; i < markers.size() && i < 2; ++i) {
        markers[i]->setBrush(statsSeriesColor(i));
        markers[i]->setPen(Qt::NoPen);
    }
    linesItem_->update();
}

int StatsChart::widestLabel() const {
    const QFontMetrics fm(labelsFont_);
    int widest = 0;
    for (const QString& label : labels_) widest = std::max(widest, fm.horizontalAdvance(label));
    return widest;
}

// Chooses angle, stride and bottom margin from the room each category has. With a plot 915 wide,
// 366 labels and a font height of 14, a category has 2.5, so the labels turn and the stride is
// 16.8 / 2.5 rounded up, 7.
void StatsChart::fitLabels() {
    const int count = int(labels_.size());
    if (count == 0) return;
    const QFontMetrics fm(labelsFont_);
    const int widest = widestLabel();
    // Before the first layout the plot is about the view's width.
    const qreal plot = chart()->plotArea().width() > 0 ? chart()->plotArea().width() : width() - 60;
    const qreal per = plot / count;
    angle_ = per < widest + 8 ? -45 : 0;
    // Turned labels stand a line apart; where even that does not fit, every n-th one shows.
    stride_ = angle_ == 0 ? 1 : std::max(1, int(std::ceil(fm.height() * 1.2 / std::max<qreal>(per, 0.5))));
    // A turned label is about 0.71 of its length high, the sine of 45 degrees, plus its own line.
    // A widest label of 40 at height 14 needs 43 + 10 = 53.
    const int room = angle_ == 0 ? fm.height() + 10 : int(std::ceil(widest * 0.71 + fm.height())) + 10;
    const QMargins margins(4, 4, 8, room);
    if (chart()->margins() != margins) chart()->setMargins(margins);
}

QRectF StatsChart::barRect(int index, int series) const {
    const QRectF plot = chart()->plotArea();
    const int count = int(stats_.points.size());
    if (count == 0 || index < 0 || index >= count || plot.width() <= 0) return {};
    const qreal category = plot.width() / count;
    const qreal pair = category * statsPairShare;
    const qreal gap = pair * statsGapShare;
    const qreal bar = (pair - gap) / 2;
    // In a category 100 wide the columns start 15 and 57 in, and the second one ends at 85, which
    // centres the pair.
    const qreal left = plot.left() + index * category + (category - pair) / 2 + series * (bar + gap);
    const double top = yAxis_->max() > 0 ? valueOf(index, series) / yAxis_->max() : 0;
    const qreal height = plot.height() * std::clamp(top, 0.0, 1.0);
    return QRectF(left, plot.bottom() - height, bar, height);
}

QPointF StatsChart::linePoint(int index, int series) const {
    const QRectF plot = chart()->plotArea();
    const int count = int(stats_.points.size());
    if (count == 0) return {};
    // The middle of the category, the same place where the labels item puts its text.
    const qreal x = plot.left() + (index + 0.5) * plot.width() / count;
    const double top = yAxis_->max() > 0 ? valueOf(index, series) / yAxis_->max() : 0;
    return QPointF(x, plot.bottom() - plot.height() * top);
}

QPoint StatsChart::pointPosition(int index, int series) const {
    QPointF at;
    if (!lines_) {
        const QRectF r = barRect(index, series);
        at = QPointF(r.center().x(), r.top());
    } else {
        at = linePoint(index, series);
    }
    // The figures above are in the chart's coordinates; they go through the scene to the view,
    // where the tooltip is placed.
    return mapFromScene(chart()->mapToScene(at));
}

bool StatsChart::showTooltipAt(QPoint at) {
    const QRectF plot = chart()->plotArea();
    const QPointF p = chart()->mapFromScene(mapToScene(at));
    const int count = int(stats_.points.size());
    // Presses up to 8 above or below the plot still count, for markers that sit on its edge. An
    // empty plot contains no position, so its width can be divided by below.
    if (count == 0 || !plot.adjusted(0, -8, 0, 8).contains(p)) {
        tooltip_->hide();
        return false;
    }
    // A press on the very right edge would give an index equal to count, which the clamp brings
    // back to the last point.
    const int index = std::clamp(int((p.x() - plot.left()) / (plot.width() / count)), 0, count - 1);
    int series = 0;
    if (!lines_) {
        // The border between the columns lies inside their gap: for a pair of 70 it is 5.6 left of
        // the second column, in a gap of 14.
        series = p.x() >= barRect(index, 1).left() - barRect(index, 0).width() * statsGapShare ? 1 : 0;
    } else {
        const QPoint debt = pointPosition(index, 0);
        const QPoint repayment = pointPosition(index, 1);
        // Both markers stand at the same x, so the nearer height decides; a tie goes to debts.
        series = std::abs(at.y() - repayment.y()) < std::abs(at.y() - debt.y()) ? 1 : 0;
    }
    const QString currency = stats_.currency.value_or(QString());
    const QString name = series == 0 ? StatsChartText::debt() : StatsChartText::repayment();
    tooltip_->showLines({labels_.value(index), name + u": "_s + format::formatMoney(valueOf(index, series), currency)},
                        pointPosition(index, series));
    return true;
}

void StatsChart::mousePressEvent(QMouseEvent* event) {
    QChartView::mousePressEvent(event);
    showTooltipAt(event->position().toPoint());
}

void StatsChart::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    // The tooltip's position belongs to the old layout.
    tooltip_->hide();
    fitLabels();
}

void StatsChart::changeEvent(QEvent* event) {
    QChartView::changeEvent(event);
    const QEvent::Type type = event->type();
    // The constructor's style sheet can bring a style change before the axes exist, hence the
    // check. The dates and series names are texts, so a new language needs the full rebuild.
    if ((type == QEvent::PaletteChange || type == QEvent::StyleChange || type == QEvent::LanguageChange) && xAxis_)
        rebuild();
}

StatsChartTooltip::StatsChartTooltip(QWidget* parent) : QWidget(parent) {
    setObjectName(u"statsChartTooltip"_s);
    // Presses on the tooltip go through to the chart beneath, so it never blocks a point.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(theme::uiFont(12));
    hide();
}

void StatsChartTooltip::showLines(const QStringList& lines, QPoint at) {
    lines_ = lines;
    const QFontMetrics fm(font());
    int width = 0;
    for (const QString& line : lines) width = std::max(width, fm.horizontalAdvance(line));
    // The 20 and 14 are the margins of 10 at the sides and 7 at top and bottom that paintEvent()
    // counts on.
    const QSize size(width + 20, int(lines.size()) * fm.height() + 14);
    resize(size);
    QPoint topLeft(at.x() - size.width() / 2, at.y() - size.height() - 8);
    if (const QWidget* p = parentWidget()) {
        // The inner maximum keeps the upper limit from falling below 0 when the tooltip is wider
        // than the view, which std::clamp does not allow.
        topLeft.setX(std::clamp(topLeft.x(), 0, std::max(0, p->width() - size.width())));
        // No room above the point, so it goes below.
        if (topLeft.y() < 0) topLeft.setY(at.y() + 8);
    }
    move(topLeft);
    show();
    raise();
    update();
}

void StatsChartTooltip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 222));  // black at 87 %
    p.drawRoundedRect(QRectF(rect()), 6, 6);
    p.setPen(Qt::white);
    const QFontMetrics fm(font());
    // Text is placed by its baseline, so the first line starts one ascent below the top margin.
    int y = 7 + fm.ascent();
    for (const QString& line : lines_) {
        p.drawText(10, y, line);
        y += fm.height();
    }
}

}  // namespace stats
