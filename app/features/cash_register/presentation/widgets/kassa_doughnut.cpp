/*
 * Draws a pie series with a hole and lays two ordinary widgets over the chart: the centre labels
 * and the tooltip. setChart() replaces the slices, and placeCentre() fits the labels to the hole
 * again when the data, the plot area or the view's size changes. A press stores its point before
 * the chart gets the event, and the series' clicked signal then leads to sliceTapped(), which
 * shows the tooltip at that point.
 */
#include "features/cash_register/presentation/widgets/kassa_doughnut.h"

#include "features/cash_register/cash_register_texts.h"
#include "features/cash_register/presentation/widgets/kassa_chart_tooltip.h"
#include "shared/format/money_format.h"
#include "shared/widgets/labels.h"

#include <QtCharts/QLegend>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QGraphicsLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {
// Both are fractions of the plot's smaller side, and the hole must stay the smaller of the two for
// a ring to remain.
constexpr qreal kassaPieOuter = 0.95;
constexpr qreal kassaPieHole = 0.65;
}  // namespace

KassaDoughnut::KassaDoughnut(QWidget* parent) : QChartView(parent) {
    setObjectName(u"kassaDoughnut"_s);
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    setBackgroundBrush(Qt::NoBrush);
    setStyleSheet(u"background: transparent"_s);
    QChart* c = chart();
    c->setAnimationOptions(QChart::NoAnimation);
    c->setBackgroundVisible(false);
    c->setPlotAreaBackgroundVisible(false);
    c->layout()->setContentsMargins(0, 0, 0, 0);
    c->setBackgroundRoundness(0);
    c->setMargins(QMargins(0, 0, 0, 0));
    c->legend()->setVisible(false);
    series_ = new QPieSeries(c);
    series_->setPieSize(kassaPieOuter);
    series_->setHoleSize(kassaPieHole);
    c->addSeries(series_);
    connect(series_, &QPieSeries::clicked, this, &KassaDoughnut::sliceTapped);
    // The plot area can change when the chart lays itself out, apart from a resize of the view, so
    // the labels follow this signal too.
    connect(c, &QChart::plotAreaChanged, this, [this] { placeCentre(); });

    // Over the hole; the pointer goes through to the slices.
    centre_ = new QWidget(this);
    centre_->setObjectName(u"doughnutCentre"_s);
    centre_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(centre_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addStretch(1);
    centreCaption_ = plainLabel(u"hint"_s, centre_);
    centreCaption_->setAlignment(Qt::AlignCenter);
    centreCaption_->setWordWrap(true);
    column->addWidget(centreCaption_);
    centreValue_ = plainLabel(QString(), centre_);
    centreValue_->setObjectName(u"doughnutTotal"_s);
    centreValue_->setAlignment(Qt::AlignCenter);
    QFont big = centreValue_->font();
    big.setPixelSize(26);
    big.setWeight(QFont::Bold);
    centreValue_->setFont(big);
    column->addWidget(centreValue_);
    column->addStretch(1);
    tooltip_ = new KassaChartTooltip(this);
    retranslate();
}

// The tooltip goes first, as it may describe a slice about to vanish. clear() deletes the old
// slices, so no pointer to one may be kept across this call. The series turns amounts into angles:
// 300 and 100 give 270 and 90 degrees.
void KassaDoughnut::setChart(const KassaChart& chart, const QString& currency) {
    currency_ = currency;
    tooltip_->hide();
    series_->clear();
    for (const KassaCategoryShare& share : chart.categories) {
        QPieSlice* slice = series_->append(share.name, share.amount);
        slice->setColor(share.colorValue());
        slice->setBorderColor(Qt::transparent);
        slice->setLabelVisible(false);
    }
    centreValue_->setText(QString::number(chart.totalTransactions));
    placeCentre();
}

// Aims at the middle of the slice's angle and of the ring's thickness. In a 200 x 200 plot the
// ring runs from 65 to 95 px, so the radius is 100 * (0.95 + 0.65) / 2 = 80. An index out of range
// gives the point (0, 0).
QPoint KassaDoughnut::slicePoint(int index) const {
    const QList<QPieSlice*> slices = series_->slices();
    if (index < 0 || index >= slices.size()) return {};
    const QRectF plot = chart()->plotArea();
    const qreal radius = std::min(plot.width(), plot.height()) / 2 * (kassaPieOuter + kassaPieHole) / 2;
    // Angles run clockwise from twelve o'clock.
    const qreal angle = (slices[index]->startAngle() + slices[index]->angleSpan() / 2) * std::numbers::pi / 180;
    // Sine gives x and cosine y because the angle starts at the top; y is subtracted as it grows
    // downwards. A middle angle of 90 degrees lands straight to the right of the centre.
    const QPointF inChart(plot.center().x() + radius * std::sin(angle), plot.center().y() - radius * std::cos(angle));
    return mapFromScene(chart()->mapToScene(inChart));
}

void KassaDoughnut::placeCentre() {
    const QRectF plot = chart()->plotArea();
    // Dividing by the root of two gives the square that fits in a circle. A 200 px plot gives 200
    // * 0.65 * 0.9 = 117, then 82 + 20 = 102 for the side; small plots stop at 60.
    const qreal hole = std::min(plot.width(), plot.height()) * kassaPieHole * 0.9;
    const int side = std::max(60, int(hole / std::sqrt(2.0)) + 20);
    const QPoint centre = plot.isEmpty() ? rect().center() : mapFromScene(chart()->mapToScene(plot.center()));
    centre_->setGeometry(centre.x() - side / 2, centre.y() - side / 2, side, side);
    // The order matters: the tooltip is raised last so that the centre labels never cover it.
    centre_->raise();
    tooltip_->raise();
}

void KassaDoughnut::sliceTapped(QPieSlice* slice) {
    sliceHit_ = true;
    tooltip_->showLines({slice->label() + u": "_s + format::formatMoney(slice->value(), currency_)}, lastPress_);
}

// The series' signal names the slice but not the place, so the point is kept here, in the view's
// coordinates, for the tooltip.
void KassaDoughnut::mousePressEvent(QMouseEvent* event) {
    lastPress_ = event->position().toPoint();
    sliceHit_ = false;
    QChartView::mousePressEvent(event);
    if (!sliceHit_) tooltip_->hide();
}

void KassaDoughnut::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    tooltip_->hide();
    placeCentre();
}

void KassaDoughnut::retranslate() { centreCaption_->setText(cash_register_texts::totalTransactions()); }

void KassaDoughnut::changeEvent(QEvent* event) {
    QChartView::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}
