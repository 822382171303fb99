/*
 * Puts the voice mailing routes inside the shell; the feature needs no start-up bindings or
 * kept-alive providers.
 */
#include "features/voice_mailings/voice_mailings_feature.h"

#include "features/voice_mailings/voice_mailings_routes.h"

using namespace Qt::StringLiterals;

Feature voiceMailingsFeature() {
    Feature f{.name = u"voice_mailings"_s};
    f.shellRoutes << mailings::voiceMailingsRoutes();
    return f;
}
