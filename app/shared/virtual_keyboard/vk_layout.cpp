/*
 * Builds the key rows of the keyboard as plain data and supplies its language-dependent captions.
 * Strings of characters are split into one key each by addChars(), and the special keys are placed
 * around them with their own widths. Nothing is stored; each call builds its result from its
 * arguments.
 */
#include "shared/virtual_keyboard/vk_layout.h"

#include <QtCore/QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace {
VkKey special(VkKeyKind kind, int flex) { return VkKey{kind, QString(), flex}; }
VkKey ch(const QString& label) { return VkKey{VkKeyKind::Char, label, 10}; }

// One key per user-perceived character of the row's text.
void addChars(VkRow& row, const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype from = 0;
    // The finder starts at 0 and gives the end of each character, then -1. For "789" the ends are
    // 1, 2 and 3, which makes three keys.
    for (qsizetype to = finder.toNextBoundary(); to != -1; to = finder.toNextBoundary()) {
        row.push_back(ch(text.mid(from, to - from)));
        from = to;
    }
}

VkRow charsRow(const QString& text) {
    VkRow row;
    addChars(row, text);
    return row;
}
}  // namespace

// Widths count within a row, so the sums may differ: the digit row has 10 * 10 + 18 = 118, the
// last one 114.
QList<VkRow> vkLayout(const QString& language) {
    const bool cyrillic = language == u"ru";
    VkRow digits = charsRow(u"1234567890"_s);
    digits.push_back(special(VkKeyKind::Backspace, 18));

    VkRow top{special(VkKeyKind::Tab, 14)};
    addChars(top, cyrillic ? u"йцукенгшщзхъ"_s : u"qwertyuiop'"_s);

    VkRow middle = charsRow(cyrillic ? u"фывапролджэ"_s : u"asdfghjkl;"_s);
    middle.push_back(special(VkKeyKind::Enter, 22));

    VkRow bottom{special(VkKeyKind::Shift, 16)};
    addChars(bottom, cyrillic ? u"ячсмитьбю.,"_s : u"zxcvbnm,./"_s);

    const VkRow last{special(VkKeyKind::Lang, 14),  ch(u"@"_s),
                     special(VkKeyKind::Space, 60), ch(u"-"_s),
                     special(VkKeyKind::Left, 10),  special(VkKeyKind::Right, 10)};
    return {digits, top, middle, bottom, last};
}

QList<VkRow> vkNumericBlock() {
    // "00" is built as a single key directly; charsRow() would split it into two "0" keys.
    return {charsRow(u"789"_s), charsRow(u"456"_s), charsRow(u"123"_s), VkRow{ch(u"0"_s), ch(u"00"_s), ch(u"."_s)},
            VkRow{special(VkKeyKind::Clear, 10), special(VkKeyKind::Backspace, 10), special(VkKeyKind::Enter, 10)}};
}

QString vkSpaceLabel(const QString& language) {
    if (language == u"ru") return u"пробел"_s;
    if (language == u"en") return u"space"_s;
    return u"bo'sh joy"_s;
}

QString vkLanguageBadge(const QString& language) {
    if (language == u"ru") return u"RU"_s;
    if (language == u"en") return u"EN"_s;
    return u"UZ"_s;
}
