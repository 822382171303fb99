/*
 * Runs the settings controller over a real store file in a temporary directory. The first test
 * writes JSON by hand and checks the state built from it; the second goes through the setters, a
 * logout and a second container on the same directory, which stands for a restart. The last one
 * needs no store and checks the plain value functions.
 */
#include "core/settings/app_settings.h"

#include "core/config/env_provider.h"
#include "core/state/container.h"
#include "core/storage/local_storage_provider.h"
#include "core/storage/storage_test_support.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using storagetest::finish;

class AppSettingsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;

    // A run of the program over the store in dir_.
    std::unique_ptr<testkit::TestContainer> start() {
        // The store's directory is overridden, so a test reads and writes nothing but its own
        // temporary directory.
        auto tc = std::make_unique<testkit::TestContainer>(
            std::vector<Override>{storeDirectoryProvider.overrideWithValue(dir_->path())});
        // The store has to finish loading before anything reads the settings, since their build
        // takes its values from it without waiting. A null result tells the caller that loading
        // did not complete.
        LocalStorage& store = tc->container().read(localStorageProvider);
        if (!finish(store.init(), tc->clock())) return nullptr;
        return tc;
    }

private slots:
    // Qt Test calls this before every test function and every data row, so a store written for one
    // row is never read by the next.
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }

    void theFirstStateComesFromTheStore_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<ThemeMode>("theme");
        QTest::newRow("an empty store") << QByteArray() << u"uz"_s << ThemeMode::light;
        QTest::newRow("russian, dark") << QByteArray(R"({"lang":"ru","theme":"dark"})") << u"ru"_s << ThemeMode::dark;
        QTest::newRow("system") << QByteArray(R"({"theme":"system"})") << u"uz"_s << ThemeMode::system;
        QTest::newRow("a capital letter is light") << QByteArray(R"({"theme":"Dark"})") << u"uz"_s << ThemeMode::light;
        QTest::newRow("an unknown theme is light") << QByteArray(R"({"theme":"sepia"})") << u"uz"_s << ThemeMode::light;
        // A number is no theme name; it reads as light, and the locale falls back to "uz" as well.
        QTest::newRow("a theme of another kind") << QByteArray(R"({"theme":1})") << u"uz"_s << ThemeMode::light;
        QTest::newRow("any code is kept") << QByteArray(R"({"lang":"en"})") << u"en"_s << ThemeMode::light;
    }
    void theFirstStateComesFromTheStore() {
        QFETCH(QByteArray, stored);
        QFETCH(QString, locale);
        QFETCH(ThemeMode, theme);
        // The empty row writes no file at all, which covers a first run. The inner scope closes
        // the file, and so flushes it, before start() loads it.
        if (!stored.isEmpty()) {
            QFile f(dir_->filePath(u"bexlora.json"_s));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(stored);
        }
        auto tc = start();
        QVERIFY(tc);
        const AppSettings s = tc->container().read(appSettingsProvider);
        QCOMPARE(s.locale, locale);
        QCOMPARE(s.themeMode, theme);
    }

    void choicesAreStoredAndSurviveARestartAndLogout() {
        auto tc = start();
        auto heard = tc->record(appSettingsProvider);
        auto& controller = tc->container().notifier(appSettingsProvider);

        QVERIFY(finish(controller.setThemeMode(ThemeMode::system), tc->clock()));
        QVERIFY(finish(controller.setLocale(u"ru"_s), tc->clock()));
        QVERIFY(finish(controller.setLocale(u"ru"_s), tc->clock()));  // the same: nobody hears it
        // Three writes but two changes: the second "ru" leaves an equal state.
        QCOMPARE(heard->count(), 2);
        QCOMPARE(heard->last(), (AppSettings{u"ru"_s, ThemeMode::system}));
        LocalStorage& store = tc->container().read(localStorageProvider);
        QCOMPARE(store.getTheme(), u"system"_s);
        QVERIFY(finish(store.logout(), tc->clock()));
        // The recorder and the first container go before the second start, so what is read next
        // can only come from the file.
        heard.reset();
        tc.reset();

        tc = start();
        QCOMPARE(tc->container().read(appSettingsProvider), (AppSettings{u"ru"_s, ThemeMode::system}));
    }

    void copyWithReplacesOnlyWhatIsGiven() {
        const AppSettings s{u"ru"_s, ThemeMode::dark};
        QCOMPARE(s.copyWith(), s);
        QCOMPARE(s.copyWith(u"uz"_s), (AppSettings{u"uz"_s, ThemeMode::dark}));
        QCOMPARE(s.copyWith(std::nullopt, ThemeMode::system), (AppSettings{u"ru"_s, ThemeMode::system}));
        // The two name functions must stay inverse for all three modes, or a stored choice would
        // come back as another one.
        for (ThemeMode m : {ThemeMode::light, ThemeMode::dark, ThemeMode::system})
            QCOMPARE(themeModeFromName(themeModeName(m)), m);
    }
};

BEXLORA_TEST(AppSettingsTest)
#include "app_settings_test.moc"
