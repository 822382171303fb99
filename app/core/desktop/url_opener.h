#pragma once
// Hands an address to the platform's opener (the browser for http and https); a container-owned
// provider, so that tests record what would have been opened.
#include "core/state/provider.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <optional>

class ProviderContainer;

// True when the platform took the address; an address of a scheme no application handles is not
// taken.
using UrlOpener = std::function<bool(const QUrl&)>;
extern const Provider<UrlOpener> urlOpenerProvider;

// An http or https address with a host.
bool isWebAddress(const QString& address);

// A file address another side sent: one without a scheme is joined to baseUrl with exactly one
// "/" between them; the result only when it is a web address (another scheme gives none).
std::optional<QUrl> serviceFileUrl(const QString& address, const QString& baseUrl);

// Opens a file address the service sent (joined to the base URL in use); false when it is no
// web address or the platform refused it: the caller then shows fileOpenFailedText().
bool openServiceFile(ProviderContainer& container, const QString& address);
QString fileOpenFailedText();
