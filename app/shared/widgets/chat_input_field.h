#pragma once
// The multi-line message field of the chats: grows from one to six lines (scrolling inside
// beyond), no character counter, and Enter asks to send while Shift+Enter breaks the line.
// Shared with the community chat and the AI support page, which pass their own hint, limit and
// fill:
//
//   ChatInputField* field = new ChatInputField({.hint = hint, .maxLength = 1000, .autofocus = true}, this);
//   connect(field, &ChatInputField::sendRequested, this, [this] { send(); });
//
// The widget itself is no focus stop: it hands the focus to its text edit, so Tab reaches the
// edit directly, and Tab in the edit moves on instead of typing a tab.
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <optional>

class QTextEdit;

struct ChatInputFieldOptions {
    QString hint;                     // shown while the field is empty
    std::optional<int> maxLength;     // in characters; none: no limit
    std::optional<QColor> fillColor;  // filled without an outline; none: unfilled, thin outline
    bool autofocus = false;           // takes the focus when first shown
};

class ChatInputField : public QWidget {
    Q_OBJECT
public:
    static constexpr int minLines = 1;
    static constexpr int maxLines = 6;

    explicit ChatInputField(ChatInputFieldOptions options, QWidget* parent = nullptr);
    ~ChatInputField() override;

    QTextEdit* edit() const { return edit_; }
    QString text() const;
    void setText(const QString& text);
    void clear();
    void setHint(const QString& hint);
    void setFillColor(std::optional<QColor> color);
    std::optional<QColor> fillColor() const { return options_.fillColor; }
    std::optional<int> maxLength() const { return options_.maxLength; }
    // Text lines the field shows now, 1 to 6.
    int visibleLines() const { return lines_; }
    // An input method is composing (its text is not in the field yet).
    bool isComposing() const;

signals:
    // Enter or numpad Enter without Shift, outside a composition. The key inserts nothing.
    void sendRequested();
    void textChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fitHeight();

    ChatInputFieldOptions options_;
    QTextEdit* edit_ = nullptr;
    int lines_ = 1;
    bool focusedOnce_ = false;
};
