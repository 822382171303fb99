/*
 * Runs the import repository against a scripted service and checks both directions: the path and
 * body it sends, and what it makes of the reply. A test first scripts a reply for a method and a
 * path pattern, then runs the repository's task to its end, then looks at the result and at the
 * request the service recorded. A reply scripted later for the same method and pattern takes the
 * place of the earlier one, so the order of those steps matters. Each test builds its own rig,
 * which keeps request counts apart.
 */
#include "features/sklad/data/catalog_import_repository.h"

#include "features/sklad/sklad_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace catalog_import;
using devserver::Reply;

namespace {

// Shop 3 is part of the scripted paths, so the calls below must pass 3 as the shop id to reach
// them.
const QString base = u"api/mobile/shops/3/catalog-imports"_s;

Json draftJson(const char* id, int version) {
    return Json{{"id", id}, {"version", version}, {"status", "draft"}, {"lines", Json::array()}};
}

// Signs in before the first call. repo() reads the provider anew each time, yet gets the same
// repository: an observer set through one call is still there for the next.
struct RepoRig {
    RepoRig() : rig(false) { rig.signIn(); }
    CatalogImportRepository& repo() { return rig.container().read(catalogImportRepositoryProvider); }
    skladtest::Rig rig;
};

}  // namespace

// Qt Test runs each private slot as a test; a slot ending in _data only supplies the rows for its
// namesake.
class CatalogImportRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    void readsOptionsDraftAndPhoto() {
        RepoRig r;
        r.rig.service.reply("GET", base + u"/options"_s,
                            Reply::json(200, Json{{"data", {{"units", {{{"id", 1}, {"name", "dona"}}}}}}}));
        // The result of run() can be empty, so it is tested before it is opened, here and below.
        const auto options = r.rig.run(r.repo().options(3));
        QVERIFY(options && options->isSuccess());
        // "units" is found at the top because data() is already the inside of the reply's "data"
        // object.
        QCOMPARE(options->data()->at("units")[0].at("name").get<std::string>(), std::string("dona"));

        r.rig.service.reply("GET", base + u"/{id}"_s, Reply::json(200, Json{{"data", draftJson("d/1", 3)}}));
        int arrived = 0;
        // The counter is captured by reference and dies before the rig, which is declared earlier.
        // The observer is therefore cleared once the count has been checked, which also keeps the
        // later get() calls from counting.
        r.repo().setOnDraftArrived([&arrived] { ++arrived; });
        const auto draft = r.rig.run(r.repo().get(3, u"d/1"_s));
        QVERIFY(draft && draft->isSuccess());
        QCOMPARE(draft->data().version, 3);
        QCOMPARE(arrived, 1);
        r.repo().setOnDraftArrived({});
        // The id from the service is one path segment.
        QVERIFY2(r.rig.service.lastRequest("GET", base + u"/{id}"_s)->path.endsWith(u"catalog-imports/d%2F1"_s),
                 qPrintable(r.rig.service.lastRequest("GET", base + u"/{id}"_s)->path));

        r.rig.service.reply("GET", base + u"/{id}/image"_s, Reply::text(200, "PNGDATA", "image/png"));
        const auto image = r.rig.run(r.repo().image(3, u"d1"_s));
        QVERIFY(image && image->isSuccess());
        // The photo comes back as the raw body; unlike the JSON replies it has no "data" wrapper
        // to open.
        QCOMPARE(image->data(), QByteArray("PNGDATA"));

        // A reply without a "data" object is unusable.
        r.rig.service.reply("GET", base + u"/{id}"_s, Reply::json(200, Json{{"data", Json::array()}}));
        const auto bad = r.rig.run(r.repo().get(3, u"d1"_s));
        QVERIFY(bad && bad->isFailure());
        // The status was 200, so this failure comes from reading the body and not from the HTTP
        // answer.
        QCOMPARE(bad->failure().kind, ApiFailureKind::unknown);
        // Nor is one that is no JSON at all, though it says it is.
        r.rig.service.reply("GET", base + u"/{id}"_s, Reply::text(200, "{\"data\": {", "application/json"));
        const auto broken = r.rig.run(r.repo().get(3, u"d1"_s));
        QVERIFY(broken && broken->isFailure());
        QCOMPARE(broken->failure().kind, ApiFailureKind::unknown);
    }

    void draftListsInEveryShape_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("ids");
        // The number 1 becomes the id "1", the entry 5 is dropped because it is no object, and the
        // two elements of "lines" give a lineCount of 2.
        QTest::newRow("list") << QByteArray(R"({"data": [{"id": 1, "lines": [1, 2]}, 5]})") << QStringList{u"1"_s};
        QTest::newRow("drafts") << QByteArray(R"({"data": {"drafts": [{"id": "a"}, {"id": "b"}]}})")
                                << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("inner data") << QByteArray(R"({"data": {"data": [{"id": "c"}]}})") << QStringList{u"c"_s};
        QTest::newRow("empty map") << QByteArray(R"({"data": {}})") << QStringList{};
        // A "data" of the wrong type is an empty list here, whereas get() turns one into a
        // failure.
        QTest::newRow("text") << QByteArray(R"({"data": "x"})") << QStringList{};
    }
    void draftListsInEveryShape() {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, ids);
        RepoRig r;
        r.rig.service.reply("GET", base, Reply::json(200, Json::parse(body.toStdString())));
        const auto drafts = r.rig.run(r.repo().drafts(3));
        QVERIFY(drafts && drafts->isSuccess());
        QStringList got;
        for (const CatalogDraftSummary& s : drafts->data()) got << s.id;
        QCOMPARE(got, ids);
        if (!ids.isEmpty() && ids.front() == u"1") QCOMPARE(drafts->data().front().lineCount, 2);
    }

    void scanSendsItsFormToTheRightPath() {
        RepoRig r;
        QTemporaryDir dir;
        const QString photo = dir.filePath(u"shelf 1.jpg"_s);
        {
            // The inner scope destroys the QFile, which flushes and closes it; without that the
            // scan could read a photo whose bytes are still in the buffer.
            QFile f(photo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("JPEGBYTES");
        }
        r.rig.service.reply("POST", base + u"/scan"_s, Reply::json(200, Json{{"data", draftJson("n1", 1)}}));
        r.rig.service.reply("POST", base + u"/{id}/rescan"_s, Reply::json(200, Json{{"data", draftJson("d7", 2)}}));
        // No target draft, so the photo goes to /scan; the second call below names "d7" and goes
        // to that draft's /rescan.
        const auto fresh = r.rig.run(r.repo().scan(3, photo, u"rid-1"_s, u"ru"_s, u"0"_s, std::nullopt));
        QVERIFY(fresh && fresh->isSuccess());
        QCOMPARE(fresh->data().id, u"n1"_s);
        const QByteArray body = r.rig.service.lastRequest("POST", base + u"/scan"_s)->body;
        QVERIFY(body.contains("name=\"image\"; filename=\"shelf 1.jpg\""));
        QVERIFY(body.contains("JPEGBYTES"));
        // The blank line ends the part's headers and the last CRLF ends its value, so the match
        // proves the value is exactly "rid-1" and not merely starts with it.
        QVERIFY(body.contains("name=\"request_id\"\r\n\r\nrid-1\r\n"));
        QVERIFY(body.contains("name=\"language\"\r\n\r\nru\r\n"));
        QVERIFY(body.contains("name=\"max_charge\"\r\n\r\n0\r\n"));
        QVERIFY(body.indexOf("name=\"image\"") < body.indexOf("name=\"request_id\""));

        const auto again = r.rig.run(r.repo().scan(3, photo, u"rid-2"_s, u"uz"_s, u"500"_s, u"d7"_s));
        QVERIFY(again && again->isSuccess());
        // Still 1: the rescan did not touch the path for new scans.
        QCOMPARE(r.rig.service.count("POST", base + u"/scan"_s), 1);
        const auto rescan = r.rig.service.lastRequest("POST", base + u"/{id}/rescan"_s);
        QVERIFY(rescan->path.endsWith(u"/d7/rescan"_s));
        // The target travels in the path only: no part carries it (the random boundary may hold "d7").
        QVERIFY(!rescan->body.contains("\r\n\r\nd7\r\n"));
        QVERIFY(rescan->body.contains("name=\"max_charge\"\r\n\r\n500\r\n"));

        // The service may think long: 180 s, not the usual 60 s.
        r.rig.service.reply("POST", base + u"/scan"_s, Reply::json(200, Json::object()).after(10'000'000));
        // Measured on the rig's own clock, which is why the wait can be compared with the limit to
        // the millisecond.
        const qint64 start = r.rig.tc->clock().nowMs();
        const auto slow = r.rig.run(r.repo().scan(3, photo, u"rid-3"_s, u"uz"_s, u"0"_s, std::nullopt));
        QVERIFY(slow && slow->isFailure());
        QCOMPARE(slow->failure(), ApiFailure::timeoutFailure());
        QCOMPARE(r.rig.tc->clock().nowMs() - start, CatalogImportRepository::scanReceiveTimeoutMs);
        // The first scan and the slow one make 2; the rescan is counted under its own path.
        QCOMPARE(r.rig.service.count("POST", base + u"/scan"_s), 2);  // never retried

        const auto missing =
            r.rig.run(r.repo().scan(3, dir.filePath(u"gone.jpg"_s), u"rid-4"_s, u"uz"_s, u"0"_s, std::nullopt));
        QVERIFY(missing && missing->isFailure());
        QVERIFY(isUnreadablePhoto(missing->failure()));
        QCOMPARE(errorKindOf(missing->failure()), CatalogImportErrorKind::request);
        // The count has not moved from 2, so the missing photo was noticed before a request went
        // out.
        QCOMPARE(r.rig.service.count("POST", base + u"/scan"_s), 2);
    }

    void saveAndConfirmSendTheVersion() {
        RepoRig r;
        r.rig.service.reply("PATCH", base + u"/{id}"_s, Reply::json(200, Json{{"data", draftJson("d1", 5)}}));
        Json patches = Json::array({Json{{"id", "1"}, {"action", "skip"}}});
        const auto saved = r.rig.run(r.repo().save(3, u"d1"_s, 4, patches));
        QVERIFY(saved && saved->isSuccess());
        // Version 4 was sent and 5 came back; the confirmation below carries the new number.
        QCOMPARE(saved->data().version, 5);
        // Compared as text, so key order counts: "version" before "lines" and "id" before
        // "action", the order of insertion and not the alphabet's.
        QCOMPARE(r.rig.service.lastRequest("PATCH", base + u"/{id}"_s)->json().dump(),
                 std::string(R"({"version":4,"lines":[{"id":"1","action":"skip"}]})"));

        // The replies are handed out one per request: the first confirmation meets the 409, the
        // second the 200.
        r.rig.service.sequence("POST", base + u"/{id}/confirm"_s,
                               {Reply::json(409, Json{{"message", "draft_version_changed"}}),
                                Reply::json(200, Json{{"data", {{"id", "d1"}, {"status", "confirmed"}}}})});
        const auto stale = r.rig.run(r.repo().confirm(3, u"d1"_s, 5));
        QVERIFY(stale && stale->isFailure());
        QCOMPARE(errorKindOf(stale->failure()), CatalogImportErrorKind::conflict);
        const auto done = r.rig.run(r.repo().confirm(3, u"d1"_s, 5));
        QVERIFY(done && done->isSuccess() && done->data().isConfirmed());
        QCOMPARE(r.rig.service.lastRequest("POST", base + u"/{id}/confirm"_s)->json().dump(),
                 std::string(R"({"version":5})"));
    }
};

// Q_OBJECT stands in a .cpp here, so the .moc include below is needed to bring in the class's
// meta-object code.
BEXLORA_TEST(CatalogImportRepositoryTest)
#include "catalog_import_repository_test.moc"
