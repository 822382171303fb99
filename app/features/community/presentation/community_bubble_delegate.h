#pragma once
// Paints one message of the room: the day separator above it when it starts a day, then the
// bubble (author row for others' messages, the quote, the text, the time) with its menu button
// beside it. The view asks hitAt() what a click landed on.
#include "features/community/data/community_models.h"

#include <QtCore/QHash>
#include <QtCore/QRect>
#include <QtGui/QImage>
#include <QtWidgets/QStyledItemDelegate>

#include <functional>

namespace community {

struct CommunityBubbleLayout {
    QRect separator;  // empty when no day starts here
    QRect bubble;
    QRect author;  // the avatar and the name; empty for own messages
    QRect quote;
    QRect text;
    QRect time;
    QRect menu;
    int height = 0;
};

class CommunityBubbleDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Hit { none, author, quote, menu, bubble };

    static constexpr int listPadding = 12;
    static constexpr int minBubble = 320;
    static constexpr int maxBubble = 640;

    explicit CommunityBubbleDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

    // The bubble is at most half of this, clamped to 320-640.
    void setWindowWidth(int width) { windowWidth_ = width; }
    // Avatars by address, once loaded.
    void setAvatarLookup(std::function<QImage(const QString&)> lookup) { avatar_ = std::move(lookup); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    CommunityBubbleLayout layout(const QRect& row, const QModelIndex& index) const;
    Hit hitAt(const QRect& row, const QModelIndex& index, const QPoint& pos) const;

    // What the author row shows: the shop's name when there is one, else the trimmed author name.
    static QString authorLabel(const CommunityMessage& m);
    // The avatar's letter: the trimmed name's first grapheme in upper case, or "?".
    static QString avatarLetter(const CommunityMessage& m);
    // Whether a quote can show its excerpt.
    static bool quoteAvailable(const CommunityReplyRef& ref);

private:
    int bubbleWidthLimit() const;

    int windowWidth_ = 800;
    std::function<QImage(const QString&)> avatar_;
};

}  // namespace community
