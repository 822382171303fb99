#include "core/desktop/session_bus.h"

#include <QtCore/QFileInfo>

namespace sessionbus {
namespace {
// Neither libdbus nor GDBus knows this transport, so a connection fails without a launch.
constexpr char disabledAddress[] = "disabled:";
}  // namespace

bool inEnvironment(const QProcessEnvironment& env) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    const QString address = env.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")).trimmed();
    if (!address.isEmpty()) return address != QLatin1String(disabledAddress);
    // Both libraries connect to the user bus there on their own, without a launch.
    const QString runtime = env.value(QStringLiteral("XDG_RUNTIME_DIR"));
    if (runtime.isEmpty()) return false;
    const QFileInfo socket(runtime + QStringLiteral("/bus"));
    return socket.exists() && !socket.isFile() && !socket.isDir() && socket.isWritable();
#else
    Q_UNUSED(env)
    return true;
#endif
}

bool inEnvironment() { return inEnvironment(QProcessEnvironment::systemEnvironment()); }

void preventAutolaunch() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    if (!inEnvironment()) qputenv("DBUS_SESSION_BUS_ADDRESS", disabledAddress);
#endif
}

}  // namespace sessionbus
