#pragma once
// The vocabulary of a client import: the fields a file column can be mapped to, the mapping, and
// what the service answers to the upload, the preview and the status polls.
#include "shared/models/json.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <optional>
#include <utility>

// In the order of the mapping rows and the preview's columns.
enum class ImportField { name, phone, debtAmount, dueDate, address };

namespace importfield {
inline constexpr ImportField all[] = {ImportField::name, ImportField::phone, ImportField::debtAmount,
                                      ImportField::dueDate, ImportField::address};
bool isRequired(ImportField f);
QString label(ImportField f);  // in the current language
const char* apiKey(ImportField f);
const char* previewKey(ImportField f);
std::optional<ImportField> fromApiKey(QStringView key);
}  // namespace importfield

// Field -> zero-based column, in the order the fields were mapped (the wire keeps that order).
class ImportMapping {
public:
    std::optional<int> column(ImportField f) const;
    bool contains(ImportField f) const { return column(f).has_value(); }
    void set(ImportField f, int column);
    void remove(ImportField f);
    bool isEmpty() const { return entries_.isEmpty(); }
    const QList<std::pair<ImportField, int>>& entries() const { return entries_; }
    // Name or phone has no column.
    bool missesRequired() const { return !contains(ImportField::name) || !contains(ImportField::phone); }
    // The column for f, taken from every other field first.
    ImportMapping withColumn(ImportField f, std::optional<int> column) const;

    bool operator==(const ImportMapping&) const = default;

private:
    QList<std::pair<ImportField, int>> entries_;
};

Json importMappingToJson(const ImportMapping& mapping);
// Known keys with number values only (truncated); anything else gives an empty mapping.
ImportMapping importMappingFromJson(const Json& value);

enum class ImportStatus { initial, uploaded, importing, completed, error };

struct ImportUploadResult {
    QString uploadId;
    QStringList headers;
    ImportMapping suggestedMappings;
    int totalRows = 0;

    static ImportUploadResult fromData(const Json& data);
};

struct ImportPreview {
    QList<QMap<QString, QString>> rows;  // keyed by the fields' preview keys
    int totalRows = 0;
    int existingClients = 0;

    static ImportPreview fromData(const Json& data);
    bool operator==(const ImportPreview&) const = default;
};

struct ImportRowError {
    int row = 0;
    QString message;

    // Elements with a numeric "row" and a text "message" only.
    static QList<ImportRowError> listFromJson(const Json& value);
    bool operator==(const ImportRowError&) const = default;
};

struct ImportStatusResult {
    ImportStatus status = ImportStatus::importing;
    std::optional<int> processedRows;
    std::optional<int> successfulRows;
    std::optional<int> failedRows;
    QList<ImportRowError> errors;
    std::optional<QString> message;

    // Never fails: an answer that is not an object reads as still importing.
    static ImportStatusResult fromJson(const Json& body);
};

namespace clientimport {
// An integer as it is, another number truncated, an integer text parsed; nothing otherwise.
std::optional<int> parseInt(const Json& value);
// The first non-empty text of "message" and "error" in an object body, else the fallback.
QString messageOf(const Json& body, const QString& fallback);
}  // namespace clientimport
