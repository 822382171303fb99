#pragma once
// Strict readers for answers a wrong type must fail as a whole: each throws ParseError (which
// the REST client turns into a failure of kind unknown) when a present, non-null value has
// another type than asked. Absent and null read as nothing.
#include "core/network/parse_error.h"
#include "shared/models/json.h"

#include <QtCore/QString>

#include <optional>

namespace strictjson {

// The value under key, or null when o has none (o must be an object).
const Json* find(const Json& o, const char* key);
std::optional<QString> text(const Json& o, const char* key);
// An integer number (a fraction is refused).
std::optional<qint64> integer(const Json& o, const char* key);
// Any number, a fraction truncated toward zero.
std::optional<qint64> truncated(const Json& o, const char* key);
// Checks that the value is a number, when present.
void number(const Json& o, const char* key);
// Checks that the value is an object, when present; gives it.
const Json* object(const Json& o, const char* key);
// The object itself must be an object.
const Json& requireObject(const Json& v, const char* what);
// A required integer id.
qint64 requiredId(const Json& o, const char* key = "id");

}  // namespace strictjson
