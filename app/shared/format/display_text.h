#pragma once
// Names and other free texts from the service, cut for display. A name can be megabytes long;
// laying it out (elidedText, a label, a text layout) costs time in its full length, so every
// place that shows one cuts it first and lays out only the cut.
#include <QtCore/QString>
#include <QtCore/QStringView>

namespace format {

// Far more than any label, field or row shows, and cheap to lay out.
inline constexpr qsizetype displayTextLimit = 200;
// For a field of several lines that holds names, such as a sale's generated description.
inline constexpr qsizetype displayNoteLimit = 4000;

// The text as it is when it has at most limit characters (UTF-16 units); otherwise its first
// limit - 1 followed by "…" (U+2026). The cut never splits a surrogate pair or a CR LF. Only for
// showing: the stored and sent value stays the full text.
QString displayText(QStringView text, qsizetype limit = displayTextLimit);

}  // namespace format
