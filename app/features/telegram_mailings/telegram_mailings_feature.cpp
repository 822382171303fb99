#include "features/telegram_mailings/telegram_mailings_feature.h"

#include "features/telegram_mailings/telegram_mailings_routes.h"

using namespace Qt::StringLiterals;

Feature telegramMailingsFeature() {
    Feature f{.name = u"telegram_mailings"_s};
    f.shellRoutes << mailings::telegramMailingsRoutes();
    return f;
}
