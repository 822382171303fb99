/*
 * Measures and paints chat messages for a list view and turns a click on a failed one into a
 * signal. sizeHint and paint each compute the layout from scratch and share no stored result, so
 * they agree only because both use the same fonts, bubbleWidth, text call and spacing numbers; a
 * change to one must be made in the other, or text is cut or leaves a gap. Both read the row
 * straight from ShopChatMessagesModel through at(), and do nothing for another model or a row past
 * its end. editorEvent reads the same model and reports only the row number; sending again is left
 * to whoever listens.
 */
#include "features/shop_chat/presentation/shop_chat_message_delegate.h"

#include "features/shop_chat/presentation/shop_chat_messages_model.h"
#include "features/shop_chat/presentation/shop_chat_page_texts.h"
#include "shared/format/display_text.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>

using namespace Qt::StringLiterals;

namespace {

constexpr int msgPad = 10;   // inside the bubble
constexpr int msgGap = 4;    // between rows
constexpr int msgSide = 16;  // between the bubble and the list's edge

QFont msgTextFont() { return theme::uiFont(14); }
QFont msgMetaFont() { return theme::uiFont(11); }
QFont msgAuthorFont() { return theme::uiFont(12, QFont::DemiBold); }

// The height of text wrapped at width.
int msgTextHeight(const QString& text, const QFont& font, int width) {
    const QFontMetrics fm(font);
    // The 100000 is just a height no message should reach, so only the width limits the text.
    // TextWrapAnywhere lets a long unbroken word split instead of running out of the bubble. The
    // drawText calls in paint must pass the same wrap flags, or the measured height no longer
    // fits.
    return fm.boundingRect(QRect(0, 0, std::max(1, width), 100000), Qt::TextWordWrap | Qt::TextWrapAnywhere, text)
        .height();
}

// The state overrides the time: a Sending or Failed row shows its status even when it has a valid
// date. An invalid date on a sent row gives an empty line, whose height sizeHint still reserves.
QString msgMetaLine(const ShopChatMessageRow& row) {
    QString meta = row.at.isValid() ? row.at.toString(u"dd.MM HH:mm"_s) : QString();
    if (row.state == ShopChatMessageRow::State::Sending) meta = shop_chat_page_texts::sending();
    if (row.state == ShopChatMessageRow::State::Failed)
        meta = shop_chat_page_texts::notSent() + u" · "_s + shop_chat_page_texts::retry();
    return meta;
}

}  // namespace

ShopChatMessageDelegate::ShopChatMessageDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), view_(view) {}

// Takes 70% of the row without its side margins, held between 120 and 560, then removes the
// padding. A row of 800 gives 768 * 7 / 10 = 537, so 517 for text; a row of 1000 reaches the cap
// and gives 540; a row of 150 gets the minimum, 100.
int ShopChatMessageDelegate::bubbleWidth(int rowWidth) {
    return std::max(120, std::min(560, (rowWidth - 2 * msgSide) * 7 / 10)) - 2 * msgPad;
}

QSize ShopChatMessageDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const ShopChatMessagesModel*>(index.model());
    if (!model || index.row() >= model->rowCount()) return {};
    const ShopChatMessageRow& row = model->at(index.row());
    // Wrapping depends on this width, while paint takes it from option.rect, so the height fits
    // when rows are laid out as wide as the viewport.
    const int rowWidth = view_ ? view_->viewport()->width() : option.rect.width();
    const int width = bubbleWidth(rowWidth);
    const QString text = format::displayText(row.text, 4000);
    if (row.service) return {rowWidth, msgTextHeight(text, msgMetaFont(), width) + 2 * msgGap + 12};
    // Mirrors the walk of y in paint: padding, author line plus 2 when shown, text, 4, meta line,
    // padding. The two msgGap added at the end are what paint trims off the rectangle again.
    int h = msgPad + msgTextHeight(text, msgTextFont(), width) + 4 + QFontMetrics(msgMetaFont()).height() + msgPad;
    if (!row.mine && !row.author.isEmpty()) h += QFontMetrics(msgAuthorFont()).height() + 2;
    return {rowWidth, h + 2 * msgGap};
}

void ShopChatMessageDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const ShopChatMessagesModel*>(index.model());
    if (!model || index.row() >= model->rowCount()) return;
    const ShopChatMessageRow& row = model->at(index.row());
    const ThemeColors& colors = AppTheme::colors();
    const QRect r = option.rect.adjusted(0, msgGap, 0, -msgGap);
    const int width = bubbleWidth(option.rect.width());
    const QString text = format::displayText(row.text, 4000);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (row.service) {
        p->setFont(msgMetaFont());
        p->setPen(colors.secondaryText);
        p->drawText(QRect(r.center().x() - width / 2, r.top() + 6, width, r.height() - 12),
                    Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextWrapAnywhere, text);
        p->restore();
        return;
    }
    const QFontMetrics textMetrics(msgTextFont());
    const QString meta = msgMetaLine(row);
    const bool showAuthor = !row.mine && !row.author.isEmpty();
    const QFontMetrics authorMetrics(msgAuthorFont());
    // The bubble shrinks to its widest part, be it the meta line, the wrapped text or the author,
    // but never beyond width. A short "ok" therefore still gets a bubble wide enough for its time.
    int contentWidth = std::max(
        QFontMetrics(msgMetaFont()).horizontalAdvance(meta),
        textMetrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap | Qt::TextWrapAnywhere, text).width());
    if (showAuthor) contentWidth = std::max(contentWidth, std::min(width, authorMetrics.horizontalAdvance(row.author)));
    contentWidth = std::min(width, contentWidth);
    const int bubbleW = contentWidth + 2 * msgPad;
    const int x = row.mine ? r.right() - msgSide - bubbleW : r.left() + msgSide;
    const QRect bubble(x, r.top(), bubbleW, r.height());
    QColor fill = row.mine ? colors.primary : colors.outline;
    fill.setAlphaF(row.mine ? 0.12 : 0.35);
    p->setPen(Qt::NoPen);
    p->setBrush(fill);
    p->drawRoundedRect(bubble, 12, 12);
    int y = bubble.top() + msgPad;
    if (showAuthor) {
        p->setFont(msgAuthorFont());
        p->setPen(colors.primary);
        p->drawText(QRect(bubble.left() + msgPad, y, contentWidth, authorMetrics.height()),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    authorMetrics.elidedText(format::displayText(row.author), Qt::ElideRight, contentWidth));
        y += authorMetrics.height() + 2;
    }
    const int textHeight = msgTextHeight(text, msgTextFont(), width);
    p->setFont(msgTextFont());
    p->setPen(colors.onSurface);
    p->drawText(QRect(bubble.left() + msgPad, y, contentWidth, textHeight),
                Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextWrapAnywhere, text);
    y += textHeight + 4;
    p->setFont(msgMetaFont());
    p->setPen(row.state == ShopChatMessageRow::State::Failed ? colors.error : colors.secondaryText);
    p->drawText(QRect(bubble.left() + msgPad, y, contentWidth, QFontMetrics(msgMetaFont()).height()),
                (row.mine ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, meta);
    p->restore();
}

bool ShopChatMessageDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const auto* messages = qobject_cast<const ShopChatMessagesModel*>(model);
        // The whole row reacts, not just the bubble. Returning true marks the release as handled,
        // so the base class sees only the events that did not hit a failed message.
        if (messages && mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint()) &&
            index.row() < messages->rowCount() &&
            messages->at(index.row()).state == ShopChatMessageRow::State::Failed) {
            emit failedTapped(index.row());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
