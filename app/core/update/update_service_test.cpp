/*
 * Drives whole checks and installs through a Rig, which offers a manifest and an installer, runs
 * the service and records installer starts, exit codes and window saves. Tests set up the offer,
 * run a check, and then compare the state, the files left in the update folder and the number of
 * requests. The service's timers follow a clock that the test moves by hand, while network traffic
 * takes real time, so some tests wait for a condition instead of a fixed delay.
 */
#include "core/update/update_service.h"

#include "core/state/spawn.h"
#include "core/update/resume_location.h"
#include "core/update/update_test_support.h"
#include "testkit/pump.h"
#include "testkit/test_registry.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QStandardPaths>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using testkit::Reply;
using updatetest::Rig;

namespace {
// 200,014 bytes in all; the progress test below reckons with half and with twice this size.
const QByteArray setupBytes = QByteArray("MZ setupBytes ") + QByteArray(200'000, 'i');
// Version 1.4.24 must stay above runningVersionText. Once the program itself reaches it, these
// offers are no longer newer and the download tests stop at upToDate.
const QString setupName = u"Bexlora-Setup-1.4.24.exe"_s;

// Hidden files are listed too, so a leftover with a leading dot would also be noticed.
QStringList filesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
}  // namespace

class UpdateServiceTest : public QObject {
    Q_OBJECT
private slots:
    void anEqualVersionIsUpToDateAndEmptiesTheFolder() {
        Rig rig;
        rig.offer(u"1.4.23"_s, setupBytes);
        // prepareDirectory returns the text of a problem, so an empty result means that the folder
        // is ready.
        QVERIFY(!update::prepareDirectory(rig.updateDir()));
        // An older installer and a broken-off download: both kinds must be gone after the check.
        updatetest::writeFile(rig.inUpdateDir(u"Bexlora-Setup-1.4.22.exe"_s), "old");
        updatetest::writeFile(rig.inUpdateDir(u"stale.part"_s), "part");
        rig.check(false);
        const UpdateState s = rig.state();
        QCOMPARE(s.phase, UpdatePhase::upToDate);
        QCOMPARE(s.manifest->version, u"1.4.23"_s);
        QVERIFY(s.lastChecked);
        QCOMPARE(filesIn(rig.updateDir()), QStringList());
        QCOMPARE(rig.downloads(), 0);

        // The request: cache-busting time, the client's two headers, no token or language.
        const auto sent = rig.service.lastRequest("GET", u"api/desktop/latest.json"_s);
        QVERIFY(sent);
        // The expected time is read after the check, so it matches only because the test clock
        // stood still in between.
        QCOMPARE(sent->queryValue(u"t"_s), QString::number(rig.tc->clock().nowMs()));
        QCOMPARE(sent->header("Accept"), QByteArray("application/json"));
        QCOMPARE(sent->header("Cache-Control"), QByteArray("no-cache"));
        QVERIFY(!sent->hasHeader("Authorization"));
    }

    void aNewerVersionIsDownloadedVerifiedAndReady() {
        Rig rig;
        // An upper-case digest is accepted.
        rig.offer(u"1.4.24"_s, setupBytes, Json{{"sha256", updatetest::sha256(setupBytes).toUpper().toStdString()}});
        // Recording starts before the check, so that the short checking phase is caught as well.
        auto seen = rig.tc->record(updateServiceProvider);
        rig.check(true);
        const UpdateState s = rig.state();
        QCOMPARE(s.phase, UpdatePhase::ready);
        QCOMPARE(s.progress, 1.0);
        QCOMPARE(s.installerPath, std::optional<QString>(rig.inUpdateDir(setupName)));
        QCOMPARE(filesIn(rig.updateDir()), QStringList{setupName});
        // Qt reports the rights of the current user twice, as owner and as user; group and others
        // must have none.
        QVERIFY(QFileInfo(rig.updateDir()).permissions() == (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                             QFile::ReadUser | QFile::WriteUser | QFile::ExeUser));
        QList<UpdatePhase> phases;
        // Each progress step repeats the downloading phase, so equal neighbours are folded into
        // one.
        for (const UpdateState& v : seen->values)
            if (phases.isEmpty() || phases.last() != v.phase) phases.append(v.phase);
        QCOMPARE(phases, (QList<UpdatePhase>{UpdatePhase::checking, UpdatePhase::downloading, UpdatePhase::ready}));

        // A ready setupBytes ignores further checks.
        rig.check(true);
        // Still one request: the second check returned before asking for the manifest.
        QCOMPARE(rig.service.count("GET", u"api/desktop/latest.json"_s), 1);
    }

    // An answer without a length: the manifest's size measures the progress.
    void progressFollowsTheManifestSizeWithoutALength() {
        Rig rig;
        QTcpServer raw;
        QVERIFY(raw.listen(QHostAddress::LocalHost));
        // Clears itself when the socket is deleted, so the conditions below can test it at any
        // time.
        QPointer<QTcpSocket> peer;
        const qsizetype half = setupBytes.size() / 2;
        connect(&raw, &QTcpServer::newConnection, this, [&] {
            peer = raw.nextPendingConnection();
            connect(peer, &QTcpSocket::readyRead, peer, [&peer, half] {
                peer->readAll();
                // Without a Content-Length the end of the connection marks the end of the body, so
                // the total stays unknown while it loads.
                peer->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n");
                peer->write(setupBytes.first(half));
            });
        });
        // The rest waits for the test.
        const testkit::HeldWork held(
            [&peer] { return peer && peer->state() == QAbstractSocket::ConnectedState ? 1 : 0; });
        const QString url = u"http://127.0.0.1:"_s + QString::number(raw.serverPort()) + u"/setup.exe"_s;
        // The stated size is 400,028 bytes, twice the real one: the first half of the data gives
        // 0.25 and the whole of it 0.5.
        rig.manifest(Json{{"version", "1.4.24"},
                          {"url", url.toStdString()},
                          {"sha256", updatetest::sha256(setupBytes).toStdString()},
                          {"size", 2 * setupBytes.size()}});
        auto seen = rig.tc->record(updateServiceProvider);
        // Spawned and not awaited, because the check cannot end before this test sends the second
        // half.
        spawn(rig.updates().check(true));
        // Waits until the first half has left the socket, so that the two halves are written
        // apart.
        QVERIFY(rig.tc->runUntil(
            [&] { return peer && peer->bytesToWrite() == 0 && rig.state().phase == UpdatePhase::downloading; }));
        // Qt reports download progress at most every 100 ms: the rest comes later than that.
        QTest::qWait(150);
        peer->write(setupBytes.sliced(half));
        // The socket still sends what is queued before it closes, and the close completes the
        // download.
        peer->disconnectFromHost();
        QVERIFY(rig.tc->runUntil([&] { return rig.state().phase == UpdatePhase::ready; }));
        // Measured against twice its real size, the download shows at most half way before it ends.
        QList<double> partial;
        // Leaves out the 0 set when the download begins and a possible 1, so only measured steps
        // remain.
        for (const UpdateState& v : seen->values)
            if (v.phase == UpdatePhase::downloading && v.progress > 0 && v.progress < 1) partial.append(v.progress);
        QVERIFY(!partial.isEmpty());
        QVERIFY2(partial.last() <= 0.5, qPrintable(QString::number(partial.last())));
    }

    void aMatchingInstallerOnDiskIsReadyWithoutADownload() {
        Rig rig;
        rig.offer(u"1.4.24"_s, setupBytes);
        QVERIFY(!update::prepareDirectory(rig.updateDir()));
        // These are the bytes the offered digest describes, under the name that version 1.4.24
        // gives.
        updatetest::writeFile(rig.inUpdateDir(setupName), setupBytes);
        rig.check(false);
        QCOMPARE(rig.state().phase, UpdatePhase::ready);
        // Progress is full although nothing was loaded, because both ways to ready set the same
        // fields.
        QCOMPARE(rig.state().progress, 1.0);
        QCOMPARE(rig.downloads(), 0);
    }

    void theInstallerIsNamedFromTheParsedVersion() {
        Rig rig;
        // The version carries path steps after the plus. It is still accepted as 1.4.24, and only
        // those digits may reach the file name.
        rig.offer(u"1.4.24+../../x"_s, setupBytes);
        rig.check(true);
        QCOMPARE(rig.state().phase, UpdatePhase::ready);
        QCOMPARE(rig.state().installerPath, std::optional<QString>(rig.inUpdateDir(setupName)));
        QCOMPARE(filesIn(rig.updateDir()), QStringList{setupName});
        QVERIFY(!QFile::exists(QDir(rig.updateDir()).filePath(u"../../x.exe"_s)));
    }

    void failuresAreDescribed_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("error");
        // The manifest is refused as a whole for its address, so this row shares its message with
        // a body that is no object.
        QTest::newRow("plain http to a remote host") << u"remote"_s << u"latest.json noto'g'ri"_s;
        QTest::newRow("not an object") << u"array"_s << u"latest.json noto'g'ri"_s;
        QTest::newRow("server error") << u"502"_s << u"Server: HTTP 502"_s;
        QTest::newRow("no network") << u"offline"_s << u"Internetga ulanib bo'lmadi"_s;
        QTest::newRow("digest mismatch") << u"digest"_s << u"SHA-256 mos kelmadi"_s;
        QTest::newRow("setupBytes missing") << u"404"_s << u"Server: HTTP 404"_s;
    }
    void failuresAreDescribed() {
        QFETCH(QString, setup);
        QFETCH(QString, error);
        // Each round has its own Rig, so no state or file carries over from the manual check to
        // the automatic one.
        for (const bool manual : {true, false}) {
            Rig rig;
            // Starts from an offer that would succeed; the setup then breaks exactly one part of
            // it.
            rig.offer(u"1.4.24"_s, setupBytes);
            if (setup == u"remote")
                rig.manifest(Json{{"version", "1.4.24"},
                                  {"url", (u"http:"_s + u"//downloads.example.com/setup.exe"_s).toStdString()},
                                  {"sha256", updatetest::sha256(setupBytes).toStdString()}});
            if (setup == u"array") rig.manifest(Json::array());
            if (setup == u"502") rig.service.reply("GET", u"api/desktop/latest.json"_s, Reply::empty(502));
            // A closed server gives no status, hence the message about the connection and not one
            // with a number.
            if (setup == u"offline") rig.service.close();
            // The manifest keeps the digest of the real bytes, so the download itself succeeds and
            // only the verification fails.
            if (setup == u"digest")
                rig.service.reply("GET", u"files/setup.exe"_s,
                                  Reply::text(200, "tampered", "application/octet-stream"));
            if (setup == u"404") rig.service.reply("GET", u"files/setup.exe"_s, Reply::empty(404));
            rig.check(manual);
            const UpdateState s = rig.state();
            // Only the phase depends on who asked; the error text is stored in both cases.
            QCOMPARE(s.phase, manual ? UpdatePhase::error : UpdatePhase::idle);
            QCOMPARE(s.error, std::optional<QString>(error));
            QVERIFY(s.lastChecked);
            QVERIFY(!s.installerPath);
            // Nothing half-downloaded is left behind.
            for (const QString& f : filesIn(rig.updateDir())) QVERIFY2(!f.endsWith(u".part"_s), qPrintable(f));
        }
    }

    void aCheckWhileDownloadingDoesNothing() {
        Rig rig;
        rig.offer(u"1.4.24"_s, setupBytes);
        // The setupBytes's answer waits on the service's clock, which never moves here.
        rig.service.reply("GET", u"files/setup.exe"_s,
                          Reply::text(200, setupBytes, "application/octet-stream").after(60'000));
        // Spawned, since the check stays suspended in the download for the rest of this test.
        spawn(rig.updates().check(false));
        QVERIFY(rig.tc->runUntil([&] { return rig.state().phase == UpdatePhase::downloading; }, 1000));
        // A manual check is turned away as well, as long as the phase is downloading.
        rig.check(true);
        QCOMPARE(rig.state().phase, UpdatePhase::downloading);
        QCOMPARE(rig.service.count("GET", u"api/desktop/latest.json"_s), 1);
        // A broken-off download ends the automatic check quietly.
        rig.service.close();
        // The check was automatic, so it falls back to idle and keeps its error text.
        QVERIFY(rig.tc->runUntil([&] { return rig.state().phase == UpdatePhase::idle; }, 1000));
        QCOMPARE(rig.state().error, std::optional<QString>(u"Internetga ulanib bo'lmadi"_s));
    }

    void checksRunAfterFifteenSecondsThenEveryFourHours() {
        Rig rig;
        rig.offer(u"1.4.23"_s, setupBytes);
        (void)rig.state();  // the shell shows the widgets: the service is built
        const auto manifests = [&] { return rig.service.count("GET", u"api/desktop/latest.json"_s); };
        // One millisecond short of the first delay, to pin down the exact moment.
        rig.tc->advance(14'999);
        QCOMPARE(manifests(), 0);
        rig.tc->advance(1);
        rig.tc->settle();
        // The clock jumps at once but the request still has to travel, so the count is awaited.
        QVERIFY(testkit::waitFor([&] { return manifests() == 1; }));
        // The period counts from the first check and not from the start, so this again stops one
        // millisecond early.
        rig.tc->advance(UpdateService::checkPeriodMs - 1);
        QCOMPARE(manifests(), 1);
        rig.tc->advance(1);
        QVERIFY(testkit::waitFor([&] { return manifests() == 2; }));
        rig.tc->advance(UpdateService::checkPeriodMs);
        QVERIFY(testkit::waitFor([&] { return manifests() == 3; }));
        // Lets the last check finish before the Rig is taken down.
        QVERIFY(testkit::waitFor([&] { return rig.state().phase == UpdatePhase::upToDate; }));
    }

    void installStartsTheVerifiedInstallerAndEnds() {
        Rig rig;
        rig.offer(u"1.4.24"_s, setupBytes);
        rig.check(true);
        QCOMPARE(rig.state().phase, UpdatePhase::ready);
        rig.install();
        QCOMPARE(rig.started, QStringList{QDir::toNativeSeparators(rig.inUpdateDir(setupName))});
        // The order is compared too, so a change to the silent arguments has to be repeated here.
        QCOMPARE(rig.startArgs, (QStringList{u"/VERYSILENT"_s, u"/SUPPRESSMSGBOXES"_s, u"/NORESTART"_s,
                                             u"/CLOSEAPPLICATIONS"_s, u"/SP-"_s}));
        QCOMPARE(rig.windowSaves, 1);
        // The mark stays set after a successful start, for the next run to find.
        QCOMPARE(rig.store().read<bool>(QString::fromLatin1(ResumeLocation::pendingKey)), std::optional<bool>(true));
        QCOMPARE(rig.exitCodes, QList<int>{0});
        // Nothing resets the phase after a successful start, because the program is expected to be
        // gone by then.
        QCOMPARE(rig.state().phase, UpdatePhase::installing);
    }

    void anInstallerChangedAfterVerificationIsNotStarted() {
        Rig rig;
        rig.offer(u"1.4.24"_s, setupBytes);
        rig.check(true);
        QCOMPARE(rig.state().phase, UpdatePhase::ready);
        // Replaces the file after it was verified, so only the second hash in installAndRestart()
        // can notice.
        updatetest::writeFile(*rig.state().installerPath, "swapped");
        rig.install();
        QCOMPARE(rig.started, QStringList());
        QCOMPARE(rig.exitCodes, QList<int>());
        QCOMPARE(rig.state().phase, UpdatePhase::error);
        QCOMPARE(rig.state().error, std::optional<QString>(u"SHA-256 mos kelmadi"_s));
        // The changed file was deleted, so the state must not point to it any longer.
        QVERIFY(!rig.state().installerPath);
        // The failed install has to take back the mark it set before it hashed the file.
        QVERIFY(!rig.store().contains(QString::fromLatin1(ResumeLocation::pendingKey)));
        // The next check downloads it afresh.
        rig.check(true);
        QCOMPARE(rig.state().phase, UpdatePhase::ready);
        // One download for the first check and one for this, since no usable file was left on
        // disk.
        QCOMPARE(rig.downloads(), 2);
    }

    void anInstallerThatCannotStartIsAnError() {
        Rig rig;
        rig.offer(u"1.4.24"_s, setupBytes);
        rig.check(true);
        // The file stays intact, so the install gets past the digest test and fails only at the
        // start.
        rig.startResult = {false, "refused here"};
        rig.install();
        QCOMPARE(rig.state().phase, UpdatePhase::error);
        QCOMPARE(rig.state().error, std::optional<QString>(u"refused here"_s));
        // The installer is still good, so it is kept for another try.
        QVERIFY(rig.state().installerPath);
        QCOMPARE(rig.exitCodes, QList<int>());
        QVERIFY(!rig.store().contains(QString::fromLatin1(ResumeLocation::pendingKey)));
    }

    // Relies on the demo offering version 1.4.24, as setupName expects.
    void theDemoServiceOffersAVerifiableInstaller() {
        Rig rig;
        rig.service.installDemo();
        rig.check(true);
        QCOMPARE(rig.state().phase, UpdatePhase::ready);
        QCOMPARE(rig.state().manifest->notesFor(u"ru"_s),
                 std::optional<QString>(u"Быстрее запуск и исправлены ошибки."_s));
        QCOMPARE(filesIn(rig.updateDir()), QStringList{setupName});
    }

    // An installer that cannot run is not downloaded; the newer version is only announced, and
    // later checks still run.
    void whereNoInstallerRunsNothingIsDownloaded() {
        Rig rig;
        // Set before the check, which reads the flag once the manifest has proved newer.
        rig.host.startsInstallers = false;
        rig.offer(u"1.4.24"_s, setupBytes);
        QVERIFY(!update::prepareDirectory(rig.updateDir()));
        updatetest::writeFile(rig.inUpdateDir(u"Bexlora-Setup-1.4.22.exe"_s), "old");
        rig.check(false);
        UpdateState s = rig.state();
        QCOMPARE(s.phase, UpdatePhase::available);
        QCOMPARE(s.manifest->version, u"1.4.24"_s);
        QVERIFY(s.lastChecked);
        QVERIFY(!s.installerPath);
        QCOMPARE(rig.downloads(), 0);
        QCOMPARE(filesIn(rig.updateDir()), QStringList());
        // There is no installer path in the state, so the install returns before it does anything.
        rig.install();
        QCOMPARE(rig.started, QStringList());
        // The available phase does not hold back a later check, so a still newer version replaces
        // the announced one.
        rig.offer(u"1.4.25"_s, setupBytes);
        rig.check(true);
        QCOMPARE(rig.state().manifest->version, u"1.4.25"_s);
        QCOMPARE(rig.downloads(), 0);
    }

    void thisBuildRefusesToStartAnInstaller() {
#ifdef Q_OS_WIN
        QSKIP("Windows starts the installer");
#endif
        QVERIFY(!UpdateHost::platform()->startsInstallers);
        // The platform host refuses by itself too, even if a caller did not look at
        // startsInstallers first.
        const installer::Result r = UpdateHost::platform()->startInstaller(u"/tmp/Bexlora-Setup-1.4.24.exe"_s, {});
        QVERIFY(!r.ok);
        QCOMPARE(QString::fromStdString(r.error), u"Yangilanish o'rnatuvchisi faqat Windows'da ishga tushadi"_s);
    }

    void theUpdateFolderIsNeverALink() {
        QTemporaryDir dir;
        const QString target = dir.filePath(u"someone-elses"_s);
        QVERIFY(QDir().mkpath(target));
        // This file lies in the folder behind the link and shows whether anything reached through
        // it.
        updatetest::writeFile(QDir(target).filePath(u"keep.txt"_s), "mine");
        const QString link = dir.filePath(u"Bexlora-update"_s);
        QVERIFY(QFile::link(target, link));
        // The link is refused with a message naming it, although it leads to a folder that exists.
        QCOMPARE(update::prepareDirectory(link),
                 std::optional<QString>(u"Yangilanish papkasidan foydalanib bo'lmadi: "_s + link));
        // Cleaning must leave the link's target alone as well, even when it is called without a
        // successful prepare.
        update::cleanDirectory(link);
        QVERIFY(QFile::exists(QDir(target).filePath(u"keep.txt"_s)));
        QVERIFY(update::defaultUpdateDirectory().endsWith(u"/Bexlora-update"_s));
        QCOMPARE(update::defaultUpdateDirectory(),
                 QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(u"Bexlora-update"_s));
    }
};

BEXLORA_TEST(UpdateServiceTest)
#include "update_service_test.moc"
