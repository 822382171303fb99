#pragma once
// The chat's colours for the light and the dark theme, and its one text style. A palette is a
// cheap value: views make a fresh one whenever they paint or restyle, so a theme switch shows at
// once.
#include "theme/app_colors.h"

#include <QtCore/QtGlobal>
#include <QtGui/QColor>
#include <QtGui/QFont>

class ChatPalette {
public:
    explicit ChatPalette(bool dark) : dark_(dark) {}
    // The palette of the theme in force (AppColors' brightness).
    static ChatPalette current();

    bool dark() const { return dark_; }

    QColor accent() const;
    QColor accentText() const;
    QColor quoteFill() const;
    QColor inlineButton() const;
    QColor agreedChipBg() const;
    QColor agreedChipText() const;
    QColor rejectedChipText() const;
    QColor rejectedChipBg() const;

    // One of five author colours by |seed| mod 5 (a shop id; -7 and 7 match).
    QColor nameColor(qint64 seed) const;
    static int nameColorIndex(qint64 seed);

    // The fixed tones every chat view uses beside the palette.
    QColor mainText() const;
    QColor mutedText() const;
    QColor secondaryText() const;
    QColor green() const;
    QColor amberFill() const;
    QColor amberText() const;
    QColor red() const;  // amounts that raise the debt, money I owe, refusals
    QColor servicePillFill() const;
    // Behind the messages: the partner's white (light) or slate (dark) bubbles stand out on it.
    QColor backdrop() const;
    QColor telegramBadgeBorder() const;

private:
    bool dark_;
};

enum class ChatTextDecoration { none, lineThrough, underline };

// A colour, a font and the line height of 1.35 the chat's texts share.
struct ChatTextStyle {
    QColor color;
    QFont font;
    qreal lineHeight = 1.35;
};

// The chat draws in the program's UI font (no chat font is among the assets); size in logical
// pixels.
ChatTextStyle chatText(QColor color, qreal size, QFont::Weight weight = QFont::Normal,
                       ChatTextDecoration decoration = ChatTextDecoration::none);

class QWidget;
// Puts the style's font and colour on a label or any widget that draws its text with the
// palette's window text.
void applyChatText(QWidget* widget, const ChatTextStyle& style);
