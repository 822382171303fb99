/*
 * Labels that shorten their text with an ellipsis instead of demanding room for it, and the line
 * breaking they share with other painters. ElidedLabel keeps to one line, while ClampedLabel wraps
 * up to a maximum. ClampedLabel takes its height, its painting and its tooltip from linesElided,
 * so the three agree on where the text is cut. Both labels offer the full text as a tooltip when a
 * resize finds it cut.
 */
#include "shared/widgets/elided_label.h"

#include "shared/format/display_text.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QStyle>

using namespace Qt::Literals::StringLiterals;

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
}

QSize ElidedLabel::minimumSizeHint() const {
    QSize hint = QLabel::minimumSizeHint();
    const QMargins m = contentsMargins();
    // Three ellipses wide at most, so a layout can squeeze a long text, while a shorter one keeps
    // its own smaller minimum.
    hint.setWidth(std::min(hint.width(), fontMetrics().horizontalAdvance(u"…"_s) * 3 + m.left() + m.right()));
    return hint;
}

bool ElidedLabel::isElided() const { return fontMetrics().horizontalAdvance(text()) > contentsRect().width(); }

void ElidedLabel::paintEvent(QPaintEvent* event) {
    // Calls QFrame and not QLabel, which would draw the uncut text beneath the shortened one.
    QFrame::paintEvent(event);  // the style sheet's frame and background
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                          isEnabled(), shown, foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    setToolTip(isElided() ? text() : QString());
}

ElidedLabel* elidedLabel(const QString& role, QWidget* parent) {
    auto* label = new ElidedLabel(parent);
    if (!role.isEmpty()) label->setProperty("role", role);
    return label;
}

QStringList twoLinesElided(const QString& fullText, const QFont& font, int width) {
    return linesElided(fullText, font, width, 2);
}

// Wraps the first maxLines - 1 lines normally, then puts all that is left on one last line, elided
// to the width. With maxLines 3, two lines wrap and the third takes the rest; with 1 the loop is
// skipped and the whole text is elided.
QStringList linesElided(const QString& fullText, const QFont& font, int width, int maxLines) {
    const QString text = format::displayText(fullText);
    QTextLayout layout(text, font);
    QStringList lines;
    int start = 0;
    layout.beginLayout();
    while (lines.size() < maxLines - 1) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width must be set before the line's length is read, since it decides where the line
        // breaks.
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
        start = line.textStart() + line.textLength();
    }
    layout.endLayout();
    // Gives empty text one empty line even when the loop did not run.
    if (lines.isEmpty() && text.isEmpty()) return {text};
    const QString rest = text.mid(start).trimmed();
    // A rest of mere spaces adds no line, so the result may be shorter than maxLines.
    if (!rest.isEmpty()) lines << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
    return lines;
}

ClampedLabel::ClampedLabel(int maxLines, QWidget* parent) : QLabel(parent), maxLines_(std::max(1, maxLines)) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    // Ignored lets the layout choose the width regardless of the text; the height then follows
    // from the wrapping.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ClampedLabel::setMaxLines(int maxLines) {
    // Compares after raising to 1, so going from 1 to 0 or below changes nothing.
    if (std::max(1, maxLines) == maxLines_) return;
    maxLines_ = std::max(1, maxLines);
    updateGeometry();
    update();
}

int ClampedLabel::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    const int inner = std::max(1, width - m.left() - m.right());
    // linesElided would count one line for empty text; here it takes none, and only the margins
    // remain.
    const qsizetype lines = text().isEmpty() ? 0 : linesElided(text(), font(), inner, maxLines_).size();
    return int(lines) * fontMetrics().lineSpacing() + m.top() + m.bottom();
}

QSize ClampedLabel::sizeHint() const {
    // Measures at 120 px or more, so a label not yet laid out does not base its height on a tiny
    // width.
    const int width = std::max(this->width(), 120);
    return {width, heightForWidth(width)};
}

QSize ClampedLabel::minimumSizeHint() const { return {0, heightForWidth(std::max(width(), 120))}; }

QStringList ClampedLabel::shownLines() const {
    return text().isEmpty() ? QStringList()
                            : linesElided(text(), font(), std::max(1, contentsRect().width()), maxLines_);
}

void ClampedLabel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect area = contentsRect();
    // The same line step as in heightForWidth, so the painted lines fill exactly the height asked
    // for.
    const int step = fontMetrics().lineSpacing();
    int y = area.top();
    for (const QString& line : shownLines()) {
        style()->drawItemText(&painter, QRect(area.left(), y, area.width(), step),
                              int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignTop)), palette(),
                              isEnabled(), line, foregroundRole());
        y += step;
    }
}

void ClampedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    const QStringList lines = shownLines();
    // Wrapping at spaces is undone by the join: "one two" and "three" give the full text again,
    // while "one two" and "th…" do not, which marks a cut.
    const bool cut = !lines.isEmpty() && lines.join(u' ') != format::displayText(text()).simplified();
    setToolTip(cut ? text() : QString());
}
