/*
 * Builds a tool button that carries its look as properties for style sheet selectors and its glyph
 * as plain text in the icon font.
 */
#include "shared/widgets/icon_button.h"

#include "theme/fonts.h"

#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;

QToolButton* iconButton(char16_t glyph, const QString& objectName, QWidget* parent, IconButtonTone tone,
                        int glyphSize) {
    auto* b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setProperty("role", u"iconButton"_s);
    // The normal tone leaves the property unset, so a selector on it matches destructive buttons
    // only.
    if (tone == IconButtonTone::destructive) b->setProperty("tone", u"destructive"_s);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(32, 32);
    b->setFont(theme::iconFont(glyphSize));
    b->setText(QString(QChar(glyph)));
    return b;
}
