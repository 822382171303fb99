#pragma once
// Dates of service JSON: the ISO-8601 forms ("2024-01-15", "2024-01-15T10:20:30",
// "2024-01-15 10:20:30.123456Z", "20240115T102030+05:00", ...).
#include "shared/models/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QStringView>

#include <optional>

// A text in one of the forms gives its date-time: in UTC when the text carries "Z" or an
// offset, else in local time. Anything else (another type, an empty or unparsable text, a
// date that does not exist) gives nothing.
std::optional<QDateTime> parseDate(const Json& value);
std::optional<QDateTime> parseDate(QStringView text);
