/*
 * Keeps the screens a test program declares and writes them as a JSON file for Qt's offscreen
 * platform. Registration has to come before the platform string is asked for, and that string has
 * to be in the environment before the application object is built.
 */
#include "testkit/screens.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace testkit {
namespace {
std::vector<TestScreen>& registered() {
    // A local static is built on first use, so file-scope registrations in other units can call
    // this during static initialization.
    static std::vector<TestScreen> screens;
    return screens;
}
}  // namespace

bool registerScreens(std::vector<TestScreen> screens) {
    // Replaces the list, so the last registration wins.
    registered() = std::move(screens);
    return true;
}

QByteArray platformForRegisteredScreens(const QString& directory) {
    if (registered().empty()) return {};
    QJsonArray screens;
    int i = 0;
    for (const auto& s : registered()) {
        // Unnamed screens are named by position: the third becomes "screen2".
        screens.append(
            QJsonObject{{QStringLiteral("name"), s.name.isEmpty() ? QStringLiteral("screen%1").arg(i) : s.name},
                        {QStringLiteral("x"), s.x},
                        {QStringLiteral("y"), s.y},
                        {QStringLiteral("width"), s.width},
                        {QStringLiteral("height"), s.height},
                        {QStringLiteral("logicalDpi"), s.logicalDpi}});
        ++i;
    }
    // The platform's own configuration format, not service data.
    const QJsonObject config{{QStringLiteral("synchronousWindowSystemEvents"), true},
                             {QStringLiteral("screens"), screens}};
    const QString path = QDir(directory).filePath(QStringLiteral("offscreen-screens.json"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    f.write(QJsonDocument(config).toJson());
    return "offscreen:configfile=" + QFile::encodeName(path);
}

}  // namespace testkit
