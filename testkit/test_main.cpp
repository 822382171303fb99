// main() of every test executable: a fixed locale and time zone, a temporary home so that no
// test reads or writes the developer's own files, the offscreen platform, then every
// registered test class. BEXLORA_TEST_CLASS=Name runs one class; other arguments go to QTest.
#include "testkit/screens.h"
#include "testkit/test_registry.h"

#include <QtCore/QDir>
#include <QtCore/QLocale>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <ctime>
#include <map>
#include <string>

namespace testkit {
namespace {
std::map<std::string, TestFactory>& registry() {
    static std::map<std::string, TestFactory> tests;
    return tests;
}
}  // namespace

bool registerTest(const char* name, TestFactory factory) {
    registry().emplace(name, std::move(factory));
    return true;
}
}  // namespace testkit

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", "Asia/Tashkent");
    qputenv("LC_ALL", "C.UTF-8");
    tzset();
    // A map whose test serves no tiles asks a closed loopback port, never the public tile server.
    qputenv("BEXLORA_MAP_TILE_URL", "http://127.0.0.1:9/tiles/{z}/{x}/{y}");
    // A widget deleted while a theme or language change is delivered stops the test where it
    // happens, in every build: the read after it is in Qt's code, where no sanitizer looks.
    if (qEnvironmentVariableIsEmpty("BEXLORA_STRICT_WIDGET_TREE")) qputenv("BEXLORA_STRICT_WIDGET_TREE", "1");

    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "cannot create a temporary home\n");
        return 2;
    }
    const QByteArray h = QFile::encodeName(home.path());
    qputenv("HOME", h);
    qputenv("XDG_CONFIG_HOME", h + "/.config");
    qputenv("XDG_DATA_HOME", h + "/.local/share");
    qputenv("XDG_CACHE_HOME", h + "/.cache");
    qputenv("XDG_STATE_HOME", h + "/.local/state");

    const QByteArray platform = testkit::platformForRegisteredScreens(home.path());
    if (!platform.isEmpty()) qputenv("QT_QPA_PLATFORM", platform);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("bexlora-test"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    const QByteArray only = qgetenv("BEXLORA_TEST_CLASS");
    int failed = 0;
    int ran = 0;
    for (auto& [name, factory] : testkit::registry()) {
        if (!only.isEmpty() && only != name.c_str()) continue;
        std::unique_ptr<QObject> test = factory();
        failed += QTest::qExec(test.get(), argc, argv) != 0 ? 1 : 0;
        ++ran;
    }
    if (ran == 0) {
        std::fprintf(stderr, "no test class ran\n");
        return 2;
    }
    return failed == 0 ? 0 : 1;
}
