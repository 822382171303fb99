/*
 * Checks the shared helpers: tables of rows drive amount formatting, file names and link
 * filtering, and a thousand generated ids are matched against the version 4 shape. Most link tests
 * replace the opener in a test container, so what it was asked and what it answers are both under
 * the test's control. The last test keeps the real opener and instead points the desktop's own
 * configuration at a script, restoring the environment afterwards.
 */
#include "features/engagement/common/engagement_utils.h"

#include "core/desktop/url_opener.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtTest/QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;

class EngagementUtilsTest : public QObject {
    Q_OBJECT
private slots:
    void formatAmount_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << u"0"_s;
        // Rounding comes before grouping, so the amount gains a fourth digit and with it a space.
        QTest::newRow("half up") << 999.5 << u"1 000"_s;
        QTest::newRow("millions") << 1234567.4 << u"1 234 567"_s;
        QTest::newRow("negative grouped") << -1234.0 << u"-1 234"_s;
        // At index 0 three digits are left, a multiple of three; only the i > 0 check keeps a
        // space from following the sign.
        QTest::newRow("negative short") << -123.0 << u"-123"_s;
        // std::round gives -0 here, which does not compare below 0, so no sign is added.
        QTest::newRow("never minus zero") << -0.4 << u"0"_s;
        QTest::newRow("negative half away") << -2.5 << u"-3"_s;
        QTest::newRow("thousands") << 12000.0 << u"12 000"_s;
        QTest::newRow("six digits") << 150000.0 << u"150 000"_s;
    }
    void formatAmount() {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(engagement::formatAmount(amount), text);
    }

    void uuidV4IsRandomVersion4() {
        static const QRegularExpression shape(
            u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s);
        QSet<QString> seen;
        for (int i = 0; i < 1000; ++i) {
            const QString id = engagement::uuidV4();
            QVERIFY2(shape.match(id).hasMatch(), qPrintable(id));
            // Index 14 opens the third group (8 + 1 + 4 + 1) and holds the version; index 19 opens
            // the fourth and holds the variant.
            QCOMPARE(id[14], u'4');
            QVERIFY(QStringView(u"89ab").contains(id[19]));
            seen.insert(id);
        }
        // The set drops duplicates, so a single repeated id would leave fewer than 1000.
        QCOMPARE(seen.size(), 1000);
    }

    void fileNameOf_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("unix") << u"/home/u/shot.png"_s << u"shot.png"_s;
        QTest::newRow("windows") << u"C:\\Users\\u\\shot.jpg"_s << u"shot.jpg"_s;
        QTest::newRow("mixed") << u"C:\\a/b\\c.png"_s << u"c.png"_s;
        QTest::newRow("bare") << u"c.png"_s << u"c.png"_s;
        QTest::newRow("trailing separator") << u"/tmp/dir/"_s << QString();
    }
    void fileNameOf() {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(engagement::fileNameOf(path), name);
    }

    // Only web links and Telegram's links reach the system; the rest never asks it.
    void openExternalUrl_data() {
        QTest::addColumn<QString>("link");
        // The address the opener should receive; empty means that the link must be refused.
        QTest::addColumn<QString>("handed");
        QTest::newRow("https") << u" https://t.me/bexlora_news "_s << u"https://t.me/bexlora_news"_s;
        QTest::newRow("http") << u"http://example.org/a"_s << u"http://example.org/a"_s;
        QTest::newRow("telegram") << u"tg://resolve?domain=bexlora"_s << u"tg://resolve?domain=bexlora"_s;
        QTest::newRow("blank") << u"   "_s << QString();
        QTest::newRow("empty") << QString() << QString();
        // Once trimmed this parses as a relative URL, so it is the empty scheme that refuses it.
        QTest::newRow("no scheme") << u" example.org "_s << QString();
        QTest::newRow("bare path") << u"/tmp/run.sh"_s << QString();
        // This one has a scheme and parses, so only the list of allowed schemes keeps it from the
        // opener.
        QTest::newRow("file") << u"file://host/run.exe"_s << QString();
        QTest::newRow("smb") << u"smb://host/share"_s << QString();
        QTest::newRow("custom") << u"myapp://do?x=1"_s << QString();
    }
    void openExternalUrl() {
        QFETCH(QString, link);
        QFETCH(QString, handed);
        // Declared before the container because the opener held there writes to this list by
        // reference.
        QList<QUrl> asked;
        testkit::TestContainer tc({urlOpenerProvider.overrideWithValue(UrlOpener([&asked](const QUrl& u) {
            asked << u;
            return true;
        }))});
        QCOMPARE(engagement::openExternalUrl(tc.container(), link), !handed.isEmpty());
        if (handed.isEmpty()) {
            QVERIFY(asked.isEmpty());
        } else {
            QCOMPARE(asked.size(), 1);
            QCOMPARE(asked.first(), QUrl(handed));
        }
    }

    // The https link passes every check before the opener, so a false result here comes from the
    // opener's own refusal or from the caught exception.
    void openerAnswerDecides() {
        testkit::TestContainer refusing(
            {urlOpenerProvider.overrideWithValue(UrlOpener([](const QUrl&) { return false; }))});
        QVERIFY(!engagement::openExternalUrl(refusing.container(), u"https://example.org"_s));
        // The return type is spelled out because a body that only throws would be deduced as void,
        // which cannot serve as a bool answer.
        testkit::TestContainer throwing({urlOpenerProvider.overrideWithValue(
            UrlOpener([](const QUrl&) -> bool { throw std::runtime_error("no opener"); }))});
        QVERIFY(!engagement::openExternalUrl(throwing.container(), u"https://example.org"_s));
    }
    // The system's real opener, on a desktop configuration of the test's own whose handler for
    // web links records what it was given.
    void realOpenerReachesTheSchemeHandler() {
#if !defined(Q_OS_LINUX)
        QSKIP("the desktop's opener here is xdg-open");
#endif
        QTemporaryDir home;
        const QString given = home.filePath(u"given"_s);
        const QString handler = home.filePath(u"handler.sh"_s);
        QVERIFY(QDir(home.path()).mkpath(u"data/applications"_s) && QDir(home.path()).mkpath(u"config"_s));
        QFile script(handler);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script writes its first argument to a ".part" file and then renames it, so once the
        // final name exists its content is complete and the polling below cannot read half an
        // address.
        script.write("#!/bin/sh\nprintf '%s' \"$1\" > '" + QFile::encodeName(given) + ".part' && mv '" +
                     QFile::encodeName(given) + ".part' '" + QFile::encodeName(given) + "'\n");
        // Closing writes out the buffered text, and Linux refuses to execute a file that is still
        // open for writing.
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QFile desktop(home.filePath(u"data/applications/bexlora-test-handler.desktop"_s));
        QVERIFY(desktop.open(QIODevice::WriteOnly));
        // "%u" is replaced by the link being opened, which reaches the script as "$1".
        desktop.write("[Desktop Entry]\nType=Application\nName=Test handler\nExec=" + QFile::encodeName(handler) +
                      " %u\nMimeType=x-scheme-handler/https;\n");
        desktop.close();
        QFile mimeapps(home.filePath(u"config/mimeapps.list"_s));
        QVERIFY(mimeapps.open(QIODevice::WriteOnly));
        mimeapps.write("[Default Applications]\nx-scheme-handler/https=bexlora-test-handler.desktop\n");
        mimeapps.close();

        const QList<QByteArray> names{"XDG_CONFIG_HOME",
                                      "XDG_DATA_HOME",
                                      "XDG_DATA_DIRS",
                                      "DISPLAY",
                                      "XDG_CURRENT_DESKTOP",
                                      "DESKTOP_SESSION",
                                      "KDE_FULL_SESSION",
                                      "GNOME_DESKTOP_SESSION_ID",
                                      "BROWSER",
                                      "WAYLAND_DISPLAY"};
        // Runs parallel to names, by index. An unset variable is kept as nullopt, so that it is
        // unset again later and not left as an empty string.
        QList<std::optional<QByteArray>> saved;
        for (const QByteArray& n : names)
            saved << (qEnvironmentVariableIsSet(n) ? std::optional(qgetenv(n)) : std::nullopt);
        // The guard also runs when a failing QVERIFY returns early. It is declared after home,
        // names and saved, so the environment is put back while the lists it refers to still exist
        // and before the directory is removed.
        const auto restore = qScopeGuard([&] {
            for (qsizetype i = 0; i < names.size(); ++i) {
                if (saved[i])
                    qputenv(names[i], *saved[i]);
                else
                    qunsetenv(names[i]);
            }
        });
        // Everything is cleared first, so the desktop, display and browser settings of the session
        // running the test do not choose the opener; just the four variables below are set again.
        for (const QByteArray& n : names) qunsetenv(n);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(u"config"_s)));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(u"data"_s)));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(home.filePath(u"data"_s)));
        qputenv("DISPLAY", ":99");  // only read as "a display is attached"; nothing connects to it

        testkit::TestContainer tc;
        const QString target = u"https://t.me/bexlora_news?start=task-7"_s;
        QVERIFY(engagement::openExternalUrl(tc.container(), target));
        // The handler is a separate process and may finish after openExternalUrl has returned, so
        // the test polls for its file for up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(given), 10000);
        QFile got(given);
        QVERIFY(got.open(QIODevice::ReadOnly));
        // The whole address must arrive, query included: a "?" or "=" lost on the way through the
        // shell would show here.
        QCOMPARE(QString::fromUtf8(got.readAll()), target);
    }
};

BEXLORA_TEST(EngagementUtilsTest)
#include "engagement_utils_test.moc"
