#pragma once
// The program's own icon, drawn from its mark (the rounded tile with the "B" of the logo), for
// the window, the tray and the desktop entry. The same picture is assets/bexlora.svg.
#include <QtGui/QIcon>

QIcon appIcon();
