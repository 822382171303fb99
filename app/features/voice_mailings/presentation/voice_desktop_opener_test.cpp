// The program's own opener against the desktop's: under an X server of its own, the platform hands
// a recording's loopback address to xdg-open, which finds the handler a temporary desktop
// configuration registers for x-scheme-handler/http. The opening runs in a child of this
// program, since the tests' offscreen platform opens nothing.
#include "core/desktop/url_opener.h"
#include "devserver/demo/voice_mailings.h"
#include "features/voice_mailings/presentation/voice_template_editor_dialog.h"
#include "features/voice_mailings/voice_mailings_test_support.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace mailings;

namespace {

constexpr auto voicePeerAddressVariable = "BEXLORA_VOICE_PEER_ADDRESS";
constexpr auto voicePeerConfigVariable = "BEXLORA_VOICE_PEER_XDG";

bool voiceWrite(const QString& path, const QByteArray& text, bool executable = false) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(text);
    file.close();
    return !executable || file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A desktop with one handler for web addresses: a script that writes down what it was given.
struct VoiceDesktop {
    QTemporaryDir dir;
    QString record() const { return dir.filePath(u"opened.txt"_s); }
    bool prepare() {
        const QString handler = dir.filePath(u"handler.sh"_s);
        return QDir(dir.path()).mkpath(u"config"_s) && QDir(dir.path()).mkpath(u"data/applications"_s) &&
               voiceWrite(handler, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + QFile::encodeName(record()) + "'\n",
                          true) &&
               voiceWrite(dir.filePath(u"data/applications/bexlora-voice-test.desktop"_s),
                          "[Desktop Entry]\nType=Application\nName=Voice test\nExec=" + QFile::encodeName(handler) +
                              " %u\nMimeType=x-scheme-handler/http;\n") &&
               voiceWrite(dir.filePath(u"config/mimeapps.list"_s),
                          "[Default Applications]\nx-scheme-handler/http=bexlora-voice-test.desktop\n");
    }
    QStringList opened() const {
        QFile file(record());
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
};

}  // namespace

// Run by the test below in a child under its X server; alone it only checks what never opens.
class VoiceDesktopOpenerChildTest : public QObject {
    Q_OBJECT
private slots:
    void opensTheAddressItIsGiven() {
        testkit::TestContainer tc;
        QVERIFY(!openAudioUrl(nullptr, tc.container(), u"file:///etc/hosts"_s));
        const QString address = qEnvironmentVariable(voicePeerAddressVariable);
        if (address.isEmpty()) return;
        // The desktop configuration of the parent, not the temporary home every test gets.
        const QByteArray xdg = qgetenv(voicePeerConfigVariable);
        qputenv("XDG_CONFIG_HOME", xdg + "/config");
        qputenv("XDG_DATA_HOME", xdg + "/data");
        qputenv("XDG_DATA_DIRS", xdg + "/data");
        QVERIFY(openAudioUrl(nullptr, tc.container(), address));
    }
};

class VoiceDesktopOpenerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        for (const QString& tool : {u"xdg-open"_s, u"Xvfb"_s})
            if (QStandardPaths::findExecutable(tool).isEmpty()) QSKIP("xdg-utils or Xvfb is not installed");
    }

    void aRecordingReachesTheDesktopHandler() {
        // The recording's address as the service gives it.
        voicemailingstest::Rig rig(true);
        rig.signIn();
        rig.serviceClock.advance(devserver::demoVoiceCallDelayMs);
        const auto calls = rig.run(rig.voice().getHistory(1, 1, u"delivered"_s));
        QVERIFY(calls->isSuccess() && !calls->data().items.isEmpty());
        const QString address = calls->data().items.first().audioUrl.value_or(QString());
        QVERIFY(address.startsWith(u"http://127.0.0.1:"_s));

        VoiceDesktop desktop;
        QVERIFY(desktop.prepare());
        QProcess xserver;
        xserver.start(u"Xvfb"_s,
                      {u"-displayfd"_s, u"1"_s, u"-nolisten"_s, u"tcp"_s, u"-screen"_s, u"0"_s, u"800x600x24"_s});
        QVERIFY(xserver.waitForStarted());
        const auto stop = qScopeGuard([&] {
            xserver.terminate();
            xserver.waitForFinished(5000);
        });
        QByteArray display;
        for (QDeadlineTimer deadline(20'000); !display.contains('\n') && !deadline.hasExpired();)
            if (xserver.waitForReadyRead(200)) display += xserver.readAllStandardOutput();
        QVERIFY2(display.contains('\n'), "the X server named no display");

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                 "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID", "BROWSER"})
            env.remove(QString::fromLatin1(name));
        env.insert(u"DISPLAY"_s, u':' + QString::fromLatin1(display.trimmed()));
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        env.insert(u"BEXLORA_TEST_CLASS"_s, u"VoiceDesktopOpenerChildTest"_s);
        env.insert(QString::fromLatin1(voicePeerAddressVariable), address);
        env.insert(QString::fromLatin1(voicePeerConfigVariable), desktop.dir.path());
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60'000));
        QVERIFY2(child.exitCode() == 0, child.readAll().constData());

        // xdg-open runs on by itself: wait for the handler's note.
        for (QDeadlineTimer deadline(20'000); desktop.opened().isEmpty() && !deadline.hasExpired();)
            QThread::msleep(50);
        QCOMPARE(desktop.opened(), QStringList{address});
    }
};

BEXLORA_TEST(VoiceDesktopOpenerChildTest)
BEXLORA_TEST(VoiceDesktopOpenerTest)
#include "voice_desktop_opener_test.moc"
