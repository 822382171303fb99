/*
 * Lays out and paints the chat thread's messages as bubbles. A message's content is split into
 * blocks and wrapped into a CommunityMessageText; layout() then places the separator, author,
 * quote, text, time and menu inside a row. sizeHint(), hitAt() and paint() all work from layout(),
 * so the reserved height, the clickable areas and the picture agree. Wrapped texts and row heights
 * are kept per message id and reused while the values they were computed from stay the same.
 */
#include "features/community/presentation/community_bubble_delegate.h"

#include "features/community/community_controller.h"
#include "features/community/community_texts.h"
#include "features/community/presentation/community_glyphs.h"
#include "features/community/presentation/community_thread_model.h"
#include "shared/format/date_format.h"
#include "shared/format/grapheme.h"
#include "shared/widgets/ai_answer_text.h"
#include "shared/widgets/remote_images.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>
#include <QtGui/QTextOption>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace community {

namespace {

constexpr int padX = 12;
constexpr int padY = 8;
constexpr int gapY = 4;
// Half of this gap goes above the bubble and half below it, 3 pixels each.
constexpr int rowGap = 6;
// Comes to 32: 12 for the date and 10 above and below it.
constexpr int separatorHeight = 12 + 2 * 10;
// Serves as the height of the author line and as the diameter of the avatar in it.
constexpr int authorHeight = 22;
constexpr int menuSize = 28;
constexpr int quotePad = 6;

// Gives null when the index carries no message; the callers then lay out, measure and paint
// nothing.
const CommunityMessage* messageOf(const QModelIndex& index) {
    return index.data(CommunityThreadModel::MessageRole).value<const CommunityMessage*>();
}

// Factors by which the font's height is multiplied to get the distance from one line to the next.
constexpr qreal communityParagraphLine = 1.4;
constexpr qreal communityHeadingLine = 1.35;
constexpr qreal communityGapHeight = 8;
constexpr qreal communityDividerSpace = 8;

// Has to reserve just what paint() draws, with the same fonts and gaps. With a name 14 high and
// lines of 15 this gives 12 + 16 + 30 = 58. An available excerpt gets two lines even if it fills
// one; the "unavailable" text gets one.
int quoteHeight(const CommunityReplyRef& ref) {
    const QFontMetrics name(theme::uiFont(11, QFont::Bold));
    const QFontMetrics line(theme::uiFont(12));
    int h = 2 * quotePad;
    if (ref.authorName && !ref.authorName->isEmpty()) h += name.height() + 2;
    h += CommunityBubbleDelegate::quoteAvailable(ref) ? 2 * line.height() : line.height();
    return h;
}

}  // namespace

// Stacks the blocks from top to bottom, with y as the running height. Headings and paragraphs
// become wrapped text layouts, a divider becomes a piece without a layout, and a gap adds height
// but no piece. The resulting width is that of the widest wrapped line, which may be far less than
// the width asked for.
std::shared_ptr<const CommunityMessageText> CommunityMessageText::build(const QString& content, int width) {
    auto out = std::make_shared<CommunityMessageText>();
    qreal y = 0;
    bool first = true;
    for (const AiTextBlock& block : aiAnswerBlocks(content)) {
        switch (block.kind) {
        case AiTextBlock::Kind::divider:
            // A divider takes 17 pixels in all: 8 above, 1 for the line and 8 below. The null
            // layout is how draw() and shownText() recognise it.
            y += communityDividerSpace;
            out->pieces.push_back({nullptr, y});
            y += 1 + communityDividerSpace;
            break;
        case AiTextBlock::Kind::gap: y += communityGapHeight; break;
        case AiTextBlock::Kind::heading:
        case AiTextBlock::Kind::paragraph: {
            const bool heading = block.kind == AiTextBlock::Kind::heading;
            // The extra space sets a heading off from what comes before, so a heading that opens
            // the message goes without it.
            if (heading && !first) y += 8;
            const QFont font = heading ? theme::uiFont(15, QFont::Bold) : theme::uiFont(14);
            QString text;
            QList<QTextLayout::FormatRange> formats;
            for (const AiTextSpan& span : block.spans) {
                if (span.bold || span.italic) {
                    QTextLayout::FormatRange range;
                    // The start is the length of the text so far, so it must be taken before the
                    // span is appended. After a plain "Hi " a bold "all" gets start 3 and length
                    // 3.
                    range.start = int(text.size());
                    range.length = int(span.text.size());
                    if (span.bold) range.format.setFontWeight(QFont::Bold);
                    if (span.italic) range.format.setFontItalic(true);
                    formats.push_back(range);
                }
                text += span.text;
            }
            auto layout = std::make_unique<QTextLayout>(text, font);
            QTextOption option;
            // Breaks inside a word when it is wider than the line, so a long link can't stick out
            // of the bubble.
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout->setTextOption(option);
            layout->setFormats(formats);
            // Keeps the layout data for later, as the same text is drawn again on each repaint.
            layout->setCacheEnabled(true);
            // The extra line height is split evenly above and below the letters. For a paragraph
            // font 20 high the step is 28 and the lead 4, so the lines start at 4, 32, 60 and so
            // on.
            const qreal step = QFontMetricsF(font).height() * (heading ? communityHeadingLine : communityParagraphLine);
            const qreal lead = (step - QFontMetricsF(font).height()) / 2;
            layout->beginLayout();
            qreal lineY = 0;
            for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
                line.setLineWidth(width);
                line.setPosition(QPointF(0, lineY + lead));
                // Records the width the text really fills, from which layout() shrinks the bubble
                // around short messages.
                out->width = std::max(out->width, line.naturalTextWidth());
                lineY += step;
            }
            layout->endLayout();
            out->pieces.push_back({std::move(layout), y});
            y += lineY + (heading ? 2 : 0);
            break;
        }
        }
        first = false;
    }
    out->height = y;
    return out;
}

// Gives the text as it is shown, one line per piece, with a divider written as "---". Gaps leave
// no trace, since they have no piece.
QString CommunityMessageText::shownText() const {
    QStringList lines;
    for (const Piece& piece : pieces) lines << (piece.layout ? piece.layout->text() : u"---"_s);
    return lines.join(u'\n');
}

void CommunityMessageText::draw(QPainter* p, const QPointF& at, const QColor& color, const QColor& divider) const {
    p->save();
    p->setPen(color);
    for (const Piece& piece : pieces) {
        if (piece.layout) {
            piece.layout->draw(p, at + QPointF(0, piece.y));
        } else {
            // The divider is as wide as the widest line but at least 24, so a message made of
            // dividers alone still shows them.
            p->fillRect(QRectF(at.x(), at.y() + piece.y, std::max<qreal>(width, 24), 1), divider);
        }
    }
    p->restore();
}

// Reuses the kept text only if both width and content match, so an edited message or a resized
// window wraps anew. There is one entry per message, and a new width replaces the old one. The
// shared pointer keeps a returned text alive after its entry is replaced.
std::shared_ptr<const CommunityMessageText> CommunityBubbleDelegate::textOf(const CommunityMessage& m,
                                                                            int width) const {
    auto it = texts_.find(m.id);
    if (it != texts_.end() && it->width == width && it->content == m.content) return it->text;
    KeptText kept{m.content, width, CommunityMessageText::build(m.content, width)};
    return texts_.insert(m.id, std::move(kept))->text;
}

// Decides between excerpt and "unavailable" text for both quoteHeight() and paint(), which keeps
// the reserved height and the drawing in step.
bool CommunityBubbleDelegate::quoteAvailable(const CommunityReplyRef& ref) {
    return !ref.hidden && ref.excerpt && !ref.excerpt->isEmpty();
}

// A shop's name takes the place of the author's. Without either, the label is empty.
QString CommunityBubbleDelegate::authorLabel(const CommunityMessage& m) {
    if (m.shopName && !m.shopName->isEmpty()) return *m.shopName;
    return m.authorName.value_or(QString()).trimmed();
}

// Takes the letter from the author's name even where the label shows the shop. A whole grapheme is
// used, so a letter made of several code points isn't cut apart.
QString CommunityBubbleDelegate::avatarLetter(const CommunityMessage& m) {
    const QString letter = format::firstGrapheme(m.authorName);
    return letter.isEmpty() ? u"?"_s : letter;
}

// Half the window's width, held between minBubble and maxBubble.
int CommunityBubbleDelegate::bubbleWidthLimit() const { return std::clamp(windowWidth_ / 2, minBubble, maxBubble); }

// Works out the rectangles of one row. Only the row's position and width are used, never its
// height, which lets sizeHint() pass a rectangle of height 0 to learn the height. Parts that a
// message lacks stay empty, and callers test for that.
CommunityBubbleLayout CommunityBubbleDelegate::layout(const QRect& row, const QModelIndex& index) const {
    CommunityBubbleLayout l;
    const CommunityMessage* m = messageOf(index);
    if (!m) return l;
    const bool own = index.data(CommunityThreadModel::OwnRole).toBool();
    const bool newDay = index.data(CommunityThreadModel::NewDayRole).toBool();
    const QRect area = row.adjusted(listPadding, 0, -listPadding, 0);
    int y = row.top();
    if (newDay) {
        l.separator = QRect(area.left(), y, area.width(), separatorHeight);
        y += separatorHeight;
    }
    // Leaves room beside the bubble for the menu button and 4 pixels. In an area 300 wide the
    // limit is at most 268, which gives 244 for the content. The floor of 120 wins in very narrow
    // rows and keeps the wrapping width at 96 or more.
    const int limit = std::max(120, std::min(bubbleWidthLimit(), area.width() - menuSize - 4));
    const int inner = limit - 2 * padX;
    const std::shared_ptr<const CommunityMessageText> text = textOf(*m, inner);
    // The content starts at the width of the text and grows for whatever else must fit: the time,
    // the author line and a quote, which asks for 200 if there is that much. The cap at inner
    // comes last, so a long author name is elided and not allowed to widen the bubble.
    int contentWidth = int(std::ceil(text->width));
    const QFontMetrics timeFont(theme::uiFont(10));
    if (m->createdAt) contentWidth = std::max(contentWidth, timeFont.horizontalAdvance(u"00:00"_s));
    if (!own)
        contentWidth =
            std::max(contentWidth, authorHeight + 6 +
                                       QFontMetrics(theme::uiFont(11, QFont::Bold)).horizontalAdvance(authorLabel(*m)));
    if (m->replyTo) contentWidth = std::max(contentWidth, std::min(inner, 200));
    contentWidth = std::min(contentWidth, inner);
    const int width = contentWidth + 2 * padX;

    // This sum and the placing with cy below must go through the same parts with the same gaps. An
    // own message with text 20 high and a time of 12 gives 8 + 20 + 4 + 12 + 8 = 52.
    int h = padY;
    if (!own) h += authorHeight + gapY;
    const int quoteH = m->replyTo ? quoteHeight(*m->replyTo) : 0;
    if (m->replyTo) h += quoteH + gapY;
    const int textH = int(std::ceil(text->height));
    h += textH;
    if (m->createdAt) h += gapY + timeFont.height();
    h += padY;

    // QRect::right() is the last pixel inside, so the + 1 makes an own bubble end exactly at the
    // area's right edge.
    const int left = own ? area.right() - width + 1 : area.left();
    l.bubble = QRect(left, y + rowGap / 2, width, h);
    int cy = l.bubble.top() + padY;
    const int cx = l.bubble.left() + padX;
    if (!own) {
        l.author = QRect(cx, cy, contentWidth, authorHeight);
        cy += authorHeight + gapY;
    }
    if (m->replyTo) {
        l.quote = QRect(cx, cy, contentWidth, quoteH);
        cy += quoteH + gapY;
    }
    l.text = QRect(cx, cy, contentWidth, textH);
    // Passes on the width the text was wrapped at, not the narrower contentWidth. paint() asks
    // textOf() with it and so finds the kept text; another width would wrap it again and replace
    // the entry.
    l.textWidth = inner;
    cy += textH;
    if (m->createdAt) l.time = QRect(cx, cy + gapY, contentWidth, timeFont.height());
    // The menu sits on the side facing the middle of the thread, left of an own bubble and right
    // of another's, with 2 pixels between.
    const int menuX = own ? l.bubble.left() - menuSize - 2 : l.bubble.right() + 3;
    l.menu = QRect(menuX, l.bubble.top() + (l.bubble.height() - menuSize) / 2, menuSize, menuSize);
    // Counted from the row's top, so a separator is included. A bubble 52 high without one starts
    // at 3 and ends at 54, which gives 54 + 1 + 3 = 58.
    l.height = l.bubble.bottom() + 1 + rowGap / 2 - row.top();
    return l;
}

QSize CommunityBubbleDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // A view may ask before it has given the option a width; 600 then stands in for measuring,
    // while the returned width stays the option's own.
    const int rowWidth = option.rect.width() > 0 ? option.rect.width() : 600;
    const CommunityMessage* m = messageOf(index);
    if (!m) return {option.rect.width(), 0};
    const bool newDay = index.data(CommunityThreadModel::NewDayRole).toBool();
    const bool own = index.data(CommunityThreadModel::OwnRole).toBool();
    auto it = heights_.find(m->id);
    // The height is computed again when the row or window width, the day separator, the side or
    // the content has changed. The window width counts because it sets the bubble's limit even if
    // the row stays as it was.
    if (it == heights_.end() || it->rowWidth != rowWidth || it->windowWidth != windowWidth_ || it->newDay != newDay ||
        it->own != own || it->content != m->content) {
        const CommunityBubbleLayout l = layout(QRect(0, 0, rowWidth, 0), index);
        it = heights_.insert(m->id, {rowWidth, windowWidth_, newDay, own, m->content, l.height});
    }
    return {option.rect.width(), it->height};
}

// The order matters: author and quote lie inside the bubble, so they must be tested before it or
// they would never be hit. A point in the row but outside these areas, such as on the separator,
// gives none.
CommunityBubbleDelegate::Hit CommunityBubbleDelegate::hitAt(const QRect& row, const QModelIndex& index,
                                                            const QPoint& pos) const {
    const CommunityBubbleLayout l = layout(row, index);
    if (l.menu.contains(pos)) return Hit::menu;
    if (!l.author.isEmpty() && l.author.contains(pos)) return Hit::author;
    if (!l.quote.isEmpty() && l.quote.contains(pos)) return Hit::quote;
    if (l.bubble.contains(pos)) return Hit::bubble;
    return Hit::none;
}

void CommunityBubbleDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const CommunityMessage* m = messageOf(index);
    if (!m) return;
    const ThemeColors& colors = AppTheme::colors();
    const QColor primary = AppColors::primaryColor();
    const bool own = index.data(CommunityThreadModel::OwnRole).toBool();
    const bool highlighted = index.data(CommunityThreadModel::HighlightRole).toBool();
    const CommunityBubbleLayout l = layout(option.rect, index);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);

    if (!l.separator.isEmpty()) {
        p->setFont(theme::uiFont(12));
        p->setPen(colors.hint);
        p->drawText(l.separator, Qt::AlignCenter, format::formatDate(m->createdAt));
    }

    // The highlight comes first, so a highlighted message looks the same whether it is the user's
    // own or not.
    QColor fill = highlighted ? withAlpha(primary, 0.22)
                  : own       ? withAlpha(primary, 0.10)
                              : withAlpha(colors.surface, 0.5);
    // Radius 14, but 4 at the bottom corner on the sender's side.
    const QRectF b = l.bubble;
    const qreal r = 14, s = 4;
    const qreal bl = own ? r : s, br = own ? s : r;
    QPainterPath path;
    // Runs clockwise from the top left, with the true corner as the control point of each curve.
    // Only the two bottom radii depend on the side.
    path.moveTo(b.left() + r, b.top());
    path.lineTo(b.right() - r, b.top());
    path.quadTo(b.right(), b.top(), b.right(), b.top() + r);
    path.lineTo(b.right(), b.bottom() - br);
    path.quadTo(b.right(), b.bottom(), b.right() - br, b.bottom());
    path.lineTo(b.left() + bl, b.bottom());
    path.quadTo(b.left(), b.bottom(), b.left(), b.bottom() - bl);
    path.lineTo(b.left(), b.top() + r);
    path.quadTo(b.left(), b.top(), b.left() + r, b.top());
    p->fillPath(path, fill);
    if (!own && !highlighted) {
        // The theme has no darker container: a hairline keeps the bubble apart from the thread.
        QColor border = colors.outline;
        border.setAlphaF(border.alphaF() * 0.8);
        p->strokePath(path, QPen(border, 1));
    }

    if (!l.author.isEmpty()) {
        const QRect circle(l.author.left(), l.author.top(), authorHeight, authorHeight);
        // Falls back to the letter on a tinted circle if there is no address, no avatar_ callback,
        // or no image from it yet.
        const QImage image = m->avatarUrl && !m->avatarUrl->isEmpty() && avatar_ ? avatar_(*m->avatarUrl) : QImage();
        if (!image.isNull()) {
            drawFilledImage(p, circle, image, authorHeight / 2.0);
        } else {
            p->setPen(Qt::NoPen);
            p->setBrush(withAlpha(primary, 0.15));
            p->drawEllipse(circle);
            p->setPen(primary);
            p->setFont(theme::uiFont(11, QFont::Bold));
            p->drawText(circle, Qt::AlignCenter, avatarLetter(*m));
        }
        p->setFont(theme::uiFont(11, QFont::Bold));
        p->setPen(primary);
        // Starts after the circle and a gap of 6, the same amount that layout() added to the
        // label's width.
        const QRect name = l.author.adjusted(authorHeight + 6, 0, 0, 0);
        p->drawText(name, Qt::AlignVCenter | Qt::AlignLeft,
                    QFontMetrics(p->font()).elidedText(authorLabel(*m), Qt::ElideRight, name.width()));
    }

    if (m->replyTo) {
        const CommunityReplyRef& ref = *m->replyTo;
        p->fillRect(l.quote, withAlpha(primary, 0.06));
        p->fillRect(QRect(l.quote.left(), l.quote.top(), 3, l.quote.height()), primary);
        // Leaves room for the 3-pixel bar at the left on top of the padding.
        QRect inner = l.quote.adjusted(3 + quotePad, quotePad, -quotePad, -quotePad);
        if (ref.authorName && !ref.authorName->isEmpty()) {
            p->setFont(theme::uiFont(11, QFont::Bold));
            p->setPen(primary);
            const QFontMetrics fm(p->font());
            p->drawText(QRect(inner.left(), inner.top(), inner.width(), fm.height()), Qt::AlignLeft,
                        fm.elidedText(*ref.authorName, Qt::ElideRight, inner.width()));
            // The name's height plus 2 is what quoteHeight() added for it, so the excerpt's two
            // lines still fit below.
            inner.setTop(inner.top() + fm.height() + 2);
        }
        p->setFont(theme::uiFont(12));
        p->setPen(colors.hint);
        const QFontMetrics fm(p->font());
        if (!quoteAvailable(ref)) {
            p->drawText(inner, Qt::AlignLeft, comL().quoteUnavailable());
        } else {
            // Two lines at most, the second elided.
            const QString preview = communityPlainPreview(*ref.excerpt);
            // This layout only finds where the lines break; the words are drawn as plain strings
            // below, one font height apart.
            QTextLayout tl(preview, p->font());
            tl.beginLayout();
            int y = inner.top();
            for (int i = 0; i < 2; ++i) {
                QTextLine line = tl.createLine();
                if (!line.isValid()) break;
                line.setLineWidth(inner.width());
                const QString rest = preview.mid(line.textStart());
                // The second line takes the whole rest of the preview and not just its own
                // stretch. If a third line would follow, the text is then too wide and ends in an
                // ellipsis; otherwise it fits and is drawn unchanged.
                const QString shown = i == 1 ? fm.elidedText(rest, Qt::ElideRight, inner.width())
                                             : preview.mid(line.textStart(), line.textLength());
                p->drawText(QRect(inner.left(), y, inner.width(), fm.height()), Qt::AlignLeft, shown);
                y += fm.height();
            }
            tl.endLayout();
        }
    }

    textOf(*m, l.textWidth)->draw(p, l.text.topLeft(), colors.onSurface, colors.outline);

    if (!l.time.isEmpty()) {
        p->setFont(theme::uiFont(10));
        p->setPen(colors.hint);
        // Reading createdAt here needs no check of its own, because layout() sets the time's
        // rectangle only for a message that has one.
        p->drawText(l.time, Qt::AlignRight | Qt::AlignVCenter, m->createdAt->toLocalTime().toString(u"HH:mm"_s));
    }

    // The menu sign is a glyph of the icon font, centred in the rectangle that hitAt() tests for
    // the menu.
    p->setFont(theme::iconFont(18));
    p->setPen(colors.hint);
    p->drawText(l.menu, Qt::AlignCenter, QString(QChar(glyphs::moreHoriz)));
    p->restore();
}

}  // namespace community
