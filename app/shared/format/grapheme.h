#pragma once
// Initials for round avatars: the debtors' list and the statistics lists show the same letter
// (defined in display_text.cpp beside the other display cuts).
#include <QtCore/QString>

#include <optional>

namespace format {

// The first character as the user perceives it (a base letter with its combining marks, a
// surrogate pair) of the trimmed name, upper-cased; empty for no name or a blank one.
QString firstGrapheme(const std::optional<QString>& name);

}  // namespace format
