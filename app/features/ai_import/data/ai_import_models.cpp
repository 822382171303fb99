/*
 * Turns the service's JSON into draft, row, option and outcome values without trusting its shape.
 * AiImportDraft::tryParse is the entry point: it unwraps the envelope, insists on an id, then
 * hands the parts to the smaller parsers, which read through the member helpers below. A missing
 * or ill-typed member becomes a default, while a list item without its key part is dropped. Rows
 * share their fields as immutable JSON, so the copyWith methods make edited copies cheaply and
 * leave the source value as it was.
 */
#include "features/ai_import/data/ai_import_models.h"

#include "core/network/parse_date.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace ai_import {

namespace {

// Static, because AiImportRow::fields() returns a reference that has to outlive the call.
const Json& emptyObject() {
    static const Json empty = Json::object();
    return empty;
}

// One shared object serves the rows that came without usable fields.
std::shared_ptr<const Json> emptyFields() {
    static const auto empty = std::make_shared<const Json>(Json::object());
    return empty;
}

// The pointer leads into o and is good only while o lives unchanged. A value that is not an object
// counts as having no members.
const Json* member(const Json& o, const char* key) {
    if (!o.is_object()) return nullptr;
    auto it = o.find(key);
    return it == o.end() ? nullptr : &*it;
}

// The text is not trimmed; an empty string is still a value, distinct from an absent one.
std::optional<QString> textMember(const Json& o, const char* key) {
    const Json* v = member(o, key);
    if (!v || !v->is_string()) return std::nullopt;
    return QString::fromStdString(v->get<std::string>());
}

QString textOr(const Json& o, const char* key) { return textMember(o, key).value_or(QString()); }

std::optional<qint64> intMember(const Json& o, const char* key) {
    const Json* v = member(o, key);
    return v ? aiInt(*v) : std::nullopt;
}

// Takes only a JSON true: the number 1 and the text "1" both read as false.
bool literalTrue(const Json& o, const char* key) {
    const Json* v = member(o, key);
    return v && v->is_boolean() && v->get<bool>();
}

QStringList textElements(const Json* list) {
    QStringList out;
    if (!list || !list->is_array()) return out;
    for (const Json& item : *list)
        if (item.is_string()) out << QString::fromStdString(item.get<std::string>());
    return out;
}

// Plain texts are trimmed and dropped when blank, a "message" member is kept as it is. Lists are
// walked recursively, but an object without a "message" text adds nothing at this level.
void addMessages(const Json& value, QStringList& out) {
    if (value.is_string()) {
        const QString t = QString::fromStdString(value.get<std::string>()).trimmed();
        if (!t.isEmpty()) out << t;
    } else if (value.is_object()) {
        if (auto m = textMember(value, "message")) out << *m;
    } else if (value.is_array()) {
        for (const Json& item : value) addMessages(item, out);
    }
}

// An unknown or missing status becomes error, which keeps the row out of totalDebt().
AiRowStatus rowStatusOf(const Json* v) {
    if (v && v->is_string()) {
        const std::string& s = v->get_ref<const std::string&>();
        if (s == "create") return AiRowStatus::create;
        if (s == "update") return AiRowStatus::update;
        if (s == "skip") return AiRowStatus::skip;
    }
    return AiRowStatus::error;
}

}  // namespace

// Matches exact lower-case names; an unknown text or a value of another type falls to failed.
AiDraftStatus parseDraftStatus(const Json& value) {
    if (!value.is_string()) return AiDraftStatus::failed;
    const std::string& s = value.get_ref<const std::string&>();
    if (s == "needs_extraction") return AiDraftStatus::needsExtraction;
    if (s == "extracting") return AiDraftStatus::extracting;
    if (s == "ready") return AiDraftStatus::ready;
    if (s == "confirming") return AiDraftStatus::confirming;
    if (s == "done") return AiDraftStatus::done;
    if (s == "expired") return AiDraftStatus::expired;
    return AiDraftStatus::failed;
}

std::optional<qint64> aiInt(const Json& value) { return jsonread::toIntLiteralText(value); }

std::optional<double> aiNum(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (!value.is_string()) return std::nullopt;
    // Inner blanks go first so that grouped digits parse: "1 500" becomes "1500" and then 1500.0.
    // trimmed() then takes other whitespace, such as tabs, off the ends.
    const QString text = QString::fromStdString(value.get<std::string>()).remove(u' ').trimmed();
    if (text.isEmpty()) return std::nullopt;
    bool ok = false;
    const double n = text.toDouble(&ok);
    if (!ok) return std::nullopt;
    return n;
}

QStringList aiMessages(const Json& value) {
    QStringList out;
    // Covers errors keyed by field: {"phone":["bad"]} gives "bad". This opening of members happens
    // once, at the top, so {"a":{"b":"c"}} gives nothing.
    if (value.is_object() && !textMember(value, "message")) {
        for (const auto& [key, item] : value.items()) addMessages(item, out);
    } else {
        addMessages(value, out);
    }
    return out;
}

// A row built by hand may have a null fieldsJson and reads as having no fields.
const Json& AiImportRow::fields() const { return fieldsJson ? *fieldsJson : emptyObject(); }

// The pointer leads into the shared JSON, so it holds only while this row or a copy still keeps
// that object.
const Json* AiImportRow::field(const QString& key) const {
    const Json& f = fields();
    auto it = f.find(key.toStdString());
    return it == f.end() ? nullptr : &*it;
}

AiImportRow AiImportRow::copyWith(AiRowStatus newStatus, const Json* newFields) const {
    AiImportRow copy = *this;
    copy.status = newStatus;
    // A new object is allocated instead of changing the old one, which other copies of the row may
    // share. Without newFields the copy goes on sharing it.
    if (newFields) copy.fieldsJson = std::make_shared<const Json>(*newFields);
    return copy;
}

std::optional<AiImportRow> AiImportRow::tryParse(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    // The index identifies the row, so a row without a readable one is rejected, unlike one with a
    // bad status or fields.
    const auto index = intMember(value, "index");
    if (!index) return std::nullopt;
    AiImportRow row;
    row.index = *index;
    row.sourceRow = intMember(value, "source_row");
    row.status = rowStatusOf(member(value, "status"));
    const Json* fields = member(value, "fields");
    // Anything but an object is replaced by the empty one, which keeps fieldsJson an object for
    // field().
    row.fieldsJson = fields && fields->is_object() ? std::make_shared<const Json>(*fields) : emptyFields();
    if (const Json* e = member(value, "errors")) row.errors = aiMessages(*e);
    if (const Json* n = member(value, "notes")) row.notes = aiMessages(*n);
    for (const QString& key : textElements(member(value, "low_confidence"))) row.lowConfidence.insert(key);
    return row;
}

AiImportSummary AiImportSummary::fromJson(const Json& value) {
    if (!value.is_object()) return {};
    return {intMember(value, "create").value_or(0), intMember(value, "update").value_or(0),
            intMember(value, "skip").value_or(0), intMember(value, "error").value_or(0)};
}

// Counts by status; the four counts add up to the number of rows.
AiImportSummary AiImportSummary::ofRows(const QList<AiImportRow>& rows) {
    AiImportSummary s;
    for (const AiImportRow& r : rows) {
        switch (r.status) {
        case AiRowStatus::create: ++s.create; break;
        case AiRowStatus::update: ++s.update; break;
        case AiRowStatus::skip: ++s.skip; break;
        case AiRowStatus::error: ++s.error; break;
        }
    }
    return s;
}

std::optional<AiImportOutcome> AiImportOutcome::tryParse(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    AiImportOutcome out;
    if (const Json* list = member(value, "row_errors"); list && list->is_array()) {
        for (const Json& item : *list) {
            // An entry without a message text is skipped, but one with an unreadable row number
            // stays with row 0, so the message is not lost.
            const auto message = textMember(item, "message");
            if (!message) continue;
            qint64 row = 0;
            if (const Json* r = member(item, "row")) {
                // 4.9 gives 4, " 8 " gives 8 and "z" gives 0.
                if (r->is_number())
                    row = jsonread::numberToInt(*r).value_or(0);
                else if (r->is_string())
                    row = jsonread::integerTextToInt(QString::fromStdString(r->get<std::string>())).value_or(0);
            }
            out.rowErrors.push_back({row, *message});
        }
    }
    out.created = intMember(value, "created").value_or(0);
    out.updated = intMember(value, "updated").value_or(0);
    out.skipped = intMember(value, "skipped").value_or(0);
    out.failed = intMember(value, "failed").value_or(0);
    return out;
}

AiImportOptions AiImportOptions::fromJson(const Json& value) {
    if (!value.is_object()) return {};
    AiImportOptions o;
    o.stockMode = textMember(value, "stock_mode");
    o.includeDebts = literalTrue(value, "include_debts");
    o.includeBalances = literalTrue(value, "include_balances");
    o.supplierName = textMember(value, "supplier_name");
    o.supplierId = intMember(value, "supplier_id");
    return o;
}

// The expired status wins over the time. Done, extracting and confirming drafts are not expired by
// time, nor is one without expiresAt.
bool AiImportDraft::isExpired(const QDateTime& now) const {
    if (status == AiDraftStatus::expired) return true;
    if (!expiresAt || status == AiDraftStatus::done || status == AiDraftStatus::extracting ||
        status == AiDraftStatus::confirming)
        return false;
    // The comparison is strict: with expiresAt at 12:00:00 the draft still counts as live at
    // 12:10:00 and as expired at 12:10:01.
    return now > expiresAt->addSecs(600);
}

// An amount that does not parse adds 0. options.includeDebts is not looked at here, so the sum is
// the same whether or not debts are to be imported.
double AiImportDraft::totalDebt() const {
    double total = 0;
    for (const AiImportRow& r : rows) {
        if (r.status != AiRowStatus::create && r.status != AiRowStatus::update) continue;
        if (const Json* debt = r.field(u"debt_amount"_s)) total += aiNum(*debt).value_or(0);
    }
    return total;
}

AiImportDraft AiImportDraft::copyWith(AiImportOptions newOptions, std::optional<QList<AiImportRow>> newRows) const {
    AiImportDraft copy = *this;
    copy.options = std::move(newOptions);
    // Without new rows the summary stays as it was, even if it differs from a count of the rows.
    // An empty list is different: it clears the rows and zeroes the summary.
    if (newRows) {
        copy.rows = std::move(*newRows);
        copy.summary = AiImportSummary::ofRows(copy.rows);
    }
    return copy;
}

std::optional<AiImportDraft> AiImportDraft::tryParse(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const Json* data = member(value, "data");
    // An object under "data" is taken as the draft; otherwise the value itself is read.
    const Json& o = data && data->is_object() ? *data : value;
    const Json* id = member(o, "id");
    if (!id || !(id->is_string() || id->is_number())) return std::nullopt;
    AiImportDraft d;
    // The id is kept as text either way, so 12 and "12" name the same draft.
    d.id = id->is_string() ? QString::fromStdString(id->get<std::string>()) : jsonread::numberText(*id);
    if (const Json* cols = member(o, "columns"); cols && cols->is_array()) {
        for (const Json& c : *cols) {
            const auto key = textMember(c, "key");
            if (!key) continue;
            const auto label = textMember(c, "label");
            // An absent or empty label falls back to the key, so the column still has a heading.
            d.columns.push_back({*key, label && !label->isEmpty() ? *label : *key});
        }
    }
    if (const Json* rows = member(o, "rows"); rows && rows->is_array()) {
        d.rows.reserve(qsizetype(rows->size()));
        for (const Json& r : *rows)
            if (auto row = AiImportRow::tryParse(r)) d.rows.push_back(std::move(*row));
    }
    // With no "status" at all the member's default, failed, remains.
    if (const Json* s = member(o, "status")) d.status = parseDraftStatus(*s);
    d.target = textOr(o, "target");
    d.kind = textOr(o, "kind");
    d.fileName = textOr(o, "file_name");
    d.version = intMember(o, "version").value_or(0);
    if (const Json* e = member(o, "expires_at"); e && e->is_string()) d.expiresAt = parseDate(*e);
    if (const Json* opts = member(o, "options")) d.options = AiImportOptions::fromJson(*opts);
    if (const Json* s = member(o, "suggestion")) d.suggestion = AiImportSuggestion::tryParse(*s);
    if (const Json* q = member(o, "quote")) d.quote = AiCharge::tryParse(*q);
    d.availableStockModes = textElements(member(o, "available_stock_modes"));
    const Json* summary = member(o, "summary");
    // Has to come after the rows are read, since they are counted when the service sends no
    // summary object.
    d.summary = summary && summary->is_object() ? AiImportSummary::fromJson(*summary) : AiImportSummary::ofRows(d.rows);
    if (const Json* r = member(o, "result")) d.result = AiImportOutcome::tryParse(*r);
    d.error = textMember(o, "error");
    return d;
}

}  // namespace ai_import
