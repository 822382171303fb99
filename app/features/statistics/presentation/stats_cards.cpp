#include "features/statistics/presentation/stats_cards.h"

#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QToolTip>

using namespace Qt::StringLiterals;

namespace stats {

namespace {
constexpr int kpiPadding = 16;
constexpr int kpiBox = 44;
constexpr int kpiGap = 14;
constexpr int kpiChevron = 20;
constexpr int kpiValueHeight = 26;
constexpr int kpiValuePx = 20;
constexpr int cardRowPadding = 14;
constexpr int cardRowHeight = 48;
constexpr int cardRowInfo = 18;
constexpr int cardRowChevron = 20;
constexpr int cardRowValuePx = 15;

QColor cardMutedText() { return AppTheme::colors().secondaryText; }

// The font size at which text fits the width, from px down to 10.
QFont cardFittedFont(const QString& text, int px, int width) {
    for (int size = px; size > 10; --size) {
        const QFont f = theme::uiFont(size, QFont::DemiBold);
        if (QFontMetrics(f).horizontalAdvance(text) <= width) return f;
    }
    return theme::uiFont(10, QFont::DemiBold);
}

bool cardActivationKey(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
}
}  // namespace

StatsKpiCard::StatsKpiCard(char16_t icon, StatsColorFn color, QWidget* parent)
    : QWidget(parent), icon_(icon), color_(std::move(color)) {
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    spinner_ = new Spinner(18, 2, color_, this);
    spinner_->hide();
}

void StatsKpiCard::setTitle(const QString& title) {
    title_ = title;
    update();
}

void StatsKpiCard::setValue(std::optional<QString> value) {
    value_ = std::move(value);
    placeSpinner();
    update();
}

void StatsKpiCard::setLoading(bool loading) {
    loading_ = loading;
    placeSpinner();
    update();
}

void StatsKpiCard::setOnTap(std::function<void()> onTap) {
    onTap_ = std::move(onTap);
    setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(onTap_ ? Qt::StrongFocus : Qt::NoFocus);
    update();
}

bool StatsKpiCard::showsSpinner() const { return loading_ && !value_; }

QString StatsKpiCard::shownValue() const {
    if (showsSpinner()) return {};
    return value_.value_or(u"—"_s);
}

QSize StatsKpiCard::sizeHint() const { return {260, kpiPadding * 2 + kpiBox + 8}; }
QSize StatsKpiCard::minimumSizeHint() const { return {160, sizeHint().height()}; }

QRect StatsKpiCard::valueSlot() const {
    const int left = kpiPadding + kpiBox + kpiGap;
    const int right = width() - kpiPadding - (onTap_ ? kpiChevron + 8 : 0);
    const QFontMetrics title(theme::uiFont(13));
    const int top = (height() - (title.height() + 6 + kpiValueHeight)) / 2 + title.height() + 6;
    return QRect(left, top, std::max(0, right - left), kpiValueHeight);
}

void StatsKpiCard::placeSpinner() {
    const QRect slot = valueSlot();
    spinner_->move(slot.left(), slot.top() + (slot.height() - spinner_->diameter()) / 2);
    spinner_->setVisible(showsSpinner());
}

void StatsKpiCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeSpinner();
}

void StatsKpiCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& colors = AppTheme::colors();
    const QColor color = color_();
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(hover_ && onTap_ ? withAlpha(color, 0.6) : colors.outline, 1));
    p.setBrush(colors.surface);
    p.drawRoundedRect(card, 12, 12);

    const QRect box(kpiPadding, (height() - kpiBox) / 2, kpiBox, kpiBox);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(color, 0.12));
    p.drawRoundedRect(box, 12, 12);
    glyphIcon(icon_, color, 24).paint(&p, box.adjusted(10, 10, -10, -10));

    const QRect slot = valueSlot();
    const QFont titleFont = theme::uiFont(13);
    const QFontMetrics titleMetrics(titleFont);
    p.setFont(titleFont);
    p.setPen(cardMutedText());
    const QRect titleRect(slot.left(), slot.top() - 6 - titleMetrics.height(), slot.width(), titleMetrics.height());
    p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
               titleMetrics.elidedText(title_, Qt::ElideRight, titleRect.width()));

    if (!showsSpinner()) {
        const QString text = shownValue();
        p.setFont(cardFittedFont(text, kpiValuePx, slot.width()));
        p.setPen(color);
        p.drawText(slot, Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    if (onTap_) {
        const QRect chevron(width() - kpiPadding - kpiChevron, (height() - kpiChevron) / 2, kpiChevron, kpiChevron);
        glyphIcon(icons::chevronRight, cardMutedText(), kpiChevron).paint(&p, chevron);
    }
}

void StatsKpiCard::mouseReleaseEvent(QMouseEvent* event) {
    if (onTap_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        const auto tap = onTap_;
        tap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void StatsKpiCard::keyPressEvent(QKeyEvent* event) {
    if (onTap_ && cardActivationKey(event)) {
        const auto tap = onTap_;
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void StatsKpiCard::enterEvent(QEnterEvent* event) {
    hover_ = true;
    update();
    QWidget::enterEvent(event);
}

void StatsKpiCard::leaveEvent(QEvent* event) {
    hover_ = false;
    update();
    QWidget::leaveEvent(event);
}

StatsBalanceRow::StatsBalanceRow(StatsColorFn color, QWidget* parent) : QWidget(parent), color_(std::move(color)) {
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    spinner_ = new Spinner(16, 2, color_, this);
    spinner_->hide();
}

void StatsBalanceRow::setLabel(const QString& label) {
    label_ = label;
    update();
}

void StatsBalanceRow::setInfo(const QString& info) { info_ = info; }

void StatsBalanceRow::setValue(const QString& value) {
    value_ = value;
    update();
}

void StatsBalanceRow::setLoading(bool loading) {
    loading_ = loading;
    placeSpinner();
    update();
}

void StatsBalanceRow::setOnTap(std::function<void()> onTap) {
    onTap_ = std::move(onTap);
    setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(onTap_ ? Qt::StrongFocus : Qt::NoFocus);
    placeSpinner();
    update();
}

bool StatsBalanceRow::showsSpinner() const { return loading_; }

QSize StatsBalanceRow::sizeHint() const { return {260, cardRowHeight}; }
QSize StatsBalanceRow::minimumSizeHint() const { return {160, cardRowHeight}; }

QRect StatsBalanceRow::infoRect() const {
    const QFontMetrics label(theme::uiFont(14, QFont::Medium));
    const QFontMetrics value(theme::uiFont(cardRowValuePx, QFont::DemiBold));
    const int valueWidth = loading_ ? 16 : value.horizontalAdvance(value_);
    const int right = width() - cardRowPadding - (onTap_ ? cardRowChevron + 4 : 0) - valueWidth - 12;
    // The label shrinks before the value does.
    const int labelWidth =
        std::min(label.horizontalAdvance(label_), std::max(0, right - cardRowPadding - 4 - cardRowInfo));
    return QRect(cardRowPadding + labelWidth + 4, (height() - cardRowInfo) / 2, cardRowInfo, cardRowInfo);
}

void StatsBalanceRow::placeSpinner() {
    const int right = width() - cardRowPadding - (onTap_ ? cardRowChevron + 4 : 0);
    spinner_->move(right - spinner_->diameter(), (height() - spinner_->diameter()) / 2);
    spinner_->setVisible(loading_);
}

void StatsBalanceRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeSpinner();
}

bool StatsBalanceRow::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The info mark carries the explanation; the rest of the row none.
        if (infoRect().adjusted(-4, -4, 4, 4).contains(help->pos()) && !info_.isEmpty())
            QToolTip::showText(mapToGlobal(infoRect().topLeft()) - QPoint(0, 8), info_, this, infoRect());
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void StatsBalanceRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = color_();
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(color, hover_ && onTap_ ? 0.16 : 0.10));
    p.drawRoundedRect(QRectF(rect()), 12, 12);

    const QRect info = infoRect();
    const QFont labelFont = theme::uiFont(14, QFont::Medium);
    p.setFont(labelFont);
    p.setPen(color);
    const QRect labelRect(cardRowPadding, 0, info.left() - 4 - cardRowPadding, height());
    p.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(labelFont).elidedText(label_, Qt::ElideRight, labelRect.width()));
    glyphIcon(icons::info, withAlpha(color, 0.8), cardRowInfo).paint(&p, info);

    int right = width() - cardRowPadding;
    if (onTap_) {
        const QRect chevron(right - cardRowChevron, (height() - cardRowChevron) / 2, cardRowChevron, cardRowChevron);
        glyphIcon(icons::chevronRight, color, cardRowChevron).paint(&p, chevron);
        right -= cardRowChevron + 4;
    }
    if (!loading_) {
        p.setFont(theme::uiFont(cardRowValuePx, QFont::DemiBold));
        p.drawText(QRect(info.right() + 12, 0, std::max(0, right - info.right() - 12), height()),
                   Qt::AlignRight | Qt::AlignVCenter, value_);
    }
}

void StatsBalanceRow::mouseReleaseEvent(QMouseEvent* event) {
    if (onTap_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        const auto tap = onTap_;
        tap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void StatsBalanceRow::keyPressEvent(QKeyEvent* event) {
    if (onTap_ && cardActivationKey(event)) {
        const auto tap = onTap_;
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void StatsBalanceRow::enterEvent(QEnterEvent* event) {
    hover_ = true;
    update();
    QWidget::enterEvent(event);
}

void StatsBalanceRow::leaveEvent(QEvent* event) {
    hover_ = false;
    update();
    QWidget::leaveEvent(event);
}

}  // namespace stats
