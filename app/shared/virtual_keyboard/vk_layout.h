#pragma once
// The keys of the on-screen keyboard: the Latin and the Cyrillic letter rows and the numeric
// block. Shift only upper-cases a character key's label; there is no symbol page.
#include <QtCore/QList>
#include <QtCore/QString>

enum class VkKeyKind { Char, Backspace, Enter, Shift, Space, Lang, Left, Right, Clear, Tab };

struct VkKey {
    VkKeyKind kind = VkKeyKind::Char;
    QString label;  // what a Char key types; empty for the others
    int flex = 10;  // width relative to the other keys of the row

    bool operator==(const VkKey&) const = default;
    // Backspace and the caret keys act on press and repeat while held.
    bool repeats() const { return kind == VkKeyKind::Backspace || kind == VkKeyKind::Left || kind == VkKeyKind::Right; }
};

using VkRow = QList<VkKey>;

// "ru" gives the Cyrillic rows; anything else ("uz", "en") the Latin ones. Five rows.
QList<VkRow> vkLayout(const QString& language);
QList<VkRow> vkNumericBlock();

// The text on the space key and on the language badge for a keyboard language.
QString vkSpaceLabel(const QString& language);
QString vkLanguageBadge(const QString& language);
