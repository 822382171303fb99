#pragma once
// One line of text painted by a delegate in its font and colour, cut with an ellipsis where the
// rect is too narrow.
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>

inline void paintElidedText(QPainter* p, const QRect& r, const QString& text, const QFont& font, const QColor& color,
                            Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    p->setFont(font);
    p->setPen(color);
    p->drawText(r, int(align), QFontMetrics(font).elidedText(text, Qt::ElideRight, r.width()));
}
