#pragma once
// Keeps the mouse wheel for scrolling: over a scrolled page, a slider, spin box or combo box
// takes the wheel only while it has the focus; otherwise the page under it scrolls. Installed
// once on the application, so every page and dialog gets it.
// Needs the QApplication; a second call does nothing.
void installWheelGuard();
