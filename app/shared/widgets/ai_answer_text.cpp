/*
 * Turns an answer written in a small subset of Markdown into rich text for a label. aiAnswerBlocks
 * makes one block of each line, inlineSpans splits its text at the emphasis marks, and
 * aiAnswerHtml writes the blocks out with the given colours. The label parses once and keeps the
 * blocks, so a theme change only repeats the last step.
 */
#include "shared/widgets/ai_answer_text.h"

#include "shared/format/bold_spans.h"
#include "theme/app_theme.h"

#include <QtCore/QEvent>
#include <QtCore/QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Compiled once for the whole program.
const QRegularExpression& ruleRe() {
    // The back reference asks for the same mark at least three times: "---" and "*****" match,
    // "-*-" and "--" do not.
    static const QRegularExpression re(uR"(^\s*([-*_])\1{2,}\s*$)"_s);
    return re;
}
const QRegularExpression& headingRe() {
    static const QRegularExpression re(uR"(^\s*(#{1,6})\s+(.*)$)"_s);
    return re;
}
const QRegularExpression& bulletRe() {
    // The space after the mark is required, so a line opening with "**" is not taken for a bullet.
    static const QRegularExpression re(uR"(^\s*[-*+]\s+)"_s);
    return re;
}

QList<AiTextSpan> inlineSpans(const QString& line) {
    QList<AiTextSpan> spans;
    qsizetype at = 0;
    for (auto it = format::emphasisPattern().globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() > at) spans.push_back({line.mid(at, m.capturedStart() - at)});
        // capturedStart is -1 for a group that took no part in the match, so this tells bold
        // (group 1) from italic (group 2).
        if (m.capturedStart(1) >= 0)
            spans.push_back({m.captured(1), true, false});
        else
            spans.push_back({m.captured(2), false, true});
        at = m.capturedEnd();
    }
    if (at < line.size()) spans.push_back({line.mid(at)});
    return spans;
}

QString spansHtml(const QList<AiTextSpan>& spans) {
    QString out;
    for (const AiTextSpan& s : spans) {
        // Escaping comes first: a "<" in the answer shows as a character, while the tags added
        // next stay markup.
        QString piece = s.text.toHtmlEscaped();
        if (s.bold) piece = u"<b>"_s + piece + u"</b>"_s;
        if (s.italic) piece = u"<i>"_s + piece + u"</i>"_s;
        out += piece;
    }
    return out;
}

}  // namespace

QString AiTextBlock::plainText() const {
    QString out;
    for (const AiTextSpan& s : spans) out += s.text;
    return out;
}

QList<AiTextBlock> aiAnswerBlocks(const QString& text) {
    QList<AiTextBlock> blocks;
    for (const QString& line : text.split(u'\n')) {
        if (ruleRe().match(line).hasMatch()) {
            blocks.push_back({AiTextBlock::Kind::divider, {}});
        } else if (const auto h = headingRe().match(line); h.hasMatch()) {
            blocks.push_back({AiTextBlock::Kind::heading, inlineSpans(h.captured(2))});
        } else if (line.trimmed().isEmpty()) {
            blocks.push_back({AiTextBlock::Kind::gap, {}});
        } else {
            QString body = line;
            // Any indent goes with the mark, so an indented "- milk" becomes "• milk". Doing this
            // before inlineSpans keeps a leading "* " from being read as an emphasis mark.
            if (const auto b = bulletRe().match(body); b.hasMatch()) body.replace(0, b.capturedLength(), u"• "_s);
            blocks.push_back({AiTextBlock::Kind::paragraph, inlineSpans(body)});
        }
    }
    return blocks;
}

QString aiAnswerHtml(const QList<AiTextBlock>& blocks, const QColor& color, const QColor& divider) {
    QString html = u"<div style=\"color:%1\">"_s.arg(color.name());
    for (const AiTextBlock& b : blocks) {
        switch (b.kind) {
        case AiTextBlock::Kind::divider:
            html += u"<hr style=\"margin-top:8px;margin-bottom:8px;background-color:%1\"/>"_s.arg(divider.name());
            break;
        case AiTextBlock::Kind::heading:
            html +=
                u"<p style=\"margin-top:8px;margin-bottom:2px;font-size:15px;font-weight:700;line-height:135%\">"_s +
                spansHtml(b.spans) + u"</p>"_s;
            break;
        case AiTextBlock::Kind::gap: html += u"<p style=\"margin:0;font-size:8px\">&nbsp;</p>"_s; break;
        case AiTextBlock::Kind::paragraph:
            html += u"<p style=\"margin:0;font-size:14px;line-height:140%\">"_s + spansHtml(b.spans) + u"</p>"_s;
            break;
        }
    }
    return html + u"</div>"_s;
}

// blocks_ is parsed from text_, as the argument has been moved from by then; text_ must stay
// declared before blocks_ in the class.
AiAnswerText::AiAnswerText(QString text, std::optional<QColor> color, QWidget* parent)
    : QLabel(parent), text_(std::move(text)), color_(color), blocks_(aiAnswerBlocks(text_)) {
    setObjectName(u"ai_answer_text"_s);
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    render();
}

void AiAnswerText::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) render();
    QLabel::changeEvent(event);
}

void AiAnswerText::render() {
    const ThemeColors& c = AppTheme::colors();
    const QString html = aiAnswerHtml(blocks_, color_.value_or(c.onSurface), c.outline);
    // Setting the same html again would drop the reader's selection for nothing.
    if (html != text()) setText(html);
}
