/*
 * Turns the server's JSON answer into an UpdateManifest, or into nothing. Version, url and digest
 * are converted to text, trimmed and checked in that order, and the first that breaks its rule
 * ends the parse. Size, minimum version and notes are read afterwards and cannot make it fail.
 * Comparing the parsed version with the running one tells a caller whether the offer is newer.
 */
#include "core/update/update_manifest.h"

#include "core/network/transport.h"
#include "shared/models/json_read.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

std::optional<Version> Version::tryParse(const QString& text) {
    static const QRegularExpression cut(u"[+\\-\\s]"_s);
    // For "1.4.24+../../x" the head is "1.4.24"; for "-1" it is empty, because the text starts
    // with a separator.
    const QString head = text.trimmed().split(cut).value(0);
    if (head.isEmpty()) return std::nullopt;
    Version v;
    for (const QString& part : head.split(u'.')) {
        bool ok = false;
        // An empty component and one too large for 64 bits both leave ok false, so the whole
        // version is refused.
        const qint64 n = part.toLongLong(&ok);
        // toLongLong takes a sign; components are plain digits.
        if (!ok || n < 0 || part.startsWith(u'+')) return std::nullopt;
        v.parts.append(n);
    }
    return v;
}

int Version::compareTo(const Version& other) const {
    for (int i = 0; i < 3; ++i) {
        // Components compare as numbers, so 1.10 is above 1.9; a fourth one is never looked at.
        const qint64 a = parts.value(i, 0);
        const qint64 b = other.parts.value(i, 0);
        if (a != b) return a < b ? -1 : 1;
    }
    return 0;
}

QString Version::toString() const {
    QStringList out;
    for (qint64 p : parts) out.append(QString::number(p));
    return out.join(u'.');
}

namespace {

// A value "converted to text": text as it is, a number as sent, a flag as true/false.
std::optional<QString> textOf(const Json& body, const char* key) {
    const Json* v = jsonread::field(body, key);
    if (!v) return std::nullopt;
    return jsonread::toText(*v);
}

// A prefix test alone would pass "http://localhost.example.com": the parsed host must be
// loopback too for plain http.
bool isAllowedInstallerUrl(const QString& url) {
    const bool prefixOk =
        url.startsWith(u"https://"_s) || url.startsWith(u"http://127.0.0.1"_s) || url.startsWith(u"http://localhost"_s);
    // StrictMode makes a malformed address an invalid QUrl instead of repairing it.
    return prefixOk && network::isAllowedUrl(QUrl(url, QUrl::StrictMode));
}

}  // namespace

std::optional<UpdateManifest> UpdateManifest::tryParse(const Json& body) {
    if (!body.is_object()) return std::nullopt;
    UpdateManifest m;
    // A missing field becomes empty text, which the rule below refuses like a malformed one.
    m.version = textOf(body, "version").value_or(QString()).trimmed();
    if (!Version::tryParse(m.version)) return std::nullopt;
    m.url = textOf(body, "url").value_or(QString()).trimmed();
    if (!isAllowedInstallerUrl(m.url)) return std::nullopt;
    static const QRegularExpression hex(u"^[0-9a-f]{64}$"_s);
    // Lower-cased before the match, so the stored digest can be compared directly with a computed
    // one.
    m.sha256 = textOf(body, "sha256").value_or(QString()).trimmed().toLower();
    if (!hex.match(m.sha256).hasMatch()) return std::nullopt;
    if (const Json* size = jsonread::field(body, "size")) {
        if (const auto text = jsonread::toText(*size)) {
            bool ok = false;
            const qint64 n = text->trimmed().toLongLong(&ok);
            if (ok) m.size = n;
        }
    }
    // Kept as text without a check: "soon" is stored as it is.
    m.minVersion = textOf(body, "min_version");
    if (const Json* notes = jsonread::field(body, "notes"); notes && notes->is_object()) {
        m.notesUz = textOf(*notes, "uz");
        m.notesRu = textOf(*notes, "ru");
    }
    return m;
}

Version UpdateManifest::parsedVersion() const { return Version::tryParse(version).value_or(Version{}); }

std::optional<QString> UpdateManifest::notesFor(const QString& languageCode) const {
    if (languageCode == u"ru") return notesRu ? notesRu : notesUz;
    return notesUz ? notesUz : notesRu;
}

// Dereferenced without a test, so runningVersionText must stay parseable.
Version update::runningVersion() { return *Version::tryParse(QString::fromLatin1(runningVersionText)); }
