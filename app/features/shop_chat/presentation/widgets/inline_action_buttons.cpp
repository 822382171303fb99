/*
 * Turns the actions of a chat message into rows of buttons and paints them. chatInlineActions
 * gathers the actions of the message's members, chatInlineRows sorts those that are buttons into
 * rows, and InlineActionButtons lays the rows out. Once one action's key is among the running ones
 * the whole block is busy: every button is disabled, and the running one shows a spinner instead
 * of its label.
 */
#include "features/shop_chat/presentation/widgets/inline_action_buttons.h"

#include "features/shop_chat/presentation/widgets/bubble_extras.h"
#include "features/shop_chat/presentation/widgets/chat_palette.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace {

constexpr char16_t inlineNavigateGlyph = 0xf1e1;  // an arrow up and right

bool inlineIsButtonType(const QString& type) { return type == u"mutate" || type == u"navigate" || type == u"client"; }

}  // namespace

// When members share an action key the first one wins, so a key yields one button.
QList<ChatAction> chatInlineActions(const ChatMessage& message) {
    QList<ChatAction> kept;
    QSet<QString> keys;
    for (const ChatMessage& member : message.allMembers())
        for (const ChatAction& action : member.actions) {
            // Skipped before the key is recorded, so a ledger's "receipt" does not block the same
            // key on a later member that is no ledger.
            if (member.isLedger() && (action.key == u"receipt" || action.key == u"details")) continue;
            if (keys.contains(action.key)) continue;
            keys.insert(action.key);
            kept << action;
        }
    return kept;
}

bool chatShowsInlineButtons(const QList<ChatAction>& actions) {
    return std::any_of(actions.begin(), actions.end(), [](const ChatAction& a) { return inlineIsButtonType(a.type); });
}

// The map sorts by row number, and the order within a row is kept. Rows 5, 0, 5 give two lines,
// first 0 and then 5; gaps leave no empty line.
QList<QList<ChatAction>> chatInlineRows(const QList<ChatAction>& actions) {
    std::map<int, QList<ChatAction>> byRow;
    for (const ChatAction& a : actions)
        if (inlineIsButtonType(a.type)) byRow[a.row] << a;
    QList<QList<ChatAction>> rows;
    for (auto& [row, list] : byRow) rows << list;
    return rows;
}

InlineActionButton::InlineActionButton(ChatAction action, bool running, bool busy,
                                       std::function<void(const ChatAction&)> onAction, QWidget* parent)
    : QAbstractButton(parent), action_(std::move(action)), running_(running) {
    setObjectName(u"inlineAction_"_s + action_.key);
    setText(action_.label);
    setAccessibleName(action_.label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setEnabled(!busy);
    if (running_) {
        // The colour is passed as a function, not as a fixed value, so the spinner can ask for the
        // current one.
        spinner_ = new Spinner(
            16, 2, [this] { return textColour(); }, this);
        spinner_->setObjectName(u"inlineActionSpinner"_s);
    }
    // Busy is captured as it was at construction, and an empty callback is simply not called.
    connect(this, &QAbstractButton::clicked, this, [this, busy, act = std::move(onAction)] {
        if (!busy && act) act(action_);
    });
}

QColor InlineActionButton::fill() const {
    const bool dark = ChatPalette::current().dark();
    return action_.style == u"primary" ? ChatPalette(dark).accent() : ChatPalette(dark).inlineButton();
}

QColor InlineActionButton::textColour() const {
    if (action_.style == u"primary") return Qt::white;
    if (action_.style == u"danger") return AppColors::errorColor();
    return ChatPalette::current().accentText();
}

// A navigate button needs 16 more: a gap of 3 and the 13 wide arrow.
QSize InlineActionButton::sizeHint() const {
    const QFontMetrics fm(theme::uiFont(13, QFont::Medium));
    int w = 6 + fm.horizontalAdvance(action_.label) + 6;
    if (action_.type == u"navigate") w += 3 + 13;
    return {w, std::max(36, 8 + fm.height() + 8)};
}

// The small width lets a crowded row shrink; the label is then cut with an ellipsis.
QSize InlineActionButton::minimumSizeHint() const { return {24, sizeHint().height()}; }

// The spinner is in no layout, so it is centred by hand on each resize.
void InlineActionButton::resizeEvent(QResizeEvent*) {
    if (spinner_) spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
}

void InlineActionButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor background = fill();
    // The running button keeps its full colour while the others fade. Multiplying preserves the
    // transparency a fill already has.
    if (!isEnabled() && !running_) background.setAlphaF(background.alphaF() * 0.6);
    p.setBrush(background);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    if (running_) return;
    QColor colour = textColour();
    if (!isEnabled()) colour.setAlphaF(0.5);
    const QFont font = theme::uiFont(13, QFont::Medium);
    const bool arrow = action_.type == u"navigate";
    // At width 100 with an arrow the label gets 100 - 12 - 16 = 72; below 28 it gets 0, not a
    // negative width.
    const int room = std::max(0, width() - 12 - (arrow ? 16 : 0));
    const QString label = QFontMetrics(font).elidedText(action_.label, Qt::ElideRight, room);
    const int labelWidth = QFontMetrics(font).horizontalAdvance(label);
    // Label and arrow are centred as one: at width 100 a label of 50 starts at 17 and the arrow at
    // 70.
    const int total = labelWidth + (arrow ? 16 : 0);
    const int left = (width() - total) / 2;
    p.setPen(colour);
    p.setFont(font);
    p.drawText(QRect(left, 0, labelWidth, height()), Qt::AlignCenter, label);
    if (arrow) {
        p.setFont(theme::iconFont(13));
        p.drawText(QRect(left + labelWidth + 3, 0, 13, height()), Qt::AlignCenter, QString(QChar(inlineNavigateGlyph)));
    }
}

InlineActionButtons::InlineActionButtons(const QList<ChatAction>& actions, const QSet<QString>& runningKeys,
                                         std::function<void(const ChatAction&)> onAction, QWidget* parent)
    : QWidget(parent), busy_(!runningKeys.isEmpty()) {
    setObjectName(u"inlineActionButtons"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    const QList<QList<ChatAction>> rows = chatInlineRows(actions);
    rows_ = int(rows.size());
    for (const QList<ChatAction>& row : rows) {
        auto* line = new QHBoxLayout;
        line->setSpacing(2);
        for (const ChatAction& action : row) {
            auto* button = new InlineActionButton(action, runningKeys.contains(action.key), busy_, onAction, this);
            // Equal stretch shares the row's width evenly, whatever the labels' lengths.
            line->addWidget(button, 1);
            buttons_ << button;
        }
        column->addLayout(line);
    }
}
