#pragma once
// The demo service's video campaign: one campaign of 15 to 60 seconds with a style with the face
// and one without, their example videos on this server, the user's videos, the upload (kept only
// by its size), after which the user has a video in review, and a showcase of others' videos
// with generated posters that counts views and marks. A share proof is approved with a 50 000
// bonus 10 s after it was sent; a withdrawn video leaves the showcase.
#include <QtCore/QString>

namespace devserver {

// Demo control: {"report_fails": true | false} posted here makes reports fail (503) or pass.
inline const QString demoUgcSwitchRoute = QStringLiteral("api/mobile/demo/ugc-switches");

class DemoKit;

void installDemoUgc(DemoKit& kit);

}  // namespace devserver
