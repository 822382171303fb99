/*
 * Paints the assistant's picture in a fixed square and lets mouse events through to what lies
 * beneath. The picture is read from the resource on first use and shared by later instances;
 * painting falls back from picture to icon glyph to drawn shapes.
 */
#include "features/ai_support/presentation/ai_support_bot_image.h"

#include "features/ai_support/presentation/ai_support_glyphs.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"

#include <QtGui/QImageReader>
#include <QtGui/QPainter>

namespace {

// Decoded once at 96 px wide, whatever size it is drawn at.
QPixmap botPicture() {
    // The static keeps the first result for the whole process, a failed read included, as a null
    // pixmap.
    static const QPixmap picture = [] {
        QImageReader reader(QString::fromLatin1(AiSupportBotImage::assetPath));
        const QSize full = reader.size();
        // A 512 by 256 source is read at 96 by 48; qMax keeps a very flat one at least 1 px high.
        if (full.isValid() && full.width() > 0)
            reader.setScaledSize(QSize(96, qMax(1, full.height() * 96 / full.width())));
        return QPixmap::fromImage(reader.read());
    }();
    return picture;
}

}  // namespace

AiSupportBotImage::AiSupportBotImage(int size, QWidget* parent) : QWidget(parent), size_(size), picture_(botPicture()) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void AiSupportBotImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!picture_.isNull()) {
        p.drawPixmap(rect(), picture_);
        return;
    }
    p.setPen(AppColors::primaryColor());
    if (theme::hasIconFont()) {
        p.setFont(theme::iconFont(qMax(1, qRound(size_ * 0.6))));
        p.drawText(rect(), Qt::AlignCenter, QString(QChar(ai_support::glyphs::supportAgent)));
        return;
    }
    // Without the icon font: a head and shoulders in the same place.
    p.setBrush(AppColors::primaryColor());
    const qreal s = size_ * 0.6;
    const QRectF box(QPointF(rect().center()) - QPointF(s / 2, s / 2), QSizeF(s, s));
    p.drawEllipse(QRectF(box.center().x() - s * 0.2, box.top(), s * 0.4, s * 0.4));
    // Angles are in sixteenths of a degree, so this is the ellipse's upper half.
    p.drawChord(QRectF(box.left(), box.top() + s * 0.5, s, s), 0, 180 * 16);
}
