// Linux only (moc does not see Q_OS_*, so the guard is the compiler's own).
#ifndef _WIN32
#include "core/desktop/autostart.h"

#include "testkit/test_registry.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {
// The path hangs off the home folder and not off XDG_CONFIG_HOME, so it matches the written entry
// only while that variable resolves to .config under home.
QString entryPath() { return QDir::homePath() + u"/.config/autostart/bexlora.desktop"_s; }

// Returns what follows "key=" on the first line that starts with it: for "Exec" that is everything
// from the sixth character on. A file that cannot be opened and a key that is absent both give an
// empty string.
QString entryValue(const QByteArray& key) {
    QFile f(entryPath());
    if (!f.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key + '=')) return QString::fromUtf8(line.mid(key.size() + 1));
    return {};
}

QString execLine() { return entryValue("Exec"); }
}  // namespace

class AutostartTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, so no case sees the entry of
    // the one before.
    void cleanup() { QFile::remove(entryPath()); }

    void runValueQuotesThePath() {
        QCOMPARE(autostart::runCommand("C:\\Program Files\\Bexlora\\bexlora.exe"),
                 std::string("\"C:\\Program Files\\Bexlora\\bexlora.exe\" --minimized"));
    }

    void entryStartsTheProgramHidden_data() {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << u"/opt/bexlora/bexlora"_s << u"\"/opt/bexlora/bexlora\" --minimized"_s;
        QTest::newRow("space and unicode")
            << u"/home/ali/Мои программы/bexlora"_s << u"\"/home/ali/Мои программы/bexlora\" --minimized"_s;
        // Read past the C++ escaping, a"b`c$d\e%f becomes a\"b\`c\$d\\e%%f: quote, backtick,
        // dollar and backslash each gain a backslash, and the percent sign is doubled.
        QTest::newRow("shell and field characters")
            << u"/tmp/a\"b`c$d\\e%f"_s << u"\"/tmp/a\\\"b\\`c\\$d\\\\e%%f\" --minimized"_s;
        // The line break is dropped and the text after it stays inside the quoted path, so
        // "Hidden=true" never begins a line of its own.
        QTest::newRow("a line break cannot add keys")
            << u"/tmp/x\nHidden=true"_s << u"\"/tmp/xHidden=true\" --minimized"_s;
    }
    void entryStartsTheProgramHidden() {
        QFETCH(QString, executable);
        QFETCH(QString, exec);
        // Stops the row before sync writes if the configuration folder is outside the home folder;
        // an unset variable reads as empty and fails here too.
        QVERIFY(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")).startsWith(QDir::homePath()));
        const autostart::Result r = autostart::sync(true, executable.toStdString());
        QVERIFY2(r.ok, r.error.c_str());
        QCOMPARE(execLine(), exec);
        QCOMPARE(entryValue("Icon"), u"bexlora"_s);  // the installed icon, not a generic one
    }

    void movedProgramRewritesAndOffRemoves() {
        QVERIFY(autostart::sync(true, "/old/bexlora").ok);
        QVERIFY(autostart::sync(true, "/new/bexlora").ok);
        QCOMPARE(execLine(), u"\"/new/bexlora\" --minimized"_s);
        QVERIFY(autostart::sync(false, "/new/bexlora").ok);
        QVERIFY(!QFile::exists(entryPath()));
        QVERIFY(autostart::sync(false, "/new/bexlora").ok);  // nothing to remove is fine
    }

    void unwritableFolderIsReported() {
        const QString folder = QDir::homePath() + u"/.config/autostart"_s;
        // The folder may remain from earlier cases, and a file can take its name only once it is
        // gone.
        QDir(folder).removeRecursively();
        QDir().mkpath(QDir::homePath() + u"/.config"_s);
        QFile blocker(folder);  // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const autostart::Result r = autostart::sync(true, "/opt/bexlora/bexlora");
        // Removed before the checks, because a failing QVERIFY returns at once and cleanup()
        // deletes only the entry, which would leave the blocking file in place for later tests.
        QFile::remove(folder);
        QVERIFY(!r.ok);
        QVERIFY(!r.error.empty());
    }
};

BEXLORA_TEST(AutostartTest)
#include "autostart_test.moc"
#endif
