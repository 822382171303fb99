#pragma once
// The pictures of the auth pages, drawn by the program itself: the logos and the animal
// silhouettes of the brand panel (SVG kept in the source).
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>

class QPainter;
class QRectF;

namespace authart {

// "panda", "lion", "parrot", "canary", "zebra", "kangaroo", "turtle", "hippo".
const QStringList& animalNames();
// The silhouette's SVG, filled with colour; empty for an unknown name.
QByteArray animalSvg(const QString& name, const QColor& colour);

// The mark and the word "Bexlora", fitted into the height of rect from its left edge (centred
// when centred is set). One colour for the word; the mark's letter is cut out of its tile.
void paintLogo(QPainter& p, const QRectF& rect, const QColor& wordColour, const QColor& markColour,
               const QColor& letterColour, bool centred);
// The width the logo takes at this height.
qreal logoWidth(qreal height);

}  // namespace authart
