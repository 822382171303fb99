#pragma once
// Map tiles for the demo and the tests: "tiles/{z}/{x}/{y}" answers a 256 px PNG drawn on the
// spot (land, a few streets, the tile's border), so that no map view ever calls out.
#include <QtCore/QByteArray>

namespace devserver {

class DemoKit;

// The PNG of one tile; empty for a tile outside the world at that zoom.
QByteArray demoMapTile(int z, int x, int y);
void installDemoMapTiles(DemoKit& kit);

}  // namespace devserver
