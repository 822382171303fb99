#include "features/kirim/kirim_routes.h"

#include "features/kirim/presentation/kirim_form_page.h"
#include "router/router.h"

#include <QtCore/QUrl>

using namespace Qt::StringLiterals;

bool KirimRoutes::isDraftLocation(QStringView location) { return location.startsWith(draftsPrefix); }

QString KirimRoutes::draft(qint64 draftId, std::optional<qint64> shopId) {
    QString location = draftsPrefix.toString() + QString::number(draftId);
    if (shopId) location += u"?shop="_s + QString::number(*shopId);
    return location;
}

void openKirimLocation(Router& router, const QString& location) {
    const QString path = QUrl(router.location()).path();
    if (path == KirimRoutes::form || KirimRoutes::isDraftLocation(path))
        router.push(location);
    else
        router.go(location);
}

KirimFormArgs kirimFormArgsOf(const RouteMatch& match) {
    if (match.extra.metaType() == QMetaType::fromType<KirimFormArgs>()) return match.extra.value<KirimFormArgs>();
    return KirimFormArgs{};
}

QList<RouteDef> kirimRoutes() {
    return {
        {KirimRoutes::form.toString(),
         [](ProviderContainer& c, const RouteMatch& m) -> QWidget* {
             return new kirim::KirimFormPage(c, kirimFormArgsOf(m));
         }},
    };
}
