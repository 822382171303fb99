/*
 * Breaks receipt texts into lines of a fixed number of characters. wrap() does the breaking;
 * labelValue() and item() build on it and put the value on the last line through pad() when it
 * fits, or below it through flushRight() when it does not. The functions keep no state between
 * calls and return plain strings, so printing and styling stay with the caller.
 */
#include "core/printer/receipt_line_composer.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

namespace ReceiptLineComposer {
namespace {

QString trimmedEnd(const QString& line) {
    qsizetype end = line.size();
    while (end > 0 && line.at(end - 1).isSpace()) --end;
    return line.left(end);
}

QStringList flushRight(const QStringList& lines, int width) {
    QStringList out;
    for (const QString& l : lines) out.push_back(l.size() < width ? l.rightJustified(width, u' ') : l);
    return out;
}

}  // namespace

QStringList wrap(const QString& text, int width, std::optional<int> indent, const QString& prefix) {
    // Leaves at least one column for text on continuation lines: an indent of 7 at width 5 becomes
    // 4.
    const int continuation = std::clamp(indent.value_or(int(prefix.size())), 0, std::max(width - 1, 0));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = text.trimmed().split(blanks, Qt::SkipEmptyParts);

    QStringList lines;
    QString line = prefix;
    bool holdsWord = false;
    const auto finish = [&] {
        lines.push_back(trimmedEnd(line));
        line = QString(continuation, u' ');
        holdsWord = false;
    };
    for (const QString& w : words) {
        QString word = w;
        while (!word.isEmpty()) {
            // Can be 0 or less when the prefix fills the line.
            const qsizetype room = width - line.size() - (holdsWord ? 1 : 0);
            if (word.size() <= room) {
                if (holdsWord) line.append(u' ');
                line.append(word);
                holdsWord = true;
                word.clear();
            } else if (holdsWord) {
                // The word stays pending and is tried again on the fresh line.
                finish();
            } else {
                // At least one character is taken even without room, so the loop always ends.
                const qsizetype take = std::max<qsizetype>(room, 1);
                line.append(word.left(take));
                word = word.mid(take);
                if (word.isEmpty())
                    holdsWord = true;
                else
                    finish();
            }
        }
    }
    if (holdsWord || lines.isEmpty()) lines.push_back(trimmedEnd(line));
    return lines;
}

QString pad(const QString& label, const QString& value, int width) {
    const qsizetype gap = std::clamp<qsizetype>(width - label.size() - value.size(), 1, std::max(width, 1));
    return label + QString(gap, u' ') + value;
}

QStringList labelValue(const QString& label, const QString& value, int width) {
    if (value.isEmpty()) return wrap(label, width);
    if (width >= label.size() + value.size() + 1) return {pad(label, value, width)};
    // A blank label adds no line, so the value does not end up under an empty one.
    QStringList lines = label.trimmed().isEmpty() ? QStringList() : wrap(label, width);
    if (!lines.isEmpty() && width >= lines.last().size() + value.size() + 1) {
        lines.last() = pad(lines.last(), value, width);
        return lines;
    }
    return lines + flushRight(wrap(value, width), width);
}

QStringList item(const QString& name, const QString& prefix, const QString& value, int width) {
    QStringList lines = wrap(name, width, std::nullopt, prefix);
    if (value.isEmpty()) return lines;
    // last() is valid because wrap() returns at least one line.
    if (width >= lines.last().size() + value.size() + 1) {
        lines.last() = pad(lines.last(), value, width);
        return lines;
    }
    return lines + flushRight(wrap(value, width), width);
}

}  // namespace ReceiptLineComposer
