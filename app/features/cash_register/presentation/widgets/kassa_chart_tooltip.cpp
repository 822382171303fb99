/*
 * Sizes, places and paints a small plate of text lines. showLines() measures the lines and moves
 * the plate; paintEvent() later draws the stored copy by the same steps. Font, padding and line
 * gaps must therefore stay equal in both, or text is cut off or leaves a gap.
 */
#include "features/cash_register/presentation/widgets/kassa_chart_tooltip.h"

#include <QtGui/QPainter>

namespace {
constexpr int kassaTipPadding = 10;
constexpr int kassaTipGap = 14;

QFont kassaTipFont(const QFont& base, bool first) {
    QFont f = base;
    f.setPixelSize(13);
    f.setWeight(first ? QFont::DemiBold : QFont::Normal);
    return f;
}
}  // namespace

KassaChartTooltip::KassaChartTooltip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("kassaChartTooltip"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void KassaChartTooltip::showLines(const QStringList& lines, QPoint at) {
    lines_ = lines;
    int width = 0;
    int height = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QFontMetrics fm(kassaTipFont(font(), i == 0));
        width = std::max(width, fm.horizontalAdvance(lines[i]));
        height += fm.height() + (i ? 2 : 4);
    }
    resize(width + 2 * kassaTipPadding, height + 2 * kassaTipPadding);
    // Right of the pointer, else left of it; never outside the parent.
    const QWidget* owner = parentWidget();
    int x = at.x() + kassaTipGap;
    // In a parent 300 wide, a plate of 120 at x = 200 would end at 334, so it goes to 200 - 14 -
    // 120 = 66.
    if (owner && x + this->width() > owner->width()) x = at.x() - kassaTipGap - this->width();
    int y = at.y() - this->height() / 2;
    if (owner) {
        // A plate larger than the parent would make the upper bound negative, which std::clamp
        // does not allow; max(0, ...) pins it to 0 instead.
        x = std::clamp(x, 0, std::max(0, owner->width() - this->width()));
        y = std::clamp(y, 0, std::max(0, owner->height() - this->height()));
    }
    move(x, y);
    raise();
    show();
    // A plate already on show with an unchanged size still needs a repaint for its new lines.
    update();
}

void KassaChartTooltip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(24, 24, 32, 225));
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    p.setPen(Qt::white);
    int y = kassaTipPadding;
    for (int i = 0; i < lines_.size(); ++i) {
        const QFont f = kassaTipFont(font(), i == 0);
        p.setFont(f);
        const QFontMetrics fm(f);
        p.drawText(QRect(kassaTipPadding, y, width() - 2 * kassaTipPadding, fm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, lines_[i]);
        y += fm.height() + (i ? 2 : 4);
    }
}
