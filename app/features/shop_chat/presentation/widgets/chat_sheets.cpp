/*
 * Turns a plain content widget into a sheet over the window and lets the caller await the value it
 * closes with. The content goes into a scroll area on a card, the card goes to the overlay host
 * found from the context, and the dialog's result comes back through a promise. The card works out
 * its own size from the content's height at the available width, and recomputes it when the
 * content's layout changes. Ownership of the content passes in with the call, even when no sheet
 * can be opened.
 */
#include "features/shop_chat/presentation/widgets/chat_sheets.h"

#include "features/shop_chat/presentation/widgets/chat_palette.h"
#include "theme/app_colors.h"

#include <QtCore/QEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

// Sides of the sheet from the window; the top and bottom inset is larger.
constexpr int chatSheetSideInset = 24;
constexpr int chatSheetEndInset = 32;
constexpr int chatSheetContentTop = 16;
constexpr int chatSheetPadding = 20;
constexpr int chatSheetBottom = 16;

}  // namespace

ChatSheetCard::ChatSheetCard(QWidget* child, int width, QWidget* parent)
    : DialogFrame(parent), child_(child), width_(width) {
    setObjectName(QStringLiteral("chatSheet"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(chatSheetPadding, chatSheetContentTop, chatSheetPadding, chatSheetBottom);
    layout->setSpacing(0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width instead of its own hint, so with the horizontal bar
    // off its text has to wrap rather than run out of reach.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    // Viewport and content are both see-through, so the card's own background shows behind the
    // text.
    scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // The content is detached from any earlier parent before setWidget() makes the scroll area its
    // owner.
    child_->setParent(nullptr);
    scroll_->setWidget(child_);
    // Layout requests inside the content stop at the scroll area, so the card has to watch the
    // content itself to learn of them.
    child_->installEventFilter(this);
    layout->addWidget(scroll_);
}

int ChatSheetCard::maxSheetHeight() const {
    const QWidget* area = parentWidget();
    const int h = area ? area->height() : 0;
    // Without a parent of known height there is nothing to measure against, so Qt's largest widget
    // size stands for no limit.
    if (h <= 0) return 16777215;
    // In a window 1000 high the share decides: 850 against 936. At 400 the insets do: 340 against
    // 336. The two meet near 427, and the result is at least 1.
    return std::max(1, std::min(int(h * 0.85), h - 2 * chatSheetEndInset));
}

QSize ChatSheetCard::sizeHint() const {
    const QWidget* area = parentWidget();
    int w = width_;
    // A 480 wide sheet over a parent 400 wide shrinks to 400 - 48 = 352.
    if (area && area->width() > 0) w = std::min(w, area->width() - 2 * chatSheetSideInset);
    w = std::max(1, w);
    // The theme's border takes its share of the card on each side.
    const int border = frameWidth();
    // This must match the layout's side margins, or the height is asked for a width the content
    // never gets. With a card of 352 and a border of 1 it is 352 - 40 - 2 = 310.
    const int inner = std::max(1, w - 2 * chatSheetPadding - 2 * border);
    int h = child_->hasHeightForWidth() ? child_->heightForWidth(inner) : -1;
    // Content without a height for its width answers -1 or nothing useful, and its plain size hint
    // serves instead.
    if (h <= 0) h = child_->sizeHint().height();
    // The content's minimum heights count too, so a low hint does not make the card shorter than
    // the content can be. Whatever exceeds the cap below is scrolled.
    h = std::max({h, child_->minimumSizeHint().height(), child_->minimumHeight()});
    h += chatSheetContentTop + chatSheetBottom + 2 * border;
    return {w, std::min(h, maxSheetHeight())};
}

// Lets the dialog shrink the card below what the padding and the scroll area would ask for; the
// content scrolls instead of forcing the window larger.
QSize ChatSheetCard::minimumSizeHint() const { return {1, 1}; }

bool ChatSheetCard::eventFilter(QObject* watched, QEvent* event) {
    // The content's layout changed: the dialog lays the card out again for the new height.
    if (watched == child_ && event->type() == QEvent::LayoutRequest) updateGeometry();
    return DialogFrame::eventFilter(watched, event);
}

OverlayDialog* openChatSheet(QWidget* context, QWidget* child, int width) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) {
        // The child is deleted here too, so the caller must not touch it after a null return.
        delete child;
        return nullptr;
    }
    auto* card = new ChatSheetCard(child, width);
    DialogOptions options;
    // The card is already a DialogFrame, so the dialog is told not to add a frame of its own.
    options.framed = false;
    options.width = 0;
    options.minWidth = 1;
    options.maxWidth = width;
    options.margin = chatSheetSideInset;
    return host->open(card, options);
}

QCoro::Task<QVariant> showChatSheet(QWidget* context, QWidget* child, int width) {
    OverlayDialog* dialog = openChatSheet(context, child, width);
    if (!dialog) co_return QVariant();
    // The promise is taken before the coroutine suspends and the dialog is not used afterwards,
    // since it may be gone by the time the value arrives.
    const ResultPromise promise = dialog->result();
    const QVariant value = co_await promise;
    co_return value;
}

namespace chatsheet {

QColor titleColor() { return ChatPalette::current().mainText(); }
QColor mutedColor() { return ChatPalette::current().mutedText(); }
QColor accentColor() { return ChatPalette::current().accent(); }
QColor accentTextColor() { return ChatPalette::current().accentText(); }
QColor errorColor() { return AppColors::errorColor(); }

// The colour is written into the style sheet as numbers, so a label keeps it through a theme
// switch until it is styled again.
void styleLabel(QLabel* label, const QColor& colour, int size, int weight) {
    label->setStyleSheet(
        QStringLiteral("color: rgba(%1, %2, %3, %4); font-size: %5px; font-weight: %6; background: transparent;")
            .arg(colour.red())
            .arg(colour.green())
            .arg(colour.blue())
            .arg(colour.alpha())
            .arg(size)
            .arg(weight));
}

// The rules select QPushButton: a widget of another class gets the height but not the colours. The
// fill's alpha is dropped. Hover and keyboard focus share one tone, where darker(110) divides the
// brightness by 1.1, so 220 becomes 200.
void styleFilledButton(QWidget* button, const QColor& fill) {
    button->setFixedHeight(46);
    const QColor hover = fill.darker(110);
    button->setStyleSheet(QStringLiteral("QPushButton { background: rgb(%1, %2, %3); color: white; font-weight: 600; "
                                         "font-size: 14px; border: none; border-radius: 10px; }"
                                         "QPushButton:hover, QPushButton:focus { background: rgb(%4, %5, %6); }")
                              .arg(fill.red())
                              .arg(fill.green())
                              .arg(fill.blue())
                              .arg(hover.red())
                              .arg(hover.green())
                              .arg(hover.blue()));
}

QLabel* label(const QString& text, const QColor& colour, int size, int weight, QWidget* parent) {
    auto* l = new QLabel(parent);
    // The format is set before the text, so a name or message holding angle brackets is shown as
    // typed and not read as markup.
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    styleLabel(l, colour, size, weight);
    return l;
}

}  // namespace chatsheet
