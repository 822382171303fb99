/*
 * Adds one shell route whose builder reads draftId from the matched path and returns the review
 * page for it, or the placeholder page when the id is empty.
 */
#include "features/ai_import/ai_import_feature.h"

#include "features/ai_import/ai_import_routes.h"
#include "features/ai_import/presentation/ai_import_review_page.h"
#include "router/placeholder_page.h"
#include "router/route.h"

using namespace Qt::StringLiterals;

Feature aiImportFeature() {
    Feature f{.name = u"ai_import"_s};
    f.shellRoutes << RouteDef{QStringView(ai_import::AiImportRoutes::reviewPattern).toString(),
                              [](ProviderContainer& c, const RouteMatch& m) -> QWidget* {
                                  const QString id = m.param(u"draftId"_s);
                                  if (id.isEmpty()) return makePlaceholderPage(u"NotFound"_s, m);
                                  // No parent is passed here, so the widget's ownership goes to
                                  // the builder's caller.
                                  return new ai_import::AiImportReviewPage(c, id);
                              }};
    return f;
}
