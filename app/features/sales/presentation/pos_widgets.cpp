/*
 * Implements the small widgets around the cart, the price switch and the cart row, along with the
 * helpers that work out a line's total, price text and stock check, and three ways of showing
 * text. The switch and the row display what their setters were last given and report clicks as
 * signals; neither applies a change itself, so the owner has to answer by calling the setter
 * again. The row also picks between two grid layouts by its own width. The hint runs on timers
 * from the window's clock, while the two labels deal with text whose room varies.
 */
#include "features/sales/presentation/pos_widgets.h"

#include "features/sales/sales_texts.h"
#include "shared/format/display_text.h"
#include "shared/format/trade_decimal.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/qty_input.h"
#include "shared/widgets/remote_images.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <iterator>

using namespace Qt::StringLiterals;

namespace sales {

namespace {}  // namespace

PriceTierSwitch::PriceTierSwitch(QWidget* parent) : QWidget(parent) {
    setObjectName(u"priceTierSwitch"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    retail_ = new AppButton(AppButton::Variant::Chip, this);
    retail_->setObjectName(u"tierRetail"_s);
    wholesaleButton_ = new AppButton(AppButton::Variant::Chip, this);
    wholesaleButton_->setObjectName(u"tierWholesale"_s);
    for (AppButton* b : {retail_, wholesaleButton_}) {
        b->setCheckable(true);
        // A click on the switch leaves the keyboard focus where it was, for instance in a field
        // being typed in.
        b->setFocusPolicy(Qt::NoFocus);
        row->addWidget(b);
    }
    // A checkable button has already flipped itself when clicked arrives, so the handler first
    // puts it back to what wholesale_ says. On retail, a click on wholesale is undone and
    // changed(true) goes out; the buttons move only when the owner calls setWholesale(true). A
    // click on the tier already chosen is reported too.
    connect(retail_, &QPushButton::clicked, this, [this] {
        retail_->setChecked(!wholesale_);
        emit changed(false);
    });
    connect(wholesaleButton_, &QPushButton::clicked, this, [this] {
        wholesaleButton_->setChecked(wholesale_);
        emit changed(true);
    });
    setWholesale(false);
    retranslate();
}

// Setting the checks from code does not raise clicked, so this never emits changed and can be
// called from a slot on that signal.
void PriceTierSwitch::setWholesale(bool wholesale) {
    wholesale_ = wholesale;
    retail_->setChecked(!wholesale);
    wholesaleButton_->setChecked(wholesale);
}

void PriceTierSwitch::retranslate() {
    retail_->setText(sales_texts::retail());
    wholesaleButton_->setText(sales_texts::wholesaleTier());
}

double posLineTotal(const PosCartLine& line) { return round2(line.unitPrice() * line.quantity); }

// The line's own currency goes before the product's, as it does for the total in setLine. Without
// a unit name the slash is left out too.
QString posUnitPriceLine(const PosCartLine& line) {
    const std::optional<QString> code = line.currencyCode ? line.currencyCode : line.product.currencyCode;
    QString text = cartMoney(line.unitPrice(), code);
    const QString unit = line.unitName();
    if (!unit.isEmpty()) text += u" / "_s + unit;
    return text;
}

// Asking for exactly what is there is allowed: with a stock of 5, a quantity of 5 is fine and 6 is
// over.
bool posLineOverStock(const PosCartLine& line) {
    return line.product.tracksStock && line.product.stock < line.quantity;
}

// All children are made before retranslate and place run at the end, since both use them
// unchecked.
PosCartRow::PosCartRow(QWidget* parent) : QWidget(parent) {
    setObjectName(u"posCartRow"_s);
    setAttribute(Qt::WA_StyledBackground, false);
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(12, 8, 8, 8);
    grid_->setHorizontalSpacing(6);
    grid_->setVerticalSpacing(6);
    labelBox_ = new QWidget(this);
    auto* labelColumn = new QVBoxLayout(labelBox_);
    labelColumn->setContentsMargins(0, 0, 0, 0);
    labelColumn->setSpacing(2);
    label_ = new WrapLabel(u"body"_s, labelBox_);
    // As wrappedTextLabel: a word wider than the line is clipped rather than widening the row.
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label_->setFont(theme::uiFont(15, QFont::Medium));
    // Room for two lines of text at most: a line spacing of 20 gives a limit of 42, and the rest
    // of a longer name is not shown.
    label_->setMaximumHeight(QFontMetrics(label_->font()).lineSpacing() * 2 + 2);
    priceLine_ = plainLabel(u"secondary"_s, labelBox_);
    priceLine_->setFont(theme::uiFont(12));
    labelColumn->addWidget(label_);
    labelColumn->addWidget(priceLine_);
    minus_ = new QtyRoundButton(QtyRoundButton::Sign::minus, this);
    qty_ = new QtyInput(0, this);
    qty_->setObjectName(u"posCartQty"_s);
    plus_ = new QtyRoundButton(QtyRoundButton::Sign::plus, this);
    total_ = plainLabel(u"body"_s, this);
    total_->setObjectName(u"posLineTotal"_s);
    total_->setFont(theme::uiFont(15, QFont::Bold));
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit_ = iconButton(icons::edit, u"posLineEdit"_s, this, IconButtonTone::normal, 18);
    remove_ = iconButton(icons::close, u"posLineRemove"_s, this, IconButtonTone::destructive, 18);
    // The buttons count from the line last set, not from the text in the field. Two clicks on plus
    // at 2 both ask for 3 unless setLine has brought the new quantity in between.
    connect(minus_, &QAbstractButton::clicked, this, [this] { emit quantityChanged(line_.quantity - 1); });
    connect(plus_, &QAbstractButton::clicked, this, [this] { emit quantityChanged(line_.quantity + 1); });
    connect(qty_, &QtyInput::valueEdited, this, &PosCartRow::quantityChanged);
    connect(edit_, &QToolButton::clicked, this, &PosCartRow::editRequested);
    connect(remove_, &QToolButton::clicked, this, &PosCartRow::removeRequested);
    retranslate();
    place(false);
}

void PosCartRow::retranslate() {
    edit_->setToolTip(sales_texts::edit());
    remove_->setToolTip(sales_texts::remove());
}

bool PosCartRow::isOverStock() const { return posLineOverStock(line_); }

// Shows a new state of the line. The editable flag governs the edit button alone; the quantity
// controls and remove stay as they are.
void PosCartRow::setLine(const PosCartLine& line, bool selected, bool active, bool editable) {
    // Stored first because isOverStock below reads line_, not the argument.
    line_ = line;
    label_->setText(format::displayText(line.product.label()));
    priceLine_->setText(posUnitPriceLine(line));
    // Orange: the line asks more than the stock holds.
    if (priceLine_->property("overStock").toBool() != isOverStock()) {
        // The style reads the property when it is applied, so the label is polished again, but
        // only when the answer has flipped and not on every quantity change.
        priceLine_->setProperty("overStock", isOverStock());
        repolish(priceLine_);
    }
    qty_->setValue(line.quantity);
    const std::optional<QString> code = line.currencyCode ? line.currencyCode : line.product.currencyCode;
    total_->setText(cartMoney(posLineTotal(line), code));
    edit_->setVisible(editable);
    // The labels repaint themselves; the row's own background depends on these two flags alone.
    if (selected_ != selected || active_ != active) {
        selected_ = selected;
        active_ = active;
        update();
    }
}

// Moves the same widgets between one row and two. Resizing calls this constantly, so an unchanged
// layout returns at once; placed_ lets the first call through, because twoRows_ already starts as
// false.
void PosCartRow::place(bool twoRows) {
    if (placed_ && twoRows == twoRows_) return;
    placed_ = true;
    twoRows_ = twoRows;
    for (QWidget* w :
         {labelBox_, static_cast<QWidget*>(minus_), static_cast<QWidget*>(qty_), static_cast<QWidget*>(plus_),
          static_cast<QWidget*>(total_), static_cast<QWidget*>(edit_), static_cast<QWidget*>(remove_)})
        grid_->removeWidget(w);
    // Stretch belongs to the column, not to the widget in it, so what the former layout set would
    // stay behind and share the width with the new one.
    for (int c = 0; c < 8; ++c) grid_->setColumnStretch(c, 0);
    if (!twoRows) {
        grid_->addWidget(labelBox_, 0, 0);
        grid_->addWidget(minus_, 0, 1);
        grid_->addWidget(qty_, 0, 2);
        grid_->addWidget(plus_, 0, 3);
        grid_->addWidget(total_, 0, 4);
        grid_->addWidget(edit_, 0, 5);
        grid_->addWidget(remove_, 0, 6);
        grid_->setColumnStretch(0, 1);
        // One width for every row keeps the controls and totals of the cart in line below each
        // other.
        total_->setFixedWidth(124);
    } else {
        // The name has the full width to itself and the controls go below, where the total takes
        // the spare room.
        grid_->addWidget(labelBox_, 0, 0, 1, 7);
        grid_->addWidget(minus_, 1, 0);
        grid_->addWidget(qty_, 1, 1);
        grid_->addWidget(plus_, 1, 2);
        grid_->addWidget(total_, 1, 3);
        grid_->addWidget(edit_, 1, 4);
        grid_->addWidget(remove_, 1, 5);
        grid_->setColumnStretch(3, 1);
        // setFixedWidth set both the minimum and the maximum, so both have to be released or the
        // total would stay at 124.
        total_->setMinimumWidth(0);
        total_->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

// At 559 pixels the row is in two lines, at 560 in one.
void PosCartRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place(width() < oneRowWidth);
}

// Active wins over selected: a row that is both gets the stronger tint and the bar at the left
// edge.
void PosCartRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (active_) {
        p.fillRect(rect(), withAlpha(AppColors::primaryColor(), 0.16));
        p.fillRect(QRect(0, 0, 3, height()), AppColors::primaryColor());
    } else if (selected_) {
        p.fillRect(rect(), withAlpha(AppColors::primaryColor(), 0.07));
    }
}

// Buttons and the field keep their own presses, while one on the label text rises to the row and
// counts as a tap.
void PosCartRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit tapped();
    QWidget::mousePressEvent(event);
}

// ---- wrapped text ------------------------------------------------------------------------------

WrapLabel::WrapLabel(const QString& role, QWidget* parent) : QLabel(parent) {
    // A name containing markup characters is shown as written instead of being read as rich text.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    if (!role.isEmpty()) setProperty("role", role);
}

// An answer is reused only if the width, text, font and margins all match, so changing any of them
// needs no clearing of the memory. Unused slots hold a width of -1, which no laid out width
// equals.
int WrapLabel::heightForWidth(int width) const {
    const QString now = text();
    const QFont f = font();
    const QMargins m = contentsMargins();
    for (const Asked& a : asked_)
        if (a.width == width && a.text == now && a.font == f && a.margins == m) return a.height;
    // The four slots are filled in turn, so a fifth distinct question overwrites the oldest
    // answer.
    Asked& slot = asked_[next_];
    next_ = (next_ + 1) % int(std::size(asked_));
    slot = Asked{width, now, f, m, QLabel::heightForWidth(width)};
    return slot.height;
}

// ---- on-demand hint ---------------------------------------------------------------------------

FlashHint::FlashHint(QWidget* parent) : QWidget(parent) {
    setObjectName(u"flashHint"_s);
    // Clicks go through to whatever the hint covers.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Hidden explicitly, or it would appear together with its parent.
    hide();
}

Clock& FlashHint::clock() const { return OverlayHost::clockFor(this); }

// Also restarts a hint that is fading: without cancelling end_, the old fade's timer would hide
// the new text.
void FlashHint::showUnder(QWidget* anchor, const QString& text) {
    text_ = text;
    fadeStart_ = -1;
    frames_.cancel();
    end_.cancel();
    // The size comes from text_, and the centring below uses the resulting width, so the order
    // text, resize, move matters.
    resize(sizeHint());
    QWidget* host = parentWidget();
    // The anchor has to be a descendant of the parent for mapTo to work. In a parent 300 wide, a
    // hint of 120 under an anchor centred at 280 would start at 220 and is held at 180. A hint
    // wider than the parent starts at 0.
    const QPoint below = anchor->mapTo(host, QPoint(anchor->width() / 2, anchor->height() + 4));
    // Centred under the anchor, kept inside the parent.
    const int x = std::clamp(below.x() - width() / 2, 0, std::max(0, host->width() - width()));
    move(x, below.y());
    raise();
    show();
    update();
}

// A second call during a fade is ignored, so it does not start over.
void FlashHint::fadeOut() {
    if (isHidden() || fadeStart_ >= 0) return;
    fadeStart_ = clock().nowMs();
    // This timer only asks for repaints; how faint the hint is follows from the clock, so late or
    // dropped frames do not lengthen the fade.
    frames_ = clock().every(16, this, [this] { update(); });
    end_ = clock().after(fadeMs, this, [this] {
        frames_.cancel();
        fadeStart_ = -1;
        hide();
    });
}

// A fadeStart_ of -1 means no fade is running. After 225 of the 900 ms the result is 0.75, and a
// late frame is held at 0.
qreal FlashHint::opacity() const {
    if (isHidden()) return 0;
    if (fadeStart_ < 0) return 1;
    return std::clamp(1.0 - qreal(clock().nowMs() - fadeStart_) / fadeMs, 0.0, 1.0);
}

// The 20 added to the text are the 10 pixels on each side that paintEvent leaves free; text beyond
// 360 is cut there with an ellipsis.
QSize FlashHint::sizeHint() const {
    const QFontMetrics m(font());
    return QSize(std::min(m.horizontalAdvance(text_), 360) + 20, m.height() + 14);
}

void FlashHint::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity());
    // Half a pixel inwards puts the one-pixel outline on whole pixels inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(palette().color(QPalette::Mid), 1));
    p.setBrush(palette().color(QPalette::ToolTipBase));
    p.drawRoundedRect(box, 6, 6);
    p.setPen(palette().color(QPalette::ToolTipText));
    const QString shown = fontMetrics().elidedText(format::displayText(text_), Qt::ElideRight, width() - 20);
    p.drawText(rect().adjusted(10, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, shown);
}

// ---- shrinking line -------------------------------------------------------------------------

FitLabel::FitLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // Together with the zero minimum width below, this lets a layout make the label narrower than
    // its text, which is when it shrinks.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

// Text needing 200 in a room of 150 gives 0.75. Empty text gives 1, and the room counts as at
// least 1 so that the scale stays above zero: paintEvent divides by it.
qreal FitLabel::fitScale() const {
    const qreal needed = QFontMetricsF(font()).horizontalAdvance(text());
    const qreal room = contentsRect().width();
    if (needed <= room || needed <= 0) return 1;
    return std::max(room, 1.0) / needed;
}

QSize FitLabel::minimumSizeHint() const { return QSize(0, QLabel::minimumSizeHint().height()); }

void FitLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF area = contentsRect();
    const qreal scale = fitScale();
    p.setPen(palette().color(foregroundRole()));
    // The origin moves to the middle of the left edge before scaling, so shrunken text stays
    // centred in height.
    p.translate(area.left(), area.center().y());
    p.scale(scale, scale);
    const QFontMetricsF m(font());
    // The rectangle is given in unscaled units: 150 at 0.75 becomes 200, which covers the label
    // exactly once scaled, so right and centre alignment still hold.
    const qreal width = area.width() / scale;
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    const QRectF line(0, -m.height() / 2, width, m.height());
    p.drawText(line, int(horizontal ? horizontal : Qt::AlignLeft) | Qt::AlignVCenter, text());
}

}  // namespace sales
