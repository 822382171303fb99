/*
 * Builds and reads the goods-receipt locations and ties them to their pages. The router matches a
 * location against the list from kirimRoutes, and the builder of the matched entry turns the
 * query, path parameter or extra into typed values for the page it creates. Those readers fall
 * back to defaults on malformed values, so a matched link still gets its page. Going the other
 * way, draft() writes the link that kirimDraftLinkOf reads, and openKirimLocation picks push or go
 * by the path the router stands on.
 */
#include "features/kirim/kirim_routes.h"

#include "features/kirim/data/kirim_line.h"
#include "features/kirim/presentation/kirim_draft_open_page.h"
#include "features/kirim/presentation/kirim_form_page.h"
#include "features/kirim/presentation/kirim_page.h"
#include "router/router.h"

#include <QtCore/QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

bool KirimRoutes::isDraftLocation(QStringView location) { return location.startsWith(draftsPrefix); }

QString KirimRoutes::draft(qint64 draftId, std::optional<qint64> shopId) {
    QString location = draftsPrefix.toString() + QString::number(draftId);
    if (shopId) location += u"?shop="_s + QString::number(*shopId);
    return location;
}

void openKirimLocation(Router& router, const QString& location) {
    // Only the path is compared: at "/kirim/drafts/15?shop=3" the test sees "/kirim/drafts/15",
    // and a query on the form's location does not hide the form.
    const QString path = QUrl(router.location()).path();
    if (path == KirimRoutes::form || KirimRoutes::isDraftLocation(path))
        router.push(location);
    else
        router.go(location);
}

namespace {
// Digits only; none for anything else.
std::optional<qint64> kirimWholeNumber(const QString& text) {
    // toLongLong alone would take a sign or surrounding blanks, so "-5" and " 15" are turned away
    // here.
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    // A run of digits too long for qint64 leaves ok false and counts as no number.
    return ok ? std::optional<qint64>(n) : std::nullopt;
}
}  // namespace

int kirimTabOf(const RouteMatch& match) { return match.queryValue(u"tab"_s) == u"drafts" ? 1 : 0; }

KirimDraftLink kirimDraftLinkOf(const RouteMatch& match) {
    return {kirimWholeNumber(match.param(u"draftId"_s)).value_or(0), kirimWholeNumber(match.queryValue(u"shop"_s))};
}

KirimFormArgs kirimFormArgsOf(const RouteMatch& match) {
    // The type has to match exactly; an extra that is empty or of another type is ignored rather
    // than converted.
    if (match.extra.metaType() == QMetaType::fromType<KirimFormArgs>()) return match.extra.value<KirimFormArgs>();
    return KirimFormArgs{};
}

QList<RouteDef> kirimRoutes() {
    return {
        {KirimRoutes::list.toString(),
         [](ProviderContainer& c, const RouteMatch& m) -> QWidget* {
             const int tab = kirimTabOf(m);
             auto* page = new kirim::KirimPage(c, tab);
             // A change of tab in the query is a page of its own.
             page->setObjectName(u"kirim-tab-"_s + QString::number(tab));
             return page;
         }},
        // Not ":id": the router refuses a link whose id is no number, and such a link has to
        // open the page, which leaves at once.
        {KirimRoutes::draftsPrefix.toString() + u":draftId"_s,
         [](ProviderContainer& c, const RouteMatch& m) -> QWidget* {
             const KirimDraftLink link = kirimDraftLinkOf(m);
             auto* page = new kirim::KirimDraftOpenPage(c, link.id, link.shop);
             page->setObjectName(m.location);
             return page;
         }},
        {KirimRoutes::form.toString(),
         [](ProviderContainer& c, const RouteMatch& m) -> QWidget* {
             return new kirim::KirimFormPage(c, kirimFormArgsOf(m));
         }},
    };
}
