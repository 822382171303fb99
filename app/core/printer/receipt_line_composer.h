#pragma once
// Texts laid out in the fixed character cells of a thermal receipt (48 a line on 80 mm paper,
// 32 on 58 mm). Widths count the UTF-16 units of the text before it is encoded.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace ReceiptLineComposer {

// Word wrap at width: the prefix stands on the first line only, continuation lines start with
// indent spaces (the prefix's length when no indent is given), a word longer than the room is
// cut hard. Never empty: a blank text gives the prefix alone, trailing spaces removed.
QStringList wrap(const QString& text, int width, std::optional<int> indent = std::nullopt,
                 const QString& prefix = QString());
// The label at the left and the value flush right on one line when they fit; otherwise the
// label wrapped and the value on the last label line, or right-aligned on lines of its own.
QStringList labelValue(const QString& label, const QString& value, int width);
// A numbered line: the name wrapped after its prefix, the value on the last line when it fits.
QStringList item(const QString& name, const QString& prefix, const QString& value, int width);
// Label, spaces, value: at least one space, longer than width when the two do not fit.
QString pad(const QString& label, const QString& value, int width);

}  // namespace ReceiptLineComposer
