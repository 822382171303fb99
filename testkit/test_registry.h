#pragma once
// One test executable per folder runs every Qt Test class registered in it:
//
//   class LocalStorageTest : public QObject { Q_OBJECT ... };
//   BEXLORA_TEST(LocalStorageTest)
//   #include "local_storage_test.moc"
#include <QtCore/QObject>

#include <functional>
#include <memory>

namespace testkit {
using TestFactory = std::function<std::unique_ptr<QObject>()>;
bool registerTest(const char* name, TestFactory factory);
}  // namespace testkit

#define BEXLORA_TEST(Class)                                                                    \
    namespace {                                                                                \
    [[maybe_unused]] const bool Class##Registered =                                            \
        ::testkit::registerTest(#Class, [] { return std::unique_ptr<QObject>(new Class()); }); \
    }
