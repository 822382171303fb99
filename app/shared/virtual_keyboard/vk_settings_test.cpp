/*
 * Checks how the settings record is read and written, how the controller loads and stores it, and
 * how the switches combine into the docked flag. The reader tests work on text alone. The others
 * give a test container its own temporary store directory, act through the notifiers and, where
 * storage matters, let the pending work settle and read the JSON file back from disk.
 */
#include "shared/virtual_keyboard/vk_settings.h"

#include "core/storage/local_storage_provider.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(VkSettings)

namespace {
VkSettings with(VkSettingsPatch p) { return VkSettings{}.copyWith(p); }

// The device container as it lies on disk.
void writeDevice(const QString& dir, const Json& object) {
    QFile file(QDir(dir).filePath(u"bexlora_device.json"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(object.dump()));
}
// Gives null for a file that cannot be opened; the false passed to parse turns exceptions off, so
// broken JSON gives a discarded value instead.
Json readDevice(const QString& dir) {
    QFile file(QDir(dir).filePath(u"bexlora_device.json"_s));
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    return Json::parse(file.readAll().toStdString(), nullptr, false);
}
}  // namespace

class VkSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void theReaderForgivesWhatItCan_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<VkSettings>("expected");
        QTest::newRow("nothing stored") << QString() << VkSettings{};
        QTest::newRow("not JSON") << u"{font:"_s << VkSettings{};
        QTest::newRow("not an object") << u"[1,2]"_s << VkSettings{};
        QTest::newRow("a size too large is clamped") << uR"({"font": 40})"_s << with({.fontSize = 32.0});
        QTest::newRow("a height too small is clamped") << uR"({"height": 0.1})"_s << with({.heightScale = 0.7});
        // The valid "lang" next to the bad number is lost too, which tells a rejected record from
        // a repaired one.
        QTest::newRow("a number of the wrong kind drops everything")
            << uR"({"font": "big", "lang": "ru"})"_s << VkSettings{};
        QTest::newRow("a position of the wrong kind drops everything")
            << uR"({"fx": true, "theme": "dark"})"_s << VkSettings{};
        QTest::newRow("an unknown language reads as Uzbek") << uR"({"lang": "de"})"_s << VkSettings{};
        // Here the valid "lang" survives: an unknown name falls back on its own.
        QTest::newRow("an unknown theme follows the program")
            << uR"({"theme": "blue", "lang": "en"})"_s << with({.language = u"en"_s});
        QTest::newRow("numpad null stays on") << uR"({"numpad": null})"_s << VkSettings{};
        QTest::newRow("numpad off only when false") << uR"({"numpad": 0})"_s << VkSettings{};
        QTest::newRow("floating as text is not floating") << uR"({"floating": "true"})"_s << VkSettings{};
        // No field equals its default, so a key the reader misses shows up as a difference.
        QTest::newRow("everything set")
            << uR"({"font":14,"height":1.25,"lang":"ru","theme":"dark","numpad":false,"floating":true,"fx":12.5,"fy":40})"_s
            << VkSettings{14.0, 1.25, u"ru"_s, u"dark"_s, false, true, 12.5, 40.0};
    }
    void theReaderForgivesWhatItCan() {
        QFETCH(QString, stored);
        QFETCH(VkSettings, expected);
        // A null string in the table stands for no stored record, the reader's nullopt.
        const VkSettings got = VkSettings::fromStoredText(stored.isNull() ? std::nullopt : std::optional(stored));
        QVERIFY(got == expected);
        // What is written reads back the same.
        QVERIFY(VkSettings::fromStoredText(got.toStoredText()) == got);
    }

    // Compares the exact text, so the order of keys counts, and so does a number's kind: 20.0 must
    // not become 20.
    void theStoredFormKeepsItsKeysAndKinds() {
        QCOMPARE(
            VkSettings{}.toStoredText(),
            uR"({"font":20.0,"height":1.0,"lang":"uz","theme":"app","numpad":true,"floating":false,"fx":-1.0,"fy":-1.0})"_s);
    }

    void aColdStartTakesTheStoredSettingsAndChangesPersist() {
        // Declared before the container and so destroyed after it; the directory outlives the
        // container that writes there.
        QTemporaryDir dir;
        // The settings are JSON text held as a string within the outer JSON, so they are parsed a
        // second time by fromStoredText.
        const Json stored = {{"language_selected_v1", true},
                             {"virtual_keyboard_v1", R"({"lang":"en","floating":true,"fx":30.0,"fy":20.0})"}};
        writeDevice(dir.path(), stored);
        testkit::TestContainer tc({storeDirectoryProvider.overrideWithValue(dir.path())});
        auto& controller = tc->notifier(vkSettingsProvider);
        // The device container opens asynchronously, so the stored language shows only after the
        // event loop has run.
        QVERIFY(tc.runUntil([&] { return tc->read(vkSettingsProvider).language == u"en"; }));
        QVERIFY(tc->read(vkSettingsProvider).floating);
        QCOMPARE(tc->read(vkSettingsProvider).floatX, 30.0);

        // From "en" the cycle wraps to "uz", then goes on to "ru".
        controller.cycleLanguage();
        QCOMPARE(tc->read(vkSettingsProvider).language, u"uz"_s);
        controller.cycleLanguage();
        QCOMPARE(tc->read(vkSettingsProvider).language, u"ru"_s);
        // update does not await its write, so it has to finish before the file is read.
        tc.settle();
        const Json onDisk = readDevice(dir.path());
        // The device's other keys stay as they were.
        QCOMPARE(onDisk.value("language_selected_v1", false), true);
        const VkSettings persisted =
            VkSettings::fromStoredText(QString::fromStdString(onDisk.value("virtual_keyboard_v1", std::string())));
        QCOMPARE(persisted.language, u"ru"_s);
        QCOMPARE(persisted.floatX, 30.0);
    }

    void aChangeBeforeTheContainerOpensIsNotUndone() {
        QTemporaryDir dir;
        writeDevice(dir.path(), {{"virtual_keyboard_v1", R"({"font":14})"}});
        testkit::TestContainer tc({storeDirectoryProvider.overrideWithValue(dir.path())});
        auto& controller = tc->notifier(vkSettingsProvider);
        // Comes before the event loop has run, so the stored record is still unread. That record
        // has no "numpad", which reads as true; laying it over the change would switch numpad back
        // on and fail the checks below.
        controller.update(tc->read(vkSettingsProvider).copyWith({.numpad = false}));
        tc.settle();
        QCOMPARE(tc->read(vkSettingsProvider).numpad, false);
        const Json onDisk = readDevice(dir.path());
        QVERIFY(!VkSettings::fromStoredText(QString::fromStdString(onDisk.value("virtual_keyboard_v1", std::string())))
                     .numpad);
    }

    void theSwitchesStartOffAndTheDockedFlagFollowsThem() {
        QTemporaryDir dir;
        testkit::TestContainer tc({storeDirectoryProvider.overrideWithValue(dir.path())});
        QCOMPARE(tc->read(vkOpenProvider), false);
        QCOMPARE(tc->read(vkShownProvider), false);
        auto docked = tc.record(vkDockedShownProvider);
        QCOMPARE(tc->notifier(vkOpenProvider).toggle(), true);
        tc->notifier(vkShownProvider).set(true);
        QCOMPARE(tc->read(vkDockedShownProvider), true);
        // Another setting than the placement does not disturb its readers.
        auto& controller = tc->notifier(vkSettingsProvider);
        controller.update(controller.state().copyWith({.fontSize = 24.0}));
        controller.update(controller.state().copyWith({.floating = true}));
        QCOMPARE(tc->read(vkDockedShownProvider), false);
        // One entry for each change seen: true once both switches are on, false when the panel
        // floats. The font change adds none, as the flag stays true.
        QCOMPARE(docked->values, (std::vector<bool>{true, false}));
        QCOMPARE(tc->notifier(vkOpenProvider).toggle(), false);
    }
};

BEXLORA_TEST(VkSettingsTest)
#include "vk_settings_test.moc"
