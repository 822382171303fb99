#pragma once
// Screens of the offscreen platform. The platform reads them when the application starts, so a
// test executable that needs its own displays declares them once, at file scope:
//
//   BEXLORA_TEST_SCREENS({{"left", 0, 0, 1920, 1080}, {"right", 1920, 0, 1280, 1024}})
//
// Without it the offscreen screen is 800 x 800.
#include <QtCore/QRect>
#include <QtCore/QString>

#include <vector>

namespace testkit {

struct TestScreen {
    QString name;
    int x = 0;
    int y = 0;
    int width = 1920;
    int height = 1080;
    double logicalDpi = 96;
};

bool registerScreens(std::vector<TestScreen> screens);
// Written by main() into the temporary home: the QT_QPA_PLATFORM value for the screens
// registered, or empty when none were.
QByteArray platformForRegisteredScreens(const QString& directory);

}  // namespace testkit

// Several files of one test program may declare the same screens, and a unity batch can put
// them in one unit: each registration gets a name of its own.
#define BEXLORA_SCREENS_CONCAT2(a, b) a##b
#define BEXLORA_SCREENS_CONCAT(a, b) BEXLORA_SCREENS_CONCAT2(a, b)
#define BEXLORA_TEST_SCREENS(...)                                                               \
    namespace {                                                                                 \
    [[maybe_unused]] const bool BEXLORA_SCREENS_CONCAT(bexloraScreensRegistered, __COUNTER__) = \
        ::testkit::registerScreens(std::vector<::testkit::TestScreen> __VA_ARGS__);             \
    }
