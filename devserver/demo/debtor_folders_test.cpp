/*
 * Runs the demo debtor-folder routes over a live local server and checks them from the client's
 * side. One test polls an export until it can be downloaded, the other saves a list filter and
 * reads it back. Each test builds its own rig, so exports and filters never carry over between
 * them.
 */
#include "devserver/demo/debtor_folders.h"

#include "devserver/demo/demo_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::DemoAnswer;
using demotest::LedgerRig;

namespace {

struct FolderExtrasRig : LedgerRig {
    // The kit is only needed while routes are being added and ends with this constructor; the
    // tests go on using the server itself.
    FolderExtrasRig() {
        devserver::DemoKit kit(server, world);
        devserver::installDemoDebtorFolders(kit);
    }
    // The bytes of a plain GET without the token.
    QByteArray fetch(const QString& url) {
        QNetworkReply* reply = nam.get(QNetworkRequest{QUrl(url)});
        testkit::waitFor([reply] { return reply->isFinished(); });
        // An answer other than 200 becomes an empty array, so a refused download fails the checks
        // on the workbook's content.
        const QByteArray bytes =
            reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200 ? reply->readAll() : QByteArray();
        reply->deleteLater();
        return bytes;
    }
    QNetworkAccessManager nam;
};

const QString demoShopExports = u"api/mobile/shops/1/exports"_s;
const QString demoSavedFilter = u"api/mobile/shops/1/client-folder-filter"_s;

}  // namespace

class DemoDebtorFoldersTest : public QObject {
    Q_OBJECT
private slots:
    void anExportIsBuiltThenServedAsAWorkbookWithoutTheToken() {
        FolderExtrasRig rig;
        rig.plantClient(u"Sinov Anvar"_s, u"+998901112201"_s);
        const DemoAnswer created = rig.send("POST", demoShopExports);
        QCOMPARE(created.status, 202);
        QVERIFY(created.body["export_id"].is_string());
        const QString id = QString::fromStdString(created.body["export_id"].get<std::string>());
        QVERIFY(rig.get(demoShopExports).body["data"][0]["status"] == Json("processing"));

        const QString status = u"api/mobile/shops/exports/"_s + id;
        // The first two status requests still say processing with a null address, and the third
        // one says completed.
        for (int poll = 0; poll < 2; ++poll) {
            const DemoAnswer a = rig.get(status);
            QVERIFY(a.body["data"]["status"] == Json("processing"));
            QVERIFY(a.body["data"]["download_url"].is_null());
        }
        const DemoAnswer ready = rig.get(status);
        QVERIFY(ready.body["data"]["status"] == Json("completed"));
        const QString url = QString::fromStdString(ready.body["data"]["download_url"].get<std::string>());
        QVERIFY(url.startsWith(rig.server.baseUrl()));
        QVERIFY(url.endsWith(u".xlsx"_s));
        const QByteArray workbook = rig.fetch(url);
        // An xlsx file is a zip archive, which starts with PK and keeps entry names as plain text.
        // Finding the client's name in the raw bytes also relies on the sheet being stored
        // uncompressed.
        QVERIFY(workbook.startsWith("PK"));
        QVERIFY(workbook.contains("xl/worksheets/sheet1.xml"));
        QVERIFY(workbook.contains("Sinov Anvar"));
        QVERIFY(rig.get(demoShopExports).body["data"][0]["status"] == Json("completed"));

        const DemoAnswer unknown = rig.get(u"api/mobile/shops/exports/999"_s);
        QCOMPARE(unknown.status, 404);
        QVERIFY(unknown.body["message"].is_string());
    }

    void aSavedFilterComesBackAsWrittenPerFolder() {
        FolderExtrasRig rig;
        // With nothing saved yet the answer is null data, not an error.
        QVERIFY(rig.get(demoSavedFilter).body["data"].is_null());
        const Json filter = {{"folder_id", nullptr},     {"sort_value", "Eski qarzdorlar"},
                             {"sort_key", ""},           {"sort_asc", true},
                             {"from_amount", "100"},     {"to_amount", ""},
                             {"is_contacts_mode", false}};
        QCOMPARE(rig.send("POST", demoSavedFilter, filter).status, 200);
        QVERIFY(rig.get(demoSavedFilter).body["data"] == filter);
        // A filter saved with a null folder_id belongs to the list without a folder, so folder 1
        // still has none.
        QVERIFY(rig.get(demoSavedFilter + u"?folder_id=1"_s).body["data"].is_null());

        Json partial = filter;
        // A body that lacks a field is refused whole instead of being filled with a default.
        partial.erase("sort_asc");
        QCOMPARE(rig.send("POST", demoSavedFilter, partial).status, 422);
        Json elsewhere = filter;
        elsewhere["folder_id"] = 999;
        QCOMPARE(rig.send("POST", demoSavedFilter, elsewhere).status, 404);
    }
};

BEXLORA_TEST(DemoDebtorFoldersTest)
#include "debtor_folders_test.moc"
