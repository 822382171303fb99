/*
 * Shows a dark hint panel next to a small trigger when it is tapped, and hides it again after a
 * fixed time. The trigger sits inside a button that paints nothing itself and receives the taps in
 * its place. The first tap builds the panel as a child of the window, so it can extend past the
 * trigger's own bounds; later taps reuse it and only place it anew. Since the window owns the
 * panel, the button tracks it through a guarded pointer and deletes it in its destructor. Lines
 * and footnote are fixed at construction and also give the accessible name.
 */
#include "features/shop_chat/presentation/widgets/chat_info_tip.h"

#include "features/shop_chat/presentation/widgets/chat_formatters.h"
#include "features/shop_chat/presentation/widgets/chat_palette.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;

// Slot texts are left out, so a "$" drawn in the icon's place isn't part of the name. With neither
// lines nor footnote the result is empty.
QString chatInfoTipLabel(const QList<ChatTipLine>& lines, const std::optional<QString>& footnote) {
    QStringList parts;
    for (const ChatTipLine& line : lines) parts << line.text;
    if (footnote) parts << *footnote;
    return parts.join(u". "_s);
}

namespace {

// Kept between trigger and panel on whichever side the panel opens.
constexpr int chatTipGap = 6;

class ChatTipPanel : public QWidget {
public:
    ChatTipPanel(const QList<ChatTipLine>& lines, const std::optional<QString>& footnote, QWidget* parent)
        : QWidget(parent) {
        setObjectName(u"chatInfoTipPanel"_s);
        // Taps pass through the panel to whatever lies beneath, so it never blocks the window
        // while it is up.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(12, 10, 12, 10);
        column->setSpacing(6);
        for (const ChatTipLine& line : lines) {
            auto* row = new QHBoxLayout;
            row->setSpacing(0);
            QWidget* slot = nullptr;
            if (line.icon) {
                slot = new IconWidget(
                    line.icon, 15, [] { return QColor(Qt::white); }, this);
            } else {
                auto* slotLabel = plainLabel(QString(), this);
                slotLabel->setText(line.slotText);
                applyChatText(slotLabel, chatText(Qt::white, 13, QFont::Bold));
                slot = slotLabel;
            }
            // Icon and short text get the same width, so the texts of all lines start at the same
            // x.
            slot->setFixedWidth(20);
            row->addWidget(slot, 0, Qt::AlignTop);
            auto* text = plainLabel(QString(), this, true);
            text->setText(line.text);
            applyChatText(text, chatText(Qt::white, 13));
            row->addWidget(text, 1);
            column->addLayout(row);
        }
        if (footnote) {
            auto* note = plainLabel(QString(), this, true);
            note->setObjectName(u"chatInfoTipFootnote"_s);
            note->setText(*footnote);
            applyChatText(note, chatText(withAlpha(Qt::white, 0.7), 12));
            column->addWidget(note);
        }
        // Caps the width that adjustSize() may choose before the panel is placed.
        setMaximumWidth(ChatInfoTip::panelMaxWidth);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The value is alpha first: F2 is 242 of 255, about 95 percent opaque, over the colour
        // 101828.
        p.setBrush(QColor::fromRgba(0xF2101828u));
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

}  // namespace

ChatInfoTip::ChatInfoTip(Clock& clock, QWidget* trigger, QList<ChatTipLine> lines, std::optional<QString> footnote,
                         QWidget* parent)
    : QAbstractButton(parent), clock_(clock), lines_(std::move(lines)), footnote_(std::move(footnote)) {
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    trigger->setParent(this);
    // Lets the press reach the button itself; otherwise the trigger on top of it would be the one
    // hit.
    trigger->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->addWidget(trigger);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Built from the members, because the parameters have been moved from by now.
    setAccessibleName(chatInfoTipLabel(lines_, footnote_));
    connect(this, &QAbstractButton::clicked, this, &ChatInfoTip::showPanel);
}

// The panel belongs to the window, so it would outlive the button. If the window has already
// deleted it, the guarded pointer is null and the delete does nothing.
ChatInfoTip::~ChatInfoTip() { delete panel_.data(); }

ChatInfoTip* ChatInfoTip::icon(Clock& clock, std::optional<QString> footnote, QList<ChatTipLine> lines,
                               QWidget* parent) {
    // Made without a parent, as the constructor takes it over. With 4 px on each side the 15 px
    // icon gives a tap area of about 23 px.
    auto* holder = new QWidget;
    auto* box = new QHBoxLayout(holder);
    box->setContentsMargins(4, 4, 4, 4);
    box->addWidget(new IconWidget(chaticons::infoOutline, 15, [] { return ChatPalette::current().mutedText(); }));
    return new ChatInfoTip(clock, holder, std::move(lines), std::move(footnote), parent);
}

void ChatInfoTip::showPanel() {
    QWidget* host = window();
    if (!panel_) panel_ = new ChatTipPanel(lines_, footnote_, host);
    // Must come before placing, which needs the final size.
    panel_->adjustSize();
    // Below the trigger when it fits, else above; kept inside the window.
    const QPoint topLeft = mapTo(host, QPoint(0, 0));
    const QSize size = panel_->size();
    int y = topLeft.y() + height() + chatTipGap;
    // In a window 300 high, a trigger at y 260 and 23 high would put a 60 px panel at 289, ending
    // at 349. It goes above instead, at 260 - 6 - 60 = 194, and never higher than 0.
    if (y + size.height() > host->height()) y = std::max(0, topLeft.y() - chatTipGap - size.height());
    // Centred on the trigger, then pushed inside: a 23 px trigger at x 10 and a 200 px panel give
    // 10 + 11 - 100 = -79, so 0. The inner max keeps the clamp's limits in order when the panel is
    // wider than the window.
    const int x =
        std::clamp(topLeft.x() + width() / 2 - size.width() / 2, 0, std::max(0, host->width() - size.width()));
    panel_->move(x, y);
    panel_->show();
    panel_->raise();
    hide_ = clock_.after(showMs, this, [this] { hidePanel(); });
}

// Hides but doesn't delete, so panel() stays non-null afterwards. Cancelling first keeps a pending
// timeout from firing after an early hide.
void ChatInfoTip::hidePanel() {
    hide_.cancel();
    if (panel_) panel_->hide();
}

// The trigger is a child and paints itself. The override must exist all the same, because
// QAbstractButton leaves paintEvent pure virtual.
void ChatInfoTip::paintEvent(QPaintEvent*) {}
