/*
 * Measures and paints a question row. Both sizeHint() and paint() break the question into lines
 * with the same helper, font and padding, so the painted text fits the height that was reserved;
 * change them together. The compact setting alters the padding and the line limit, and with them
 * the row height, so the view has to measure its rows again after a switch.
 */
#include "features/faq/presentation/faq_row_delegate.h"

#include "features/faq/presentation/faq_list_model.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

namespace faq {

namespace {
constexpr int roomyPad = 14;
constexpr int compactPad = 8;
constexpr int box = 32;
constexpr int viewsWidth = 56;
constexpr char16_t helpGlyph = 0xe8fd;
constexpr char16_t eyeGlyph = 0xe8f4;

// With the roomy padding the left inset is 14 + 32 + 12 = 58 and the right one 14 + 56 = 70, so a
// row 400 wide leaves 272 for the question.
QRect textRect(const QRect& row, int pad) { return row.adjusted(pad + box + 12, pad, -(pad + viewsWidth), -pad); }

// Breaks the text into at most maxLines lines and reports their number through lines, which must
// not be null; empty text still counts as one, so a row keeps its height.
QString elidedLines(const QString& text, const QFont& font, int width, int maxLines, int* lines) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList out;
    const QFontMetrics fm(font);
    for (int i = 0; i < maxLines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        // The last allowed line takes all the text that is left, so the ellipsis shows that
        // something was cut.
        if (i == maxLines - 1)
            out << fm.elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
        else
            out << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    *lines = std::max(1, int(out.size()));
    // Explicit line breaks make drawText() split the question exactly where it was measured.
    return out.join(u'\n');
}
}  // namespace

int FaqRowDelegate::pad() const { return compact_ ? compactPad : roomyPad; }

QSize FaqRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QFont font = theme::uiFont(14, QFont::Medium);
    const int width = option.rect.width();
    int lines = 1;
    (void)elidedLines(index.data().toString(), font, std::max(80, textRect(QRect(0, 0, width, 0), pad()).width()),
                      maxLines(), &lines);
    // A single line lower than the box gives 32 + 2 * 14 + 1 = 61 roomy and 49 compact. The extra
    // pixel is for the separator.
    return {width, std::max(box, lines * QFontMetrics(font).height()) + 2 * pad() + 1};
}

void FaqRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QColor primary = AppColors::primaryColor();
    const ThemeColors& colors = AppTheme::colors();
    // The highlight follows the model's role, not the view's own selection state.
    const bool selected = index.data(FaqListModel::SelectedRole).toBool();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    const int pad = this->pad();
    if (selected) p->fillRect(row, withAlpha(primary, 0.08));
    const QRect boxRect(row.left() + pad, row.top() + pad, box, box);
    p->setPen(Qt::NoPen);
    p->setBrush(withAlpha(primary, 0.10));
    p->drawRoundedRect(boxRect, 8, 8);
    p->setPen(primary);
    p->setFont(theme::iconFont(18));
    p->drawText(boxRect, Qt::AlignCenter, QString(QChar(helpGlyph)));

    const QFont font = theme::uiFont(14, QFont::Medium);
    const QRect text = textRect(row, pad);
    int lines = 1;
    p->setFont(font);
    p->setPen(selected ? primary : colors.onSurface);
    const QString shown = elidedLines(index.data().toString(), font, text.width(), maxLines(), &lines);
    // A short question stands level with its icon.
    const int textHeight = lines * QFontMetrics(font).height();
    const QRect level(text.left(), std::max(text.top(), boxRect.center().y() - textHeight / 2), text.width(),
                      text.height());
    p->drawText(level, Qt::AlignLeft | Qt::AlignTop, shown);

    const QRect views(row.right() - pad - viewsWidth, row.top() + pad, viewsWidth, box);
    p->setPen(colors.hint);
    p->setFont(theme::uiFont(12));
    p->drawText(views, Qt::AlignRight | Qt::AlignVCenter,
                QString::number(index.data(FaqListModel::ViewsRole).toLongLong()));
    p->setFont(theme::iconFont(14));
    // The eye sits 4 pixels left of the number. Its offset is measured with the number's font, so
    // it moves as the count gets longer.
    p->drawText(
        views.adjusted(0, 0,
                       -QFontMetrics(theme::uiFont(12))
                               .horizontalAdvance(QString::number(index.data(FaqListModel::ViewsRole).toLongLong())) -
                           4,
                       0),
        Qt::AlignRight | Qt::AlignVCenter, QString(QChar(eyeGlyph)));
    p->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), colors.outline);
    p->restore();
}

}  // namespace faq
