/*
 * Draws a rounded box around a text edit that grows with its lines, and reports text changes and
 * requests to send. Keys reach the field's eventFilter first, which turns a plain Enter into
 * sendRequested; the others go on to ChatInputEdit, which holds keys, pastes and input method
 * commits to the length limit. Changes of text, size, font or style, and each showing, lead to
 * fitHeight, which measures the laid out text and fixes the heights of the edit and the field.
 */
#include "shared/widgets/chat_input_field.h"

#include "theme/app_colors.h"

#include <QtCore/QEvent>
#include <QtCore/QMimeData>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr int chatInputPadX = 14;
constexpr int chatInputPadY = 9;
constexpr qreal chatInputRadius = 20;

// As much of text as room allows, never half a surrogate pair.
QString chatInputFitted(const QString& text, int room) {
    // room is negative when the text is already past the limit. Lengths count UTF-16 units: for
    // "ab" and an emoji, 4 units, a room of 3 would split the pair, so "ab" is returned.
    if (room <= 0) return {};
    if (text.size() <= room) return text;
    qsizetype n = room;
    if (text.at(n - 1).isHighSurrogate()) --n;
    return text.left(n);
}

// The edit that refuses what would go past the limit before it goes in, whichever way it comes:
// a key, a paste or a drop, an input method's commit.
class ChatInputEdit : public QTextEdit {
public:
    using QTextEdit::QTextEdit;

    std::optional<int> maxLength;

    // Characters that may still go in, in place of the selection.
    int room() const {
        if (!maxLength) return std::numeric_limits<int>::max();
        const QTextCursor cursor = textCursor();
        const int length = document()->characterCount() - 1;  // without the closing separator
        // The selection counts as free because the insertion replaces it: with a limit of 10, 8
        // characters and 3 of them selected, 10 - (8 - 3) leaves 5.
        return *maxLength - (length - (cursor.selectionEnd() - cursor.selectionStart()));
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (maxLength) {
            const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
            const bool typed = !event->text().isEmpty() && event->text().at(0).isPrint() &&
                               !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
            // Backspace, arrows and shortcuts need 0 and so reach QTextEdit even when the field is
            // full.
            const int needed = lineBreak ? 1 : typed ? int(event->text().size()) : 0;
            if (needed > 0 && needed > room()) {
                // One key event can carry several units, so the part that fits still goes in; a
                // line break that doesn't fit is swallowed whole.
                if (typed) {
                    const QString fitted = chatInputFitted(event->text(), room());
                    if (!fitted.isEmpty()) textCursor().insertText(fitted);
                }
                event->accept();
                return;
            }
        }
        QTextEdit::keyPressEvent(event);
    }

    void insertFromMimeData(const QMimeData* source) override {
        if (!maxLength || !source->hasText()) {
            QTextEdit::insertFromMimeData(source);
            return;
        }
        const QString fitted = chatInputFitted(source->text(), room());
        if (!fitted.isEmpty()) textCursor().insertText(fitted);
        ensureCursorVisible();
    }

    void inputMethodEvent(QInputMethodEvent* event) override {
        if (maxLength && event->commitString().size() > room()) {
            // The event is rebuilt with a shorter commit but the same preedit text, attributes and
            // replacement range, so the input method's composition goes on as it would have.
            QInputMethodEvent cut(event->preeditString(), event->attributes());
            cut.setCommitString(chatInputFitted(event->commitString(), room()), event->replacementStart(),
                                event->replacementLength());
            QTextEdit::inputMethodEvent(&cut);
            return;
        }
        QTextEdit::inputMethodEvent(event);
    }
};

}  // namespace

ChatInputField::ChatInputField(ChatInputFieldOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
    setObjectName(u"chatInputField"_s);
    // The edit is the focus stop; the field only passes the focus on.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* edit = new ChatInputEdit(this);
    edit->maxLength = options_.maxLength;
    edit_ = edit;
    edit_->setObjectName(u"chatInputEdit"_s);
    edit_->setProperty("role", u"bareText"_s);
    edit_->setAcceptRichText(false);
    edit_->setTabChangesFocus(true);
    edit_->setFrameShape(QFrame::NoFrame);
    edit_->setLineWrapMode(QTextEdit::WidgetWidth);
    edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    edit_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    edit_->document()->setDocumentMargin(0);
    edit_->setPlaceholderText(options_.hint);
    edit_->installEventFilter(this);
    setFocusProxy(edit_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(chatInputPadX, chatInputPadY, chatInputPadX - 4, chatInputPadY);
    layout->addWidget(edit_);

    connect(edit_, &QTextEdit::textChanged, this, [this] {
        // The height is fitted before the signal, so a listener finds the field at its new size.
        fitHeight();
        emit textChanged();
    });
    connect(edit_, &QTextEdit::cursorPositionChanged, this, [this] { update(); });
    fitHeight();
}

ChatInputField::~ChatInputField() = default;

QString ChatInputField::text() const { return edit_->toPlainText(); }

void ChatInputField::setText(const QString& text) {
    // setPlainText goes past the edit's overrides for keys, pastes and commits, so the limit has
    // to be applied here as well.
    edit_->setPlainText(options_.maxLength ? chatInputFitted(text, *options_.maxLength) : text);
    edit_->moveCursor(QTextCursor::End);
}

void ChatInputField::clear() { edit_->clear(); }

void ChatInputField::setHint(const QString& hint) {
    options_.hint = hint;
    edit_->setPlaceholderText(hint);
}

void ChatInputField::setFillColor(std::optional<QColor> color) {
    if (options_.fillColor == color) return;
    options_.fillColor = color;
    update();
}

bool ChatInputField::isComposing() const {
    const QTextCursor cursor = edit_->textCursor();
    // Text being composed isn't in the document yet; it sits in the layout of the cursor's block
    // until the input method commits it.
    const QTextLayout* layout = cursor.block().layout();
    return layout && !layout->preeditAreaText().isEmpty();
}

void ChatInputField::fitHeight() {
    const int lineHeight = edit_->fontMetrics().lineSpacing();
    // Lay the text out at the width it will have before measuring it.
    const int width = edit_->viewport()->width();
    if (width > 0 && edit_->document()->textWidth() != width) edit_->document()->setTextWidth(width);
    const qreal textHeight = edit_->document()->size().height();
    // The half pixel keeps rounding from adding a line: at a line height of 20, a text height of
    // 60.3 gives ceil(59.8 / 20) = 3, where 60.3 / 20 would round up to 4. Beyond maxLines the
    // edit scrolls.
    const int lines = std::clamp(int(std::ceil((textHeight - 0.5) / lineHeight)), minLines, maxLines);
    lines_ = lines;
    const int editHeight = lines * lineHeight + 2;
    // Setting a height can bring a resize, which calls fitHeight again; the second pass finds the
    // same values and changes nothing, so it ends there. Three lines of 20 give an edit of 62 and
    // a field of 62 + 18 = 80.
    if (edit_->height() != editHeight || edit_->minimumHeight() != editHeight) edit_->setFixedHeight(editHeight);
    setFixedHeight(editHeight + 2 * chatInputPadY);
}

bool ChatInputField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            // Shift+Enter breaks the line; during a composition Enter belongs to the input method.
            if (enter && !(key->modifiers() & Qt::ShiftModifier) && !isComposing()) {
                // Sent whatever the text is, even empty, so the receiver decides what to do with
                // it. Returning true keeps the key from the edit, which would otherwise break the
                // line.
                emit sendRequested();
                return true;
            }
        } else if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            // The outline's colour follows the edit's focus, but the focus events go to the edit,
            // so the field has to repaint itself from here.
            update();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChatInputField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, the 1 px outline covers whole pixels and isn't cut off at the widget's
    // edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = std::min(chatInputRadius, box.height() / 2);
    if (options_.fillColor) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*options_.fillColor);
    } else {
        const QColor line =
            edit_->hasFocus() ? AppColors::primaryColor() : withAlpha(palette().color(QPalette::Text), 0.22);
        painter.setPen(QPen(line, 1));
        painter.setBrush(Qt::NoBrush);
    }
    painter.drawRoundedRect(box, radius, radius);
}

void ChatInputField::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitHeight();
}

void ChatInputField::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fitHeight();
    // Only the first showing takes the focus; showing the field again leaves it where the user put
    // it.
    if (options_.autofocus && !focusedOnce_) {
        focusedOnce_ = true;
        edit_->setFocus(Qt::OtherFocusReason);
    }
}

void ChatInputField::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Both can change the line spacing, from which the height is counted.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) fitHeight();
}
