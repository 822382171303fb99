#pragma once
// The demo service's desktop update: the manifest and the installer it names.
#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace devserver {

class DemoKit;

struct DemoUpdate {
    // The version the demo manifest offers, and the installer's path on the server.
    static constexpr const char* version = "1.4.24";
    static constexpr const char* installerPath = "downloads/Bexlora-Setup-1.4.24.exe";
    // The installer's bytes (a stand-in: the demo never runs it) and their SHA-256 in hex.
    static QByteArray installerBytes();
    static QString installerSha256();
};

void installDemoUpdate(DemoKit& kit);

}  // namespace devserver
