#pragma once
// What the update service needs from the program around it when it installs: keep the window's
// place, start the installer, end the process. main() fills in the window part; tests replace
// the whole host, so no test starts a process or quits.
#include "core/state/provider.h"
#include "core/update/installer_launcher.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <functional>

struct UpdateHost {
    // Whether this system can run the update's installer; where it cannot, nothing is
    // downloaded and the views say how to install the new version instead.
    bool startsInstallers = true;
    // Saves the window state at once (WindowStateKeeper::saveNow); by default nothing to save.
    std::function<QCoro::Task<void>()> saveWindowState;
    // Starts the installer (native path) with the arguments; installer::start by default.
    std::function<installer::Result(const QString& path, const QStringList& arguments)> startInstaller;
    // Ends the program with the code; QCoreApplication::exit by default.
    std::function<void(int code)> exitProgram;

    static std::unique_ptr<UpdateHost> platform();
};

extern const ServiceProvider<UpdateHost> updateHostProvider;
