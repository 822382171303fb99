#pragma once
// The demo service's uploads: images, voice notes and a debt's image.
namespace devserver {

class DemoKit;

void installDemoUploads(DemoKit& kit);

}  // namespace devserver
