#pragma once
// The example spreadsheet of a client import: the header row the service reads best and one
// made-up client.
#include <QtCore/QByteArray>

#include <optional>

namespace ClientImportFile {

inline constexpr const char* templateFileName = "misol.xlsx";

// The workbook's bytes; nothing when the writer could not encode it.
std::optional<QByteArray> buildTemplate();

}  // namespace ClientImportFile
