/*
 * Joins the returns pages to the app by pairing four path patterns with their page builders, and
 * fills the warehouse's hooks when the feature is set up.
 */
#include "features/returns/returns_feature.h"

#include "features/returns/presentation/linked_return_page.h"
#include "features/returns/presentation/return_detail_page.h"
#include "features/returns/presentation/return_form_page.h"
#include "features/returns/presentation/returns_page.h"
#include "features/returns/returns_routes.h"
#include "features/returns/returns_sklad_hooks.h"
#include "features/sklad/sklad_hooks.h"

using namespace Qt::StringLiterals;

QList<RouteDef> returnsRoutes() {
    return {{QStringView(ReturnsRoutes::page).toString(), buildReturnsPage},
            {QStringView(ReturnsRoutes::formPattern).toString(), buildReturnFormPage},
            {QStringView(ReturnsRoutes::detailPattern).toString(), buildReturnDetailPage},
            {QStringView(ReturnsRoutes::linkedPattern).toString(), buildLinkedReturnPage}};
}

Feature returnsFeature() {
    Feature f{.name = u"returns"_s};
    f.shellRoutes << returnsRoutes();
    // Deferred to set-up because the hooks object is shared between features and is reached only
    // through FeatureSetup.
    f.setUp = [](FeatureSetup& s) { registerReturnsSkladHooks(s.shared<SkladHooks>()); };
    return f;
}
