/*
 * Makes the pictures of the auth pages in code: silhouettes as SVG text, the logo with direct
 * painting. A silhouette is a stored shape wrapped in an svg element that sets its colour. The
 * list of names and the table of shapes are separate and have to be kept in step. Painting and
 * measuring the logo use the same proportions of its height, so a change to one must be made in
 * the other.
 */
#include "features/auth/presentation/auth_art.h"

#include "theme/fonts.h"

#include <QtCore/QHash>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

using namespace Qt::StringLiterals;

namespace authart {
namespace {

// Shapes on a 400 x 400 canvas; the fill is put in when the picture is asked for.
const QHash<QString, QString>& shapes() {
    // The shapes name no fill of their own, since one written here would win over the colour set
    // on the group around them.
    static const QHash<QString, QString> s{
        {u"panda"_s,
         uR"(<circle cx="200" cy="150" r="82"/><circle cx="128" cy="82" r="34"/><circle cx="272" cy="82" r="34"/>
<ellipse cx="200" cy="300" rx="120" ry="92"/><ellipse cx="104" cy="336" rx="42" ry="30"/><ellipse cx="296" cy="336" rx="42" ry="30"/>)"_s},
        {u"lion"_s,
         uR"(<circle cx="150" cy="150" r="96"/><path d="M150 240 C170 330 220 352 300 352 L340 352 C352 300 340 240 300 216 C250 190 200 200 150 240 Z"/>
<rect x="120" y="300" width="34" height="80" rx="14"/><rect x="290" y="300" width="34" height="80" rx="14"/>
<path d="M330 250 C370 230 380 200 376 170 C392 184 396 214 384 240 C372 262 352 270 336 272 Z"/>)"_s},
        {u"parrot"_s,
         uR"(<circle cx="210" cy="110" r="60"/><path d="M262 100 C300 96 318 122 304 150 C292 138 278 132 262 134 Z"/>
<path d="M160 140 C120 220 140 300 200 330 C240 300 262 220 250 150 Z"/><path d="M190 320 L170 396 L200 396 L214 322 Z"/>)"_s},
        {u"canary"_s,
         uR"(<circle cx="250" cy="140" r="56"/><path d="M300 132 L340 146 L300 158 Z"/>
<path d="M210 170 C140 170 90 230 100 290 C160 300 230 290 270 240 C290 214 270 176 210 170 Z"/><path d="M110 280 L40 330 L120 310 Z"/>)"_s},
        {u"zebra"_s,
         uR"(<path d="M250 60 L300 40 L318 80 C336 120 330 150 300 170 L300 250 L100 250 C80 250 70 230 76 210 C90 180 120 170 160 172 L250 176 Z"/>
<rect x="96" y="236" width="26" height="130" rx="10"/><rect x="140" y="236" width="26" height="130" rx="10"/>
<rect x="230" y="236" width="26" height="130" rx="10"/><rect x="272" y="236" width="26" height="130" rx="10"/>)"_s},
        {u"kangaroo"_s,
         uR"(<ellipse cx="250" cy="90" rx="34" ry="26"/><path d="M236 70 L226 28 L250 62 Z"/>
<path d="M230 110 C170 140 150 220 170 280 L240 300 C270 250 270 170 250 116 Z"/>
<path d="M170 280 C120 320 70 350 20 360 C80 370 150 350 200 300 Z"/><path d="M220 290 L300 350 L230 350 Z"/>)"_s},
        {u"turtle"_s,
         uR"(<path d="M70 260 C80 160 150 120 210 120 C270 120 340 160 350 260 Z"/><ellipse cx="370" cy="240" rx="34" ry="24"/>
<ellipse cx="110" cy="276" rx="30" ry="18"/><ellipse cx="300" cy="276" rx="30" ry="18"/><path d="M70 250 L30 262 L70 268 Z"/>)"_s},
        {u"hippo"_s,
         uR"(<ellipse cx="190" cy="230" rx="140" ry="92"/><ellipse cx="326" cy="196" rx="62" ry="50"/><circle cx="306" cy="140" r="16"/>
<rect x="90" y="280" width="40" height="80" rx="14"/><rect x="240" y="280" width="40" height="80" rx="14"/>)"_s},
    };
    return s;
}

}  // namespace

// Each name must be a key of shapes(); for one that is not, animalSvg() returns nothing and no
// silhouette is drawn.
const QStringList& animalNames() {
    static const QStringList names{u"panda"_s, u"lion"_s,     u"parrot"_s, u"canary"_s,
                                   u"zebra"_s, u"kangaroo"_s, u"turtle"_s, u"hippo"_s};
    return names;
}

QByteArray animalSvg(const QString& name, const QColor& colour) {
    const auto it = shapes().constFind(name);
    if (it == shapes().constEnd()) return {};
    // Both values go in with a single arg() call, so nothing in the shape's text is taken for a
    // place marker. QColor::name() gives #rrggbb without alpha, so a translucent colour comes out
    // solid and fading is left to the painting code.
    return (u"<svg viewBox=\"0 0 400 400\" width=\"400\" height=\"400\"><g fill=\"%1\">%2</g></svg>"_s)
        .arg(colour.name(), *it)
        .toUtf8();
}

// A square tile, a gap of 0.3 of the height and the word. A height of 36 gives 36 + 10.8 plus the
// word in size 22 (22.32 rounded).
qreal logoWidth(qreal height) {
    QFont font = theme::uiFont(qRound(height * 0.62), QFont::Bold);
    return height + height * 0.3 + QFontMetricsF(font).horizontalAdvance(u"Bexlora"_s);
}

void paintLogo(QPainter& p, const QRectF& rect, const QColor& wordColour, const QColor& markColour,
               const QColor& letterColour, bool centred) {
    const qreal h = rect.height();
    const qreal w = logoWidth(h);
    // In a rect 380 wide, a logo of 200 starts 90 from the left edge. A logo wider than the rect
    // starts to the left of it.
    const qreal x = centred ? rect.center().x() - w / 2 : rect.left();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(x, rect.top(), h, h);
    p.setPen(Qt::NoPen);
    p.setBrush(markColour);
    p.drawRoundedRect(tile, h * 0.26, h * 0.26);
    // The letter is painted over the tile, so it looks cut out only when the caller passes the
    // colour that lies behind the logo.
    p.setPen(letterColour);
    p.setFont(theme::uiFont(qRound(h * 0.6), QFont::Black));
    p.drawText(tile, Qt::AlignCenter, u"B"_s);
    p.setPen(wordColour);
    p.setFont(theme::uiFont(qRound(h * 0.62), QFont::Bold));
    // The box is as wide as the whole logo, more than the word needs, so the word is not squeezed.
    p.drawText(QRectF(tile.right() + h * 0.3, rect.top(), w, h), Qt::AlignLeft | Qt::AlignVCenter, u"Bexlora"_s);
    p.restore();
}

}  // namespace authart
