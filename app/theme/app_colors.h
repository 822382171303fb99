#pragma once
// The process-wide colours that painted widgets read at paint time. The root view sets
// them for the brightness in force (AppTheme::apply does it), so nothing may cache them across a
// theme change.
#include <QtGui/QColor>

enum class Brightness { Light, Dark };

// The colour with its alpha set to `alpha` (0..1).
QColor withAlpha(QColor c, qreal alpha);

class AppColors {
public:
    static QColor primaryColor();
    static QColor red();
    static QColor errorColor();
    // Tones that mean the same in both themes: money in and success, a warning (stock running
    // out, a due date close), something awaiting the user (a pending order, no client chosen), and
    // a caution (a limit reached, a message still on its way), and the muted grey of what is
    // inactive or unknown (a placeholder, a cancelled status, a minus button).
    static QColor positive();
    static QColor warning();
    static QColor attention();
    static QColor caution();
    static QColor muted();
    // The blue of neutral information and of goods that came in (an accepted order, a supplier's
    // income), and the deep orange of goods sent back.
    static QColor info();
    static QColor returned();
    // Telegram's own blue, for what opens or shows the bot.
    static QColor telegram();

    static Brightness brightness();
    static void setBrightness(Brightness brightness);
};
