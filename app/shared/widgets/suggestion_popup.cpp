/*
 * Shows a scrollable list at a text field, as a child of the field's window so that it can reach
 * past the field's own parents. Opening places it, shows it and starts watching the field and its
 * ancestors, whose moves and resizes place it again; dismissing stops that. Painting, hit testing
 * and scrolling share the row heights and one scroll offset, which has to be clamped again
 * whenever the entries or the height change. A click only reports its row: closing the list is
 * left to the receiver.
 */
#include "shared/widgets/suggestion_popup.h"

#include "shared/format/display_text.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QGraphicsDropShadowEffect>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int suggestionPadding = 4;
constexpr int suggestionRadius = 8;

// Painting, rowAt, rowTop and contentHeight all take the height from here; a row drawn at another
// height would put clicks on the wrong entry.
int suggestionRowHeight(const SuggestionEntry& entry) { return entry.subtitle ? 52 : 40; }

}  // namespace

SuggestionPopup::SuggestionPopup(QWidget* field, int maxWidth, int maxHeight)
    : QWidget(field->window()), field_(field), maxWidth_(maxWidth), maxHeight_(maxHeight) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // Without tracking, moves arrive only while a button is held and hovering would not highlight.
    setMouseTracking(true);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 70));
    setGraphicsEffect(shadow);
    hide();
}

SuggestionPopup::~SuggestionPopup() { watchField(false); }

void SuggestionPopup::setEntries(QList<SuggestionEntry> entries) {
    entries_ = std::move(entries);
    highlighted_ = entries_.isEmpty() ? -1 : 0;
    offset_ = 0;
    // The new list may need another height, or the other side of the field.
    if (isVisible()) place();
    update();
}

// The row is stored unchecked; one outside the list highlights nothing and does not scroll.
void SuggestionPopup::setHighlighted(int row) {
    highlighted_ = row;
    ensureVisible(row);
    update();
}

void SuggestionPopup::moveHighlight(int step) {
    const int n = int(entries_.size());
    if (n == 0) return;
    // Adding n keeps the remainder from going negative: with 5 rows, up from 0 gives -1 + 5 = 4,
    // and down from 4 gives 5 % 5 = 0.
    setHighlighted(((highlighted_ + step) % n + n) % n);
}

void SuggestionPopup::open() {
    place();
    show();
    raise();
    watchField(true);
}

void SuggestionPopup::dismiss() {
    if (!isVisible()) return;
    hide();
    watchField(false);
}

void SuggestionPopup::watchField(bool watch) {
    if (!field_) return;
    QWidget* top = field_->window();
    // A scroll area moves an ancestor while the field keeps its place in its own parent, so the
    // whole chain below the window is watched.
    for (QWidget* w = field_; w && w != top; w = w->parentWidget()) {
        w->removeEventFilter(this);
        if (watch) w->installEventFilter(this);
    }
}

bool SuggestionPopup::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed and still goes on to the widget it was sent to.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && isVisible()) place();
    return QWidget::eventFilter(watched, event);
}

int SuggestionPopup::contentHeight() const {
    int h = 2 * suggestionPadding;
    for (const SuggestionEntry& e : entries_) h += suggestionRowHeight(e);
    return h;
}

void SuggestionPopup::place() {
    QWidget* host = parentWidget();
    if (!field_ || !host) return;
    const QPoint below = field_->mapTo(host, QPoint(0, field_->height()));
    const QPoint above = field_->mapTo(host, QPoint(0, 0));
    QSize size(std::min(maxWidth_, std::max(120, host->width() - below.x() - 4)),
               std::min(maxHeight_, contentHeight()));
    // Under the field when the list fits there (or fits better than above it); it scrolls
    // within the room it gets, so no entry is ever out of the window.
    const int roomBelow = host->height() - below.y() - 4;
    // For example, with 96 px below, 456 above and five plain rows (208 px), the list goes above;
    // with the field's top at 460 it starts at 252.
    const int roomAbove = above.y() - 4;
    const bool under = size.height() <= roomBelow || roomBelow >= roomAbove;
    size.setHeight(std::max(1, std::min(size.height(), under ? roomBelow : roomAbove)));
    setGeometry(under ? QRect(below, size) : QRect(QPoint(above.x(), above.y() - size.height()), size));
    // A taller popup may leave the old offset past the new end, so it is clamped again.
    scrollTo(offset_);
}

void SuggestionPopup::paintEvent(QPaintEvent*) {
    const ThemeColors& colors = AppTheme::colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), suggestionRadius, suggestionRadius);
    p.fillPath(frame, colors.surface);
    // Keeps the highlight of a row at the edge inside the rounded corners.
    p.setClipPath(frame);
    const QFont plainFont = theme::uiFont(14);
    const QFont strongFont = theme::uiFont(14, QFont::DemiBold);
    const QFont smallFont = theme::uiFont(12);
    const QFontMetrics sm(smallFont);
    int y = suggestionPadding - offset_;
    for (int i = 0; i < entries_.size(); ++i) {
        const SuggestionEntry& entry = entries_.at(i);
        const int h = suggestionRowHeight(entry);
        const QRect row(0, y, width(), h);
        y += h;
        if (row.bottom() < 0 || row.top() > height()) continue;
        if (i == highlighted_) p.fillRect(row, withAlpha(AppColors::primaryColor(), 0.08));
        QRect text = row.adjusted(16, 0, -16, 0);
        if (entry.trailing) {
            const QString trailing = format::displayText(*entry.trailing);
            p.setFont(smallFont);
            p.setPen(colors.secondaryText);
            const int w = sm.horizontalAdvance(trailing);
            // Starting at right() - w, a width of w + 1 ends exactly on text.right(), since
            // QRect's right edge is inclusive.
            p.drawText(QRect(text.right() - w, row.top(), w + 1, h), Qt::AlignRight | Qt::AlignVCenter, trailing);
            text.setRight(text.right() - w - 12);
        }
        const QFont& titleFont = entry.strongTitle ? strongFont : plainFont;
        const QFontMetrics tm(titleFont);
        p.setFont(titleFont);
        p.setPen(colors.onSurface);
        const QString title = tm.elidedText(format::displayText(entry.title), Qt::ElideRight, text.width());
        if (!entry.subtitle) {
            p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, title);
            continue;
        }
        const int top = row.top() + (h - tm.height() - sm.height()) / 2;
        p.drawText(QRect(text.left(), top, text.width(), tm.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
        p.setFont(smallFont);
        p.setPen(colors.secondaryText);
        p.drawText(QRect(text.left(), top + tm.height(), text.width(), sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   sm.elidedText(format::displayText(*entry.subtitle), Qt::ElideRight, text.width()));
    }
    // The outline comes last and unclipped, or the highlight would cover it and the clip would cut
    // its outer half.
    p.setClipping(false);
    p.setPen(QPen(colors.outline, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(frame);
}

void SuggestionPopup::mousePressEvent(QMouseEvent* event) {
    // Every press is accepted, so that none falls through to the window beneath; only the left
    // button picks.
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    const int row = rowAt(event->position().toPoint().y());
    if (row >= 0) emit picked(row);
}

void SuggestionPopup::mouseMoveEvent(QMouseEvent* event) {
    const int row = rowAt(event->position().toPoint().y());
    if (row >= 0 && row != highlighted_) {
        // Set directly, not through setHighlighted: scrolling to a half-hidden row would slide
        // another one under the pointer.
        highlighted_ = row;
        update();
    }
}

void SuggestionPopup::wheelEvent(QWheelEvent* event) {
    event->accept();
    // A usual wheel notch of 120 scrolls 40 px, one plain row. It is accepted at the ends too, so
    // the page behind stays still.
    scrollTo(offset_ - event->angleDelta().y() / 3);
}

// Measured from the top of the content, without the scroll offset that rowAt takes into account.
int SuggestionPopup::rowTop(int row) const {
    int y = suggestionPadding;
    for (int i = 0; i < row; ++i) y += suggestionRowHeight(entries_.at(i));
    return y;
}

int SuggestionPopup::rowAt(int y) const {
    // With plain rows and an offset of 40, row 0 spans -36 to 4 and row 1 starts at 4, so y = 10
    // gives 1. The padding belongs to no row.
    int top = suggestionPadding - offset_;
    for (int i = 0; i < entries_.size(); ++i) {
        const int h = suggestionRowHeight(entries_.at(i));
        if (y >= top && y < top + h) return i;
        top += h;
    }
    return -1;
}

void SuggestionPopup::scrollTo(int offset) {
    // The inner max keeps the upper bound from falling below 0 when everything fits, as std::clamp
    // requires.
    const int next = std::clamp(offset, 0, std::max(0, contentHeight() - height()));
    if (next == offset_) return;
    offset_ = next;
    update();
}

void SuggestionPopup::ensureVisible(int row) {
    if (row < 0 || row >= entries_.size()) return;
    const int top = rowTop(row);
    const int bottom = top + suggestionRowHeight(entries_.at(row));
    // The padding is scrolled in with the row, so the first and last rows reach the true ends: for
    // the last of five plain rows in 96 px, 204 + 4 - 96 = 112, the largest offset.
    if (top - suggestionPadding < offset_)
        scrollTo(top - suggestionPadding);
    else if (bottom + suggestionPadding > offset_ + height())
        scrollTo(bottom + suggestionPadding - height());
}
