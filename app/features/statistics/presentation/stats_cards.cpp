/*
 * Paints the key-figure card and the balance row and handles their hover, taps and keys. The
 * setters store state, then place the spinner or fit the height, and ask for a repaint; painting
 * and spinner placement use the same geometry helpers, so they agree on where things go. The card
 * keeps its height and shrinks a long value, while the row keeps its font and grows by moving the
 * value under the label. The row's height therefore has to be settled before its spinner is
 * placed.
 */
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
constexpr int statsKpiPadding = 16;
constexpr int statsKpiBox = 44;
constexpr int statsKpiGap = 14;
constexpr int statsKpiChevron = 20;
constexpr int statsKpiValueHeight = 26;
constexpr int statsKpiValuePx = 20;
constexpr int statsCardRowPadding = 14;
constexpr int statsCardRowHeight = 48;
constexpr int statsCardRowInfo = 18;
constexpr int statsCardRowChevron = 20;
constexpr int statsCardRowValuePx = 15;

QColor statsCardMutedText() { return AppTheme::colors().secondaryText; }

// The font size at which text fits the width, from px down to 10.
QFont statsCardFittedFont(const QString& text, int px, int width) {
    // Sizes down to 11 are measured; 10 is the floor and is returned unmeasured, even where the
    // text is still wider than the room.
    for (int size = px; size > 10; --size) {
        const QFont f = theme::uiFont(size, QFont::DemiBold);
        if (QFontMetrics(f).horizontalAdvance(text) <= width) return f;
    }
    return theme::uiFont(10, QFont::DemiBold);
}

// Key_Return is the main key and Key_Enter the one on the keypad, so both are needed.
bool statsCardActivationKey(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
}
}  // namespace

StatsKpiCard::StatsKpiCard(char16_t icon, StatsColorFn color, QWidget* parent)
    : QWidget(parent), icon_(icon), color_(std::move(color)) {
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The spinner gets the member color_, because the parameter was moved from in the initialiser
    // list. As a child widget it is deleted with the card.
    spinner_ = new Spinner(18, 2, color_, this);
    spinner_->hide();
}

void StatsKpiCard::setTitle(const QString& title) {
    title_ = title;
    update();
}

// The value is stored before placeSpinner(), which reads it through showsSpinner(): a value that
// arrives while loading hides the spinner at once.
void StatsKpiCard::setValue(std::optional<QString> value) {
    value_ = std::move(value);
    placeSpinner();
    update();
}

// Loading again with a value present leaves that value on show; clear it with setValue({}) to get
// the spinner.
void StatsKpiCard::setLoading(bool loading) {
    loading_ = loading;
    placeSpinner();
    update();
}

// An empty function takes the action away, along with the hand cursor and the keyboard focus. The
// spinner need not be placed again: the chevron moves only the right edge of the value slot, and
// the spinner stands at its left edge.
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

// 16 * 2 + 44 + 8 = 84 high, which the Fixed vertical policy makes the card's height in a layout.
QSize StatsKpiCard::sizeHint() const { return {260, statsKpiPadding * 2 + statsKpiBox + 8}; }
QSize StatsKpiCard::minimumSizeHint() const { return {160, sizeHint().height()}; }

QRect StatsKpiCard::valueSlot() const {
    const int left = statsKpiPadding + statsKpiBox + statsKpiGap;
    const int right = width() - statsKpiPadding - (onTap_ ? statsKpiChevron + 8 : 0);
    const QFontMetrics title(theme::uiFont(13));
    const int top = (height() - (title.height() + 6 + statsKpiValueHeight)) / 2 + title.height() + 6;
    return QRect(left, top, std::max(0, right - left), statsKpiValueHeight);
}

void StatsKpiCard::placeSpinner() {
    const QRect slot = valueSlot();
    spinner_->move(slot.left(), slot.top() + (slot.height() - spinner_->diameter()) / 2);
    spinner_->setVisible(showsSpinner());
}

// The slot is centred vertically, so a new height moves the spinner as well.
void StatsKpiCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeSpinner();
}

void StatsKpiCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& colors = AppTheme::colors();
    const QColor color = color_();
    // The inset of half a pixel puts the 1 wide outline on whole pixels, so it stays sharp and
    // inside the widget.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(hover_ && onTap_ ? withAlpha(color, 0.6) : colors.outline, 1));
    p.setBrush(colors.surface);
    p.drawRoundedRect(card, 12, 12);

    const QRect box(statsKpiPadding, (height() - statsKpiBox) / 2, statsKpiBox, statsKpiBox);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(color, 0.12));
    p.drawRoundedRect(box, 12, 12);
    // 10 off each side of the 44 box leaves 24, the size the icon is made for.
    glyphIcon(icon_, color, 24).paint(&p, box.adjusted(10, 10, -10, -10));

    const QRect slot = valueSlot();
    const QFont titleFont = theme::uiFont(13);
    const QFontMetrics titleMetrics(titleFont);
    p.setFont(titleFont);
    p.setPen(statsCardMutedText());
    // Counts back from the value slot by the same 6 and line height that valueSlot() added, so a
    // change to one needs the other.
    const QRect titleRect(slot.left(), slot.top() - 6 - titleMetrics.height(), slot.width(), titleMetrics.height());
    p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
               titleMetrics.elidedText(title_, Qt::ElideRight, titleRect.width()));

    if (!showsSpinner()) {
        const QString text = shownValue();
        p.setFont(statsCardFittedFont(text, statsKpiValuePx, slot.width()));
        p.setPen(color);
        p.drawText(slot, Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    if (onTap_) {
        const QRect chevron(width() - statsKpiPadding - statsKpiChevron, (height() - statsKpiChevron) / 2,
                            statsKpiChevron, statsKpiChevron);
        glyphIcon(icons::chevronRight, statsCardMutedText(), statsKpiChevron).paint(&p, chevron);
    }
}

// A release outside the card cancels the tap. The action is copied first because it may call
// setOnTap() or delete the card, which would destroy the function while it runs; for the same
// reason no member is touched after the call.
void StatsKpiCard::mouseReleaseEvent(QMouseEvent* event) {
    if (onTap_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        const auto tap = onTap_;
        tap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void StatsKpiCard::keyPressEvent(QKeyEvent* event) {
    if (onTap_ && statsCardActivationKey(event)) {
        const auto tap = onTap_;
        tap();
        return;
    }
    // Other keys go to the base class, which ignores them so that the parent can have them.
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
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Tells layouts that the height depends on the width; fitHeight() covers those that do not
    // ask.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    spinner_ = new Spinner(16, 2, color_, this);
    spinner_->hide();
}

// A longer label can push the value onto its own line or wrap further, so the height is worked out
// again.
void StatsBalanceRow::setLabel(const QString& label) {
    label_ = label;
    fitHeight();
    update();
}

// Read when the tooltip is asked for, so no repaint is needed.
void StatsBalanceRow::setInfo(const QString& info) { info_ = info; }

void StatsBalanceRow::setValue(const QString& value) {
    value_ = value;
    fitHeight();
    update();
}

// Loading swaps the value's width for the spinner's 16, which can change whether the row is
// stacked. If the height changes, resizeEvent() places the spinner again.
void StatsBalanceRow::setLoading(bool loading) {
    loading_ = loading;
    placeSpinner();
    fitHeight();
    update();
}

// The chevron takes 24 of the width, enough to make the row stack, so both the height and the
// spinner follow.
void StatsBalanceRow::setOnTap(std::function<void()> onTap) {
    onTap_ = std::move(onTap);
    fitHeight();
    setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(onTap_ ? Qt::StrongFocus : Qt::NoFocus);
    placeSpinner();
    update();
}

// Unlike the card, the row hides a value it already has while loading.
bool StatsBalanceRow::showsSpinner() const { return loading_; }

QSize StatsBalanceRow::sizeHint() const { return {260, statsCardRowHeight}; }
QSize StatsBalanceRow::minimumSizeHint() const { return {160, statsCardRowHeight}; }

int StatsBalanceRow::valueWidth() const {
    return loading_ ? 16 : QFontMetrics(theme::uiFont(statsCardRowValuePx, QFont::DemiBold)).horizontalAdvance(value_);
}

// Adds up what one line needs: 62 for paddings, gaps and info mark, the label, the value and 24
// more for a chevron. A label of 120 and a value of 90 need 272, so a row 260 wide stacks and one
// 272 wide does not.
bool StatsBalanceRow::isStacked(int width) const {
    const int label = QFontMetrics(theme::uiFont(14, QFont::Medium)).horizontalAdvance(label_);
    const int need = 2 * statsCardRowPadding + label + 4 + statsCardRowInfo + 12 + valueWidth() +
                     (onTap_ ? statsCardRowChevron + 4 : 0);
    return need > width;
}

int StatsBalanceRow::stackedLabelWidth(int width) const {
    // At 260 wide this leaves 210, or 186 with a chevron; the floor of 1 keeps the wrapping width
    // positive in a very narrow row.
    return std::max(1, width - 2 * statsCardRowPadding - 4 - statsCardRowInfo - (onTap_ ? statsCardRowChevron + 4 : 0));
}

QRect StatsBalanceRow::stackedLabelRect(int width) const {
    const QFontMetrics label(theme::uiFont(14, QFont::Medium));
    // The height of 10000 only leaves room for the wrapped lines. The box comes back as wide as
    // the widest line, so the info mark can stand next to the text.
    const QRect lines =
        label.boundingRect(QRect(0, 0, stackedLabelWidth(width), 10000), Qt::AlignLeft | Qt::TextWordWrap, label_);
    return {statsCardRowPadding, statsCardRowPadding, lines.width(), lines.height()};
}

// Depends on the width and never on the current height, which lets fitHeight() settle. Stacked, a
// label 34 high and a value 18 high give 34 + 4 + 18 + 28 = 84.
int StatsBalanceRow::heightForWidth(int width) const {
    if (!isStacked(width)) return statsCardRowHeight;
    const int value = QFontMetrics(theme::uiFont(statsCardRowValuePx, QFont::DemiBold)).height();
    return stackedLabelRect(width).height() + 4 + value + 2 * statsCardRowPadding;
}

QRect StatsBalanceRow::infoRect() const {
    if (isStacked(width())) {
        const QRect label = stackedLabelRect(width());
        const int lineH = QFontMetrics(theme::uiFont(14, QFont::Medium)).height();
        // QRect::right() is the last pixel inside, so + 5 leaves a gap of 4. The mark is centred
        // on the label's first line, not on the whole label.
        return QRect(label.right() + 5, label.top() + (lineH - statsCardRowInfo) / 2, statsCardRowInfo,
                     statsCardRowInfo);
    }
    const QFontMetrics label(theme::uiFont(14, QFont::Medium));
    const int right = width() - statsCardRowPadding - (onTap_ ? statsCardRowChevron + 4 : 0) - valueWidth() - 12;
    // The label shrinks before the value does.
    const int labelWidth =
        std::min(label.horizontalAdvance(label_), std::max(0, right - statsCardRowPadding - 4 - statsCardRowInfo));
    return QRect(statsCardRowPadding + labelWidth + 4, (height() - statsCardRowInfo) / 2, statsCardRowInfo,
                 statsCardRowInfo);
}

void StatsBalanceRow::placeSpinner() {
    const int right = width() - statsCardRowPadding - (onTap_ ? statsCardRowChevron + 4 : 0);
    // Stacked, the spinner takes the value's place at the lower left; otherwise it ends where the
    // value would, before any chevron.
    if (isStacked(width()))
        spinner_->move(statsCardRowPadding, height() - statsCardRowPadding - spinner_->diameter());
    else
        spinner_->move(right - spinner_->diameter(), (height() - spinner_->diameter()) / 2);
    spinner_->setVisible(loading_);
}

void StatsBalanceRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Fitted first, because placeSpinner() reads height().
    fitHeight();
    placeSpinner();
}

// The outer layouts do not all ask a row's height for its width: the row sets it itself.
void StatsBalanceRow::fitHeight() {
    const int h = heightForWidth(width());
    // Setting the height causes another resize, which comes back here; the comparison ends that
    // loop, since the same width gives the same height.
    if (h != minimumHeight() || h != maximumHeight()) setFixedHeight(h);
}

bool StatsBalanceRow::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The info mark carries the explanation; the rest of the row none.
        if (infoRect().adjusted(-4, -4, 4, 4).contains(help->pos()) && !info_.isEmpty())
            QToolTip::showText(mapToGlobal(infoRect().topLeft()) - QPoint(0, 8), info_, this, infoRect());
        else
            QToolTip::hideText();
        // Handled even when nothing is shown, so Qt does not go on to offer the event to the
        // parent and show its tooltip.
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
    const QFont valueFont = theme::uiFont(statsCardRowValuePx, QFont::DemiBold);
    int right = width() - statsCardRowPadding;
    if (onTap_) {
        const QRect chevron(right - statsCardRowChevron, (height() - statsCardRowChevron) / 2, statsCardRowChevron,
                            statsCardRowChevron);
        glyphIcon(icons::chevronRight, color, statsCardRowChevron).paint(&p, chevron);
        // From here right is where the value may end: in a row 260 wide, 246 without a chevron and
        // 222 with one.
        right -= statsCardRowChevron + 4;
    }
    p.setPen(color);
    if (isStacked(width())) {
        // The label's lines, the info mark after them, the value under them.
        const QRect label = stackedLabelRect(width());
        p.setFont(labelFont);
        // Drawn with the width, font and flags that stackedLabelRect() measured with, so the lines
        // break in the same places and fill the measured height.
        p.drawText(QRect(label.left(), label.top(), stackedLabelWidth(width()), label.height()),
                   Qt::AlignLeft | Qt::TextWordWrap, label_);
        glyphIcon(icons::info, withAlpha(color, 0.8), statsCardRowInfo).paint(&p, info);
        if (!loading_) {
            p.setFont(valueFont);
            // bottom() is the last pixel inside, so + 5 leaves the gap of 4 that heightForWidth()
            // counts.
            p.drawText(QRect(statsCardRowPadding, label.bottom() + 5, std::max(0, right - statsCardRowPadding),
                             QFontMetrics(valueFont).height()),
                       Qt::AlignLeft | Qt::AlignVCenter, value_);
        }
        return;
    }
    p.setFont(labelFont);
    const QRect labelRect(statsCardRowPadding, 0, info.left() - 4 - statsCardRowPadding, height());
    p.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter, label_);
    glyphIcon(icons::info, withAlpha(color, 0.8), statsCardRowInfo).paint(&p, info);
    if (!loading_) {
        p.setFont(valueFont);
        // Drawn at full size without eliding: this branch is reached only when isStacked() found
        // room for the whole value.
        p.drawText(QRect(info.right() + 12, 0, std::max(0, right - info.right() - 12), height()),
                   Qt::AlignRight | Qt::AlignVCenter, value_);
    }
}

// The whole row is the target, the info mark included. The action is copied before the call, as in
// the card, since it may replace itself or delete the row.
void StatsBalanceRow::mouseReleaseEvent(QMouseEvent* event) {
    if (onTap_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        const auto tap = onTap_;
        tap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void StatsBalanceRow::keyPressEvent(QKeyEvent* event) {
    if (onTap_ && statsCardActivationKey(event)) {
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

// hover_ is tracked without an action too; paintEvent() checks for both, so an action set under
// the pointer gets the stronger tint straight away.
void StatsBalanceRow::leaveEvent(QEvent* event) {
    hover_ = false;
    update();
    QWidget::leaveEvent(event);
}

}  // namespace stats
