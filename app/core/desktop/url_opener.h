#pragma once
// Hands an address to the platform's opener (the browser for http and https); a container-owned
// provider, so that tests record what would have been opened.
#include "core/state/provider.h"

#include <QtCore/QUrl>

#include <functional>

// True when the platform took the address.
using UrlOpener = std::function<bool(const QUrl&)>;
extern const Provider<UrlOpener> urlOpenerProvider;
