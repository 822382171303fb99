// bexlora: one copy per user session. A later copy started with --minimized (the autostart
// entry) leaves at once; any other later copy brings the first one's window to the front and
// leaves. Exit codes: 0, or 1 when the window cannot be created.
#include "app/app_main.h"
#include "app/main_window.h"
#include "core/desktop/session_bus.h"
#include "core/state/spawn.h"
#include "core/time/clock.h"
#include "core/time/local_zone.h"
#include "single_instance.h"

#include <QtWidgets/QApplication>

#ifdef Q_OS_WIN
#include "title_bar_win.h"
#include "win32_runner.h"
#endif

using namespace Qt::StringLiterals;

int main(int argc, char** argv) {
#ifdef Q_OS_WIN
    win32::attachConsoleIfAny();
#endif
    sessionbus::preventAutolaunch();
    localzone::pinForProcess();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"Bexlora"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(BEXLORA_VERSION));
    QGuiApplication::setDesktopFileName(u"bexlora"_s);

    const QStringList arguments = QCoreApplication::arguments().mid(1);

    SingleInstance instance(SingleInstance::keyFromEnvironment());
    if (!instance.tryBecomeFirst()) {
        if (mentionsMinimized(arguments)) return 0;
        instance.activateFirst();
        return 0;
    }

    AppMain program(arguments, Clock::system());
    if (!program.windowCreated()) return 1;
#ifdef Q_OS_WIN
    TitleBarTheme titleBar(program.window());
#endif
    QObject::connect(&instance, &SingleInstance::activationRequested, &program, &AppMain::activate);
    spawn(program.start(), &program);
    return app.exec();
}
