#pragma once
// The shop's short link, by which a supplier finds the shop, and the token read back out of a
// scanned or pasted text.
#include <QtCore/QString>

#include <optional>

namespace ShopQrLink {

QString forToken(const QString& token);
// The token after the last "sh" segment of a link, or a bare token; none otherwise.
std::optional<QString> tokenFrom(const QString& text);

}  // namespace ShopQrLink
