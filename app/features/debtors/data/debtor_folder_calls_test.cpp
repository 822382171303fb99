// The folder writes, one client's folders, the exports and the saved folder filters: how their
// answers read and what goes on the wire.
#include "features/debtors/data/debtors_repository.h"

#include "core/state/container.h"
#include "features/debtors/debtors_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using debtorstest::Reply;

// addColumn and QFETCH carry their values through Qt's meta-type system, which is what these
// declarations serve. The macro has to stand at global scope, so it comes before the unnamed
// namespace.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(std::optional<bool>)

namespace {
DebtorsRepository& folderCallsRepo(debtorstest::Rig& rig) { return rig.container().read(debtorsRepositoryProvider); }

// Gives the JSON body of the last request with this method and path. When no such request was
// recorded the result is a null Json, which equals none of the expected objects, so a call that
// never went out fails the comparison instead of passing unnoticed.
Json lastBody(debtorstest::Rig& rig, QByteArrayView method, const QString& path) {
    // Lets the rig's clock run until no real work is in flight, so that the request log is read
    // after the exchange has settled.
    rig.tc->runUntil([&rig] { return rig.tc->clock().realWorkInFlight() == 0; });
    const std::optional<testkit::Request> r = rig.service.lastRequest(method, path);
    return r ? r->json() : Json();
}
}  // namespace

class DebtorFolderCallsTest : public QObject {
    Q_OBJECT
private slots:
    void aNewExportIdComesAsNumberOrText_data() {
        // The column names and types must match the QFETCH lines of the test function, because the
        // values are looked up by name at run time.
        QTest::addColumn<Json>("answer");
        QTest::addColumn<std::optional<qint64>>("id");
        const std::optional<qint64> none;
        QTest::newRow("text") << Json{{"export_id", "17"}} << std::optional<qint64>(17);
        QTest::newRow("number") << Json{{"export_id", 17}} << std::optional<qint64>(17);
        // A brace list made of pairs that start with a text becomes an object, so this is {"data":
        // {"export_id": 17}}. The id is found by the second lookup, after the top level had none.
        QTest::newRow("inside data") << Json{{"data", {{"export_id", 17}}}} << std::optional<qint64>(17);
        // Json::array says outright that the value is a list. A list under "data" has no
        // "export_id" to find, so the 17 inside it must not be taken for one.
        QTest::newRow("data a list") << Json{{"data", Json::array({17})}} << none;
        QTest::newRow("data without id") << Json{{"data", {{"id", 17}}}} << none;
        // The key is there but its text is no integer, so the answer gives no id rather than 0.
        QTest::newRow("not a number") << Json{{"export_id", "x17"}} << none;
        QTest::newRow("not an object") << Json::array({17}) << none;
    }
    void aNewExportIdComesAsNumberOrText() {
        QFETCH(Json, answer);
        QFETCH(std::optional<qint64>, id);
        QCOMPARE(createdExportIdFromJson(answer), id);
    }

    void membershipKeepsWholeIdsOnly() {
        // Five entries, two survive: "3" reads as 3 and 5 stays 5, while "x" and 2.5 are not
        // integer texts and 0 is dropped explicitly. The outer parentheses around the expected
        // list keep its comma from splitting the macro's arguments.
        QCOMPARE(clientFolderIdsFromJson(Json{{"data", {"3", 5, "x", 0, 2.5}}}), (QList<qint64>{3, 5}));
        // An object under "data" is not a list of ids, even when it holds an "id" of its own.
        QCOMPARE(clientFolderIdsFromJson(Json{{"data", {{"id", 3}}}}), QList<qint64>());
        QCOMPARE(clientFolderIdsFromJson(Json::array({3})), QList<qint64>());
    }

    void exportsAndTheirStatusRead() {
        // Three entries go in and two come out: the bare 7 is skipped, and the last object stays
        // although it has no id, which is why its id reads as 0 below.
        const QList<ShopExport> list = ShopExport::listFromJson(Json{
            {"data",
             {Json{{"id", "4"}, {"status", "failed"}, {"error_message", "Disk"}}, 7, Json{{"status", "completed"}}}}});
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].id, 4);
        QCOMPARE(list[0].errorMessage, std::optional<QString>(u"Disk"_s));
        QCOMPARE(list[1].id, 0);
        // A single object under "data" gives no exports. ClientFolder::listFromJson differs here,
        // as it accepts a single folder.
        QCOMPARE(ShopExport::listFromJson(Json{{"data", {{"id", 1}}}}).size(), 0);
        const ExportStatus s = ExportStatus::fromJson(Json{{"data", {{"status", "completed"}, {"download_url", ""}}}});
        QCOMPARE(s.status, std::optional<QString>(u"completed"_s));
        // An empty link stays an empty text and does not turn into none, so a caller has to check
        // for both.
        QCOMPARE(s.downloadUrl, std::optional<QString>(u""_s));
        QCOMPARE(ExportStatus::fromJson(Json{{"data", Json::array()}}), ExportStatus{});
    }

    void savedAmountsAndFlagsReadByKind_data() {
        QTest::addColumn<Json>("data");
        QTest::addColumn<std::optional<qint64>>("from");
        QTest::addColumn<std::optional<bool>>("asc");
        const std::optional<qint64> noAmount;
        const std::optional<bool> noFlag;
        QTest::newRow("digits and a boolean") << Json{{"from_amount", "1500"}, {"sort_asc", true}}
                                              << std::optional<qint64>(1500) << std::optional<bool>(true);
        QTest::newRow("empty text") << Json{{"from_amount", ""}, {"sort_asc", false}} << noAmount
                                    << std::optional<bool>(false);
        // The number 12.7 loses its fraction and gives 12, while the text "12.5" in the next row
        // gives none. The missing "sort_asc" reads as no flag, not as false.
        QTest::newRow("a fraction truncated") << Json{{"from_amount", 12.7}} << std::optional<qint64>(12) << noFlag;
        // The text "true" is not a boolean, so it gives no flag here, although debtorjson::isSet
        // would accept it.
        QTest::newRow("decimal text") << Json{{"from_amount", "12.5"}, {"sort_asc", "true"}} << noAmount << noFlag;
        QTest::newRow("null") << Json{{"from_amount", nullptr}, {"sort_asc", 1}} << noAmount << noFlag;
    }
    void savedAmountsAndFlagsReadByKind() {
        QFETCH(Json, data);
        QFETCH(std::optional<qint64>, from);
        QFETCH(std::optional<bool>, asc);
        const std::optional<DebtorFolderFilter> f = DebtorFolderFilter::fromAnswer(Json{{"data", data}});
        // QVERIFY leaves the function on failure, so the dereferences below are reached only with
        // a filter present.
        QVERIFY(f);
        QCOMPARE(f->fromAmount, from);
        QCOMPARE(f->sortAsc, asc);
        // These two checks do not depend on the row: a null or a list under "data" means that no
        // filter is saved.
        QVERIFY(!DebtorFolderFilter::fromAnswer(Json{{"data", nullptr}}));
        QVERIFY(!DebtorFolderFilter::fromAnswer(Json{{"data", Json::array()}}));
    }

    void folderWritesSendTheirBodies() {
        debtorstest::Rig rig;
        DebtorsRepository& repo = folderCallsRepo(rig);
        // The 3 in the path is the shop id, passed as the last argument of the calls below.
        const QString folders = u"api/mobile/shops/3/client-folders"_s;
        rig.service.reply("POST", folders, Reply::json(201, Json{{"data", Json::array()}}));
        // The replies are registered for a path pattern with {id}, but the requests are looked up
        // later by the real path, such as one ending in /9.
        rig.service.reply("PUT", folders + u"/{id}"_s, Reply::json(200, Json{{"data", Json::array()}}));
        rig.service.reply("POST", folders + u"/reorder"_s, Reply::json(200, Json::object()));
        rig.service.reply("POST", folders + u"/{id}/clients"_s, Reply::json(200, Json::object()));
        rig.service.reply("DELETE", folders + u"/{id}/clients"_s, Reply::json(200, Json::object()));

        QVERIFY(rig.run(repo.createFolder(u"  Doimiy "_s, std::nullopt, u"#17B26A"_s, 3))->isSuccess());
        // The body shows two rules at once: the name is trimmed, and an icon that was not given
        // leaves its key out instead of sending null. The parentheses around Json{...} protect its
        // commas from the macro.
        QVERIFY(lastBody(rig, "POST", folders) == (Json{{"name", "Doimiy"}, {"color", "#17B26A"}}));
        QVERIFY(rig.run(repo.updateFolder(9, u"VIP"_s, u"⭐"_s, std::nullopt, 3))->isSuccess());
        QVERIFY(lastBody(rig, "PUT", folders + u"/9"_s) == (Json{{"name", "VIP"}, {"icon", "⭐"}}));
        QVERIFY(rig.run(repo.reorderFolders({5, 6, 4}, 3))->isSuccess());
        // The ids must arrive in the order they were given, since that order is the content of the
        // request.
        QVERIFY(lastBody(rig, "POST", folders + u"/reorder"_s) == (Json{{"folder_ids", {5, 6, 4}}}));
        QVERIFY(rig.run(repo.addClientsToFolder({11, 12}, 4, 3))->isSuccess());
        QVERIFY(lastBody(rig, "POST", folders + u"/4/clients"_s) == (Json{{"client_ids", {11, 12}}}));
        // The ids of a removal travel in the DELETE's body.
        QVERIFY(rig.run(repo.removeClientsFromFolder({11}, 4, 3))->isSuccess());
        QVERIFY(lastBody(rig, "DELETE", folders + u"/4/clients"_s) == (Json{{"client_ids", Json::array({11})}}));
    }

    void theSavedFilterIsAskedAndWrittenWhole() {
        debtorstest::Rig rig;
        DebtorsRepository& repo = folderCallsRepo(rig);
        const QString path = u"api/mobile/shops/3/client-folder-filter"_s;
        rig.service.reply("GET", path, Reply::json(200, Json{{"data", nullptr}}));
        rig.service.reply("POST", path, Reply::json(200, Json::object()));

        const auto none = rig.run(repo.folderFilter(std::nullopt, 3));
        // A null "data" is a successful call with an empty result, not a failure, so the success
        // and the missing filter are checked separately.
        QVERIFY(none && none->isSuccess() && !none->data());
        // Without a folder the "folder_id" parameter is left out altogether; with folder 8 it is
        // sent as the text "8".
        QVERIFY(rig.lastQuery(path).isEmpty());
        (void)rig.run(repo.folderFilter(8, 3));
        QCOMPARE(rig.lastQuery(path), (QList<QPair<QString, QString>>{{u"folder_id"_s, u"8"_s}}));

        // Three of the seven fields are set and the rest keep their defaults, which must still
        // appear in the body.
        DebtorFolderFilterSave save;
        save.sortValue = u"Oxirgi qarzdorlar"_s;
        save.sortKey = u"amount"_s;
        save.toAmount = u"500"_s;
        QVERIFY(rig.run(repo.saveFolderFilter(save, 3))->isSuccess());
        const std::string sent = lastBody(rig, "POST", path).dump();
        // Comparing the dumped text pins the order of the keys as well as their values. It also
        // shows the unset folder as null and the unset amount as "", neither of them dropped.
        QCOMPARE(QString::fromStdString(sent),
                 QStringLiteral(
                     "{\"folder_id\":null,\"sort_value\":\"Oxirgi qarzdorlar\",\"sort_key\":\"amount\","
                     "\"sort_asc\":false,\"from_amount\":\"\",\"to_amount\":\"500\",\"is_contacts_mode\":false}"));
    }

    void theFileComesWithoutTheTokenAndFailuresMap() {
        debtorstest::Rig rig;
        DebtorsRepository& repo = folderCallsRepo(rig);
        QTemporaryDir dir;
        rig.service.reply(
            "GET", u"files/export.xlsx"_s,
            Reply::text(200, "PK-sheet", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"));
        rig.service.reply("GET", u"files/gone.xlsx"_s, Reply::json(404, Json{{"message", "Gone"}}));
        const QString target = dir.filePath(u"list.xlsx"_s);
        // The link is passed as an absolute address, built from the test service's base, and the
        // call answers with the path it wrote to.
        const auto saved = rig.run(repo.download(target, rig.service.baseUrl() + u"files/export.xlsx"_s));
        QVERIFY(saved && saved->isSuccess());
        QCOMPARE(saved->data(), target);
        // Declared after dir and so destroyed before it, which closes the file before the
        // temporary directory is removed.
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("PK-sheet"));
        const std::optional<testkit::Request> sent = rig.service.lastRequest("GET", u"files/export.xlsx"_s);
        // A download link must be fetched without the session's Authorization header, so the token
        // does not travel to whatever host the link names.
        QVERIFY(sent && !sent->hasHeader("Authorization"));

        const auto gone =
            rig.run(repo.download(dir.filePath(u"gone.xlsx"_s), rig.service.baseUrl() + u"files/gone.xlsx"_s));
        QVERIFY(gone && gone->isFailure());
        // The HTTP status survives into the failure, so a caller can tell a file that is gone from
        // other errors.
        QCOMPARE(gone->failure().statusCode, std::optional<int>(404));
    }
};

BEXLORA_TEST(DebtorFolderCallsTest)
#include "debtor_folder_calls_test.moc"
