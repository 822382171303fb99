/*
 * Builds a shop's link from its token and gets the token back from such a link or from the bare
 * token.
 */
#include "core/printer/shop_qr_link.h"

#include "core/printer/printer_texts.h"

#include <QtCore/QUrl>

using namespace Qt::StringLiterals;

namespace ShopQrLink {

QString forToken(const QString& token) { return printsites::serviceWebBase() + u"/sh/"_s + token.trimmed(); }

std::optional<QString> tokenFrom(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    const QStringList segments =
        url.isValid() ? url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts) : QStringList();
    // Searches from the end, so the last "sh" decides: /sh/a/sh/b gives b, and /sh/a/sh gives
    // nothing.
    for (qsizetype i = segments.size() - 1; i >= 0; --i) {
        if (segments[i].compare(u"sh"_s, Qt::CaseInsensitive) != 0) continue;
        if (i + 1 < segments.size())
            if (const QString token = segments[i + 1].trimmed(); !token.isEmpty()) return token;
        break;
    }
    // Plain text such as abc is itself the token; a slash or colon marks a link without one.
    if (!trimmed.contains(u'/') && !trimmed.contains(u':')) return trimmed;
    return std::nullopt;
}

}  // namespace ShopQrLink
