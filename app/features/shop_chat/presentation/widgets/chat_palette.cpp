/*
 * Chooses the chat's colours from one dark-or-light flag and builds the text styles the chat puts
 * on its widgets. The flag is set when the palette is constructed, so a stored palette keeps its
 * choice after a theme switch and a new one must be taken from current(). Tones read from
 * AppColors do not pass through the flag. Text takes a second path: chatText() makes a style, and
 * applyChatText() hands its font and colour to a widget.
 */
#include "features/shop_chat/presentation/widgets/chat_palette.h"

#include "theme/fonts.h"

#include <QtGui/QPalette>
#include <QtWidgets/QWidget>

#include <cmath>
#include <cstdint>

ChatPalette ChatPalette::current() { return ChatPalette(AppColors::brightness() == Brightness::Dark); }

QColor ChatPalette::accent() const { return dark_ ? QColor::fromRgba(0xFF9747FFu) : AppColors::primaryColor(); }
QColor ChatPalette::accentText() const { return dark_ ? QColor::fromRgba(0xFFB692F6u) : AppColors::primaryColor(); }
// Thins the same base colours that accent() returns, so a changed accent has to be changed here as
// well.
QColor ChatPalette::quoteFill() const {
    return dark_ ? withAlpha(QColor::fromRgba(0xFF9747FFu), 0.14) : withAlpha(AppColors::primaryColor(), 0.08);
}
QColor ChatPalette::inlineButton() const {
    return dark_ ? withAlpha(QColor::fromRgba(0xFF1F2C38u), 0.92) : withAlpha(QColor(Qt::white), 0.9);
}
QColor ChatPalette::agreedChipBg() const { return withAlpha(QColor::fromRgba(0xFF17B26Au), dark_ ? 0.18 : 0.14); }
QColor ChatPalette::agreedChipText() const {
    return dark_ ? QColor::fromRgba(0xFF47CD89u) : QColor::fromRgba(0xFF0F6E56u);
}
QColor ChatPalette::rejectedChipText() const { return dark_ ? QColor::fromRgba(0xFFF7C1C1u) : AppColors::red(); }
QColor ChatPalette::rejectedChipBg() const { return withAlpha(AppColors::errorColor(), 0.14); }

int ChatPalette::nameColorIndex(qint64 seed) {
    // The magnitude in unsigned 64 bits, so the most negative seed has one too.
    const auto magnitude =
        seed < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(seed) : static_cast<std::uint64_t>(seed);
    // The unsigned remainder lies between 0 and 4, so it can index an array directly: -7 has
    // magnitude 7 and gives 2, as 7 does. The divisor must equal the length of both tables in
    // nameColor().
    return static_cast<int>(magnitude % 5);
}

QColor ChatPalette::nameColor(qint64 seed) const {
    // Both tables share one index, so a seed keeps its position when the theme changes: seed 7
    // takes 0xFFF0997B on dark and 0xFF993C1D on light.
    static constexpr QRgb darkTones[5] = {0xFF5DCAA5u, 0xFF85B7EBu, 0xFFF0997Bu, 0xFFAFA9ECu, 0xFFED93B1u};
    static constexpr QRgb lightTones[5] = {0xFF0F6E56u, 0xFF185FA5u, 0xFF993C1Du, 0xFF534AB7u, 0xFF993556u};
    const int i = nameColorIndex(seed);
    return QColor::fromRgba(dark_ ? darkTones[i] : lightTones[i]);
}

QColor ChatPalette::mainText() const { return QColor::fromRgba(dark_ ? 0xFFECF1F6u : 0xFF101828u); }
QColor ChatPalette::mutedText() const { return QColor::fromRgba(dark_ ? 0xFF98A2B3u : 0xFF667085u); }
QColor ChatPalette::secondaryText() const { return QColor::fromRgba(dark_ ? 0xFF98A2B3u : 0xFF475467u); }
QColor ChatPalette::green() const { return QColor::fromRgba(0xFF17B26Au); }
// The first byte is the alpha, which fromRgba keeps while the plain QColor(QRgb) constructor
// ignores it. On dark, 0x33 is 51 of 255, a fill of 20 % over whatever lies behind; on light the
// fill is opaque.
QColor ChatPalette::amberFill() const { return QColor::fromRgba(dark_ ? 0x33EF9F27u : 0xFFFEF0C7u); }
QColor ChatPalette::amberText() const { return QColor::fromRgba(dark_ ? 0xFFFAC775u : 0xFF854F0Bu); }
QColor ChatPalette::red() const { return AppColors::errorColor(); }
QColor ChatPalette::servicePillFill() const { return QColor::fromRgba(dark_ ? 0x1FECF1F6u : 0x6115202Bu); }
QColor ChatPalette::backdrop() const { return QColor::fromRgba(dark_ ? 0xFF15202Bu : 0xFFF0F2F5u); }
QColor ChatPalette::telegramBadgeBorder() const { return dark_ ? QColor::fromRgba(0xFF1A2633u) : QColor(Qt::white); }

ChatTextStyle chatText(QColor color, qreal size, QFont::Weight weight, ChatTextDecoration decoration) {
    ChatTextStyle style;
    style.color = color;
    // The font takes whole pixels, and lround takes halves away from zero, so 12.5 becomes 13.
    style.font = theme::uiFont(static_cast<int>(std::lround(size)), weight);
    // Both flags are set in every case, so ChatTextDecoration::none also clears a line the base
    // font might carry.
    style.font.setStrikeOut(decoration == ChatTextDecoration::lineThrough);
    style.font.setUnderline(decoration == ChatTextDecoration::underline);
    return style;
}

void applyChatText(QWidget* widget, const ChatTextStyle& style) {
    widget->setFont(style.font);
    // Starting from the widget's own palette leaves its other roles alone. Both text roles are set
    // because labels draw with WindowText and item or edit views with Text.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, style.color);
    palette.setColor(QPalette::Text, style.color);
    widget->setPalette(palette);
}
