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
    hint.setWidth(std::min(hint.width(), fontMetrics().horizontalAdvance(u"…"_s) * 3 + m.left() + m.right()));
    return hint;
}

bool ElidedLabel::isElided() const { return fontMetrics().horizontalAdvance(text()) > contentsRect().width(); }

void ElidedLabel::paintEvent(QPaintEvent* event) {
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
    const QString text = format::displayText(fullText);
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (!first.isValid()) {
        layout.endLayout();
        return {text};
    }
    first.setLineWidth(width);
    const int cut = first.textLength();
    layout.endLayout();
    if (cut >= text.size()) return {text};
    const QFontMetrics fm(font);
    return {text.left(cut).trimmed(), fm.elidedText(text.mid(cut).trimmed(), Qt::ElideRight, width)};
}
