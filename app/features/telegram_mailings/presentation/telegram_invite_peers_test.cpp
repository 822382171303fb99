// The invitation against the desktop's real opener (xdg-utils): a handler registered for "sms:"
// links in a desktop configuration of the test's own receives the link; without one the text goes
// to the clipboard.
#include "features/client_profile/client_profile_feature.h"
#include "features/telegram_mailings/presentation/telegram_invite_dialogs.h"
#include "features/telegram_mailings/presentation/telegram_pages_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace telegrampagestest;

namespace mailings {
using telegrammailingstest::inviteRoute;
using telegrammailingstest::inviteSentRoute;

namespace {
// The desktop the opener sees while it lives: its own configuration and data folders, and a
// display name (xdg-open looks for a handler only with a display).
struct DesktopEnv {
    // The variables are process-wide and inherited by started programs, which is how the opener
    // comes to see them. The flag is saved beside the value because qgetenv returns an empty array
    // both for an unset variable and for an empty one.
    explicit DesktopEnv(const QString& root) {
        for (const char* name :
             {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS", "WAYLAND_DISPLAY", "BROWSER"})
            saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv("XDG_CONFIG_HOME", (root + u"/config"_s).toLocal8Bit());
        // The system-wide folders are moved too, to paths under the root that the tests don't
        // create. Otherwise an SMS application installed on the machine could take the link.
        qputenv("XDG_CONFIG_DIRS", (root + u"/system-config"_s).toLocal8Bit());
        qputenv("XDG_DATA_HOME", (root + u"/data"_s).toLocal8Bit());
        qputenv("XDG_DATA_DIRS", (root + u"/system"_s).toLocal8Bit());
        qputenv("WAYLAND_DISPLAY", "bexlora-test");
        // xdg-open can fall back to the program named in BROWSER, which would take the link when
        // no handler is registered.
        qunsetenv("BROWSER");
    }
    // Puts back each variable as it was, removing those that were unset. In the tests the rig is
    // declared after this object and so is destroyed first, still within the changed environment.
    ~DesktopEnv() {
        for (const auto& [name, value, set] : saved)
            if (set)
                qputenv(name, value);
            else
                qunsetenv(name);
    }
    QList<std::tuple<const char*, QByteArray, bool>> saved;
};

// False when the file can't be opened or is written only in part. The file is closed on return, so
// a script is complete before anything runs it.
bool writeFile(const QString& path, const QByteArray& text, bool executable = false) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) return false;
    if (executable) f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return true;
}

// A handler that writes the address it was given to received.txt.
bool registerSmsHandler(const QString& root) {
    // QFile does not create missing folders, so both must exist before the writes below.
    QDir().mkpath(root + u"/config"_s);
    QDir().mkpath(root + u"/data/applications"_s);
    const QString script = root + u"/handler.sh"_s;
    // The script writes to received.tmp and then renames it, so received.txt appears only with its
    // full content and a waiting test can't read half a link. The link is passed to printf as an
    // argument of '%s', because its own %20 would be taken for a format. The desktop entry
    // declares the sms scheme and receives the link through %u; mimeapps.list makes that entry the
    // default.
    return writeFile(script,
                     "#!/bin/sh\nprintf '%s' \"$1\" > \"" + (root + u"/received.tmp"_s).toLocal8Bit() + "\"\nmv \"" +
                         (root + u"/received.tmp"_s).toLocal8Bit() + "\" \"" +
                         (root + u"/received.txt"_s).toLocal8Bit() + "\"\n",
                     true) &&
           writeFile(root + u"/data/applications/bexlora-test-sms.desktop"_s,
                     "[Desktop Entry]\nType=Application\nName=Test SMS\nExec=" + script.toLocal8Bit() +
                         " %u\nMimeType=x-scheme-handler/sms;\nNoDisplay=true\n") &&
           writeFile(root + u"/config/mimeapps.list"_s,
                     "[Default Applications]\nx-scheme-handler/sms=bexlora-test-sms.desktop\n");
}

// Replaces only the bot's name and leaves urlOpenerProvider alone, so invitations go through the
// real opener. The replies are the same for both tests; only the desktop differs.
struct PeerRig : PageRig {
    PeerRig() : PageRig(handle()) {
        service.reply("POST", inviteRoute,
                      Reply::json(200, Json{{"sms_body", "Salom dunyo\nок"}, {"recipient_phone", "+998901234567"}}));
        service.reply("POST", inviteSentRoute, Reply::json(200, Json{{"success", true}}));
    }
    // Static because it is called for the base class's argument, before the rig itself exists.
    static std::vector<Override> handle() {
        std::vector<Override> o;
        o.push_back(clientBotHandleProvider.overrideWithValue(u"@test_bot"_s));
        return o;
    }
};
}  // namespace

class TelegramInvitePeersTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this first and skips the test functions when it fails, so a missing tool is
    // reported once by name and not as puzzling failures below.
    void initTestCase() {
        if (QStandardPaths::findExecutable(u"xdg-open"_s).isEmpty() ||
            QStandardPaths::findExecutable(u"xdg-mime"_s).isEmpty())
            QFAIL("xdg-utils is missing (scripts/setup installs it)");
    }

    void theRegisteredHandlerGetsTheLink() {
        QTemporaryDir root;
        QVERIFY(registerSmsHandler(root.path()));
        // Must stand before the invitation, since a started program gets the environment as it is
        // at that moment. The folder is declared earlier still and so outlives both the
        // environment and the rig.
        DesktopEnv env(root.path());
        PeerRig rig;
        ClientBotInviteIntroDialog* dialog = openClientBotInviteIntroDialog(rig.window.get(), rig.container(), 9, 3);
        dialog->invite();
        rig.settle();
        QCOMPARE(rig.requests("POST", inviteSentRoute), 1);
        QVERIFY(rig.toasts().isEmpty());
        // The handler runs apart from us: wait for what it wrote.
        const QString received = root.path() + u"/received.txt"_s;
        // Keeps processing events while it polls, for up to ten seconds, and goes on as soon as
        // the file is there.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(received), 10000);
        QFile f(received);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The link must come through the desktop tools byte for byte, with its escapes neither
        // decoded nor encoded twice.
        QCOMPARE(QString::fromUtf8(f.readAll()), u"sms:+998901234567?body=Salom%20dunyo%0A%D0%BE%D0%BA"_s);
    }

    void withoutAHandlerTheTextIsCopied() {
        QTemporaryDir root;
        // No handler is registered, so the folders named here hold nothing and the opener finds no
        // application for the link.
        DesktopEnv env(root.path());
        PeerRig rig;
        QGuiApplication::clipboard()->clear();
        ClientBotInviteIntroDialog* dialog = openClientBotInviteIntroDialog(rig.window.get(), rig.container(), 9, 3);
        dialog->invite();
        rig.settle();
        QCOMPARE(QGuiApplication::clipboard()->text(), u"Salom dunyo\nок"_s);
        QVERIFY(rig.toasts().contains(u"SMS-приложение не найдено — текст приглашения скопирован"_s));
        // A copied text has not been sent, so the service must not be told that it was.
        QCOMPARE(rig.requests("POST", inviteSentRoute), 0);
    }
};

BEXLORA_TEST(TelegramInvitePeersTest)
}  // namespace mailings

#include "telegram_invite_peers_test.moc"
