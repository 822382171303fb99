#pragma once
// Paints one message of the room: the day separator above it when it starts a day, then the
// bubble (author row for others' messages, the quote, the text, the time) with its menu button
// beside it. The view asks hitAt() what a click landed on.
#include "features/community/data/community_models.h"

#include <QtCore/QHash>
#include <QtCore/QRect>
#include <QtGui/QImage>
#include <QtGui/QTextLayout>
#include <QtWidgets/QStyledItemDelegate>

#include <functional>
#include <memory>
#include <vector>

namespace community {

struct CommunityBubbleLayout {
    QRect separator;  // empty when no day starts here
    QRect bubble;
    QRect author;  // the avatar and the name; empty for own messages
    QRect quote;
    QRect text;
    int textWidth = 0;  // the width the text was laid out at
    QRect time;
    QRect menu;
    int height = 0;
};

// A message's text laid out at one width: its Markdown blocks as lines of text (bold and italic
// spans as formats, never markup read from the message) and the dividers between them.
struct CommunityMessageText {
    struct Piece {
        std::unique_ptr<QTextLayout> layout;  // none for a divider
        qreal y = 0;
    };
    std::vector<Piece> pieces;
    qreal width = 0;  // the widest line
    qreal height = 0;

    static std::shared_ptr<const CommunityMessageText> build(const QString& content, int width);
    // The text of every piece, a line break between them: what the bubble shows.
    QString shownText() const;
    void draw(QPainter* painter, const QPointF& at, const QColor& color, const QColor& divider) const;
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

    // The message's text at the bubble's inner width, kept per message while the width holds.
    std::shared_ptr<const CommunityMessageText> textOf(const CommunityMessage& m, int width) const;
    // Forgets every kept text (the thread was loaded again).
    void clearTexts() {
        texts_.clear();
        heights_.clear();
    }

private:
    int bubbleWidthLimit() const;

    struct KeptText {
        QString content;
        int width = 0;
        std::shared_ptr<const CommunityMessageText> text;
    };

    int windowWidth_ = 800;
    std::function<QImage(const QString&)> avatar_;
    mutable QHash<qint64, KeptText> texts_;
    // Row heights by message: a long thread lays all of its rows out again on every append.
    struct KeptHeight {
        int rowWidth = 0, windowWidth = 0;
        bool newDay = false, own = false;
        QString content;
        int height = 0;
    };
    mutable QHash<qint64, KeptHeight> heights_;
};

}  // namespace community
