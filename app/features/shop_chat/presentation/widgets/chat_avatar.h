#pragma once
// The round avatar of a person or shop: the picture when it loads, else initials on the
// author's colour; an optional Telegram badge at the lower right.
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <optional>

class Clock;
class QPainter;
class RemoteImages;

// "?" for a blank name; the first grapheme of one word, or of the first two words, upper-cased.
QString chatInitials(const QString& name);
// The address the avatar fetches, or nothing for an absent or empty one.
bool chatAvatarFetches(const std::optional<QString>& imageUrl);

// Paints an avatar into rect (a square); a null image draws the initials. For delegates.
void paintChatAvatar(QPainter& p, const QRect& rect, const QString& name, qint64 seed, const QImage& image,
                     bool telegram);

class ChatAvatar : public QWidget {
    Q_OBJECT
public:
    ChatAvatar(Clock& clock, QString name, qint64 seed, std::optional<QString> imageUrl, int size, bool telegram,
               QWidget* parent = nullptr);

    QString initials() const { return chatInitials(name_); }
    bool showsPicture() const { return !image_.isNull(); }
    // Whether a fetch was started (never for an empty address).
    bool fetching() const { return images_ != nullptr; }
    // The badge's tooltip, also the avatar's accessibility label; empty without a badge.
    QString telegramTooltip() const;
    QRect badgeRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QString name_;
    qint64 seed_;
    std::optional<QString> imageUrl_;
    int size_;
    bool telegram_;
    RemoteImages* images_ = nullptr;
    QImage image_;
};
