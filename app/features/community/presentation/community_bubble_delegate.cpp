#include "features/community/presentation/community_bubble_delegate.h"

#include "features/community/community_controller.h"
#include "features/community/community_texts.h"
#include "features/community/presentation/community_glyphs.h"
#include "features/community/presentation/community_thread_model.h"
#include "shared/format/date_format.h"
#include "shared/format/grapheme.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextDocument>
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
constexpr int rowGap = 6;
constexpr int separatorHeight = 12 + 2 * 10;
constexpr int authorHeight = 22;
constexpr int menuSize = 28;
constexpr int quotePad = 6;

const CommunityMessage* messageOf(const QModelIndex& index) {
    return index.data(CommunityThreadModel::MessageRole).value<const CommunityMessage*>();
}

// The text is plain on purpose: a message's own markup is shown, never interpreted.
void prepare(QTextDocument& doc, const QString& text, int width) {
    doc.setDefaultFont(theme::uiFont(14));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc.setDefaultTextOption(option);
    doc.setDocumentMargin(0);
    doc.setPlainText(text);
    doc.setTextWidth(width);
}

int quoteHeight(const CommunityReplyRef& ref) {
    const QFontMetrics name(theme::uiFont(11, QFont::Bold));
    const QFontMetrics line(theme::uiFont(12));
    int h = 2 * quotePad;
    if (ref.authorName && !ref.authorName->isEmpty()) h += name.height() + 2;
    h += CommunityBubbleDelegate::quoteAvailable(ref) ? 2 * line.height() : line.height();
    return h;
}

}  // namespace

bool CommunityBubbleDelegate::quoteAvailable(const CommunityReplyRef& ref) {
    return !ref.hidden && ref.excerpt && !ref.excerpt->isEmpty();
}

QString CommunityBubbleDelegate::authorLabel(const CommunityMessage& m) {
    if (m.shopName && !m.shopName->isEmpty()) return *m.shopName;
    return m.authorName.value_or(QString()).trimmed();
}

QString CommunityBubbleDelegate::avatarLetter(const CommunityMessage& m) {
    const QString letter = format::firstGrapheme(m.authorName);
    return letter.isEmpty() ? u"?"_s : letter;
}

int CommunityBubbleDelegate::bubbleWidthLimit() const { return std::clamp(windowWidth_ / 2, minBubble, maxBubble); }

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
    const int limit = std::max(120, std::min(bubbleWidthLimit(), area.width() - menuSize - 4));
    const int inner = limit - 2 * padX;
    QTextDocument doc;
    prepare(doc, m->content, inner);
    int contentWidth = int(std::ceil(doc.idealWidth()));
    const QFontMetrics timeFont(theme::uiFont(10));
    if (m->createdAt) contentWidth = std::max(contentWidth, timeFont.horizontalAdvance(u"00:00"_s));
    if (!own)
        contentWidth =
            std::max(contentWidth, authorHeight + 6 +
                                       QFontMetrics(theme::uiFont(11, QFont::Bold)).horizontalAdvance(authorLabel(*m)));
    if (m->replyTo) contentWidth = std::max(contentWidth, std::min(inner, 200));
    contentWidth = std::min(contentWidth, inner);
    const int width = contentWidth + 2 * padX;

    int h = padY;
    if (!own) h += authorHeight + gapY;
    const int quoteH = m->replyTo ? quoteHeight(*m->replyTo) : 0;
    if (m->replyTo) h += quoteH + gapY;
    const int textH = int(std::ceil(doc.size().height()));
    h += textH;
    if (m->createdAt) h += gapY + timeFont.height();
    h += padY;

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
    cy += textH;
    if (m->createdAt) l.time = QRect(cx, cy + gapY, contentWidth, timeFont.height());
    const int menuX = own ? l.bubble.left() - menuSize - 2 : l.bubble.right() + 3;
    l.menu = QRect(menuX, l.bubble.top() + (l.bubble.height() - menuSize) / 2, menuSize, menuSize);
    l.height = l.bubble.bottom() + 1 + rowGap / 2 - row.top();
    return l;
}

QSize CommunityBubbleDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const CommunityBubbleLayout l = layout(QRect(0, 0, option.rect.width() > 0 ? option.rect.width() : 600, 0), index);
    return {option.rect.width(), l.height};
}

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

    QColor fill = highlighted ? withAlpha(primary, 0.22)
                  : own       ? withAlpha(primary, 0.10)
                              : withAlpha(colors.surface, 0.5);
    // Radius 14, but 4 at the bottom corner on the sender's side.
    const QRectF b = l.bubble;
    const qreal r = 14, s = 4;
    const qreal bl = own ? r : s, br = own ? s : r;
    QPainterPath path;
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

    if (!l.author.isEmpty()) {
        const QRect circle(l.author.left(), l.author.top(), authorHeight, authorHeight);
        const QImage image = m->avatarUrl && !m->avatarUrl->isEmpty() && avatar_ ? avatar_(*m->avatarUrl) : QImage();
        if (!image.isNull()) {
            QPainterPath clip;
            clip.addEllipse(circle);
            p->save();
            p->setClipPath(clip);
            p->drawImage(circle, image);
            p->restore();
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
        const QRect name = l.author.adjusted(authorHeight + 6, 0, 0, 0);
        p->drawText(name, Qt::AlignVCenter | Qt::AlignLeft,
                    QFontMetrics(p->font()).elidedText(authorLabel(*m), Qt::ElideRight, name.width()));
    }

    if (m->replyTo) {
        const CommunityReplyRef& ref = *m->replyTo;
        p->fillRect(l.quote, withAlpha(primary, 0.06));
        p->fillRect(QRect(l.quote.left(), l.quote.top(), 3, l.quote.height()), primary);
        QRect inner = l.quote.adjusted(3 + quotePad, quotePad, -quotePad, -quotePad);
        if (ref.authorName && !ref.authorName->isEmpty()) {
            p->setFont(theme::uiFont(11, QFont::Bold));
            p->setPen(primary);
            const QFontMetrics fm(p->font());
            p->drawText(QRect(inner.left(), inner.top(), inner.width(), fm.height()), Qt::AlignLeft,
                        fm.elidedText(*ref.authorName, Qt::ElideRight, inner.width()));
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
            QTextLayout tl(preview, p->font());
            tl.beginLayout();
            int y = inner.top();
            for (int i = 0; i < 2; ++i) {
                QTextLine line = tl.createLine();
                if (!line.isValid()) break;
                line.setLineWidth(inner.width());
                const QString rest = preview.mid(line.textStart());
                const QString shown = i == 1 ? fm.elidedText(rest, Qt::ElideRight, inner.width())
                                             : preview.mid(line.textStart(), line.textLength());
                p->drawText(QRect(inner.left(), y, inner.width(), fm.height()), Qt::AlignLeft, shown);
                y += fm.height();
            }
            tl.endLayout();
        }
    }

    QTextDocument doc;
    prepare(doc, m->content, l.text.width());
    p->save();
    p->translate(l.text.topLeft());
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette.setColor(QPalette::Text, colors.onSurface);
    doc.documentLayout()->draw(p, ctx);
    p->restore();

    if (!l.time.isEmpty()) {
        p->setFont(theme::uiFont(10));
        p->setPen(colors.hint);
        p->drawText(l.time, Qt::AlignRight | Qt::AlignVCenter, m->createdAt->toLocalTime().toString(u"HH:mm"_s));
    }

    p->setFont(theme::iconFont(18));
    p->setPen(colors.hint);
    p->drawText(l.menu, Qt::AlignCenter, QString(QChar(glyphs::moreHoriz)));
    p->restore();
}

}  // namespace community
