/*
 * Lays out and paints the composer strip and ties it to a chat thread. ChatComposer turns clicks
 * and field signals into calls on the callbacks in args_, and chatComposerThreadArgs makes
 * callbacks that act on the thread's notifier. Reply state goes round through the owner:
 * cancelling only reports the wish, and the preview changes when setReplyTo is called with the new
 * state. Attaching is a coroutine that waits for two dialogs and checks after each that its widget
 * still exists. Colours and texts come from functions asked at the time of use, so whatever stores
 * their result has to be refreshed in changeEvent.
 */
#include "features/shop_chat/presentation/widgets/chat_composer.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/uploads/file_pickers.h"
#include "features/shop_chat/presentation/widgets/bubble_contents.h"
#include "features/shop_chat/presentation/widgets/chat_formatters.h"
#include "features/shop_chat/presentation/widgets/chat_palette.h"
#include "features/shop_chat/presentation/widgets/message_sheets.h"
#include "features/shop_chat/shop_chat_controller.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/chat_input_field.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Asked anew on each call and never cached, so a repaint is enough to pick up another palette.
// Their addresses also serve as the ColorFn of the glyph buttons.
QColor composerAccent() { return ChatPalette::current().accent(); }
QColor composerAccentText() { return ChatPalette::current().accentText(); }
QColor composerMutedText() { return ChatPalette::current().mutedText(); }
// The field's fill: a step off the conversation's background in either theme.
QColor composerFieldFill() {
    // The result is a plain colour handed to the field, unlike those the buttons read while
    // painting, so changeEvent has to pass it again when the theme changes.
    return ChatPalette::current().dark() ? QColor::fromRgb(0x1F2C38) : QColor::fromRgb(0xF2F4F7);
}

// Each text is chosen when its function is called, Russian first and Uzbek second. A tooltip or
// hint already set keeps its old language until it is set again.
QString composerPhotoTip() { return l10n::tr(u"Фото", u"Rasm"); }
QString composerHint() { return l10n::tr(u"Сообщение…", u"Xabar yozing…"); }
QString composerSendTip() { return l10n::tr(u"Отправить", u"Yuborish"); }
QString composerLedgerTip() { return l10n::tr(u"Расход / Приход", u"Chiqim / Kirim"); }
QString composerCancelReplyTip() { return l10n::tr(u"Отменить ответ", u"Javobni bekor qilish"); }
QString composerCaptionTitle() { return l10n::tr(u"Отправить фото", u"Rasm yuborish"); }
QString composerCaptionBody(int count) { return l10n::tr(u"Выбрано фото: %1", u"Tanlangan rasmlar: %1").arg(count); }
QString composerCaptionHint() { return l10n::tr(u"Подпись (необязательно)", u"Izoh (ixtiyoriy)"); }

// A round glyph button painted in colours read at paint time, so it follows the theme: bare
// (attach, ledger, cancel) or filled with the accent and a white glyph (send).
class ComposerGlyphButton : public QAbstractButton {
public:
    using ColorFn = QColor (*)();

    ComposerGlyphButton(char16_t glyph, int side, int glyphSize, ColorFn color, bool filled, QWidget* parent)
        : QAbstractButton(parent), glyph_(glyph), glyphSize_(glyphSize), color_(color), filled_(filled) {
        setFixedSize(side, side);
        setCursor(Qt::PointingHandCursor);
        // Tab reaches the button but a click doesn't take the focus, so the cursor stays in the
        // text field while the mouse is used.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // One pixel in on every side, so the smoothed edge of the circle isn't cut off by the
        // widget's border.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        QColor glyphColor = color_();
        if (filled_) {
            QColor fill = composerAccent();
            // A disabled send button swaps the accent for a faint muted fill; its glyph stays
            // white in both states.
            if (!isEnabled()) fill = withAlpha(composerMutedText(), 0.35);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawEllipse(box);
            glyphColor = Qt::white;
        } else {
            if (!isEnabled()) glyphColor = withAlpha(glyphColor, 0.4);
            if (underMouse() && isEnabled()) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(withAlpha(composerMutedText(), 0.12));
                painter.drawEllipse(box);
            }
        }
        if (hasFocus()) {
            // The ring is drawn 0.75 px further in, half of its 1.5 px pen, so its outer edge
            // meets the edge of the circle.
            painter.setPen(QPen(composerAccentText(), 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(box.adjusted(0.75, 0.75, -0.75, -0.75));
        }
        painter.setFont(theme::iconFont(glyphSize_));
        painter.setPen(glyphColor);
        // The glyph is a single UTF-16 unit, so an icon outside the basic plane wouldn't fit here.
        // It is drawn last, on top of fill and ring.
        painter.drawText(rect(), Qt::AlignCenter, QString(QChar(glyph_)));
    }
    // paintEvent depends on underMouse(), so both entering and leaving ask for a repaint;
    // otherwise the hover circle could appear late or stay behind.
    void enterEvent(QEnterEvent* event) override {
        QAbstractButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent* event) override {
        QAbstractButton::leaveEvent(event);
        update();
    }

private:
    char16_t glyph_;
    int glyphSize_;
    ColorFn color_;
    bool filled_;
};

// Gives the send button a ColorFn for its constructor; a filled button draws its glyph white
// whatever this returns.
QColor composerWhite() { return Qt::white; }

// Shared by the size hints, resizeEvent and paintEvent, which must agree. The text starts at 40,
// past the icon (4 to 28) and the bar (32 to 35), and ends before the 32 px cancel button.
constexpr int replyPreviewHeight = 44;
constexpr int replyTextLeft = 40;
constexpr int replyCancelSide = 32;

}  // namespace

QString chatComposerKey(qint64 chatId) { return u"composer-"_s + QString::number(chatId); }

QString chatReplyPreviewText(const ChatMessage& message) {
    if (message.kind == u"text") return message.body.value_or(QString());
    // A message that isn't text is named by its kind alone, so a photo's caption doesn't appear in
    // the preview.
    return ChatFormat::kindLabel(viewerKind(message));
}

// ---- ChatReplyPreview ----

ChatReplyPreview::ChatReplyPreview(QWidget* parent) : QWidget(parent) {
    setObjectName(u"chatReplyPreview"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // No layout holds this button: resizeEvent places it. Its click is connected by ChatComposer,
    // not here.
    cancel_ = new ComposerGlyphButton(icons::close, replyCancelSide, 20, composerMutedText, false, this);
    cancel_->setObjectName(u"chatReplyCancel"_s);
    cancel_->setToolTip(composerCancelReplyTip());
}

void ChatReplyPreview::setMessage(const ChatMessage& message) {
    // Keeps a copy of the message, so that fill can build the kind label again after a change of
    // language.
    message_ = message;
    fill();
}

void ChatReplyPreview::fill() {
    // A language change may arrive before any message was set; there is nothing to build then.
    if (!message_) return;
    author_ = message_->author.name;
    preview_ = chatReplyPreviewText(*message_);
    update();
}

QSize ChatReplyPreview::sizeHint() const { return {320, replyPreviewHeight}; }
// The least width is 40 + 32 + 40 = 112 px, which leaves 40 px between the text's left edge and
// the cancel button.
QSize ChatReplyPreview::minimumSizeHint() const { return {replyTextLeft + replyCancelSide + 40, replyPreviewHeight}; }

void ChatReplyPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Flush right and centred: at the fixed height of 44 the button sits at y = (44 - 32) / 2 = 6.
    cancel_->move(width() - replyCancelSide, (height() - replyCancelSide) / 2);
}

void ChatReplyPreview::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        cancel_->setToolTip(composerCancelReplyTip());
        fill();
    }
}

void ChatReplyPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = composerAccentText();
    painter.setFont(theme::iconFont(20));
    painter.setPen(accent);
    painter.drawText(QRect(4, 0, 24, height()), Qt::AlignCenter, QString(QChar(icons::reply)));
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawRoundedRect(QRectF(32, 6, 3, height() - 12), 1.5, 1.5);

    // At a width of 320 this leaves 320 - 40 - 32 - 8 = 240 px. Below 80 px the sum would turn
    // negative, so it is held at 0.
    const int textWidth = std::max(0, width() - replyTextLeft - replyCancelSide - 8);
    QFont nameFont = font();
    nameFont.setPixelSize(13);
    nameFont.setWeight(QFont::DemiBold);
    QFont lineFont = font();
    lineFont.setPixelSize(13);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics lineMetrics(lineFont);
    // Centres the two lines as one block, whatever heights the font gives them.
    const int top = (height() - nameMetrics.height() - lineMetrics.height()) / 2;
    painter.setFont(nameFont);
    painter.setPen(accent);
    painter.drawText(QRect(replyTextLeft, top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(author_, Qt::ElideRight, textWidth));
    painter.setFont(lineFont);
    painter.setPen(composerMutedText());
    // One line: the body's own breaks become spaces.
    QString line = preview_;
    line.replace(u'\n', u' ');
    painter.drawText(QRect(replyTextLeft, top + nameMetrics.height(), textWidth, lineMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, lineMetrics.elidedText(line, Qt::ElideRight, textWidth));
}

// ---- ChatComposer ----

ChatComposer::ChatComposer(qint64 chatId, ChatComposerArgs args, QWidget* parent)
    : QWidget(parent), chatId_(chatId), args_(std::move(args)) {
    setObjectName(chatComposerKey(chatId));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 6, 12, 10);
    column->setSpacing(4);

    reply_ = new ChatReplyPreview(this);
    // A hidden widget takes no room in the layout, so the strip is only as tall as the input row
    // until there is a reply.
    reply_->hide();
    // Only reports the click. The preview stays up until the owner answers with setReplyTo and no
    // message. The check is needed because calling an empty std::function throws.
    connect(reply_->cancelButton(), &QAbstractButton::clicked, this, [this] {
        if (args_.onCancelReply) args_.onCancelReply();
    });
    column->addWidget(reply_);

    auto* row = new QHBoxLayout();
    row->setSpacing(6);
    // The buttons stay level with the last line of a growing field.
    row->setAlignment(Qt::AlignBottom);
    attach_ = new ComposerGlyphButton(icons::attachFile, 40, 22, composerMutedText, false, this);
    attach_->setObjectName(u"chatAttach"_s);
    connect(attach_, &QAbstractButton::clicked, this, [this] {
        if (args_.onAttach) args_.onAttach();
    });
    row->addWidget(attach_, 0, Qt::AlignBottom);
    ledger_ = new ComposerGlyphButton(icons::plusCircle, 40, 24, composerAccentText, false, this);
    ledger_->setObjectName(u"chatLedger"_s);
    // Reads args_ at the click rather than keeping a copy of the callback, so setOnLedger can swap
    // it without connecting again.
    connect(ledger_, &QAbstractButton::clicked, this, [this] {
        if (args_.onLedger) args_.onLedger();
    });
    row->addWidget(ledger_, 0, Qt::AlignBottom);

    ChatInputFieldOptions options;
    options.hint = composerHint();
    options.maxLength = chatComposerMaxLength;
    options.fillColor = composerFieldFill();
    options.autofocus = true;
    field_ = new ChatInputField(std::move(options), this);
    // The field's own request and the send button both end in send(), so trimming and the blank
    // check are the same for either.
    connect(field_, &ChatInputField::sendRequested, this, &ChatComposer::send);
    connect(field_, &ChatInputField::textChanged, this, &ChatComposer::refreshSend);
    row->addWidget(field_, 1, Qt::AlignBottom);

    send_ = new ComposerGlyphButton(icons::send, 40, 20, composerWhite, true, this);
    send_->setObjectName(u"chatSend"_s);
    connect(send_, &QAbstractButton::clicked, this, &ChatComposer::send);
    row->addWidget(send_, 0, Qt::AlignBottom);
    column->addLayout(row);

    // Tab goes attach, ledger, field, send.
    setTabOrder(attach_, ledger_);
    // setTabOrder works on pairs, so they have to be chained in this order. The inner edit is
    // named, not the field around it, as it is the widget that receives the focus.
    setTabOrder(ledger_, field_->edit());
    setTabOrder(field_->edit(), send_);

    ledger_->setVisible(bool(args_.onLedger));
    if (args_.replyTo) {
        reply_->setMessage(*args_.replyTo);
        reply_->show();
    }
    // No text change has arrived yet, so the send button's first state is set by hand. retranslate
    // likewise gives the tooltips their first texts.
    refreshSend();
    retranslate();
}

ChatComposer::~ChatComposer() = default;

// Defined here because ChatReplyPreview is still an incomplete type where the header declares
// ChatComposer.
QAbstractButton* ChatComposer::cancelReplyButton() const { return reply_->cancelButton(); }

void ChatComposer::setReplyTo(std::optional<ChatMessage> message) {
    // Must be worked out before args_.replyTo is overwritten. None to 5 and 5 to 7 are new
    // targets; 5 to 5 and 5 to none are not, so repeating the thread's state on every change
    // doesn't pull the focus into the field.
    const bool newTarget = message && (!args_.replyTo || args_.replyTo->id != message->id);
    // message is moved from here, so the lines below read args_.replyTo instead.
    args_.replyTo = std::move(message);
    if (args_.replyTo) reply_->setMessage(*args_.replyTo);
    reply_->setVisible(args_.replyTo.has_value());
    if (newTarget) field_->edit()->setFocus(Qt::OtherFocusReason);
}

void ChatComposer::setOnLedger(std::function<void()> onLedger) {
    args_.onLedger = std::move(onLedger);
    ledger_->setVisible(bool(args_.onLedger));
}

void ChatComposer::send() {
    const QString text = field_->text().trimmed();
    if (text.isEmpty()) return;
    // The text was copied above, so the field can be emptied before the callback runs. The reply
    // target isn't touched: dropping it is left to the owner.
    field_->clear();
    field_->edit()->setFocus(Qt::OtherFocusReason);
    if (args_.onSend) args_.onSend(text);
}

// The same test as in send(), so the button is enabled exactly when a send would go through;
// spaces alone keep it disabled.
void ChatComposer::refreshSend() { send_->setEnabled(!field_->text().trimmed().isEmpty()); }

// Covers the composer's own texts. The reply preview gets its own language event and updates
// itself.
void ChatComposer::retranslate() {
    attach_->setToolTip(composerPhotoTip());
    ledger_->setToolTip(composerLedgerTip());
    send_->setToolTip(composerSendTip());
    field_->setHint(composerHint());
}

void ChatComposer::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
    // The field's fill follows a change of theme.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        field_->setFillColor(composerFieldFill());
}

void ChatComposer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(withAlpha(composerMutedText(), 0.2));
    // A thin line along the top edge sets the strip apart from the conversation above.
    painter.drawLine(rect().topLeft(), rect().topRight());
}

ChatComposerArgs chatComposerThreadArgs(QWidget* context, ProviderContainer& container, qint64 chatId,
                                        std::function<void()> onSent) {
    // The callbacks may outlive the widget, so they hold a QPointer, which turns null when it is
    // destroyed, and then do nothing. The container is kept as a bare pointer and must live for as
    // long as the callbacks can be called.
    QPointer<QWidget> owner = context;
    ProviderContainer* graph = &container;
    ChatComposerArgs args;
    args.onSend = [owner, graph, chatId, onSent = std::move(onSent)](QString text) {
        if (!owner) return;
        spawn(graph->notifier(shopChatThreadProvider(chatId)).sendText(std::move(text)), owner.data());
        // Runs without awaiting sendText, so it means the send was started, not that it has
        // finished or succeeded.
        if (onSent) onSent();
    };
    args.onCancelReply = [owner, graph, chatId] {
        // Changes only the thread's state; the composer's preview goes away when the owner passes
        // that state on to setReplyTo.
        if (owner) graph->notifier(shopChatThreadProvider(chatId)).setReply(std::nullopt);
    };
    args.onAttach = [owner, graph, chatId] {
        if (owner) spawn(attachChatPhotos(owner.data(), *graph, chatId), owner.data());
    };
    return args;
}

// ---- Attaching photos ----

const Provider<ChatPhotoPicker> chatPhotoPickerProvider([](Ref) {
    return ChatPhotoPicker{[](QWidget* parent) { return uploads::pickImages(parent, true); }};
});

QList<ChatPhotoFile> chatPhotoFiles(const QStringList& paths) {
    QList<ChatPhotoFile> files;
    for (const QString& path : paths) {
        ChatPhotoFile file;
        file.path = path;
        // The size comes from the reader without loading the image here. A file that can't be read
        // gives an invalid size; it is still listed, with width and height left at their defaults,
        // so the result has one entry per path in the same order.
        const QSize size = QImageReader(path).size();
        if (size.isValid()) {
            file.width = size.width();
            file.height = size.height();
        }
        files << file;
    }
    return files;
}

QCoro::Task<void> attachChatPhotos(QWidget* context, ProviderContainer& container, qint64 chatId) {
    QPointer<QWidget> alive = context;
    // The copy lives in the coroutine's frame, so what the picker's function captured stays alive
    // while its dialog is open.
    const ChatPhotoPicker picker = container.read(chatPhotoPickerProvider);
    auto picking = picker.pick(context);
    const QStringList paths = co_await std::move(picking);
    // The widget may have been destroyed during the wait, so the pointer is checked before context
    // is used again. The container is held by reference and has to outlive both waits.
    if (!alive || paths.isEmpty()) co_return;
    const QList<ChatPhotoFile> photos = chatPhotoFiles(paths);
    ChatPromptOptions prompt;
    prompt.title = composerCaptionTitle();
    prompt.body = composerCaptionBody(int(photos.size()));
    prompt.confirmLabel = composerSendTip();
    prompt.hint = composerCaptionHint();
    prompt.maxLength = chatCaptionMaxLength;
    auto asking = showChatPrompt(context, std::move(prompt));
    const std::optional<QString> caption = co_await std::move(asking);
    // Tests whether there is an answer, not whether it has text: no value means the prompt was
    // cancelled and nothing is sent, while an empty string goes on and sends the photos without a
    // caption.
    if (!alive || !caption) co_return;
    spawn(container.notifier(shopChatThreadProvider(chatId)).sendPhotos(photos, *caption), context);
}
