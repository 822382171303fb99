#pragma once
// An AI import draft as the service keeps it: the proposed rows, the options the user picks
// and the price of the next paid step. The readers take any decoded JSON and never throw: what
// does not fit gives nothing, an empty list or a default.
#include "features/ai_support/ai_support_controller.h"
#include "shared/models/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace ai_import {

using ai_support::AiCharge;
using ai_support::AiImportSuggestion;

// Declaration order matters: pages compare statuses.
enum class AiDraftStatus { needsExtraction, extracting, ready, confirming, done, expired, failed };
enum class AiRowStatus { create, update, skip, error };

AiDraftStatus parseDraftStatus(const Json& value);

// A number truncated toward zero, a trimmed decimal integer text; anything else nothing.
std::optional<qint64> aiInt(const Json& value);
// A number as it is; a text without its blanks (U+0020) parsed as a number ("1,5" is none).
std::optional<double> aiNum(const Json& value);
// The user texts of a value: trimmed texts, "message" members, lists of them, or the member
// values of an object that has no "message" text.
QStringList aiMessages(const Json& value);

struct AiImportColumn {
    QString key;
    QString label;
    bool operator==(const AiImportColumn&) const = default;
};

struct AiImportRow {
    qint64 index = 0;
    std::optional<qint64> sourceRow;
    AiRowStatus status = AiRowStatus::error;
    std::shared_ptr<const Json> fieldsJson;  // always an object
    QStringList errors;
    QStringList notes;
    QSet<QString> lowConfidence;

    const Json& fields() const;
    // The field under key; nullptr when absent.
    const Json* field(const QString& key) const;
    // newFields: an object that replaces the fields, or none.
    AiImportRow copyWith(AiRowStatus newStatus, const Json* newFields = nullptr) const;

    static std::optional<AiImportRow> tryParse(const Json& value);
};

struct AiImportRowError {
    qint64 row = 0;
    QString message;
    bool operator==(const AiImportRowError&) const = default;
};

struct AiImportSummary {
    qint64 create = 0;
    qint64 update = 0;
    qint64 skip = 0;
    qint64 error = 0;
    bool operator==(const AiImportSummary&) const = default;

    static AiImportSummary fromJson(const Json& value);
    static AiImportSummary ofRows(const QList<AiImportRow>& rows);
};

struct AiImportOutcome {
    qint64 created = 0;
    qint64 updated = 0;
    qint64 skipped = 0;
    qint64 failed = 0;
    QList<AiImportRowError> rowErrors;

    static std::optional<AiImportOutcome> tryParse(const Json& value);
};

struct AiImportOptions {
    std::optional<QString> stockMode;
    bool includeDebts = false;
    bool includeBalances = false;
    std::optional<QString> supplierName;
    std::optional<qint64> supplierId;
    bool operator==(const AiImportOptions&) const = default;

    static AiImportOptions fromJson(const Json& value);
};

struct AiImportDraft {
    QString id;
    AiDraftStatus status = AiDraftStatus::failed;
    QString target;
    QString kind;
    QString fileName;
    qint64 version = 0;
    std::optional<QDateTime> expiresAt;
    AiImportOptions options;
    std::optional<AiImportSuggestion> suggestion;
    QStringList availableStockModes;
    std::optional<AiCharge> quote;
    AiImportSummary summary;
    QList<AiImportColumn> columns;
    QList<AiImportRow> rows;
    std::optional<AiImportOutcome> result;
    std::optional<QString> error;

    // Expired by status, or 600 s after expiresAt unless done or being worked on.
    bool isExpired(const QDateTime& now) const;
    // The debts of the rows that will be created or updated.
    double totalDebt() const;
    AiImportDraft copyWith(AiImportOptions newOptions, std::optional<QList<AiImportRow>> newRows = {}) const;

    static std::optional<AiImportDraft> tryParse(const Json& value);
};

}  // namespace ai_import
