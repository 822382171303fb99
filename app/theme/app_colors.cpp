/*
 * Keeps one process-wide light or dark flag, which setBrightness() writes and brightness() and the
 * theme-dependent colours read on each call; the remaining colours are constants. The flag starts
 * light and is atomic, so a read on another thread is no data race.
 */
#include "theme/app_colors.h"

#include <atomic>

namespace {
std::atomic<bool> dark{false};
}

QColor AppColors::primaryColor() { return dark ? QColor(0xB9A8FF) : QColor(0x6938EF); }
QColor AppColors::red() { return dark ? QColor(0xFF7B72) : QColor(0xB42318); }
QColor AppColors::errorColor() { return dark ? QColor(0xFF7B72) : QColor(0xF04438); }
QColor AppColors::positive() { return QColor(0x17B26A); }
QColor AppColors::warning() { return QColor(0xF79009); }
QColor AppColors::attention() { return QColor(0xFF9800); }
QColor AppColors::caution() { return QColor(0xFB8C00); }
QColor AppColors::muted() { return QColor(0x868686); }
QColor AppColors::info() { return QColor(0x2F80ED); }
QColor AppColors::returned() { return QColor(0xEF6C00); }
QColor AppColors::telegram() { return QColor(0x0088CC); }

Brightness AppColors::brightness() { return dark ? Brightness::Dark : Brightness::Light; }
void AppColors::setBrightness(Brightness brightness) { dark = brightness == Brightness::Dark; }

QColor withAlpha(QColor c, qreal alpha) {
    // c is a copy, so the caller's colour keeps its own alpha.
    c.setAlphaF(alpha);
    return c;
}
