#include "features/returns/presentation/return_form_page.h"

#include "router/placeholder_page.h"
#include "router/route.h"

using namespace Qt::StringLiterals;

QWidget* buildReturnFormPage(ProviderContainer&, const RouteMatch& match) { return makePlaceholderPage(u"ReturnFormPage"_s, match); }
