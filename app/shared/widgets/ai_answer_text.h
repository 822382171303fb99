#pragma once
// An answer's text with a small subset of Markdown: dividers, headings, bullets, bold and
// italic spans. Everything else stays plain text. The community chat draws its messages with it.
#include <QtGui/QColor>
#include <QtWidgets/QLabel>

#include <optional>

struct AiTextSpan {
    QString text;
    bool bold = false;
    bool italic = false;
    bool operator==(const AiTextSpan&) const = default;
};

struct AiTextBlock {
    enum class Kind { divider, heading, gap, paragraph };
    Kind kind = Kind::paragraph;
    QList<AiTextSpan> spans;
    // The block's text without its markers.
    QString plainText() const;
};

// One block per line of text.
QList<AiTextBlock> aiAnswerBlocks(const QString& text);
// The blocks as rich text built from escaped pieces only.
QString aiAnswerHtml(const QList<AiTextBlock>& blocks, const QColor& color, const QColor& divider);

// One selectable area with the platform's context menu (select all, copy).
class AiAnswerText : public QLabel {
    Q_OBJECT
public:
    explicit AiAnswerText(QString text, std::optional<QColor> color = {}, QWidget* parent = nullptr);
    const QList<AiTextBlock>& blocks() const { return blocks_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();

    QString text_;
    std::optional<QColor> color_;
    QList<AiTextBlock> blocks_;
};
