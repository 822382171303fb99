/*
 * Translates between the JSON of a client import and its typed values: the column mapping, the
 * upload answer, the preview rows, the row errors and the status. Reading is lenient: a missing or
 * ill-typed part becomes a default or is left out, and the rest is still read. The readers share
 * small helpers that turn a value into text or an int, and the mapping holds at most one column
 * for a field.
 */
#include "features/clients/data/client_import_models.h"

#include "shared/l10n/l10n.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace importfield {

bool isRequired(ImportField f) { return f == ImportField::name || f == ImportField::phone; }

QString label(ImportField f) {
    switch (f) {
    case ImportField::name: return l10n::tr(u"Имя", u"Ism");
    case ImportField::phone: return l10n::tr(u"Телефон номер", u"Telefon");
    case ImportField::debtAmount: return l10n::tr(u"Стоимость долга", u"Qarz miqdori");
    case ImportField::dueDate: return l10n::tr(u"Крайний срок", u"Qaytarish sanasi");
    case ImportField::address: return l10n::tr(u"Адрес", u"Manzil");
    }
    return {};
}

// The key of a field in a mapping, both written and read. It differs from previewKey in two
// fields: the phone is "phone" here and "phone_number" there, the due date "repayment_date" here
// and "due_date" there.
const char* apiKey(ImportField f) {
    switch (f) {
    case ImportField::name: return "name";
    case ImportField::phone: return "phone";
    case ImportField::debtAmount: return "debt_amount";
    case ImportField::dueDate: return "repayment_date";
    case ImportField::address: return "address";
    }
    return "";
}

const char* previewKey(ImportField f) {
    switch (f) {
    case ImportField::name: return "name";
    case ImportField::phone: return "phone_number";
    case ImportField::debtAmount: return "debt_amount";
    case ImportField::dueDate: return "due_date";
    case ImportField::address: return "address";
    }
    return "";
}

// The inverse of apiKey, found by trying the fields in turn, so a new field needs no second table.
// A preview key such as "phone_number" gives nothing.
std::optional<ImportField> fromApiKey(QStringView key) {
    for (ImportField f : all)
        if (key == QLatin1StringView(apiKey(f))) return f;
    return std::nullopt;
}

}  // namespace importfield

// ---- ImportMapping ----

std::optional<int> ImportMapping::column(ImportField f) const {
    for (const auto& [field, column] : entries_)
        if (field == f) return column;
    return std::nullopt;
}

// Updates an existing entry in place, which keeps the order of the entries and stops a field from
// occurring twice. It does not look at the other fields, so two of them can share a column;
// withColumn is the one that prevents this.
void ImportMapping::set(ImportField f, int column) {
    for (auto& entry : entries_)
        if (entry.first == f) {
            entry.second = column;
            return;
        }
    entries_.push_back({f, column});
}

void ImportMapping::remove(ImportField f) {
    entries_.removeIf([f](const std::pair<ImportField, int>& e) { return e.first == f; });
}

// Works on a copy and leaves this mapping as it was. A column belongs to one field afterwards:
// with name on 0 and phone on 1, giving phone column 0 drops the name entry and leaves phone on 0.
// No column means the field is removed.
ImportMapping ImportMapping::withColumn(ImportField f, std::optional<int> column) const {
    ImportMapping out = *this;
    if (!column) {
        out.remove(f);
        return out;
    }
    // The field's own entry is spared, so that set() can update it where it stands.
    out.entries_.removeIf([&](const std::pair<ImportField, int>& e) { return e.first != f && e.second == *column; });
    out.set(f, *column);
    return out;
}

Json importMappingToJson(const ImportMapping& mapping) {
    Json out = Json::object();
    for (const auto& [field, column] : mapping.entries()) out[importfield::apiKey(field)] = column;
    return out;
}

ImportMapping importMappingFromJson(const Json& value) {
    ImportMapping out;
    if (!value.is_object()) return out;
    for (auto it = value.begin(); it != value.end(); ++it) {
        const std::optional<ImportField> field = importfield::fromApiKey(QString::fromStdString(it.key()));
        // Entries are skipped one at a time, so a bad one does not cost the others. A column given
        // as text, such as "2", is not taken here, although parseInt would read it.
        if (!field || !it->is_number()) continue;
        if (const std::optional<int> column = jsonread::fitting<int>(jsonread::numberToInt(*it)))
            out.set(*field, *column);
    }
    return out;
}

// ---- Readers ----

namespace clientimport {

// Takes a number or an integer written as text; other kinds of value, and those that fitting<int>
// turns down, give nothing.
std::optional<int> parseInt(const Json& value) {
    if (value.is_number()) return jsonread::fitting<int>(jsonread::numberToInt(value));
    if (value.is_string())
        return jsonread::fitting<int>(jsonread::integerTextToInt(QString::fromStdString(value.get<std::string>())));
    return std::nullopt;
}

// "message" is tried before "error", and an empty text counts as absent: {"message": "", "error":
// "x"} gives "x".
QString messageOf(const Json& body, const QString& fallback) {
    if (!body.is_object()) return fallback;
    for (const char* key : {"message", "error"}) {
        const auto it = body.find(key);
        if (it != body.end() && it->is_string() && !it->get<std::string>().empty())
            return QString::fromStdString(it->get<std::string>());
    }
    return fallback;
}

}  // namespace clientimport

namespace {

// The text form of any value; null is the empty text.
QString cellText(const Json& v) {
    if (v.is_null()) return {};
    if (std::optional<QString> t = jsonread::toText(v)) return *t;
    // What toText has no text for appears as its JSON, so the cell still shows something.
    return QString::fromStdString(v.dump());
}

std::optional<int> intField(const Json& o, const char* key) {
    const auto it = o.find(key);
    return it == o.end() ? std::nullopt : clientimport::parseInt(*it);
}

}  // namespace

ImportUploadResult ImportUploadResult::fromData(const Json& data) {
    ImportUploadResult out;
    // Static, so that the reference below has something lasting to bind to when there is no
    // preview object; the lookups in it then find nothing and the defaults stay.
    static const Json noBlock = Json::object();
    const auto p = data.find("preview");
    const Json& block = p != data.end() && p->is_object() ? *p : noBlock;
    if (const auto id = data.find("upload_id"); id != data.end()) out.uploadId = cellText(*id);
    if (const auto h = block.find("headers"); h != block.end() && h->is_array())
        for (const Json& header : *h) out.headers.push_back(cellText(header));
    const auto suggested = block.find("suggested_mappings");
    // The suggestion wins as soon as it is present and not null, even if no entry of it can be
    // read; column_mappings is used only without it.
    if (suggested != block.end() && !suggested->is_null()) {
        out.suggestedMappings = importMappingFromJson(*suggested);
    } else if (const auto columns = block.find("column_mappings"); columns != block.end()) {
        out.suggestedMappings = importMappingFromJson(*columns);
    }
    // A missing or unreadable count becomes 0 and cannot be told from a real zero.
    out.totalRows = intField(block, "total_rows").value_or(0);
    return out;
}

ImportPreview ImportPreview::fromData(const Json& data) {
    ImportPreview out;
    if (const auto rows = data.find("rows"); rows != data.end() && rows->is_array())
        for (const Json& row : *rows) {
            if (!row.is_object()) continue;
            // The map sorts the cells by key, so the order of the columns in the row is not kept.
            QMap<QString, QString> cells;
            for (auto it = row.begin(); it != row.end(); ++it)
                cells.insert(QString::fromStdString(it.key()), cellText(*it));
            out.rows.push_back(std::move(cells));
        }
    // This is the service's own count, not the size of the list above, which may be shorter
    // because rows that are not objects were skipped.
    out.totalRows = intField(data, "total_rows").value_or(0);
    out.existingClients = intField(data, "existing_clients").value_or(0);
    return out;
}

QList<ImportRowError> ImportRowError::listFromJson(const Json& value) {
    QList<ImportRowError> out;
    if (!value.is_array()) return out;
    for (const Json& e : value) {
        if (!e.is_object()) continue;
        const auto row = e.find("row");
        const auto message = e.find("message");
        // An entry needs both a numeric row and a text message. A row number given as text is
        // dropped, unlike the counts, which go through parseInt.
        if (row == e.end() || !row->is_number() || message == e.end() || !message->is_string()) continue;
        const std::optional<int> n = jsonread::fitting<int>(jsonread::numberToInt(*row));
        if (!n) continue;
        out.push_back({*n, QString::fromStdString(message->get<std::string>())});
    }
    return out;
}

ImportStatusResult ImportStatusResult::fromJson(const Json& body) {
    static const Json empty = Json::object();
    const Json& whole = body.is_object() ? body : empty;
    const auto d = whole.find("data");
    // The status block is the "data" object if there is one and otherwise the body itself, so
    // {"data": {"status": "completed"}} and {"status": "completed"} read alike.
    const Json& block = d != whole.end() && d->is_object() ? *d : whole;
    // The counts stay optional here, so a count the service did not send differs from 0.
    const std::optional<int> processed = intField(block, "processed_rows");
    const std::optional<int> successful = intField(block, "successful_rows");
    const std::optional<int> failed = intField(block, "failed_rows");
    const auto e = block.find("row_errors");
    const QList<ImportRowError> errors = e != block.end() ? ImportRowError::listFromJson(*e) : QList<ImportRowError>();
    const auto s = block.find("status");
    const std::string status = s != block.end() && s->is_string() ? s->get<std::string>() : std::string();

    ImportStatusResult out;
    if (status == "completed") {
        out.status = ImportStatus::completed;
        out.processedRows = processed;
        out.successfulRows = successful;
        out.failedRows = failed;
        out.errors = errors;
    } else if (status == "failed" || status == "error") {
        out.status = ImportStatus::error;
        out.processedRows = processed;
        out.failedRows = failed;
        out.errors = errors;
        const auto details = block.find("error_details");
        // Points into the body instead of copying the text; null means that error_details has no
        // message, and then the whole body is searched, not just the block.
        const Json* detailMessage = nullptr;
        if (details != block.end() && details->is_object())
            if (const auto m = details->find("message"); m != details->end() && m->is_string()) detailMessage = &*m;
        out.message = detailMessage ? QString::fromStdString(detailMessage->get<std::string>())
                                    : clientimport::messageOf(whole, QString());
    } else {
        // Any other status, a missing one included, counts as still running. Only the processed
        // count is passed on: with "failed_rows": 2 and an unknown status, failedRows stays unset
        // and the errors read above are dropped.
        out.status = ImportStatus::importing;
        out.processedRows = processed;
    }
    return out;
}
