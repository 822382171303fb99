#include "core/desktop/url_opener.h"

#include "core/state/container.h"

#include <QtGui/QDesktopServices>

const Provider<UrlOpener> urlOpenerProvider([](Ref) -> UrlOpener {
    return [](const QUrl& url) { return QDesktopServices::openUrl(url); };
});
