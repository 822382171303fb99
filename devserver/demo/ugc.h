#pragma once
// The demo service's video campaign: one campaign of 15 to 60 seconds with a style with the face
// and one without, their example videos on this server, the user's videos, the upload (kept only
// by its size), after which the user has a video in review, and a showcase of others' videos
// with generated posters that counts views and marks.
namespace devserver {

class DemoKit;

void installDemoUgc(DemoKit& kit);

}  // namespace devserver
