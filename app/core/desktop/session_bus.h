#pragma once
// Whether this process has a D-Bus session bus to talk to. Left without one, libdbus and GDBus
// "autolaunch" a private bus through dbus-launch; the keyring daemon that comes up on it asks
// for a new keyring's password in a window of its own, and both daemons outlive the program.
#include <QtCore/QProcessEnvironment>

namespace sessionbus {

// True when env names a session bus (DBUS_SESSION_BUS_ADDRESS) or the user bus socket is in
// XDG_RUNTIME_DIR. Also true where the desktop does not use D-Bus (Windows), since nothing
// autolaunches there.
bool inEnvironment(const QProcessEnvironment& env);
bool inEnvironment();

// Without a session bus, points every D-Bus client of the process at an address that fails at
// once, so that nothing (Qt D-Bus, GDBus, the platform theme's tray) autolaunches one. Call at
// the start of main(), before the application object.
void preventAutolaunch();

}  // namespace sessionbus
