/*
 * Draws the round avatar of a chat author, with an optional Telegram badge. The drawing lives in a
 * free function that takes a painter, so delegates can use it without a widget; ChatAvatar calls
 * it too and adds fetching, tooltip and accessibility. Initials are drawn for as long as the image
 * is null, so a picture that is late or never comes needs no special state. The badge geometry
 * comes from one helper, which keeps the painted badge and its tooltip area together.
 */
#include "features/shop_chat/presentation/widgets/chat_avatar.h"

#include "features/shop_chat/presentation/widgets/chat_formatters.h"
#include "features/shop_chat/presentation/widgets/chat_palette.h"
#include "features/shop_chat/shop_chat_texts.h"
#include "shared/widgets/remote_images.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtCore/QTextBoundaryFinder>
#include <QtGui/QHelpEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QToolTip>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The first user-perceived character: a letter with its combining marks, a flag, a joined emoji.
QString chatFirstGrapheme(const QString& word) {
    // toNextBoundary() gives -1 when there is no further boundary; the whole word is then taken.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
    const qsizetype end = finder.toNextBoundary();
    return word.left(end > 0 ? end : word.size());
}

// In pixels. Both the badge's place and the widget's extra size rest on it.
constexpr int chatBadgeOverhang = 2;

}  // namespace

QString chatInitials(const QString& name) {
    // simplified() turns tabs and line breaks into single spaces first, so "  ali \t\n vali "
    // gives two words and "AV".
    const QStringList words = name.simplified().split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty()) return u"?"_s;
    QString initials = chatFirstGrapheme(words[0]);
    if (words.size() > 1) initials += chatFirstGrapheme(words[1]);
    return initials.toUpper();
}

bool chatAvatarFetches(const std::optional<QString>& imageUrl) { return imageUrl && !imageUrl->isEmpty(); }

namespace {

// For an avatar 40 wide the badge is 16.8 across and runs from 25.2 to 42, which is 2 beyond the
// circle on the right and at the bottom.
QRectF chatBadgeRect(const QRectF& avatar) {
    const qreal badge = avatar.width() * 0.42;
    return {avatar.right() + chatBadgeOverhang - badge, avatar.bottom() + chatBadgeOverhang - badge, badge, badge};
}

}  // namespace

void paintChatAvatar(QPainter& p, const QRect& rect, const QString& name, qint64 seed, const QImage& image,
                     bool telegram) {
    const ChatPalette palette = ChatPalette::current();
    const QRectF r(rect);
    // The painter may belong to a delegate that goes on using it, so pen, brush, font and hints
    // are put back at the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (!image.isNull()) {
        drawFilledImage(&p, r, image, r.width() / 2);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(palette.nameColor(seed));
        p.drawEllipse(r);
        p.setPen(Qt::white);
        // The letters scale with the circle, 28 giving a size of 10; the floor of 1 keeps the size
        // valid for tiny avatars.
        p.setFont(theme::uiFont(std::max(1, int(std::lround(r.width() * 0.36))), QFont::DemiBold));
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, chatInitials(name));
    }
    if (telegram) {
        const QRectF badge = chatBadgeRect(r);
        p.setPen(QPen(palette.telegramBadgeBorder(), 1.5));
        p.setBrush(AppColors::telegram());
        p.drawEllipse(badge);
        QFont glyphs = theme::iconFont(std::max(1, int(std::lround(badge.width() * 0.55))));
        p.setFont(glyphs);
        p.setPen(Qt::white);
        p.drawText(badge, Qt::AlignCenter, QString(QChar(chaticons::paperPlane)));
    }
    p.restore();
}

ChatAvatar::ChatAvatar(Clock& clock, QString name, qint64 seed, std::optional<QString> imageUrl, int size,
                       bool telegram, QWidget* parent)
    : QWidget(parent),
      name_(std::move(name)),
      seed_(seed),
      imageUrl_(std::move(imageUrl)),
      size_(size),
      telegram_(telegram) {
    // Relies on size_ and telegram_, which the initialiser list has already set.
    setFixedSize(sizeHint());
    if (telegram_) setAccessibleName(telegramTooltip());
    if (chatAvatarFetches(imageUrl_)) {
        images_ = new RemoteImages(clock, int(std::lround(size_ * 3.0)), this);
        connect(images_, &RemoteImages::arrived, this, [this](const QString& url) {
            // Only the avatar's own address matters; other arrivals are ignored.
            if (url != *imageUrl_) return;
            image_ = images_->image(url);
            update();
        });
        // Asked for after connecting, so no arrival can be missed. A null result simply leaves the
        // initials up.
        image_ = images_->image(*imageUrl_);
    }
}

QString ChatAvatar::telegramTooltip() const {
    return telegram_ ? ShopChatStrings::shop_chat_telegram_tooltip(name_) : QString();
}

QRect ChatAvatar::badgeRect() const {
    if (!telegram_) return {};
    // Rounded outwards to whole pixels, so the tooltip area covers the entire badge.
    return chatBadgeRect(QRectF(0, 0, size_, size_)).toAlignedRect();
}

QSize ChatAvatar::sizeHint() const {
    // The badge stands a little beyond the circle.
    const int extra = telegram_ ? chatBadgeOverhang + 1 : 0;
    // The badge ends 2 beyond the circle and its 1.5 wide border adds another 0.75, so 3 extra
    // pixels hold it: 43 for a size of 40, with the edge at 42.75.
    return {size_ + extra, size_ + extra};
}

void ChatAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintChatAvatar(p, QRect(0, 0, size_, size_), name_, seed_, image_, telegram_);
}

bool ChatAvatar::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The tip belongs to the badge alone; elsewhere on the avatar any open one is closed.
        if (telegram_ && badgeRect().contains(help->pos()))
            QToolTip::showText(help->globalPos(), telegramTooltip(), this, badgeRect());
        else
            QToolTip::hideText();
        return true;
    }
    if (event->type() == QEvent::LanguageChange) {
        // The accessible name is a stored copy of a translated text and has to be set again, while
        // the tooltip is worked out whenever it is asked for.
        if (telegram_) setAccessibleName(telegramTooltip());
    } else if (isThemeChange(event)) {
        update();
    }
    return QWidget::event(event);
}
