#pragma once
// Labels for service, user and program text: always plain text, so a name such as "<b>…" is
// never read as markup. The role picks the label's style-sheet rule (theme/).
#include <QtCore/QString>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>

inline QLabel* plainLabel(const QString& role, QWidget* parent, bool wordWrap = false) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wordWrap);
    if (!role.isEmpty()) label->setProperty("role", role);
    return label;
}

// A word-wrapped label for service text: a word wider than the line (a name with no spaces) is
// clipped at the line's end instead of setting the layout's minimum width.
inline QLabel* wrappedTextLabel(const QString& role, QWidget* parent) {
    QLabel* label = plainLabel(role, parent, true);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// Gives a label or button one of the theme's tones (danger, positive, caution, primary; buttons
// also dangerOutline and positiveFill), or none for an empty tone. Restyles a widget already shown.
inline void setTone(QWidget* widget, const QString& tone) {
    if (widget->property("tone").toString() == tone) return;
    widget->setProperty("tone", tone.isEmpty() ? QVariant() : QVariant(tone));
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}
