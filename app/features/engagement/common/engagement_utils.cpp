/*
 * Formats reward amounts, filters outside links before they are opened, and forwards the id and
 * file name helpers to the global functions of the same names. The functions share no state. A
 * link is trimmed, parsed strictly and checked by scheme before the container is asked for an
 * opener.
 */
#include "features/engagement/common/engagement_utils.h"

#include "core/desktop/url_opener.h"
#include "core/state/container.h"
#include "core/uploads/upload_repository.h"
#include "shared/models/uuid_v4.h"

#include <QtCore/QByteArray>
#include <QtCore/QDebug>
#include <QtCore/QUrl>

#include <cmath>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace engagement {

QString uuidV4() { return ::uuidV4(); }

QString formatAmount(double amount) {
    if (!std::isfinite(amount)) return u"0"_s;
    const double rounded = std::round(amount);  // halves away from zero
    // The largest double prints as 309 digits, so any finite amount fits with its terminator.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", std::fabs(rounded));
    const QString digits = QString::fromLatin1(buffer);
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A space goes in where the digits left are a multiple of three: 1234567 breaks before
        // index 1 (six left) and index 4 (three left).
        if (i > 0 && (digits.size() - i) % 3 == 0) out += u' ';
        out += digits[i];
    }
    // -0.4 rounds to -0, which shows as a plain 0.
    if (rounded < 0) out.prepend(u'-');
    return out;
}

bool openExternalUrl(ProviderContainer& container, const QString& link) {
    const QString trimmed = link.trimmed();
    if (trimmed.isEmpty()) return false;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"https" && scheme != u"http" && scheme != u"tg") return false;
    try {
        return container.read(urlOpenerProvider)(url);
    } catch (const std::exception& e) {
        qDebug() << "the link opener failed:" << e.what();
        return false;
    } catch (...) {
        qDebug() << "the link opener failed";
        return false;
    }
}

QString fileNameOf(const QString& path) { return ::fileNameOf(path); }

}  // namespace engagement
