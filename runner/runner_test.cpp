// Real copies of the program, each with its own home and instance key, on the offscreen
// platform. The first copy tells what happens to its window through its debug lines.
#include "single_instance.h"
#include "testkit/pump.h"
#include "testkit/test_registry.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>
#include <QtTest/QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One running copy and what it has written to stderr so far.
struct Copy {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QByteArray err;

    const QByteArray& output() {
        err += process->readAllStandardError();
        return err;
    }
    int count(const QByteArray& line) { return static_cast<int>(output().count(line)); }
    bool waitForLine(const QByteArray& line, int times = 1) {
        return testkit::waitFor([&] { return count(line) >= times; }, 30000);
    }
    bool waitForExit() {
        return testkit::waitFor([&] { return process->state() == QProcess::NotRunning; }, 30000);
    }
    ~Copy() {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
};

}  // namespace

class RunnerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home_;
    QString key_;

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString h = home_->path();
        env.insert(u"HOME"_s, h);
        env.insert(u"XDG_CONFIG_HOME"_s, h + u"/.config"_s);
        env.insert(u"XDG_DATA_HOME"_s, h + u"/.local/share"_s);
        env.insert(u"XDG_CACHE_HOME"_s, h + u"/.cache"_s);
        env.insert(u"XDG_STATE_HOME"_s, h + u"/.local/state"_s);
        env.insert(u"XDG_RUNTIME_DIR"_s, h + u"/run"_s);
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"BEXLORA_INSTANCE_KEY"_s, key_);
        env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);  // no credential store: the key file path
        return env;
    }

    std::unique_ptr<Copy> launch(const QStringList& arguments, QProcessEnvironment env = {}) {
        auto copy = std::make_unique<Copy>();
        copy->process->setProcessEnvironment(env.isEmpty() ? environment() : env);
        copy->process->start(QStringLiteral(BEXLORA_EXE), arguments);
        if (!copy->process->waitForStarted(10000)) return nullptr;
        return copy;
    }

    // A first copy that has finished starting.
    std::unique_ptr<Copy> launchFirst(const QStringList& arguments) {
        auto copy = launch(arguments);
        if (!copy || !copy->waitForLine("Start-up complete")) return nullptr;
        return copy;
    }

private slots:
    void init() {
        home_ = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(home_->path()).mkdir(u"run"_s));
        QFile::setPermissions(home_->filePath(u"run"_s),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        key_ = u"bexlora-test-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    }

    // The offscreen platform has no tray, and without one nothing could bring a hidden window
    // back: a minimised start shows it as well, and says why.
    void firstCopyShowsItsWindowWithoutATray_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("minimized");
        QTest::newRow("no arguments") << QStringList() << false;
        QTest::newRow("--minimized") << QStringList{u"--minimized"_s} << true;
        QTest::newRow("a longer argument is not the flag") << QStringList{u"--minimized=1"_s} << false;
    }
    void firstCopyShowsItsWindowWithoutATray() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, minimized);
        auto first = launchFirst(arguments);
        QVERIFY(first);
        QCOMPARE(first->count("Window shown"), 1);
        QCOMPARE(first->count("No tray: the window is shown"), minimized ? 1 : 0);
    }

#ifdef Q_OS_LINUX
    // The first screen draws no chart, PDF or barcode and opens no print dialog: those libraries
    // come with the modules, opened when a page first needs one, so a start maps none of them. Nor
    // does it map the app and core libraries the tests link: the program carries their code itself.
    void aStartMapsNoneOfTheModulesLibraries() {
        auto first = launchFirst({});
        QVERIFY(first);
        QFile maps(u"/proc/%1/maps"_s.arg(first->process->processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY(mapped.contains("/libQt6Widgets."));
        for (const char* library : {"/libbexlora_app.", "/libbexlora_core.", "/libbexlora_charts.", "/libbexlora_pdf.", "/libQt6Charts.", "/libQt6Pdf.",
                                    "/libQt6PdfWidgets.", "/libQt6PrintSupport.", "/libQt6SerialPort.", "/libzint."})
            QVERIFY2(!mapped.contains(library), library);
    }

#ifdef BEXLORA_MODULES
    // A module takes what it needs from whatever carries the app's code in the process: in the
    // program, the program itself. Loaded into it at start and bound at once, each module finds
    // every name it takes, or the loader stops the program before it starts.
    void everyModuleFindsWhatItTakesInTheProgram() {
        QProcessEnvironment env = environment();
        env.insert(u"LD_PRELOAD"_s, QStringLiteral(BEXLORA_MODULES));
        env.insert(u"LD_BIND_NOW"_s, u"1"_s);
        // Under AddressSanitizer its run-time must come first among the libraries; a preload
        // comes before it.
        env.insert(u"ASAN_OPTIONS"_s, env.value(u"ASAN_OPTIONS"_s) + u":verify_asan_link_order=0"_s);
        auto copy = launch({}, env);
        QVERIFY(copy);
        const auto startedOrStopped = [&] {
            return copy->count("Start-up complete") > 0 || copy->process->state() == QProcess::NotRunning;
        };
        QVERIFY(testkit::waitFor(startedOrStopped, 30000));
        QVERIFY2(copy->count("Start-up complete") > 0, copy->output().constData());
    }
#endif
#endif

    void laterCopyLeavesAndMayRaiseTheFirst_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("raises");
        QTest::newRow("--minimized: the autostart entry") << QStringList{u"--minimized"_s} << false;
        QTest::newRow("the flag inside an argument also stays quiet") << QStringList{u"x--minimized"_s} << false;
        QTest::newRow("no arguments") << QStringList() << true;
        QTest::newRow("other arguments") << QStringList{u"--verbose"_s} << true;
    }
    void laterCopyLeavesAndMayRaiseTheFirst() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, raises);
        auto first = launchFirst({u"--minimized"_s});
        QVERIFY(first);

        auto second = launch(arguments);
        QVERIFY(second);
        QVERIFY(second->waitForExit());
        QCOMPARE(second->process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->process->exitCode(), 0);
        QCOMPARE(second->count("Start-up complete"), 0);  // it never started the program

        // A plain copy after it: the first copy still listens and raises its window, so the
        // first request raised it only if it was meant to. (With no tray here the first copy
        // showed and raised its window at start.)
        auto third = launch({});
        QVERIFY(third);
        QVERIFY(third->waitForExit());
        QCOMPARE(third->process->exitCode(), 0);
        QVERIFY(first->waitForLine("Window raised", raises ? 3 : 2));
        QCOMPARE(first->count("Window shown"), 1);
        QCOMPARE(first->count("Window raised"), raises ? 3 : 2);
        QCOMPARE(first->process->state(), QProcess::Running);
    }

    void aCopyAfterTheFirstDiedBecomesFirst() {
        auto first = launchFirst({u"--minimized"_s});
        QVERIFY(first);
        first->process->kill();  // as a crash: the lock and the socket stay behind
        QVERIFY(first->waitForExit());

        auto next = launchFirst({});
        QVERIFY(next);
        QCOMPARE(next->count("Window shown"), 1);

        auto later = launch({});
        QVERIFY(later);
        QVERIFY(later->waitForExit());
        QCOMPARE(later->process->exitCode(), 0);
        QVERIFY(next->waitForLine("Window raised", 2));
    }

    // With an X display but no session bus, libdbus would autolaunch a bus through dbus-launch
    // (which notes it in ~/.dbus) and a keyring daemon with it, and leave both running. Nothing
    // in the program may do that: not the credential store, the notifications or the tray.
    void withoutASessionBusNoneIsLaunched() {
        QProcess xvfb;
        xvfb.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-nolisten"_s, u"tcp"_s});
        if (!xvfb.waitForStarted(5000)) QSKIP("Xvfb is not available");
        QVERIFY(testkit::waitFor([&] { return xvfb.canReadLine(); }, 10000));
        const QString display = u":"_s + QString::fromLatin1(xvfb.readLine()).trimmed();

        // A stored secret, so that start-up needs the sealing key.
        const QString data = home_->filePath(u".local/share/Bexlora"_s);
        QVERIFY(QDir().mkpath(data));
        QFile store(data + u"/bexlora.json"_s);
        QVERIFY(store.open(QIODevice::WriteOnly));
        store.write(R"({"linked_accounts.token.1.1": "waiting-token"})");
        store.close();

        QProcessEnvironment env = environment();
        env.insert(u"DISPLAY"_s, display);
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        auto copy = launch({}, env);
        QVERIFY(copy);
        QVERIFY(copy->waitForLine("Start-up complete"));
        QVERIFY(copy->waitForLine("kept in an owner-only file"));
        copy.reset();

        const QDir launched(home_->filePath(u".dbus/session-bus"_s));
        const QStringList notes = launched.entryList(QDir::Files);
        for (const QString& note : notes) {  // do not leave the launched bus behind either
            QFile f(launched.filePath(note));
            if (!f.open(QIODevice::ReadOnly)) continue;
            for (const QByteArray& line : f.readAll().split('\n'))
                if (line.startsWith("DBUS_SESSION_BUS_PID="))
                    QProcess::execute(u"kill"_s, {QString::fromLatin1(line.mid(21))});
        }
        xvfb.terminate();
        xvfb.waitForFinished(5000);
        QCOMPARE(notes, QStringList());
    }

    void theKeyFromTheEnvironmentIsSafeInAFileName_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("key");
        QTest::newRow("unset") << QByteArray() << SingleInstance::defaultKey();
        QTest::newRow("a plain key") << "demo-1.a_b"_ba << u"demo-1.a_b"_s;
        QTest::newRow("separators are dropped") << "../x/y"_ba << u"..xy"_s;
        QTest::newRow("nothing usable") << "///"_ba << SingleInstance::defaultKey();
    }
    void theKeyFromTheEnvironmentIsSafeInAFileName() {
        QFETCH(QByteArray, value);
        QFETCH(QString, key);
        const QByteArray saved = qgetenv("BEXLORA_INSTANCE_KEY");
        if (value.isEmpty())
            qunsetenv("BEXLORA_INSTANCE_KEY");
        else
            qputenv("BEXLORA_INSTANCE_KEY", value);
        const QString got = SingleInstance::keyFromEnvironment();
        if (saved.isEmpty())
            qunsetenv("BEXLORA_INSTANCE_KEY");
        else
            qputenv("BEXLORA_INSTANCE_KEY", saved);
        QCOMPARE(got, key);
    }

    void aLaterCopyLooksForTheFlagAnywhere_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("mentioned");
        QTest::newRow("none") << QStringList() << false;
        QTest::newRow("the flag among others") << QStringList{u"a"_s, u"--minimized"_s} << true;
        QTest::newRow("inside a longer argument") << QStringList{u"--minimized=1"_s} << true;
        QTest::newRow("case matters") << QStringList{u"--Minimized"_s} << false;
    }
    void aLaterCopyLooksForTheFlagAnywhere() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, mentioned);
        QCOMPARE(mentionsMinimized(arguments), mentioned);
    }
};

BEXLORA_TEST(RunnerTest)
#include "runner_test.moc"
