#pragma once
// Parsing JSON that comes from outside (answers, realtime frames, stored files).
#include "shared/models/json.h"

#include <QtCore/QString>

#include <optional>
#include <string_view>

// How deep a value may nest. Ours nest a handful of levels; the library copies, compares and
// prints values recursively, so a deeply nested one overflows the stack.
inline constexpr int maxJsonDepth = 256;

// The value of text; nothing when it does not parse or nests deeper than maxJsonDepth, with why
// ("not valid JSON", "nested deeper than … levels").
std::optional<Json> parseJson(std::string_view text, QString* why = nullptr);
