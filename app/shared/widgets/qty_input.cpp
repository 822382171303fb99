/*
 * Reads typed quantities and provides the field and the round plus and minus buttons for editing
 * them. QtyInput shows value_ formatted; a finished edit is parsed and emitted through
 * valueEdited, but never stored here, so the owner must call setValue to accept it. Otherwise the
 * old value reappears.
 */
#include "shared/widgets/qty_input.h"

#include "shared/format/number_text.h"
#include "shared/format/trade_decimal.h"
#include "theme/app_colors.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QFocusEvent>
#include <QtGui/QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

std::optional<double> parseQtyText(QStringView text) {
    QString t;
    for (QChar c : text)
        if (!c.isSpace()) t += c;
    if (t.isEmpty()) return std::nullopt;
    QString sign;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        sign = t.left(1);
        t = t.mid(1);
    }
    const qsizetype point = t.indexOf(u'.');
    const QString whole = point < 0 ? t : t.left(point);
    // Commas count as thousands separators only in full groups of three: "1,234.5" gives 1234.5
    // and "1,234" gives 1234. Otherwise a comma is a decimal point, so "1,5" gives 1.5, while
    // "1,2,3" becomes "1.2.3" and is rejected below.
    static const QRegularExpression grouped(u"^[0-9]{1,3}(?:,[0-9]{3})+$"_s);
    if (grouped.match(whole).hasMatch())
        t = QString(whole).remove(u',') + (point < 0 ? QString() : t.mid(point));
    else
        t.replace(u',', u'.');
    // Only ASCII digits: a literal of another script is no quantity.
    static const QRegularExpression plain(u"^[0-9]*\\.?[0-9]*$"_s);
    if (!plain.match(t).hasMatch()) return std::nullopt;
    const std::optional<double> v = format::parseNumberLiteral(sign + t);
    if (v && !std::isfinite(*v)) return std::nullopt;
    return v;
}

QtyInput::QtyInput(double value, QWidget* parent) : QLineEdit(parent), value_(value) {
    setAlignment(Qt::AlignCenter);
    setFixedWidth(64);
    setProperty("role", u"compact"_s);
    showValue();
    connect(this, &QLineEdit::editingFinished, this, &QtyInput::commit);
}

void QtyInput::setValue(double value) {
    value_ = value;
    // Text being typed is not overwritten; commit shows the current value later.
    if (!hasFocus()) showValue();
}

void QtyInput::showValue() { setText(format::formatTradeQuantity(format::TradeValue(value_))); }

// editingFinished can come twice, on Enter and on losing focus. showValue's setText clears the
// modified flag, so the second call emits nothing.
void QtyInput::commit() {
    // A text not typed since it was shown is the value, rounded for show: nothing to commit.
    const std::optional<double> typed = isModified() ? parseQtyText(text()) : std::nullopt;
    // Unreadable text ends here too and is replaced by the current value.
    if (!typed || *typed == value_) {
        showValue();
        return;
    }
    // A slot may delete this field during the emit, so it is checked before being touched again.
    const QPointer<QtyInput> self(this);
    emit valueEdited(*typed);
    // By now the owner has answered: the new value, or the old one when it refused.
    if (self) showValue();
}

void QtyInput::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // A click places the cursor after focusIn; select once the press is done.
    if (event->reason() == Qt::MouseFocusReason)
        selectOnRelease_ = true;
    else
        selectAll();
}

void QtyInput::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    if (selectOnRelease_) {
        selectOnRelease_ = false;
        selectAll();
    }
}

QtyRoundButton::QtyRoundButton(Sign sign, QWidget* parent) : QAbstractButton(parent), sign_(sign) {
    setFixedSize(34, 34);
    setCursor(Qt::PointingHandCursor);
    // A click on the button takes no focus, so it does not by itself end editing in a focused
    // field.
    setFocusPolicy(Qt::NoFocus);
    setObjectName(sign == Sign::plus ? u"qtyPlus"_s : u"qtyMinus"_s);
}

void QtyRoundButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = sign_ == Sign::plus ? AppColors::primaryColor() : AppColors::muted();
    if (!isEnabled())
        fill = withAlpha(fill, 0.4);
    else if (isDown())
        fill = fill.darker(115);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(rect().adjusted(1, 1, -1, -1));
    QPen pen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    const QPointF c = QRectF(rect()).center();
    p.drawLine(QPointF(c.x() - 7, c.y()), QPointF(c.x() + 7, c.y()));
    if (sign_ == Sign::plus) p.drawLine(QPointF(c.x(), c.y() - 7), QPointF(c.x(), c.y() + 7));
}
