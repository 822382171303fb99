#pragma once
// The running program's version, versions as the update manifest writes them, and the manifest
// itself ("api/desktop/latest.json").
#include "shared/models/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

struct Version {
    QList<qint64> parts;

    // Trimmed, cut at the first "+", "-" or white space, then dotted integers: "1.4.23+28" is
    // 1.4.23, "2.0-beta" is 2.0; "1..2", "1.x" and "" are nothing.
    static std::optional<Version> tryParse(const QString& text);

    // Compared over the first three components, a missing one counting as 0.
    int compareTo(const Version& other) const;
    bool operator<(const Version& o) const { return compareTo(o) < 0; }
    bool operator>(const Version& o) const { return compareTo(o) > 0; }
    bool operator==(const Version& o) const { return compareTo(o) == 0; }

    QString toString() const;
};

struct UpdateManifest {
    QString version;  // as written (trimmed); parses as a Version
    QString url;      // https, or http to 127.0.0.1 / localhost
    QString sha256;   // 64 lower-case hex digits
    std::optional<qint64> size;
    std::optional<QString> minVersion;
    std::optional<QString> notesUz;
    std::optional<QString> notesRu;

    // Nothing when the body is not an object or version, url or sha256 break their rule.
    static std::optional<UpdateManifest> tryParse(const Json& body);

    Version parsedVersion() const;
    // "ru": the Russian notes, else the Uzbek ones; any other code the other way round.
    std::optional<QString> notesFor(const QString& languageCode) const;

    bool operator==(const UpdateManifest&) const = default;
};

namespace update {
// The version this program is.
inline constexpr const char* runningVersionText = "1.4.23";
Version runningVersion();
}  // namespace update
