/*
 * Checks what the repository sends and how it takes the answers. In the tests against the scripted
 * service, a reply is set for a route, the call is run, and then both the result and the recorded
 * request are examined. The large upload instead talks to a bare TCP server inside the test, which
 * counts the arriving bytes while the resident memory of the process is sampled. The file name
 * rule is tested on its own with a table of paths.
 */
#include "features/engagement/ugc/data/ugc_repository.h"

#include "core/config/env_provider.h"
#include "core/network/network_test_support.h"
#include "core/realtime/realtime_provider.h"
#include "core/session/session.h"
#include "core/storage/local_storage_provider.h"
#include "features/engagement/social_tasks/social_tasks_test_support.h"
#include "features/engagement/ugc/ugc_test_support.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>

#include <algorithm>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// Declared by hand with C linkage to match the symbol in the sanitizer's runtime, and only in
// builds that have it.
extern "C" void __sanitizer_purge_allocator();
#endif

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace ugc;
using namespace ugctest;
using socialtaskstest::formFields;
using UploadFields = QList<QPair<QString, QString>>;

namespace {
// What the process holds in memory now, from the kernel's own count.
qint64 ugcResidentBytes() {
#if defined(__SANITIZE_ADDRESS__)
    // What the sanitizer keeps of freed blocks to catch late uses is not the program's memory.
    __sanitizer_purge_allocator();
#endif
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly)) return -1;
    // The second number in statm is the count of resident pages, hence index 1; 1200 pages of 4096
    // bytes give 4,915,200.
    return statm.readAll().split(' ').value(1).toLongLong() * qint64(sysconf(_SC_PAGESIZE));
}
}  // namespace

class UgcRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    void theVideoFormGoesUpInOrder() {
        ugctest::Rig rig;
        rig.signIn();
        rig.service.reply("POST", ugctest::submissionsRoute,
                          testkit::Reply::json(201, Json{{"data", {{"id", 31}, {"status", "pending"}}}}));
        // The name is in upper case to show that the upload does not carry it: the form below has
        // "ugc.mov". The content is a marker that can be found again in the request body.
        const QString clip = rig.file(u"CLIP.MOV"_s, "MOVBYTES");
        QList<QPair<qint64, qint64>> progress;
        auto onProgress = [&progress](qint64 sent, qint64 total) { progress.append({sent, total}); };
        auto r = rig.run(rig.repo().submitVideo(1, u"with_face"_s, 42, clip, onProgress));
        QVERIFY(r && r->isSuccess());
        QCOMPARE(r->data()->id, 31);
        const auto sent = rig.service.lastRequest("POST", ugctest::submissionsRoute);
        QVERIFY(sent);
        // The comparison covers the order as well as the values; for the video, the file name
        // stands in the place of a value.
        QCOMPARE(formFields(sent->body), (UploadFields{{u"ugc_campaign_template_id"_s, u"1"_s},
                                                       {u"template_type"_s, u"with_face"_s},
                                                       {u"duration_sec"_s, u"42"_s},
                                                       {u"consent_to_showcase"_s, u"1"_s},
                                                       {u"is_18_plus"_s, u"1"_s},
                                                       {u"video"_s, u"ugc.mov"_s}}));
        QVERIFY(sent->body.contains("MOVBYTES"));
        QVERIFY(!progress.isEmpty());
        // The last report must have sent equal to total, or a progress bar would stop short of its
        // end.
        QCOMPARE(progress.last().first, progress.last().second);

        // An answer without a map in "data" is a success without a submission.
        rig.service.reply("POST", ugctest::submissionsRoute, testkit::Reply::json(201, Json{{"data", "ok"}}));
        // This file has no dot in its name, so the upload falls back to "ugc.mp4". The video is
        // the last field of the form, which is why last() finds it.
        r = rig.run(rig.repo().submitVideo(2, u"shop"_s, 15, rig.file(u"video"_s)));
        QVERIFY(r && r->isSuccess() && !r->data());
        QCOMPARE(formFields(rig.service.lastRequest("POST", ugctest::submissionsRoute)->body).last().second,
                 u"ugc.mp4"_s);
    }

    // The video is read from disk while it goes up: a 300 MB one costs far less memory than its
    // size. The peer reads and drops what arrives, so only the sender's memory counts.
    void aLargeVideoStreamsFromDisk() {
        if (!QFile::exists(u"/proc/self/statm"_s)) QSKIP("no /proc here to count resident memory");
        constexpr qint64 videoBytes = 300LL * 1024 * 1024;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"big.mp4"_s);
        {
            // The inner block closes the file before the upload opens it.
            QFile video(path);
            QVERIFY(video.open(QIODevice::WriteOnly));
            QVERIFY(video.resize(videoBytes));  // sparse: nothing of it on disk
        }
        QTcpServer raw;
        // Without a port given the system picks a free one, which the address below then uses.
        QVERIFY(raw.listen(QHostAddress::LocalHost));
        const QString url = u"http://127.0.0.1:"_s + QString::number(raw.serverPort()) + u'/';
        nettest::Rig net([&url](const testkit::FakeService&) { return EnvUrls{QString(), QString(), url}; });
        UgcRepository repository(net.api);

        // A QPointer turns null if the socket is destroyed earlier, so the delete at the end
        // cannot free it twice.
        QPointer<QTcpSocket> peer;
        QByteArray head;
        qint64 got = 0;
        // -1 means the request head is not complete yet; afterwards this is the full request size,
        // head and body together.
        qint64 expected = -1;
        qint64 peak = 0;
        // Taken after the server, the client and the repository exist, so that their own memory
        // does not count as growth.
        const qint64 before = ugcResidentBytes();
        connect(&raw, &QTcpServer::newConnection, this, [&] {
            peer = raw.nextPendingConnection();
            // Both ends live in one process, so bytes piling up unread in this socket would be
            // measured as the sender's. The limit keeps that share to about 1 MB.
            peer->setReadBufferSize(1024 * 1024);
            // With peer as the context object the connection ends with the socket; the lambda uses
            // the test's locals by reference.
            connect(peer, &QTcpSocket::readyRead, peer, [&] {
                while (peer->bytesAvailable() > 0) {
                    const QByteArray bytes = peer->read(256 * 1024);
                    // Once the size is known, the body is only counted and dropped, so the
                    // receiver's memory does not grow with the video.
                    if (expected >= 0) {
                        got += bytes.size();
                        continue;
                    }
                    head += bytes;
                    // The head can arrive in several pieces, so they are joined until the blank
                    // line that ends it is found.
                    const qsizetype end = head.indexOf("\r\n\r\n");
                    if (end < 0) continue;
                    // Header names are case-insensitive, hence the lower-cased copy, in which
                    // positions stay the same. A match after the blank line would belong to the
                    // body and does not count.
                    const qsizetype at = head.toLower().indexOf("content-length:");
                    if (at < 0 || at > end) qFatal("the upload has no length");
                    const qsizetype eol = head.indexOf("\r\n", at);
                    // "content-length:" is 15 characters long, and the 4 stands for the blank
                    // line's bytes. With the head's end at 200 and a length of 1000, the whole
                    // request is 1204 bytes.
                    expected = end + 4 + head.mid(at + 15, eol - at - 15).trimmed().toLongLong();
                    // The last piece may already hold some of the body, so counting starts from
                    // everything read so far, in the same measure as expected.
                    got = head.size();
                    head.clear();
                }
                peak = std::max(peak, ugcResidentBytes());
                // Answers once the whole request is in; an earlier reply could end the upload
                // before its size had been proved.
                if (expected >= 0 && got >= expected) {
                    const QByteArray answer = R"({"data":{"id":77,"status":"pending"}})";
                    peer->write("HTTP/1.1 201 Created\r\nContent-Type: application/json\r\nContent-Length: " +
                                QByteArray::number(answer.size()) + "\r\n\r\n" + answer);
                }
            });
        });
        // Progress is a second place to sample memory, on the sending side, besides the reads of
        // the peer.
        qint64 lastSent = 0;
        UploadProgress onProgress = [&](qint64 sent, qint64) {
            lastSent = std::max(lastSent, sent);
            peak = std::max(peak, ugcResidentBytes());
        };
        // Real time only: the time-outs' clock stands still however long the machine takes.
        std::optional<ApiResult<std::optional<UgcSubmission>>> result;
        // Stores the outcome where the wait below can see it. The task is taken by value so that
        // it lives in the coroutine's frame. The captured reference lives in the lambda object
        // instead, so the lambda needs a name and must last until the coroutine ends.
        auto relay = [&result](QCoro::Task<ApiResult<std::optional<UgcSubmission>>> task) -> QCoro::Task<void> {
            result = co_await std::move(task);
        };
        QCoro::Task<void> running = relay(repository.submitVideo(1, u"with_face"_s, 30, path, onProgress));
        QVERIFY(testkit::waitFor([&] { return result.has_value(); }, 120'000));
        QVERIFY(result->isSuccess());
        QCOMPARE(result->data()->id, 77);
        // The head and the other form fields come on top of the video, so the count passes its
        // size; equality with expected shows that exactly the announced length arrived.
        QVERIFY(got >= videoBytes);
        QCOMPARE(got, expected);
        // Progress counts the form's own bytes too, so the last value is greater than the file.
        QVERIFY(lastSent > videoBytes);
        // 64 MB leaves room for buffers, yet is far below the 300 MB that holding the whole file
        // would take.
        QVERIFY2(peak - before < 64LL * 1024 * 1024,
                 qPrintable(u"resident memory grew by %1 MB"_s.arg((peak - before) / (1024 * 1024))));
        delete peer.data();  // its slot reads this test's locals
    }

    void uploadFileNames_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("upper case") << u"/home/a/CLIP.MOV"_s << u"ugc.mov"_s;
        QTest::newRow("no dot") << u"/home/a/clip"_s << u"ugc.mp4"_s;
        QTest::newRow("dot in a folder") << u"/home/a.b/clip"_s << u"ugc.b/clip"_s;
        // Only the last dot matters, so a path with backslashes works the same way.
        QTest::newRow("m4v") << u"C:\\v\\x.M4v"_s << u"ugc.m4v"_s;
    }
    void uploadFileNames() {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(uploadFileName(path), name);
    }

    // The file is never created, so the failure has to come from the check before the request; a
    // count of 0 shows that the service was not reached.
    void aVanishedFileSendsNothing() {
        ugctest::Rig rig;
        rig.signIn();
        auto r = rig.run(rig.repo().submitVideo(1, u"with_face"_s, 15, rig.files.filePath(u"gone.mp4"_s)));
        QVERIFY(r && r->isFailure());
        QCOMPARE(rig.service.count("POST", ugctest::submissionsRoute), 0);
    }

    void showcaseCalls() {
        ugctest::Rig rig;
        rig.signIn();
        rig.service.reply("POST", viewRoute, testkit::Reply::json(200, Json{{"data", {{"views_count", 11}}}}));
        auto view = rig.run(rig.repo().recordView(5));
        QVERIFY(view && view->isSuccess());
        const auto viewSent = rig.service.lastRequest("POST", viewRoute);
        QCOMPARE(viewSent->path, u"api/mobile/ugc/showcase/5/view"_s);
        QCOMPARE(viewSent->json(), (Json{{"watched_seconds", 3}}));

        // The status is 200, but "data" is a list where a map is required. The reader's failure
        // must reach the caller as an ordinary failure of kind unknown with the general message,
        // not as an exception.
        rig.service.reply("PUT", usefulRoute, testkit::Reply::json(200, Json{{"data", Json::array()}}));
        auto useful = rig.run(rig.repo().setUseful(5, true));
        QVERIFY(useful && useful->isFailure());
        QCOMPARE(useful->failure().kind, ApiFailureKind::unknown);
        QCOMPARE(useful->failure().message, u"Kechirasiz, noma'lum xatolik yuz berdi"_s);
        QCOMPARE(rig.service.lastRequest("PUT", usefulRoute)->json(), (Json{{"is_useful", true}}));

        rig.service.reply("GET", showcaseRoute,
                          testkit::Reply::json(200, Json{{"data", Json::array({showcaseItemJson(1)})}}));
        auto list = rig.run(rig.repo().getShowcase());
        QVERIFY(list && list->isSuccess() && list->data().size() == 1);
        const auto listSent = rig.service.lastRequest("GET", showcaseRoute);
        QCOMPARE(listSent->queryValue(u"page"_s), u"1"_s);
        QCOMPARE(listSent->queryValue(u"limit"_s), u"30"_s);

        Json bad = showcaseItemJson(2);
        // One text id among two items fails the whole list; the valid first item is not returned
        // alone.
        bad["id"] = "2";
        rig.service.reply("GET", showcaseRoute,
                          testkit::Reply::json(200, Json{{"data", Json::array({showcaseItemJson(1), bad})}}));
        list = rig.run(rig.repo().getShowcase());
        QVERIFY(list && list->isFailure());
    }

    void submissionWrites() {
        ugctest::Rig rig;
        rig.signIn();
        // The route is scripted with "{id}" in place of the number, while the recorded path below
        // shows the real id, 8.
        const QString proofRoute = u"api/mobile/ugc/submissions/{id}/share-proof"_s;
        const QString consentRoute = u"api/mobile/ugc/submissions/{id}/showcase-consent"_s;
        rig.service.reply("POST", proofRoute,
                          testkit::Reply::json(200, Json{{"data", {{"id", 8}, {"status", "approved"}}}}));
        // Neither this answer nor the report's empty map has "data", and both calls must still
        // succeed, since their reader ignores the body.
        rig.service.reply("DELETE", consentRoute, testkit::Reply::json(200, Json{{"message", "ok"}}));
        rig.service.reply("POST", u"api/mobile/ugc/showcase/{id}/report"_s, testkit::Reply::json(200, Json::object()));
        auto proof = rig.run(rig.repo().submitShareProof(8, u"telegram"_s, u"https://t.me/s/1"_s));
        QVERIFY(proof && proof->isSuccess() && proof->data()->id == 8);
        const auto proofSent = rig.service.lastRequest("POST", proofRoute);
        QCOMPARE(proofSent->path, u"api/mobile/ugc/submissions/8/share-proof"_s);
        QCOMPARE(proofSent->json(), (Json{{"share_platform", "telegram"}, {"share_proof_link", "https://t.me/s/1"}}));
        QVERIFY(rig.run(rig.repo().withdrawShowcaseConsent(8))->isSuccess());
        // The submission is named by the path alone, so the DELETE carries no body.
        QVERIFY(rig.service.lastRequest("DELETE", consentRoute)->body.isEmpty());
        QVERIFY(rig.run(rig.repo().reportShowcaseVideo(4, u"spam"_s))->isSuccess());
        QCOMPARE(rig.service.lastRequest("POST", u"api/mobile/ugc/showcase/{id}/report"_s)->json(),
                 (Json{{"reason", "spam"}}));
    }
};

BEXLORA_TEST(UgcRepositoryTest)
#include "ugc_repository_test.moc"
