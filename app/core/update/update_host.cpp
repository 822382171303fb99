/*
 * Builds the host used outside tests, joining the Qt side to the Qt-free installer launcher.
 */
#include "core/update/update_host.h"

#include <QtCore/QCoreApplication>

std::unique_ptr<UpdateHost> UpdateHost::platform() {
    auto host = std::make_unique<UpdateHost>();
    host->startsInstallers = installer::canStart();
    // Does nothing but is never left empty, so callers can await it before a window part is set.
    host->saveWindowState = []() -> QCoro::Task<void> { co_return; };
    host->startInstaller = [](const QString& path, const QStringList& arguments) {
        std::vector<std::string> args;
        // The launcher takes UTF-8, which toStdString produces.
        for (const QString& a : arguments) args.push_back(a.toStdString());
        return installer::start(path.toStdString(), args);
    };
    host->exitProgram = [](int code) { QCoreApplication::exit(code); };
    return host;
}

const ServiceProvider<UpdateHost> updateHostProvider([](Ref) { return UpdateHost::platform(); });
