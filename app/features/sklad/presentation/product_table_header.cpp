/*
 * Draws the horizontal titles of a table from the attached model alone and keeps no state of its
 * own. titleWidth and paintSection use the same font and the same insets, so a section given the
 * reported width shows its title uncut. Without a model there is nothing to draw and the width is
 * 0.
 */
#include "features/sklad/presentation/product_table_header.h"

#include "features/sklad/presentation/product_table_model.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleOptionButton>

ProductTableHeader::ProductTableHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

QRect ProductTableHeader::checkRect(const QRect& section) {
    // The top is the centre minus half of 18. In a section at y 0 with height 40 the centre is 19,
    // so the box covers 10 to 27.
    return QRect(section.left() + 8, section.center().y() - 9, 18, 18);
}

namespace {
QFont titleFont(QFont font) {
    font.setWeight(QFont::Medium);
    return font;
}
}  // namespace

int ProductTableHeader::titleWidth(int logicalIndex) const {
    if (!model()) return 0;
    const QString title = model()->headerData(logicalIndex, Qt::Horizontal).toString();
    // The 8 and 12 are the left and right insets of paintSection, so they must change together. A
    // title 90 wide gives 111, which leaves 91 for the text after the insets.
    return QFontMetrics(titleFont(font())).horizontalAdvance(title) + 8 + 12 + 1;
}

void ProductTableHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!model()) return;
    painter->save();
    painter->fillRect(rect, palette().color(QPalette::Base));
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    if (logicalIndex == ProductTableModel::CheckColumn) {
        const QVariant state = model()->headerData(logicalIndex, Qt::Horizontal, Qt::CheckStateRole);
        QStyleOptionButton box;
        box.rect = checkRect(rect);
        // The box is on only for Qt::Checked; an invalid variant reads as 0 and draws it off.
        box.state = QStyle::State_Enabled | (state.toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, this);
    } else {
        // The same insets as the cells below, so titles stand over their values.
        const QFont font = titleFont(this->font());
        painter->setFont(font);
        painter->setPen(palette().color(QPalette::PlaceholderText));
        const int align = model()->headerData(logicalIndex, Qt::Horizontal, Qt::TextAlignmentRole).toInt();
        const QRect text = rect.adjusted(8, 0, -12, 0);
        painter->drawText(text, align,
                          QFontMetrics(font).elidedText(model()->headerData(logicalIndex, Qt::Horizontal).toString(),
                                                        Qt::ElideRight, text.width()));
    }
    painter->restore();
}
