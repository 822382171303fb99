// The chat's photos and notes against the desktop's real opener: xdg-open, on a desktop it does
// not know, hands web addresses to $BROWSER, here a script that writes down what it was given.
#include "core/state/spawn.h"
#include "features/shop_chat/presentation/widgets/bubble_test_support.h"
#include "features/shop_chat/presentation/widgets/media_contents.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/image_viewer.h"
#include "testkit/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;

namespace {

// A throwaway browser in a temporary directory. prepare() has to succeed before the opener runs,
// since it writes the script that $BROWSER names; opened() then reads the addresses which that
// script recorded. Script and record vanish with the struct, so it is declared before the rig in
// each test and outlives it.
struct XdgHandler {
    QTemporaryDir dir;
    QString record() const { return dir.filePath(u"opened.txt"_s); }
    QString script() const { return dir.filePath(u"browser.sh"_s); }

    bool prepare() {
        QFile file(script());
        if (!file.open(QIODevice::WriteOnly)) return false;
        // Each run appends one line, so the number of lines is the number of launches. The %s
        // format writes the address literally, even when it contains percent escapes.
        file.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$XDG_TEST_RECORD\"\n");
        file.close();
        // Without the execute bit the script could not be started as a browser.
        return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QStringList opened() const {
        QFile file(record());
        // The script creates the record on its first run, so a missing file means that nothing was
        // opened.
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // The platform's opener as the program would run it, on a desktop xdg-open has no rules for.
    UrlOpener opener() const {
        // The lambda captures copies of both paths and so holds no pointer to this struct.
        const QString browser = script();
        const QString out = record();
        return [browser, out](const QUrl& url) {
            // With these variables left in place, xdg-open could recognise the desktop and use its
            // own handler instead of $BROWSER.
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                                     "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID"})
                env.remove(QString::fromLatin1(name));
            env.insert(u"BROWSER"_s, browser);
            env.insert(u"XDG_TEST_RECORD"_s, out);
            QProcess process;
            process.setProcessEnvironment(env);
            process.start(u"xdg-open"_s, {url.toString(QUrl::FullyEncoded)});
            // Blocks until xdg-open ends, so the record can be read right after the click. A
            // timeout of 20 seconds, a crash or a non-zero exit code counts as refused.
            return process.waitForFinished(20'000) && process.exitStatus() == QProcess::NormalExit &&
                   process.exitCode() == 0;
        };
    }
};

}  // namespace

class ChatMediaRealOpenerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // A skip in initTestCase skips the tests of this class too.
        if (QStandardPaths::findExecutable(u"xdg-open"_s).isEmpty()) QSKIP("xdg-open (xdg-utils) is not installed");
    }

    void aPhotoReachesTheBrowser() {
        XdgHandler handler;
        QVERIFY(handler.prepare());
        bubbletest::Rig rig(handler.opener());
        // The task completes only when the viewer has closed, so it is spawned rather than
        // awaited; the test goes on to press the viewer's buttons itself.
        spawn(showChatPhotoViewer(rig.window.get(), rig.media, u"storage/chat/flour.jpg"_s), rig.window.get());
        rig.settle();
        auto* viewer = rig.host->topDialog()->findChild<ImageViewer*>();
        QVERIFY(viewer);
        viewer->openButton()->click();
        const QStringList opened = handler.opened();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0], rig.media->baseUrl().chopped(rig.media->baseUrl().endsWith(u'/') ? 1 : 0) +
                                u"/storage/chat/flour.jpg"_s);
        viewer->closeButton()->click();
        rig.settle();
    }

    void otherSchemesNeverReachIt() {
        XdgHandler handler;
        QVERIFY(handler.prepare());
        bubbletest::Rig rig(handler.opener());
        l10n::setLanguage(u"ru");
        // The toast is compared in Russian. The guard restores Uzbek even when a failed check
        // returns early.
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        for (const QString& address : {u"file:///etc/hosts"_s, u"javascript:alert(document.cookie)"_s}) {
            ChatAttachment note;
            note.id = 8;
            note.type = u"voice"_s;
            note.url = address;
            int played = 0;
            auto* voice = rig.show(new VoiceContent(
                rig.media, note, true, [&] { ++played; }, false));
            voice->play();
            QCOMPARE(rig.toasts(), QStringList{u"Не удалось открыть аудио"_s});
            QVERIFY(voice->showsDot());
            QCOMPARE(played, 0);
            // Clears the toast so that the next address is judged by its own.
            rig.host->hideToast();
        }
        // The viewer's download button of such an address stays off.
        spawn(showChatPhotoViewer(rig.window.get(), rig.media, u"file:///etc/hosts"_s), rig.window.get());
        rig.settle();
        auto* viewer = rig.host->topDialog()->findChild<ImageViewer*>();
        QVERIFY(!viewer->openButton()->isEnabled());
        // Covers the two notes and the viewer together, as they share one record.
        QVERIFY(handler.opened().isEmpty());
        viewer->closeButton()->click();
        rig.settle();
    }
};

BEXLORA_TEST(ChatMediaRealOpenerTest)
#include "media_contents_opener_test.moc"
