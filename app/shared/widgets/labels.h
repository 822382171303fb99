#pragma once
// Labels for service, user and program text: always plain text, so a name such as "<b>…" is
// never read as markup. The role picks the label's style-sheet rule (theme/).
#include <QtCore/QString>
#include <QtWidgets/QLabel>

inline QLabel* plainLabel(const QString& role, QWidget* parent, bool wordWrap = false) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wordWrap);
    if (!role.isEmpty()) label->setProperty("role", role);
    return label;
}
