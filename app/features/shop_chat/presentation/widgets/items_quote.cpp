/*
 * Draws a quoted list of items as a box that opens and closes, one row per item with its total on
 * the right and a summary row when open. The constructor turns the JSON into text once; painting
 * and copying then work from those strings. Mouse and keyboard both end in setExpanded, which
 * calls rebuild() to set the height for the new state. paintEvent walks down the same constants
 * that rebuild() adds up, so a change to one needs the same change in the other.
 */
#include "features/shop_chat/presentation/widgets/items_quote.h"

#include "features/shop_chat/presentation/widgets/chat_formatters.h"
#include "features/shop_chat/presentation/widgets/chat_palette.h"
#include "features/shop_chat/shop_chat_texts.h"
#include "shared/l10n/l10n.h"
#include "shared/models/json_io.h"
#include "shared/models/json_read.h"
#include "shared/widgets/long_press.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtCore/QEvent>
#include <QtGui/QClipboard>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A missing or unreadable quantity counts as 0. Whole numbers show no decimals and others show
// two: 3 gives "3", 2.5 gives "2.50".
QString itemsQuoteQuantity(const Json& item) {
    const double q = chatNumberOf(jsonread::field(item, "quantity")).value_or(0);
    return std::floor(q) == q ? QString::number(q, 'f', 0) : QString::number(q, 'f', 2);
}

// Box geometry, logical pixels.
constexpr int quoteBar = 3;
constexpr int quotePadLeft = 8;
constexpr int quotePadRight = 8;
constexpr int quotePadY = 6;
// Left blank above and below the box, inside the widget's own height.
constexpr int quoteOuterY = 4;
constexpr int quoteGap = 8;
// Both the size of the arrow icon and the height of the strip it stands in.
constexpr int quoteChevron = 18;
// Split in two by the divider line: 3 above it and 3 below.
constexpr int quoteTotalGap = 6;

// Only the font is taken from the style here, so the colour passed in does not matter.
QFont quoteItemFont() { return chatText(Qt::black, 13).font; }
QFont quoteBoldFont() { return chatText(Qt::black, 13, QFont::DemiBold).font; }
QFont quoteMoreFont() { return chatText(Qt::black, 12, QFont::Medium).font; }
int quoteRowHeight() { return int(std::ceil(QFontMetrics(quoteItemFont()).height() * 1.2)); }

}  // namespace

// Builds, for example, "Tea · 2.50 kg" from a quantity of 2.5 with no price. A missing name
// becomes a dash, while a missing unit or price is left out together with its separator.
QString itemsQuoteLine(const Json& item) {
    const QString name = jsonread::readOptText(item, "name").value_or(u"—"_s);
    QString unit;
    if (const auto u = jsonread::readOptText(item, "unit"); u && !u->isEmpty()) unit = u' ' + *u;
    QString price;
    if (const auto p = chatNumberOf(jsonread::field(item, "price"))) price = u" × "_s + ChatFormat::money(*p);
    return name + u" · "_s + itemsQuoteQuantity(item) + unit + price;
}

QString itemsQuoteTotal(const Json& item) { return ChatFormat::money(chatNumberOf(jsonread::field(item, "total"))); }

// lines and totals run in parallel: index i in both is the same item. count is given separately
// and can be larger than the number of lines held.
struct ItemsQuote::Impl {
    QStringList lines;
    QStringList totals;
    qint64 count = 0;
    std::optional<QString> itemsTotal;
    bool expanded = false;
    LongPress* press = nullptr;
};

ItemsQuote::ItemsQuote(Clock& clock, const QList<Json>& items, qint64 count, std::optional<QString> itemsTotal,
                       QWidget* parent)
    : QWidget(parent), d(new Impl) {
    for (const Json& item : items) {
        d->lines << itemsQuoteLine(item);
        d->totals << itemsQuoteTotal(item);
    }
    d->count = count;
    d->itemsTotal = std::move(itemsTotal);
    // Owned by the widget as its child, so the destructor deletes only d.
    d->press = new LongPress(clock, this);
    connect(d->press, &LongPress::held, this, [this] {
        // Every entry, shown or not, without the totals.
        QGuiApplication::clipboard()->setText(allLines().join(u'\n'));
        emit copied();
    });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Has to come after the lines and the count are set, because isExpandable() reads them.
    // Neither changes later, so once is enough.
    if (isExpandable()) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }
    rebuild();
}

ItemsQuote::~ItemsQuote() { delete d; }

// Either reason is enough. When only the count is larger, opening reveals no further items but
// still adds the summary row.
bool ItemsQuote::isExpandable() const { return d->lines.size() > collapsedLines || d->count > d->lines.size(); }
bool ItemsQuote::isExpanded() const { return d->expanded; }

void ItemsQuote::setExpanded(bool expanded) {
    // Without a real change there is no signal, and a quote that cannot open ignores the call, so
    // toggle() needs no check of its own.
    if (!isExpandable() || expanded == d->expanded) return;
    d->expanded = expanded;
    rebuild();
    emit expandedChanged(expanded);
}

void ItemsQuote::toggle() { setExpanded(!d->expanded); }

QStringList ItemsQuote::allLines() const { return d->lines; }

QStringList ItemsQuote::shownLines() const { return d->expanded ? d->lines : d->lines.mid(0, collapsedLines); }

QString ItemsQuote::moreText() const {
    // Counted from the full count, so items not held here are included. With collapsedLines at 3,
    // a count of 10 would give 7.
    const qint64 more = d->count - collapsedLines;
    if (!isExpandable() || d->expanded || more <= 0) return QString();
    return ShopChatStrings::shop_chat_items_more_long(QString::number(more));
}

QString ItemsQuote::totalText() const { return ShopChatStrings::shop_chat_items_total(QString::number(d->count)); }

void ItemsQuote::rebuild() {
    setAccessibleName(totalText());
    // No expanded state for a plain widget in the accessibility tree: say it in the description.
    setAccessibleDescription(!isExpandable() ? QString()
                             : d->expanded   ? l10n::tr(u"Развёрнуто", u"Ochilgan")
                                             : l10n::tr(u"Свёрнуто", u"Yopilgan"));
    const int rows = int(shownLines().size());
    const int rowH = quoteRowHeight();
    // With a row height of 20, two rows of a closed, expandable quote take 8 + 12 + 40, plus 20
    // for the arrow strip: 80 in all.
    int height = 2 * quoteOuterY + 2 * quotePadY + rows * rowH;
    if (d->expanded) height += quoteTotalGap + rowH;
    if (isExpandable()) height += quoteChevron + 2;
    setFixedHeight(height);
    updateGeometry();
    // The height can stay the same while the text changes, so a repaint is asked for explicitly.
    update();
}

void ItemsQuote::paintEvent(QPaintEvent*) {
    const ChatPalette palette = ChatPalette::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0, quoteOuterY, 0, -quoteOuterY);
    // Square on the bar's side, rounded on the right.
    QPainterPath shape;
    shape.moveTo(box.topLeft());
    shape.lineTo(box.right() - 6, box.top());
    // Each rounded corner is a quarter of a 12 by 12 circle, so the radius is 6; the negative
    // sweep runs clockwise.
    shape.arcTo(QRectF(box.right() - 12, box.top(), 12, 12), 90, -90);
    shape.lineTo(box.right(), box.bottom() - 6);
    shape.arcTo(QRectF(box.right() - 12, box.bottom() - 12, 12, 12), 0, -90);
    shape.lineTo(box.bottomLeft());
    shape.closeSubpath();
    p.fillPath(shape, palette.quoteFill());
    p.fillRect(QRectF(box.left(), box.top(), quoteBar, box.height()), palette.accentText());

    const int left = int(box.left()) + quoteBar + quotePadLeft;
    const int right = int(box.right()) - quotePadRight;
    const int rowH = quoteRowHeight();
    int y = int(box.top()) + quotePadY;
    const QFont itemFont = quoteItemFont();
    const QFontMetrics fm(itemFont);
    const QStringList lines = shownLines();
    for (int i = 0; i < lines.size(); ++i) {
        const QString total = d->totals.value(i);
        const int totalW = total.isEmpty() ? 0 : fm.horizontalAdvance(total);
        p.setFont(itemFont);
        p.setPen(palette.secondaryText());
        if (!total.isEmpty())
            p.drawText(QRect(right - totalW, y, totalW, rowH), Qt::AlignRight | Qt::AlignVCenter, total);
        // The total keeps its full width and the item text gets the rest: from 11 to 300 with a
        // total 60 wide, 300 - 11 - 60 - 8 = 221. The lower bound of 0 covers a box too narrow for
        // both.
        const int textW = std::max(0, right - left - (totalW ? totalW + quoteGap : 0));
        p.setPen(palette.mainText());
        p.drawText(QRect(left, y, textW, rowH), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(lines[i], Qt::ElideRight, textW));
        y += rowH;
    }
    if (d->expanded) {
        y += quoteTotalGap / 2;
        p.setPen(QPen(withAlpha(palette.accent(), 0.25), 1));
        p.drawLine(left, y, right, y);
        y += quoteTotalGap / 2;
        p.setFont(quoteBoldFont());
        p.setPen(palette.mainText());
        p.drawText(QRect(left, y, right - left, rowH), Qt::AlignLeft | Qt::AlignVCenter, totalText());
        // Shares the row with the count text, one aligned left and the other right. Without a
        // given total only the count shows.
        if (d->itemsTotal) {
            p.setPen(palette.secondaryText());
            p.drawText(QRect(left, y, right - left, rowH), Qt::AlignRight | Qt::AlignVCenter,
                       ChatFormat::money(chatNumberOfText(*d->itemsTotal)));
        }
        y += rowH;
    }
    if (isExpandable()) {
        // The arrow follows the "more" text, and moves to the left edge when there is none, as in
        // the open state.
        int x = left;
        const QString more = moreText();
        if (!more.isEmpty()) {
            p.setFont(quoteMoreFont());
            p.setPen(palette.accentText());
            const int w = QFontMetrics(quoteMoreFont()).horizontalAdvance(more);
            p.drawText(QRect(x, y, w, quoteChevron), Qt::AlignLeft | Qt::AlignVCenter, more);
            x += w + 2;
        }
        p.setFont(theme::iconFont(quoteChevron));
        p.setPen(palette.accentText());
        p.drawText(QRect(x, y, quoteChevron, quoteChevron), Qt::AlignCenter,
                   QString(QChar(d->expanded ? chaticons::expandLess : chaticons::expandMore)));
    }
}

void ItemsQuote::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go outside the box does not toggle, so a press can be abandoned by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) toggle();
    QWidget::mouseReleaseEvent(event);
}

void ItemsQuote::keyPressEvent(QKeyEvent* event) {
    // A quote that cannot open passes these keys on to the base class instead of swallowing them.
    if (isExpandable() &&
        (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        toggle();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ItemsQuote::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The accessible name and description are stored texts and have to be written again in the new
    // language; the summary and "more" texts are fetched at each paint.
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    else
        restyle_.onChange(event);
}
