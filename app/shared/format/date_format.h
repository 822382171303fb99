#pragma once
// Instants for display, in the machine's local time zone, with ASCII digits whatever the UI
// language: "05.03.2024" and "05.03.2024 14:07". No instant (or an invalid one) shows "—".
#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

namespace format {

QString formatDate(const QDateTime& instant);
QString formatDate(const std::optional<QDateTime>& instant);
QString formatDateTime(const QDateTime& instant);
QString formatDateTime(const std::optional<QDateTime>& instant);

// What a missing value shows: "—" (U+2014).
inline QString missingValue() { return QStringLiteral("\u2014"); }

}  // namespace format
