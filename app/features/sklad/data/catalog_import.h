#pragma once
// The shelf-photo import's values: the options (units, currencies, billing), a draft and its
// lines with the rules that decide what a line sends, the request id of a scan, the languages
// names are written in, and how a failure is sorted into what the page says.
#include "core/network/api_result.h"
#include "shared/models/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace catalog_import {

using JsonPtr = std::shared_ptr<const Json>;

struct CatalogOption {
    qint64 id = 0;
    QString label;
    bool operator==(const CatalogOption&) const = default;
};

struct CatalogImportOptions {
    QList<CatalogOption> units;
    QList<CatalogOption> currencies;
    JsonPtr billing;  // an object, never null

    // From the answer's "data"; none when an entry of "units" or "currencies" has no numeric id.
    static std::optional<CatalogImportOptions> fromJson(const Json& data);
    QString unitLabel(std::optional<qint64> id) const;
    QString currencyLabel(std::optional<qint64> id) const;
};

// The amount pattern of a typed price, after "," became "." and the text was trimmed.
bool isPriceText(const QString& normalised);
QString normalisedPrice(const QString& typed);

class CatalogImportLine {
public:
    static CatalogImportLine fromJson(const Json& line);
    // The same line, its object taken over rather than copied.
    static CatalogImportLine fromJson(Json&& line);

    const Json& raw() const { return *raw_; }

    QString name;
    QString action = QStringLiteral("pending");
    std::optional<qint64> productId;
    std::optional<qint64> unitId;
    std::optional<qint64> currencyId;
    QString price;
    bool expanded = false;

    bool selected() const;
    Json suggestions() const;  // a list of objects
    bool hasSuggestions() const;
    bool hasWarnings() const;
    int editablePriceIndex() const;
    Json firstPrice() const;   // an object
    Json otherPrices() const;  // a list
    bool hasOtherPrices() const;
    bool valid() const;
    // Pending, invalid or warned: the owner must look at it.
    bool needsReview() const;
    QString originalName() const;  // empty when absent or the same as the name

    Json editingValues() const;
    Json toPatch() const;
    Json toLocal() const;

    void select(bool ticked);
    void changeTuple(std::optional<qint64> unit, std::optional<qint64> currency);

private:
    static CatalogImportLine fromRaw(JsonPtr raw);
    JsonPtr raw_;
    // What only the service's object decides, read once: every layout and paint asks for it.
    std::optional<QString> seenName_;
    bool hasSuggestions_ = false;
    bool hasWarnings_ = false;
};

class CatalogImportDraft {
public:
    // local: read from the device's copy, where "local_price" restores the typed price.
    static CatalogImportDraft fromJson(const Json& draft, bool local = false);
    // The same draft, its lines' objects taken over from the answer rather than copied.
    static CatalogImportDraft fromJson(Json&& draft, bool local = false);

    QString id;
    QString status = QStringLiteral("draft");
    QString language = QStringLiteral("uz");
    qint64 version = 1;
    bool hasImage = false;
    JsonPtr billing;  // objects, never null
    JsonPtr result;
    QList<CatalogImportLine> lines;

    bool isConfirmed() const { return status == u"confirmed"; }
    int selectedCount() const;
    int matchedCount() const;
    int reviewCount() const;
    bool canConfirm() const;
    int createdCount() const;
    int linkedCount() const;
    Json toLocal() const;
};

struct CatalogDraftSummary {
    QString id;
    QString createdAt;
    int lineCount = 0;
};

// A random version-4 UUID from the system's secure source, lower-case.
QString newRequestId();

struct CatalogLanguage {
    QString code;
    QString label;
};
const QList<CatalogLanguage>& catalogLanguages();
// The stored application language when names can be written in it, else "uz".
QString initialLanguage(const QString& storedLang);

enum class CatalogImportErrorKind { conflict, permission, billing, request, cache };

// The body's "message" as text when the body is an object; empty otherwise.
QString failureCode(const ApiFailure& failure);
CatalogImportErrorKind errorKindOf(const ApiFailure& failure);
// Codes after which a scan's request id must not be sent again.
bool endsRequestId(const QString& code);
// What the page shows; for "request" the service's message when there is one.
QString errorText(CatalogImportErrorKind kind, const QString& message = {});

}  // namespace catalog_import
