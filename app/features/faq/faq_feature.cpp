/*
 * Names the FAQ feature and places its routes in the shell.
 */
#include "features/faq/faq_feature.h"

#include "features/faq/faq_routes.h"

using namespace Qt::StringLiterals;

Feature faqFeature() {
    Feature f{.name = u"faq"_s};
    f.shellRoutes << faq::faqRoutes();
    return f;
}
