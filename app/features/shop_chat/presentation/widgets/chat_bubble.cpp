/*
 * Builds one chat message as a bubble and turns taps, keys and hovering into the callbacks it was
 * given. The constructor settles the flags for photo, card and buttons first, because building the
 * body depends on them, and then lays out the column, the hover row and the avatar. Text, voice,
 * unknown and deleted messages pass through buildContent(), while photos and live ledger cards are
 * put together in buildBody(). Small private widgets do the measuring, so that the footer can
 * share the last line of a text or sit beside other content. The strings shown are gathered in
 * texts_ along the way, which makes the order of building the order of texts().
 */
#include "features/shop_chat/presentation/widgets/chat_bubble.h"

#include "core/time/clock.h"
#include "features/shop_chat/presentation/widgets/bubble_contents.h"
#include "features/shop_chat/presentation/widgets/bubble_extras.h"
#include "features/shop_chat/presentation/widgets/chat_avatar.h"
#include "features/shop_chat/presentation/widgets/chat_formatters.h"
#include "features/shop_chat/presentation/widgets/chat_palette.h"
#include "features/shop_chat/presentation/widgets/chat_shop_names.h"
#include "features/shop_chat/presentation/widgets/inline_action_buttons.h"
#include "features/shop_chat/presentation/widgets/media_contents.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/long_press.h"
#include "shared/widgets/overlay_host.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

// Two fifths of the window, held between 300 and 520: a window of 600 gives 300 instead of 240,
// 1000 gives 400, and 1600 gives 520 instead of 640.
int chatBubbleMaxWidth(int windowWidth) { return std::clamp(int(std::floor(windowWidth * 0.4)), 300, 520); }

namespace {

constexpr char16_t bubbleMoreGlyph = 0xe5d3;  // three dots in a row

using BubbleColour = QColor (ChatPalette::*)() const;

// A wrapped run of plain text; a footer, when given, follows it on its last line when there is
// room and goes below it, to the right, when there is not.
class BubbleTextRun : public QWidget {
public:
    // The footer, if there is one, becomes a child of this widget, so callers may create it
    // without a parent. The limit caps only the size hint; the real width comes from the layout,
    // and the height follows from that width.
    BubbleTextRun(QString text, QFont font, BubbleColour colour, QWidget* footer, int gap, int limit, QWidget* parent)
        : QWidget(parent),
          text_(std::move(text)),
          font_(std::move(font)),
          colour_(colour),
          footer_(footer),
          gap_(gap),
          limit_(limit) {
        if (footer_) footer_->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return measure(width).height; }
    QSize sizeHint() const override {
        // The widest line unwrapped, measured as it is drawn.
        const Layout unwrapped = measure(QWIDGETSIZE_MAX / 4);
        qreal widest = 0;
        for (const LineBox& line : unwrapped.lines) widest = std::max(widest, line.width);
        int natural = text_.isEmpty() ? 0 : int(std::ceil(widest)) + 1;
        if (footer_) natural += gap_ + footer_->sizeHint().width();
        const int w = std::min(natural, limit_);
        return {w, heightForWidth(w)};
    }
    // Lets a layout squeeze the run below its natural width; the text then wraps more.
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen((ChatPalette::current().*colour_)());
        QTextLayout layout;
        // Measured again at the real width with the same code that gave the height, so the lines
        // drawn are the lines room was made for.
        measure(width(), &layout);
        layout.draw(&p, QPointF(0, 0));
    }
    void resizeEvent(QResizeEvent*) override { placeFooter(); }

private:
    struct LineBox {
        QString text;
        qreal baseline = 0;
        qreal width = 0;
    };
    struct Layout {
        QList<LineBox> lines;
        int height = 0;
        bool footerBelow = false;
        qreal lastWidth = 0;
        qreal textHeight = 0;
    };

    // Lines laid out at width; the layout is kept for painting.
    Layout measure(int width, QTextLayout* keep = nullptr) const {
        // Stacks the lines from the top, noting each one's width, then decides where the footer
        // goes. With keep the laid-out text stays with the caller for drawing; without it a local
        // layout is used and dropped.
        Layout out;
        qreal y = 0;
        if (!text_.isEmpty()) {
            QString shown = text_;
            // QTextLayout does not break at a newline character, only at the Unicode line
            // separator.
            shown.replace(u'\n', QChar::LineSeparator);
            QTextLayout local;
            QTextLayout& layout = keep ? *keep : local;
            layout.setText(shown);
            layout.setFont(font_);
            QTextOption option;
            // Prefers to break between words but may break inside one, so a long unbroken string
            // cannot run out of the bubble.
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            while (true) {
                QTextLine line = layout.createLine();
                if (!line.isValid()) break;
                // A widget not laid out yet may have no width, and a line needs at least one
                // pixel.
                line.setLineWidth(std::max(1, width));
                line.setPosition(QPointF(0, y));
                out.lines << LineBox{QString(), y + line.ascent(), line.naturalTextWidth()};
                y += line.height();
            }
            layout.endLayout();
        }
        out.textHeight = y;
        out.lastWidth = out.lines.isEmpty() ? 0 : out.lines.last().width;
        if (!footer_) {
            out.height = int(std::ceil(y));
            return out;
        }
        const QSize f = footer_->sizeHint();
        // A last line of 180 with a gap of 8 and a footer of 50 needs 238 and fits in 280; a last
        // line of 240 needs 298, so the footer goes below. With no text the footer has the row to
        // itself.
        const bool fits = out.lines.isEmpty() || out.lastWidth + gap_ + f.width() <= width;
        out.footerBelow = !fits;
        // Beside the text the footer adds height only if it is taller than the text; below it, its
        // full height is added.
        out.height = int(std::ceil(fits ? std::max<qreal>(y, f.height()) : y + f.height()));
        return out;
    }

    void placeFooter() {
        if (!footer_) return;
        const Layout layout = measure(width());
        const QSize f = footer_->sizeHint();
        footer_->resize(f);
        // The bottom edge comes from the measured height and not from height(), so the footer
        // stays with the last line even if the widget is stretched.
        footer_->move(width() - f.width(), layout.height - f.height());
    }

    QString text_;
    QFont font_;
    BubbleColour colour_;
    QWidget* footer_;
    int gap_;
    int limit_;
};

// One line of text cut with an ellipsis.
class BubbleLine : public QWidget {
public:
    // The colour is a function called at every paint, so a repaint after a theme change picks up
    // the new one.
    BubbleLine(QString text, QFont font, std::function<QColor()> colour, QWidget* parent)
        : QWidget(parent), text_(std::move(text)), font_(std::move(font)), colour_(std::move(colour)) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const QFontMetrics fm(font_);
        return {fm.horizontalAdvance(text_) + 1, fm.height()};
    }
    // No minimum width, so a long name gives way and is cut instead of widening the bubble.
    QSize minimumSizeHint() const override { return {0, QFontMetrics(font_).height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font_);
        p.setPen(colour_());
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(font_).elidedText(text_, Qt::ElideRight, width()));
    }

private:
    QString text_;
    QFont font_;
    std::function<QColor()> colour_;
};

// A view and the footer after it: beside its lower right when both fit the limit, else below.
class BubbleFlowRow : public QWidget {
public:
    BubbleFlowRow(QWidget* content, QWidget* footer, int gap, int limit, QWidget* parent)
        : QWidget(parent), content_(content), footer_(footer), gap_(gap), limit_(limit) {
        // Both widgets are adopted here, so either may arrive without a parent.
        content_->setParent(this);
        footer_->setParent(this);
    }
    QSize sizeHint() const override {
        const QSize c = content_->sizeHint();
        const QSize f = footer_->sizeHint();
        // With a limit of 280, content of 200, a gap of 8 and a footer of 60 make 268 and share a
        // row as tall as the taller one. A footer of 80 would make 288, so the heights are added
        // and the wider of the two sets the width.
        if (beside()) return {c.width() + gap_ + f.width(), std::max(c.height(), f.height())};
        return {std::min(limit_, std::max(c.width(), f.width())), c.height() + f.height()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent*) override {
        const QSize c = content_->sizeHint();
        const QSize f = footer_->sizeHint();
        if (beside()) {
            // When the row is narrower than it asked for, the content gives way and the footer
            // keeps its full width.
            content_->setGeometry(0, 0, std::min(c.width(), width() - gap_ - f.width()), height());
        } else {
            content_->setGeometry(0, 0, std::min(width(), c.width()), c.height());
        }
        footer_->setGeometry(width() - f.width(), height() - f.height(), f.width(), f.height());
    }

private:
    // Decided from the size hints and the limit and never from the current width, so sizeHint()
    // and resizeEvent() agree on the arrangement.
    bool beside() const { return content_->sizeHint().width() + gap_ + footer_->sizeHint().width() <= limit_; }
    QWidget* content_;
    QWidget* footer_;
    int gap_;
    int limit_;
};

// The bubble's own surface: its fill, the tail corner and the highlight of a jump.
class BubbleFrame : public QWidget {
public:
    BubbleFrame(bool mine, bool tail, bool highlighted, QWidget* parent)
        : QWidget(parent), mine_(mine), tail_(tail), highlighted_(highlighted) {
        setObjectName(u"bubbleBody"_s);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const bool dark = ChatPalette::current().dark();
        // The viewer's own bubbles are violet; the other side's are white, or dark slate in the
        // dark theme.
        QColor fill =
            mine_ ? (dark ? QColor(0xFF3B2A78) : QColor(0xFFE2CFFF)) : (dark ? QColor(0xFF1F2C38) : QColor(Qt::white));
        if (highlighted_) {
            const QColor accent = ChatPalette(dark).accent();
            const double a = 0.18;
            // Mixes 18% of the accent into the fill channel by channel: a fill of 1.0 with an
            // accent of 0.5 gives 0.91. The result is opaque, so the chat background does not show
            // through.
            fill = QColor::fromRgbF(accent.redF() * a + fill.redF() * (1 - a),
                                    accent.greenF() * a + fill.greenF() * (1 - a),
                                    accent.blueF() * a + fill.blueF() * (1 - a));
        }
        const QRectF r(rect());
        const qreal big = 16;
        // The tail is merely a tighter corner, 4 instead of 16, at the lower left for the other
        // side and at the lower right for the viewer.
        const qreal lowerLeft = tail_ && !mine_ ? 4 : big;
        const qreal lowerRight = tail_ && mine_ ? 4 : big;
        QPainterPath path;
        // The outline runs clockwise from the top left. Qt counts angles anticlockwise, so every
        // corner sweeps by -90, starting where the previous edge ended.
        path.moveTo(r.left() + big, r.top());
        path.lineTo(r.right() - big, r.top());
        path.arcTo(QRectF(r.right() - 2 * big, r.top(), 2 * big, 2 * big), 90, -90);
        path.lineTo(r.right(), r.bottom() - lowerRight);
        path.arcTo(QRectF(r.right() - 2 * lowerRight, r.bottom() - 2 * lowerRight, 2 * lowerRight, 2 * lowerRight), 0,
                   -90);
        path.lineTo(r.left() + lowerLeft, r.bottom());
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * lowerLeft, 2 * lowerLeft, 2 * lowerLeft), 270, -90);
        path.lineTo(r.left(), r.top() + big);
        path.arcTo(QRectF(r.left(), r.top(), 2 * big, 2 * big), 180, -90);
        path.closeSubpath();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawPath(path);
    }

private:
    bool mine_;
    bool tail_;
    bool highlighted_;
};

QToolButton* bubbleHoverButton(char16_t glyph, const QString& name, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setFont(theme::iconFont(18));
    b->setText(QString(QChar(glyph)));
    b->setFixedSize(26, 26);
    b->setCursor(Qt::PointingHandCursor);
    b->setProperty("role", u"chatHover"_s);
    QPalette palette = b->palette();
    palette.setColor(QPalette::ButtonText, ChatPalette::current().mutedText());
    b->setPalette(palette);
    return b;
}

}  // namespace

QList<ChatAction> ChatBubble::inlineActions(const ChatMessage& message) { return chatInlineActions(message); }

std::optional<ChatAction> ChatBubble::specialAction(const ChatMessage& message, const QString& key) {
    if (!message.isLedger()) return std::nullopt;
    // The first action with the key wins. Messages that are not ledger cards have been turned away
    // above, even if they carry such an action.
    for (const ChatAction& a : message.actions)
        if (a.key == key) return a;
    return std::nullopt;
}

std::optional<ChatAction> ChatBubble::openAction(const ChatMessage& message) {
    // What a tap on the card opens: the details when offered, else the receipt. Cursor, focus and
    // key handling all ask this function, so they agree with tapBody().
    if (auto details = specialAction(message, u"details"_s)) return details;
    return specialAction(message, u"receipt"_s);
}

ChatBubble::ChatBubble(ChatBubbleArgs args, QWidget* parent) : QWidget(parent), args_(std::move(args)) {
    setObjectName(u"chatBubble"_s);
    const ChatMessage& m = args_.message;
    limit_ = chatBubbleMaxWidth(args_.windowWidth);
    // A deleted photo or card sets neither flag and takes the general path in buildBody(), which
    // shows it in its reduced form.
    photo_ = m.kind == u"photo" && !m.isDeleted();
    card_ = m.isLedger() && !m.isDeleted();
    const QList<ChatAction> actions = inlineActions(m);
    // Must be known before buildBody(), where it decides whether the bubble has a tail.
    showsButtons_ = chatShowsInlineButtons(actions);

    auto* line = new QHBoxLayout(this);
    // A wider gap above the first bubble of a group sets it apart from the one before.
    line->setContentsMargins(8, args_.startsGroup ? 6 : 2, 8, 0);
    line->setSpacing(0);

    column_ = new QWidget(this);
    column_->setObjectName(u"bubbleColumn"_s);
    auto* stack = new QVBoxLayout(column_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    body_ = buildBody();
    stack->addWidget(body_);
    if (m.sendState == ChatSendState::failed) {
        // Goes between the bubble and its action buttons, and counts towards the column's width
        // below.
        failed_ = new FailedSendRow(args_.onRetry, column_);
        stack->addWidget(failed_);
    }
    if (showsButtons_) {
        buttons_ = new InlineActionButtons(actions, args_.runningKeys, args_.onInlineAction, column_);
        stack->addSpacing(2);
        stack->addWidget(buttons_);
    }
    // A card is exactly the limit wide; anything else as wide as its widest row, up to it.
    int width = limit_;
    if (!card_) {
        width = body_->sizeHint().width();
        if (failed_) width = std::max(width, failed_->sizeHint().width());
        if (buttons_) width = std::max(width, buttons_->sizeHint().width());
        width = std::min(width, limit_);
    }
    // Pins both the minimum and the maximum width; bubbleWidth() reads the maximum back.
    column_->setFixedWidth(width);
    column_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    hoverRow_ = buildHoverRow();
    // The stretch comes first for own messages and last for others, pushing them to opposite
    // sides. The hover row always lies on the inner side of the bubble.
    if (m.mine) {
        line->addStretch(1);
        line->addWidget(hoverRow_, 0, Qt::AlignVCenter);
        line->addWidget(column_, 0, Qt::AlignBottom);
    } else {
        auto* avatarColumn = new QWidget(this);
        // The column is there even without an avatar, so that the bubbles of a group line up on
        // the left.
        avatarColumn->setFixedWidth(32);
        auto* avatarBox = new QVBoxLayout(avatarColumn);
        avatarBox->setContentsMargins(0, 0, 4, 0);
        avatarBox->addStretch(1);
        // Only the last bubble of a group has the avatar, and the stretch above it holds it at the
        // bottom. No picture address is passed, so it shows initials, on the colour that the shop
        // id also gives the author's name.
        if (args_.endsGroup) {
            avatar_ = new ChatAvatar(clock(), ChatShopNames::author(this, m.author, m.mine), m.author.shopId,
                                     std::nullopt, 28, m.author.telegramConnected, avatarColumn);
            avatarBox->addWidget(avatar_);
        }
        line->addWidget(avatarColumn);
        line->addWidget(column_, 0, Qt::AlignBottom);
        line->addWidget(hoverRow_, 0, Qt::AlignVCenter);
        line->addStretch(1);
    }
    // The row starts hidden but keeps its place, see buildHoverRow().
    setHovered(false);

    // The body is a plain frame without handlers of its own, so its clicks and keys are picked up
    // in eventFilter().
    body_->installEventFilter(this);
    auto* press = new LongPress(clock(), body_);
    connect(press, &LongPress::held, this, [this] { pressMenu(); });
    // The hand appears when a tap does something: retry a failed send, or open the card.
    body_->setCursor(m.sendState == ChatSendState::failed || openAction(m) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Only a body that can be opened joins the tab order, which matches the condition on key
    // presses in eventFilter().
    if (openAction(m)) {
        body_->setAccessibleName(openAction(m)->label);
        body_->setFocusPolicy(Qt::TabFocus);
    }
}

// The constructor already calls this, which works because args_ and the parent are set before its
// body runs.
Clock& ChatBubble::clock() const { return args_.media ? args_.media->clock() : OverlayHost::clockFor(this); }

// The maximum is set by setFixedWidth(), so the answer is right even before the first layout, when
// width() is not.
int ChatBubble::bubbleWidth() const { return column_->maximumWidth(); }

QStringList ChatBubble::texts() const { return texts_; }

QWidget* ChatBubble::buildHoverRow() {
    auto* row = new QWidget(this);
    row->setObjectName(u"bubbleHoverRow"_s);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(0);
    // A reply needs a message to refer to, so the button is left out when the id is not positive.
    // The menu button is there regardless.
    if (args_.message.id > 0) {
        auto* reply = bubbleHoverButton(icons::reply, u"bubbleReply"_s, row);
        reply->setToolTip(chatLanguageText(u"Ответить", u"Javob berish"));
        connect(reply, &QToolButton::clicked, this, [this] {
            if (args_.onReply) args_.onReply();
        });
        reply_ = reply;
        layout->addWidget(reply);
    }
    auto* menu = bubbleHoverButton(bubbleMoreGlyph, u"bubbleMenu"_s, row);
    connect(menu, &QToolButton::clicked, this, [this] { pressMenu(); });
    menu_ = menu;
    layout->addWidget(menu);
    QSizePolicy policy = row->sizePolicy();
    // Hidden, the row still takes its space, so the bubble does not jump sideways when the pointer
    // enters.
    policy.setRetainSizeWhenHidden(true);
    row->setSizePolicy(policy);
    return row;
}

QWidget* ChatBubble::buildBody() {
    const ChatMessage& m = args_.message;
    // The tail belongs to the end of a group. With action buttons hanging below, the bubble is not
    // the lowest part, and the corner stays round.
    auto* frame = new BubbleFrame(m.mine, args_.endsGroup && !showsButtons_, args_.highlighted, column_);
    auto* layout = new QVBoxLayout(frame);
    if (photo_)
        layout->setContentsMargins(3, 3, 3, 3);
    else
        layout->setContentsMargins(10, 6, 10, 5);
    layout->setSpacing(0);

    // The other side's name stands once, on the first bubble of a group; the viewer's own messages
    // carry none.
    if (!m.mine && args_.startsGroup) {
        const qint64 seed = m.author.shopId;
        const QString author = ChatShopNames::author(this, m.author, m.mine);
        name_ = new BubbleLine(
            author, theme::uiFont(12, QFont::DemiBold), [seed] { return ChatPalette::current().nameColor(seed); },
            frame);
        name_->setObjectName(u"bubbleAuthor"_s);
        texts_ << author;
        // A photo bubble has margins of just 3, so the name gets an inset of its own.
        if (photo_) {
            auto* box = new QHBoxLayout;
            box->setContentsMargins(6, 2, 0, 0);
            box->addWidget(name_);
            layout->addLayout(box);
        } else {
            layout->addWidget(name_);
        }
        layout->addSpacing(1);
    }
    if (m.replyTo) {
        // The id is copied, so the callback does not reach back into the reply data.
        const qint64 target = m.replyTo->id;
        quote_ = new ReplyQuote(
            *m.replyTo,
            [this, target] {
                if (args_.onJumpTo) args_.onJumpTo(target);
            },
            frame);
        texts_ << quote_->title() << quote_->detail();
        layout->addWidget(quote_);
        layout->addSpacing(4);
    }

    if (photo_) {
        QList<ChatAttachment> images;
        for (const ChatAttachment& a : m.attachments)
            if (a.isImage()) images << a;
        const QString body = m.body.value_or(QString());
        // Without a caption the footer is handed to the album, and the album gets nullptr when the
        // caption's text run takes it. Either way it has one owner.
        footer_ = new ChatBubbleFooter(m, body.isEmpty());
        album_ = new PhotoAlbum(args_.media, images, args_.onOpenPhoto, args_.uploadProgress,
                                body.isEmpty() ? footer_ : nullptr, 280, frame);
        layout->addWidget(album_);
        if (!body.isEmpty()) {
            texts_ << body;
            // The text run is limited to the picture's 280 less the 7 of margin on either side.
            auto* run = new BubbleTextRun(body, theme::uiFont(14), &ChatPalette::mainText, footer_, 6, 280 - 14, frame);
            auto* box = new QVBoxLayout;
            box->setContentsMargins(7, 4, 7, 2);
            box->addWidget(run);
            layout->addLayout(box);
        }
        texts_ << footer_->text();
        // The 280 of the album plus the frame's margin of 3 on both sides.
        frame->setFixedWidth(286);
        return frame;
    }

    if (!card_) {
        // Created before buildContent(), which hands it to whichever widget places it. Its text is
        // added after the content's, to keep reading order.
        footer_ = new ChatBubbleFooter(m, false);
        QWidget* content = buildContent(frame);
        if (content) {
            content->setParent(frame);
            layout->addWidget(content);
        }
        texts_ << footer_->text();
        return frame;
    }

    // A ledger card: the card's content, then the receipt link and the footer on one row.
    layout->addWidget(buildCardContent(frame));
    footer_ = new ChatBubbleFooter(m, false, frame);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    if (auto action = specialAction(m, u"receipt"_s)) {
        // A copy for the callback, since the optional it comes from ends with this block.
        const ChatAction receipt = *action;
        receipt_ = new ReceiptLink(
            receipt,
            [this, receipt] {
                if (args_.onInlineAction) args_.onInlineAction(receipt);
            },
            frame);
        bottom->addWidget(receipt_, 0, Qt::AlignBottom);
        layout->addSpacing(4);
        texts_ << receipt.label;
    }
    // Keeps the footer at the right whether or not a receipt link stands on the left.
    bottom->addStretch(1);
    bottom->addWidget(footer_, 0, Qt::AlignBottom);
    layout->addLayout(bottom);
    texts_ << footer_->text();
    return frame;
}

QWidget* ChatBubble::buildContent(QWidget* parent) {
    const ChatMessage& m = args_.message;
    // The limit less the frame's side margins of 10 each, so 280 at the narrowest.
    const int inner = limit_ - 20;
    // A deleted message shows a notice in place of its content, whatever its kind. Deleted ledger
    // cards are left for the branch further down.
    if (m.isDeleted() && !m.isLedger()) {
        QFont font = theme::uiFont(14);
        font.setItalic(true);
        const QString text = chatLanguageText(u"Сообщение удалено", u"Xabar o'chirildi");
        texts_ << text;
        return new BubbleTextRun(text, font, &ChatPalette::mutedText, footer_, 8, inner, parent);
    }
    if (m.kind == u"text") {
        const QString body = m.body.value_or(QString());
        texts_ << body;
        return new BubbleTextRun(body, theme::uiFont(14), &ChatPalette::mainText, footer_, 8, inner, parent);
    }
    if (m.kind == u"voice") {
        // The first attachment that is not an image is taken as the voice note and the loop ends
        // there.
        for (const ChatAttachment& a : m.attachments) {
            if (a.isImage()) continue;
            const ChatAttachment note = a;
            voice_ = new VoiceContent(
                args_.media, note, !m.mine && !note.listened,
                [this, note] {
                    if (args_.onVoicePlayed) args_.onVoicePlayed(note);
                },
                false);
            return new BubbleFlowRow(voice_, footer_, 8, inner, parent);
        }
        // With no usable attachment an empty widget stands in, so the footer still shows.
        return new BubbleFlowRow(new QWidget, footer_, 8, inner, parent);
    }
    // Only deleted cards get here, because buildBody() lays out live ones itself.
    if (m.isLedger()) {
        // A deleted card: its struck amounts with the footer beside them.
        return new BubbleFlowRow(buildCardContent(nullptr), footer_, 8, inner, parent);
    }
    // A kind this program does not know yet.
    QStringList lines{
        chatLanguageText(u"Новый тип записи — обновите приложение", u"Yangi turdagi yozuv — ilovani yangilang")};
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(new BubbleTextRun(lines[0], theme::uiFont(12), &ChatPalette::mutedText, nullptr, 0, inner, box));
    if (m.amount) {
        const QString amount =
            (ChatFormat::money(m.amountValue(), false) + u' ' + m.currencyCode.value_or(QString())).trimmed();
        lines << amount;
        column->addWidget(new BubbleTextRun(amount, theme::uiFont(14, QFont::DemiBold), &ChatPalette::mainText, nullptr,
                                            0, inner, box));
    }
    const QString body = m.body.value_or(QString());
    if (!body.isEmpty()) lines << body;
    texts_ << lines;
    // Added even when the body is empty, because this run carries the footer. The list of texts
    // gets the body only when there is something in it.
    column->addWidget(new BubbleTextRun(body, theme::uiFont(14), &ChatPalette::mainText, footer_, 8, inner, box));
    return box;
}

QWidget* ChatBubble::buildCardContent(QWidget* parent) {
    const ChatMessage& m = args_.message;
    auto* box = new QWidget(parent);
    box->setObjectName(u"cardContent"_s);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* money =
        new MoneyContent(clock(), m, args_.counterpartyIsClient, args_.viewProductStatistics, args_.twoWay, box);
    // The money texts come first, before the photo counter and, later, the receipt and footer
    // texts.
    texts_ << money->shownTexts();
    column->addWidget(money);
    QList<ChatAttachment> images;
    std::optional<ChatAttachment> note;
    // Sorts the attachments into images, all kept, and the first other one, played as a voice
    // note; further ones are not shown.
    for (const ChatAttachment& a : m.attachments) {
        if (a.isImage())
            images << a;
        else if (!note)
            note = a;
    }
    if (!images.isEmpty()) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 4, 0, 0);
        row->setSpacing(3);
        // At most three thumbnails are made. With five images the row shows three and "+2".
        for (int i = 0; i < std::min<qsizetype>(3, images.size()); ++i) {
            // Each thumbnail is an album of one picture, so the index it reports is ignored and
            // the position among the card's images is passed on.
            auto* thumb = new PhotoAlbum(
                args_.media, {images[i]},
                [this, i](int) {
                    if (args_.onOpenPhoto) args_.onOpenPhoto(i);
                },
                std::nullopt, nullptr, 52, box);
            thumbnails_ << thumb;
            row->addWidget(thumb);
        }
        if (images.size() > 3) {
            const QString more = u"+"_s + QString::number(images.size() - 3);
            moreThumbs_ = new BubbleLine(
                more, theme::uiFont(12), [] { return ChatPalette::current().mutedText(); }, box);
            moreThumbs_->setObjectName(u"cardMorePhotos"_s);
            texts_ << more;
            row->addWidget(moreThumbs_);
        }
        row->addStretch(1);
        column->addLayout(row);
    }
    if (note) {
        const ChatAttachment voice = *note;
        // The third argument is false here whoever sent the note, unlike in a voice message.
        voice_ = new VoiceContent(
            args_.media, voice, false,
            [this, voice] {
                if (args_.onVoicePlayed) args_.onVoicePlayed(voice);
            },
            true, box);
        column->addSpacing(4);
        column->addWidget(voice_);
    }
    return box;
}

void ChatBubble::tapBody() {
    const ChatMessage& m = args_.message;
    // Retrying comes before opening: a failed card is sent again, and the return keeps the same
    // tap from opening it too.
    if (m.sendState == ChatSendState::failed) {
        if (args_.onRetry) args_.onRetry();
        return;
    }
    if (auto action = openAction(m); action && args_.onInlineAction) args_.onInlineAction(*action);
}

// The one way to the menu, shared by the menu button, a long press and a right click.
void ChatBubble::pressMenu() {
    if (args_.onMenu) args_.onMenu();
}

void ChatBubble::setHovered(bool hovered) {
    // Called from the constructor only after hoverRow_ exists, as the row is used without a check.
    hovered_ = hovered;
    hoverRow_->setVisible(hovered);
}

void ChatBubble::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    setHovered(true);
}

void ChatBubble::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setHovered(false);
}

bool ChatBubble::eventFilter(QObject* watched, QEvent* event) {
    if (watched == body_) {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A tap counts on release, and only inside the body, so dragging off before letting go
            // cancels it. Returning true ends the event here.
            if (mouse->button() == Qt::LeftButton && body_->rect().contains(mouse->position().toPoint())) {
                tapBody();
                return true;
            }
            if (mouse->button() == Qt::RightButton) {
                pressMenu();
                return true;
            }
        }
        // Enter and Space act like a tap, but only where there is an action to open, the same case
        // in which the body takes focus.
        if (event->type() == QEvent::KeyPress && openAction(args_.message)) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                tapBody();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
