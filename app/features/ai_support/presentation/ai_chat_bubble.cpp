/*
 * Lays out and paints the rows of the assistant's thread and turns clicks and keys into signals.
 * Size, paint and click requests go through layoutAt to layoutFor, which reuses a kept layout or
 * has build make one, so what is painted is also what is hit. Layout rectangles are in row
 * coordinates: paint shifts the painter to the row's corner, and editorEvent takes that corner off
 * the click. build measures with the same fonts and strings that paint draws with, so a change to
 * one needs the same change in the other. Clicks end in firePaintedAction, which emits the
 * signals.
 */
#include "features/ai_support/presentation/ai_chat_bubble.h"

#include "features/ai_support/ai_support_texts.h"
#include "features/ai_support/presentation/ai_support_glyphs.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/ai_answer_text.h"
#include "shared/widgets/feedback.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QFileInfo>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImageReader>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextOption>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace ai_support {

// Only UZS gets a localized word; another currency is shown by its code. In Uzbek, 1500 UZS reads
// "1 500 so'm", while 2500.5 USD keeps "USD".
QString aiMoneyText(double amount, const QString& currency) {
    const QString unit = currency == u"UZS" ? l10n::tr(u"сум", u"so'm") : currency;
    return format::formatMoney(amount) + u' ' + unit;
}

// The source picks the wording, and one not named here falls through to the free text: a scan with
// source "promo" reads as free. For a quota charge the remaining count is optional, so a missing
// count gets its own wording instead of being shown as zero left.
QString describeAiCharge(const AiCharge& charge) {
    const QString label = charge.isScan() ? l10n::tr(u"AI-скан", u"AI skan") : l10n::tr(u"AI-импорт", u"AI import");
    if (charge.source == u"first_free") return ai_support_texts::chargeFirstFree(label);
    if (charge.source == u"quota")
        return charge.quotaLeft ? ai_support_texts::chargeQuotaLeft(label, charge.units, *charge.quotaLeft)
                                : ai_support_texts::chargeQuota(label, charge.units);
    if (charge.source == u"wallet")
        return ai_support_texts::chargeWallet(label, charge.units, aiMoneyText(charge.amount, charge.currency));
    return ai_support_texts::chargeFree(label);
}

// The share of the room wins over the lower clamp, so a bubble can be narrower than 320. A window
// of 1000 with 400 available gives min(500, 340) = 340; a window of 2000 with 1000 available gives
// min(680, 850) = 680.
int aiBubbleMaxWidth(int windowWidth, int available) {
    return std::min(std::clamp(windowWidth / 2, 320, 680), int(available * 0.85));
}

namespace {

constexpr int padX = 12, padY = 10, gap = 4;  // inside a bubble
constexpr int sideMargin = 12, rowGap = 8;    // around the rows
constexpr int chipGap = 8, chipPadX = 12, chipPadY = 6;
constexpr int iconGap = 4;

QFont tagFont(int px, int weight) { return theme::uiFont(px, QFont::Weight(weight)); }

QString newTagText() { return l10n::tr(u"Новое", u"Yangi"); }
QString operatorText() { return l10n::tr(u"Оператор", u"Operator"); }
// The glyph is part of the string, so build measures exactly what paint draws, with or without the
// icon font.
QString retryLabel() {
    const QString label = l10n::tr(u"Попробуйте снова", u"Qaytadan urinib ko'ring");
    return theme::hasIconFont() ? QString(QChar(icons::refresh)) + u"  "_s + label : label;
}
// Shared by build and paint for the same reason as the retry label: a chip's width comes from this
// whole string, glyph included.
QString chipText(const AiChatAction& a) {
    const QString glyph = theme::hasIconFont()
                              ? QString(QChar(a.isReviewImport() ? icons::factCheck : glyphs::arrowForward)) + u"  "_s
                              : QString();
    return glyph + a.label;
}
// The font's height serves as the width of the glyph's cell, with the gap added. Without an icon
// font the result is 0, so texts start at the left edge and no empty space is reserved.
int iconWidth(int px) { return theme::hasIconFont() ? QFontMetrics(theme::iconFont(px)).height() + iconGap : 0; }

// The room for rows: the view's viewport, and the window around it.
std::pair<int, int> widthsOf(const QStyleOptionViewItem& option) {
    // The row's own rectangle is only the fallback for a widget that is not a scroll area.
    int row = option.rect.width();
    int window = row;
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(option.widget)) {
        // Taking the viewport's width gives sizeHint and paint the same number whatever rectangle
        // their options carry, so both get the same layout.
        row = area->viewport()->width();
        window = area->window() ? area->window()->width() : row;
    }
    return {row, window};
}

// Failure is tested first, so a failed message is red whoever sent it. Failed and user bubbles are
// plain tints; only the remaining kind has an outline, at half the theme's own opacity.
void drawBubble(QPainter* p, const QRect& rect, bool user, bool failed) {
    const ThemeColors& c = AppTheme::colors();
    QColor fill;
    QPen pen(Qt::NoPen);
    if (failed) {
        fill = AppColors::red();
        fill.setAlphaF(0.08);
    } else if (user) {
        fill = c.primary;
        fill.setAlphaF(0.12);
    } else {
        fill = c.surface;
        QColor border = c.outline;
        border.setAlphaF(border.alphaF() * 0.5);
        pen = QPen(border, 1);
    }
    // Radius 14 everywhere but the lower corner on the speaker's side.
    const QRectF r = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal big = 14, small = 4;
    // The tail corner has radius 4: bottom right for the user, bottom left for the others.
    const qreal bl = user ? big : small, br = user ? small : big;
    QPainterPath path;
    // The outline runs clockwise from the top left; each quadTo uses the square corner as its
    // control point, which rounds it.
    path.moveTo(r.left() + big, r.top());
    path.lineTo(r.right() - big, r.top());
    path.quadTo(r.right(), r.top(), r.right(), r.top() + big);
    path.lineTo(r.right(), r.bottom() - br);
    path.quadTo(r.right(), r.bottom(), r.right() - br, r.bottom());
    path.lineTo(r.left() + bl, r.bottom());
    path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - bl);
    path.lineTo(r.left(), r.top() + big);
    path.quadTo(r.left(), r.top(), r.left() + big, r.top());
    p->setPen(pen);
    p->setBrush(fill);
    p->drawPath(path);
}

// A glyph and a text on one line (the text may wrap within rect).
void drawIconLine(QPainter* p, const QRect& rect, char16_t glyph, const QString& text, const QFont& font,
                  const QColor& color, int flags = Qt::TextSingleLine) {
    p->setPen(color);
    int x = rect.left();
    if (theme::hasIconFont()) {
        p->setFont(theme::iconFont(14));
        // Glyph and text are both aligned to the top, so the glyph stays beside the first line
        // when the text wraps.
        p->drawText(QRect(x, rect.top(), iconWidth(14), rect.height()), int(Qt::AlignLeft | Qt::AlignTop),
                    QString(QChar(glyph)));
        x += iconWidth(14);
    }
    p->setFont(font);
    // QRect::right() is left + width - 1, hence the + 1. With left 12, width 100 and 20 taken by
    // the icon, the text gets 111 - 32 + 1 = 80.
    p->drawText(QRect(x, rect.top(), rect.right() - x + 1, rect.height()), int(Qt::AlignLeft | Qt::AlignTop) | flags,
                text);
}

// Gives a 180 pixel wide thumbnail with rounded corners, or a null pixmap when the file can't be
// read, which build takes as no picture. Large files are decoded at 400 wide first to save memory,
// then scaled smoothly: 2000×1000 becomes 400×200, then 180×90.
QPixmap roundedPicture(const QString& path) {
    QImageReader reader(path);
    const QSize full = reader.size();
    if (full.isValid() && full.width() > 400) reader.setScaledSize(QSize(400, full.height() * 400 / full.width()));
    const QImage image = reader.read();
    if (image.isNull()) return {};
    const QImage shown = image.scaledToWidth(180, Qt::SmoothTransformation);
    QPixmap rounded(shown.size());
    // A new pixmap's contents are undefined, so it is cleared first; the corners outside the clip
    // then stay transparent.
    rounded.fill(Qt::transparent);
    QPainter p(&rounded);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rounded.rect()), 8, 8);
    p.setClipPath(clip);
    p.drawImage(0, 0, shown);
    return rounded;
}

}  // namespace

AiThreadDelegate::AiThreadDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

// Kept layouts stay valid: build sizes the divider from the font alone, and paint measures this
// text when it draws.
void AiThreadDelegate::setDividerText(const QString& text) { dividerText_ = text; }

// The flag is not part of what layoutFor compares, yet chips change a bubble's width and height,
// so the kept layouts must go when it flips. The delegate emits nothing here; the view has to ask
// for sizes again.
void AiThreadDelegate::setActionsShown(bool shown) {
    if (shown == actionsShown_) return;
    actionsShown_ = shown;
    cache_.clear();
}

// Keeps one layout per message, for the last width asked. The reference stays good until that
// message is rebuilt or the cache is cleared; adding other messages doesn't move it. Dividers have
// no message to serve as a key, so they share one slot that the next divider overwrites.
const AiBubbleLayout& AiThreadDelegate::layoutFor(const AiThreadEntry& entry, int rowWidth, int windowWidth) const {
    if (entry.isDivider()) {
        divider_ = build(entry, rowWidth, windowWidth);
        return divider_;
    }
    // The key is the message's address. The kept entry holds the message too, so another message
    // can't take over that address while the entry exists.
    auto it = cache_.find(entry.message.get());
    if (it != cache_.end() && it->second.isNew == entry.isNew && it->second.rowWidth == rowWidth &&
        it->second.windowWidth == windowWidth)
        return it->second.layout;
    Kept kept{entry.message, entry.isNew, rowWidth, windowWidth, build(entry, rowWidth, windowWidth)};
    // Replaces a stale layout of the same message as well as adding a new one.
    return cache_.insert_or_assign(entry.message.get(), std::move(kept)).first->second.layout;
}

// Works in three passes: find the width the parts would like, stack them from the top in bubble
// coordinates, then shift everything into the row. The chosen width must be final before the text
// is wrapped, because the text's height and all that stands below it depend on it.
AiBubbleLayout AiThreadDelegate::build(const AiThreadEntry& entry, int rowWidth, int windowWidth) const {
    AiBubbleLayout out;
    if (entry.isDivider()) {
        // With a font height of 15, h is 23 and the row 31; the text starts at 8 and ends at 23,
        // which leaves 8 above and below.
        const int h = QFontMetrics(tagFont(12, 600)).height() + 8;
        out.size = QSize(rowWidth, h + rowGap);
        out.content = QRect(sideMargin, rowGap / 2 + 4, std::max(0, rowWidth - 2 * sideMargin), h - 8);
        return out;
    }
    const ChatMessage& m = *entry.message;
    const bool user = m.role == ChatRole::user;
    const ThemeColors& c = AppTheme::colors();
    // The floor of 200 keeps the widths positive in a very narrow view: the bubble may then take
    // 170, and its inside 146.
    const int room = std::max(rowWidth - 2 * sideMargin, 200);
    const int most = aiBubbleMaxWidth(windowWidth, room);
    const int innerMost = most - 2 * padX;

    // The text, first unwrapped to learn how wide it wants to be.
    auto doc = std::make_shared<QTextDocument>();
    // Qt's default document margin would shift the text inside the content rectangle and add to
    // its height.
    doc->setDocumentMargin(0);
    doc->setDefaultFont(theme::uiFont(14));
    if (user) {
        // The wrap mode lets a long unbroken word split instead of running out of the bubble.
        QTextOption opt;
        opt.setAlignment(Qt::AlignRight);
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        doc->setDefaultTextOption(opt);
        // Plain text keeps any tags or Markdown the user typed as they were.
        doc->setPlainText(m.content);
    } else {
        // The colours are handed over at build time, so a kept layout holds those of the theme it
        // was built under until clear() drops it.
        const QColor color = m.failed ? AppColors::red() : c.onSurface;
        doc->setHtml(aiAnswerHtml(aiAnswerBlocks(m.content), color, c.outline));
    }
    // Rounded up, since a fraction of a pixel too little would wrap the last word.
    int natural = int(std::ceil(doc->idealWidth()));

    const QFontMetrics tagFm(tagFont(11, 600)), opFm(tagFont(12, 600)), hintFm(tagFont(12, 400)),
        chipFm(tagFont(13, QFont::DemiBold)), chargeFm(tagFont(11, 400)), retryFm(theme::uiFont(14));
    const int iconW = iconWidth(14);
    if (entry.isNew) natural = std::max(natural, iconW + tagFm.horizontalAdvance(newTagText()));
    if (m.role == ChatRole::operator_) natural = std::max(natural, iconW + opFm.horizontalAdvance(operatorText()));
    // The file is read only while building; paint uses the kept pixmap and never touches the disk.
    // A file that has gone leaves the picture null, and no room is reserved.
    if (m.imagePath && QFileInfo::exists(*m.imagePath)) out.picture = roundedPicture(*m.imagePath);
    if (!out.picture.isNull()) natural = std::max(natural, out.picture.width());
    if (m.attachmentName) {
        out.attachmentText = hintFm.elidedText(*m.attachmentName, Qt::ElideRight, 240);
        natural = std::max(natural, iconW + std::min(260, hintFm.horizontalAdvance(out.attachmentText)));
    }
    // paintedActions tests the same condition; the two must agree, or the keys would offer a retry
    // that isn't drawn.
    const bool retry = m.failed && m.retryText;
    const QSize retrySize(retryFm.horizontalAdvance(retryLabel()) + 12, retryFm.height() + 8);
    if (retry) natural = std::max(natural, retrySize.width());
    const bool chips = actionsShown_ && !m.actions.isEmpty();
    if (!m.charges.isEmpty()) {
        QStringList parts;
        for (const AiCharge& charge : m.charges) parts << describeAiCharge(charge);
        out.chargesText = parts.join(u" · "_s);
    }
    // Chips and charges wrap, so a short answer would squeeze them into a narrow column; they take
    // the full width instead. In a 720 pixel row and window, most is 360 and innerMost 336.
    if (chips || !out.chargesText.isEmpty()) natural = innerMost;
    const int inner = std::min(innerMost, natural);
    const int width = inner + 2 * padX;

    // Top to bottom, in the bubble's coordinates first.
    const Qt::Alignment side = user ? Qt::AlignRight : Qt::AlignLeft;
    auto placeLine = [&](int w, int h, int y) {
        const int x = side == Qt::AlignRight ? padX + inner - w : padX;
        return QRect(x, y, w, h);
    };
    int y = padY;
    // QRect::bottom() is the last row inside, hence the + 1. A 15 pixel part at y 10 has bottom
    // 24, so the next part starts at 29.
    auto next = [&](const QRect& r) { y = r.bottom() + 1 + gap; };
    if (entry.isNew) {
        out.newTag = placeLine(iconW + tagFm.horizontalAdvance(newTagText()), tagFm.height(), y);
        next(out.newTag);
    }
    if (m.role == ChatRole::operator_) {
        out.operatorTag = placeLine(iconW + opFm.horizontalAdvance(operatorText()), opFm.height(), y);
        next(out.operatorTag);
    }
    if (!out.picture.isNull()) {
        out.image = placeLine(out.picture.width(), out.picture.height(), y);
        next(out.image);
    }
    if (m.attachmentName) {
        out.attachment =
            placeLine(iconW + std::min(260, hintFm.horizontalAdvance(out.attachmentText)), hintFm.height(), y);
        next(out.attachment);
    }
    // The width has to be set before the size is read, as wrapping decides the height.
    doc->setTextWidth(inner);
    out.content = QRect(padX, y, inner, int(std::ceil(doc->size().height())));
    next(out.content);
    out.text = std::move(doc);
    if (retry) {
        out.retry = placeLine(retrySize.width(), retrySize.height(), y);
        next(out.retry);
    }
    if (chips) {
        y += chipGap;
        int x = padX, lineH = 0;
        for (const AiChatAction& a : m.actions) {
            const QSize s(chipFm.horizontalAdvance(chipText(a)) + 2 * chipPadX, chipFm.height() + 2 * chipPadY);
            // Starts a new line when the chip would pass the inner edge. With inner 336 and chips
            // of 150, 150 and 100, they start at 12 and 170, and the third would end at 428, past
            // 348. Testing x > padX keeps a chip that is too wide by itself from leaving an empty
            // line above it.
            if (x > padX && x + s.width() > padX + inner) {
                x = padX;
                y += lineH + chipGap;
                lineH = 0;
            }
            // One rectangle per action, in the same order: paint and editorEvent use a chip's
            // index as the action's index.
            out.chips << QRect(QPoint(x, y), s);
            x += s.width() + chipGap;
            lineH = std::max(lineH, s.height());
        }
        // Leaves y one gap past the last line, as next does; the height below counts on that.
        y += lineH + gap;
    }
    if (!out.chargesText.isEmpty()) {
        const int textW = inner - iconW;
        // The tall rectangle only gives the wrapped text room to be measured; its height is not
        // used.
        const int h = chargeFm.boundingRect(QRect(0, 0, textW, 10'000), Qt::TextWordWrap, out.chargesText).height();
        out.charges = QRect(padX, y, inner, std::max(h, iconW ? QFontMetrics(theme::iconFont(14)).height() : 0));
        next(out.charges);
    }
    // y stands one gap past the last part, so that gap is taken back. A lone 17 pixel text gives y
    // = 31 and a height of 31 - 4 + 10 = 37.
    const int height = y - gap + padY;

    // Then into the row: the user's on the right.
    const int left = user ? sideMargin + room - width : sideMargin;
    const QPoint shift(left, rowGap / 2);
    out.bubble = QRect(shift, QSize(width, height));
    // A null rectangle means the message lacks that part, and paint skips it.
    for (QRect* r :
         {&out.newTag, &out.operatorTag, &out.image, &out.attachment, &out.content, &out.retry, &out.charges})
        if (!r->isNull()) r->translate(shift);
    for (QRect& r : out.chips) r.translate(shift);
    out.size = QSize(rowWidth, height + rowGap);
    return out;
}

// Gives null for an index of another model class, a proxy's included, and for a row out of range;
// callers must check. The pointer leads into the cache and shouldn't be held past the call.
const AiBubbleLayout* AiThreadDelegate::layoutAt(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const AiThreadModel*>(index.model());
    if (!model || !index.isValid() || index.row() >= model->rowCount()) return nullptr;
    const auto [row, window] = widthsOf(option);
    return &layoutFor(model->entry(index.row()), row, window);
}

QSize AiThreadDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const AiBubbleLayout* l = layoutAt(option, index);
    return l ? l->size : QSize();
}

void AiThreadDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const AiBubbleLayout* lp = layoutAt(option, index);
    if (!lp) return;
    const AiBubbleLayout& l = *lp;
    // The static cast holds because layoutAt has already checked the model's class.
    const AiThreadEntry& e = static_cast<const AiThreadModel*>(index.model())->entry(index.row());
    const ThemeColors& c = AppTheme::colors();
    p->save();
    p->translate(option.rect.topLeft());
    p->setRenderHint(QPainter::Antialiasing);
    if (e.isDivider()) {
        const QFont f = tagFont(12, 600);
        const int textW = QFontMetrics(f).horizontalAdvance(dividerText_);
        const QRect r = l.content;
        const int textX = r.left() + (r.width() - textW) / 2;
        p->setPen(QPen(c.outline, 1));
        const int midY = r.center().y();
        // The rules stop 8 pixels short of the centred text on both sides.
        p->drawLine(r.left(), midY, textX - 8, midY);
        p->drawLine(textX + textW + 8, midY, r.right(), midY);
        p->setPen(AppColors::primaryColor());
        p->setFont(f);
        p->drawText(QRect(textX, r.top(), textW, r.height()), Qt::AlignCenter, dividerText_);
        p->restore();
        return;
    }
    const ChatMessage& m = *e.message;
    drawBubble(p, l.bubble, m.role == ChatRole::user, m.failed);
    if (!l.newTag.isNull()) drawIconLine(p, l.newTag, icons::visibility, newTagText(), tagFont(11, 600), c.primary);
    if (!l.operatorTag.isNull())
        drawIconLine(p, l.operatorTag, glyphs::supportAgent, operatorText(), tagFont(12, 600), c.primary);
    if (!l.picture.isNull()) p->drawPixmap(l.image.topLeft(), l.picture);
    if (!l.attachment.isNull())
        drawIconLine(p, l.attachment, glyphs::description, l.attachmentText, tagFont(12, 400), c.hint);
    if (l.text) {
        // The inner save and restore confine the shift to the text; the parts below are placed
        // from the row's corner.
        p->save();
        p->translate(l.content.topLeft());
        QAbstractTextDocumentLayout::PaintContext ctx;
        // Gives the user's plain text its colour, as setPlainText brings none of its own.
        ctx.palette.setColor(QPalette::Text, c.onSurface);
        ctx.clip = QRectF(0, 0, l.content.width(), l.content.height());
        l.text->documentLayout()->draw(p, ctx);
        p->restore();
    }
    if (!l.retry.isNull()) {
        p->setPen(c.primary);
        p->setFont(theme::uiFont(14));
        p->drawText(l.retry, Qt::AlignCenter, retryLabel());
        paintActionFocus(p, option, index, retryAction, l.retry, 6);
    }
    if (!l.chips.isEmpty()) {
        QColor fill = c.primary;
        fill.setAlphaF(0.10);
        p->setFont(tagFont(13, QFont::DemiBold));
        for (qsizetype i = 0; i < l.chips.size() && i < m.actions.size(); ++i) {
            const QRect& r = l.chips[i];
            p->setPen(Qt::NoPen);
            p->setBrush(fill);
            p->drawRoundedRect(QRectF(r), 14, 14);
            p->setPen(c.primary);
            p->drawText(r, Qt::AlignCenter, chipText(m.actions[i]));
            // The numbers match those of paintedActions, so the focus is painted on the chip that
            // Enter would press.
            paintActionFocus(p, option, index, firstChip + int(i), r, 14);
        }
    }
    if (!l.charges.isNull())
        drawIconLine(p, l.charges, icons::receipt, l.chargesText, tagFont(11, 400), c.hint, Qt::TextWordWrap);
    p->restore();
}

// A right press copies, a left release fires a retry or a chip. Returning false leaves the event
// to the view, as happens for a left press and for clicks outside the bubble.
bool AiThreadDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool release = event->type() == QEvent::MouseButtonRelease;
    if (!press && !release) return false;
    const AiBubbleLayout* l = layoutAt(option, index);
    const auto* model = qobject_cast<const AiThreadModel*>(index.model());
    if (!l || !model) return false;
    const AiThreadEntry& e = model->entry(index.row());
    auto* me = static_cast<QMouseEvent*>(event);
    const QPoint at = me->position().toPoint() - option.rect.topLeft();
    auto* widget = const_cast<QWidget*>(option.widget);
    // The search yields the chip's index, or the number of chips when none was hit, which onChip
    // then tests.
    const int chip =
        int(std::find_if(l->chips.begin(), l->chips.end(), [&](const QRect& r) { return r.contains(at); }) -
            l->chips.begin());
    const bool onChip = chip < l->chips.size();
    const bool onRetry = !l->retry.isNull() && l->retry.contains(at);
    // The divider must be ruled out before the message is used, since it has none.
    if (e.isDivider() || !l->bubble.contains(at)) return false;
    // A copy of the pointer, so the message outlives whatever the signal's receivers do to the
    // thread.
    const ChatMessagePtr message = e.message;
    if (press && me->button() == Qt::RightButton) {
        // A right click copies an answer that came; a failed one has nothing to copy.
        if (!message->failed && !message->content.isEmpty()) {
            QGuiApplication::clipboard()->setText(message->content);
            if (widget && widget->isVisible()) showSuccess(widget, l10n::tr(u"Скопировано", u"Nusxalandi"));
        }
        return true;
    }
    if (!release || me->button() != Qt::LeftButton) return false;
    if (onRetry) {
        firePaintedAction(index, retryAction);
        return true;
    }
    if (onChip && chip < message->actions.size()) {
        firePaintedAction(index, firstChip + chip);
        return true;
    }
    return false;
}

// Lists what the keys can reach in a row, in painted order. The conditions mirror those in build,
// so a hidden chip can't be pressed from the keyboard.
QList<int> AiThreadDelegate::paintedActions(const QModelIndex& index) const {
    const auto* model = qobject_cast<const AiThreadModel*>(index.model());
    if (!model) return {};
    const AiThreadEntry& e = model->entry(index.row());
    if (e.isDivider() || !e.message) return {};
    QList<int> actions;
    if (e.message->failed && e.message->retryText) actions << retryAction;
    if (actionsShown_)
        for (int chip = 0; chip < e.message->actions.size(); ++chip) actions << firstChip + chip;
    return actions;
}

// The common end of clicks and keys. A number that fits neither the retry nor an existing chip
// does nothing.
void AiThreadDelegate::firePaintedAction(const QModelIndex& index, int action) {
    const auto* model = qobject_cast<const AiThreadModel*>(index.model());
    if (!model) return;
    // Holding the message here also keeps the action alive, which is emitted by reference from
    // inside it.
    const ChatMessagePtr message = model->entry(index.row()).message;
    if (!message) return;
    if (action == retryAction)
        emit retryRequested(message);
    else if (const int chip = action - firstChip; chip >= 0 && chip < message->actions.size())
        emit actionTriggered(message->actions[chip]);
}

}  // namespace ai_support
