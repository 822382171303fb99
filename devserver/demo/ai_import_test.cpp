/*
 * Drives the demo's AI import over HTTP and checks both the JSON answers and what reaches the
 * ledger and the warehouse. A test sends a file or an image id to the chat, takes the draft id
 * from the review_import action of the answer, then reads, patches and confirms that draft by its
 * own route. Saves and confirmations carry a version, which the tests take from an earlier answer
 * so that the next step is not refused as stale. Time is the rig's clock, moved by hand: after
 * moving it a test reads the draft first, and only then counts the clients or products added.
 */
#include "devserver/demo/ai_import.h"

#include "devserver/demo/ai_support.h"
#include "devserver/demo/demo_test_support.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/sklad.h"
#include "devserver/demo/world.h"
#include "testkit/test_registry.h"

#include <QtNetwork/QHttpMultiPart>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::DemoAnswer;
using demotest::LedgerRig;

namespace {
const QString draftPath = u"api/mobile/ai-support/drafts/42"_s;
const QString photoPath = u"api/mobile/ai-support/drafts/43"_s;

// Anything but a JSON string, null included, becomes an empty QString, so a wrong type shows as a
// failed comparison instead of an exception from get.
QString aiDemoText(const Json& v) { return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString(); }

// Extends the ledger rig with what these tests need besides its get and send: the chat and import
// routes, a multipart upload, and a warehouse the test can look into.
struct AiImportDemoRig : LedgerRig {
    AiImportDemoRig() {
        // The kit lives only as long as this constructor, so nothing installed through it may keep
        // a reference to it.
        devserver::DemoKit kit(server, world);
        devserver::installDemoAiSupport(kit);
        devserver::installDemoAiImport(kit, warehouse);
    }
    // A file sent in the chat as the chat page sends it: uploaded, then asked about.
    DemoAnswer askWithFile(const QString& fileName, const QByteArray& bytes, const char* message = "Mijozlar") {
        // Created without a parent, because the reply that will own it does not exist until the
        // request is posted.
        auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader,
                       u"form-data; name=\"file\"; filename=\"%1\""_s.arg(fileName));
        file.setBody(bytes);
        form->append(file);
        // The route is appended with nothing in between, so baseUrl() has to end with a slash.
        QNetworkRequest request{QUrl(server.baseUrl() + u"api/mobile/ai-support/files"_s)};
        // This request bypasses the rig's send(), so the user's token has to be set by hand.
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        QNetworkReply* reply = nam.post(request, form);
        // Posting does not take ownership of the form, and its parts must live until the upload
        // ends. As a child of the reply it is freed together with it by deleteLater below.
        form->setParent(reply);
        testkit::waitFor([reply] { return reply->isFinished(); });
        const QByteArray text = reply->readAll();
        reply->deleteLater();
        // With exceptions off, text that is no JSON gives a discarded value, which is not an
        // object. The question is then sent with a null file_id, and the caller's own checks show
        // the failure.
        const Json up = Json::parse(text.begin(), text.end(), nullptr, false);
        const Json fileId = up.is_object() ? up["data"]["file_id"] : Json();
        return send("POST", u"api/mobile/ai-support"_s, Json{{"message", message}, {"file_id", fileId}});
    }
    // Takes the first review_import action and turns its numeric draft_id into text, so 43 becomes
    // "43" and can be compared with the id constants. Without such an action the result is empty,
    // which the tests use to check that no draft was offered.
    static QString draftOfAnswer(const DemoAnswer& a) {
        for (const Json& action : a.body["data"]["actions"])
            if (action.value("type", "") == "review_import") return QString::number(action["draft_id"].get<qint64>());
        return {};
    }
    QNetworkAccessManager nam;
    // Member initializers run before the constructor body, so the warehouse exists when the import
    // is installed with it. Both sides share it, which lets a test see the products a confirmation
    // added.
    std::shared_ptr<devserver::DemoWarehouse> warehouse = devserver::makeDemoWarehouse();
    // Returns a count instead of a yes or no, so that an import run twice shows up as 2. The name
    // must be Latin-1 and match exactly.
    int clientsNamed(const char* name) const {
        int n = 0;
        for (const auto& [id, c] : world->ledger.data().clients)
            if (c.name == QLatin1String(name)) ++n;
        return n;
    }
};
}  // namespace

using RigOf = AiImportDemoRig;

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for its namesake. The tests build their own rigs, so they do not depend on the order they run
// in.
class AiImportDemoServiceTest : public QObject {
    Q_OBJECT
private slots:
    void reviewAndConfirm() {
        AiImportDemoRig r;
        const auto first = r.get(draftPath);
        QCOMPARE(first.status, 200);
        QCOMPARE(first.body["data"]["rows"].size(), 4u);
        // The extra parentheses keep the preprocessor from reading the commas inside the braces as
        // separators between macro arguments.
        QVERIFY(first.body["data"]["summary"] == (Json{{"create", 3}, {"update", 0}, {"skip", 0}, {"error", 1}}));
        QCOMPARE(r.get(u"api/mobile/ai-support/drafts/7"_s).status, 404);

        // A stale version is refused; the switch makes the next save a conflict.
        QCOMPARE(r.send("PATCH", draftPath, Json{{"version", 0}}).status, 409);
        const int version = r.get(draftPath).body["data"]["version"].get<int>();
        QCOMPARE(r.send("POST", devserver::demoAiImportSwitchRoute, Json{{"conflict", true}}).status, 200);
        // The version sent here is the current one, so the 409 can come only from the switch.
        QCOMPARE(r.send("PATCH", draftPath, Json{{"version", version}}).status, 409);

        // Read again so that the test does not rely on whether the refused save moved the version.
        // The save below is accepted, which shows that the switch spoils one save and not the ones
        // after it.
        const int now = r.get(draftPath).body["data"]["version"].get<int>();
        const auto saved = r.send(
            "PATCH", draftPath,
            Json{{"version", now},
                 {"rows", {{{"index", 0}, {"fields", {{"phone", "+998901234500"}}}}, {{"index", 2}, {"skip", true}}}},
                 {"include_debts", true}});
        QCOMPARE(saved.status, 200);
        const Json& d = saved.body["data"];
        // One save changes a phone, skips a row and sets an option, yet raises the version by
        // exactly one.
        QCOMPARE(d["version"].get<int>(), now + 1);
        QCOMPARE(d["rows"][0]["fields"]["phone"].get<std::string>(), std::string("+998901234500"));
        QCOMPARE(d["rows"][2]["status"].get<std::string>(), std::string("skip"));
        QVERIFY(d["options"]["include_debts"] == true);

        // A raised price first, then the import; it ends 3 s later with the clients added.
        QCOMPARE(r.send("POST", devserver::demoAiImportSwitchRoute, Json{{"price_change", true}}).status, 200);
        // The ceiling equals the usual price of 1500, so it is too low once the switch has raised
        // the price.
        const Json confirm{{"version", now + 1}, {"request_id", "a"}, {"max_charge", 1500}};
        QCOMPARE(r.send("POST", draftPath + u"/confirm"_s, confirm).status, 402);
        QCOMPARE(r.send("POST", draftPath + u"/confirm"_s, confirm).status, 402);  // still the old price
        // A ceiling of 2000 is enough, so the raised price lies above 1500 and no higher than
        // 2000.
        const Json repriced{{"version", now + 1}, {"request_id", "b"}, {"max_charge", 2000}};
        const auto started = r.send("POST", draftPath + u"/confirm"_s, repriced);
        QCOMPARE(started.status, 200);
        QCOMPARE(started.body["data"]["status"].get<std::string>(), std::string("confirming"));
        // Stops at 2999 of 3000 ms, where the import must still be running and no client added.
        // The single millisecond after it must finish the work, which pins the limit from both
        // sides.
        r.clock.advance(devserver::demoAiImportConfirmMs - 1);
        QCOMPARE(r.get(draftPath).body["data"]["status"].get<std::string>(), std::string("confirming"));
        QCOMPARE(r.clientsNamed("Aziz Karimov"), 0);
        r.clock.advance(1);
        const auto done = r.get(draftPath);
        QCOMPARE(done.body["data"]["status"].get<std::string>(), std::string("done"));
        // The four rows were 3 to create and 1 in error. Skipping one of the three leaves 2
        // created, 1 skipped and 1 failed, and the counts still add up to 4.
        QVERIFY(done.body["data"]["result"]["created"] == 2);
        QVERIFY(done.body["data"]["result"]["skipped"] == 1);
        QVERIFY(done.body["data"]["result"]["failed"] == 1);
        QCOMPARE(r.clientsNamed("Aziz Karimov"), 1);
        QCOMPARE(r.clientsNamed("Bekzod Aliyev"), 0);
        // Read again: nothing is added twice.
        (void)r.get(draftPath);
        QCOMPARE(r.clientsNamed("Aziz Karimov"), 1);
    }

    // The sheet's rows, as read: a phone that is no number is a guess, a row without a name an
    // error, debts kept with their blanks and commas read; debts go to the ledger only when asked.
    void aSpreadsheetSentInTheChatBecomesTheClientsDraft() {
        AiImportDemoRig r;
        const QByteArray csv =
            "Ism,Telefon,Qarz\n"
            "Olim Rahimov,90 123 45 67,1 200 000\n"
            "Sevara Nazarova,+998 93 55,\"350000,5\"\n"
            ",+998977001020,100\n"
            ",,\n"
            "Jasur Tursunov,+998901112233,abc\n";
        const DemoAnswer answer = r.askWithFile(u"qarzdorlar.csv"_s, csv);
        QCOMPARE(answer.status, 200);
        QCOMPARE(RigOf::draftOfAnswer(answer), QString::fromLatin1(devserver::demoAiImportDraftId));
        QVERIFY(aiDemoText(answer.body["data"]["answer"]).contains(u"**4**"_s));

        const Json d = r.get(draftPath).body["data"];
        QCOMPARE(aiDemoText(d["file_name"]), u"qarzdorlar.csv"_s);
        QCOMPARE(aiDemoText(d["target"]), u"clients"_s);
        const Json& rows = d["rows"];
        QCOMPARE(rows.size(), 4u);
        // Nine digits without a country code get +998 in front and lose their blanks: "90 123 45
        // 67" becomes +998901234567.
        QCOMPARE(aiDemoText(rows[0]["fields"]["phone"]), u"+998901234567"_s);
        QVERIFY(rows[0]["fields"]["debt_amount"] == 1200000.0);
        QVERIFY(!rows[0].contains("low_confidence"));
        // "+998 93 55" is too short for a phone. It is kept as typed and marked as a guess, so the
        // user can correct it instead of losing it.
        QVERIFY(rows[1]["low_confidence"] == (Json{"phone"}));
        QCOMPARE(aiDemoText(rows[1]["fields"]["phone"]), u"+998 93 55"_s);
        // The comma is read as the decimal point: "350000,5" gives 350000.5.
        QVERIFY(rows[1]["fields"]["debt_amount"] == 350000.5);
        QCOMPARE(aiDemoText(rows[2]["status"]), u"error"_s);
        QCOMPARE(rows[2]["source_row"].get<int>(), 4);
        QVERIFY(rows[3]["low_confidence"] == (Json{"debt_amount"}));
        QCOMPARE(rows[3]["source_row"].get<int>(), 6);
        // A guessed field does not put a row in error: Sevara and Jasur still count among the
        // three to create. Only the missing name does.
        QVERIFY(d["summary"] == (Json{{"create", 3}, {"update", 0}, {"skip", 0}, {"error", 1}}));

        // The guessed phone fixed (no longer a guess), debts asked for, the odd debt row skipped.
        const auto saved = r.send(
            "PATCH", draftPath,
            Json{{"version", d["version"]},
                 {"rows", {{{"index", 1}, {"fields", {{"phone", "+998935550011"}}}}, {{"index", 3}, {"skip", true}}}},
                 {"include_debts", true}});
        QCOMPARE(saved.status, 200);
        // After the edit the key is there with an empty list, while a row read without guesses has
        // no such key at all, as rows[0] showed above.
        QVERIFY(saved.body["data"]["rows"][1]["low_confidence"] == Json::array());
        const Json confirm{{"version", saved.body["data"]["version"]}, {"request_id", "c"}, {"max_charge", 1500}};
        QCOMPARE(r.send("POST", draftPath + u"/confirm"_s, confirm).status, 200);
        r.clock.advance(devserver::demoAiImportConfirmMs);
        const Json result = r.get(draftPath).body["data"]["result"];
        // Olim and Sevara are created, Jasur was skipped and the nameless row failed. Its error
        // gives the line in the sheet, 4, and not the index 2 that a PATCH would use.
        QVERIFY(result == (Json{{"created", 2},
                                {"updated", 0},
                                {"skipped", 1},
                                {"failed", 1},
                                {"row_errors", {{{"row", 4}, {"message", "Ism ko'rsatilmagan"}}}}}));
        QCOMPARE(r.clientsNamed("Olim Rahimov"), 1);
        qint64 debts = 0;
        for (const auto& [id, e] : r.world->ledger.data().entries)
            if (e.debt && e.note == u"Import"_s) debts += e.amount;
        // The ledger holds amounts in hundredths: 1200000 becomes 120000000 and 350000.5 becomes
        // 35000050. The 100 of the failed row must not be in the sum.
        QCOMPARE(debts, qint64(120000000 + 35000050));
    }

    void whatIsNoSheetIsAnsweredWithoutADraft() {
        AiImportDemoRig r;
        const DemoAnswer answer = r.askWithFile(u"broken.xlsx"_s, "not a workbook");
        // A file that cannot be read is still answered with 200: the chat replies, but offers no
        // draft and charges nothing.
        QCOMPARE(answer.status, 200);
        QCOMPARE(RigOf::draftOfAnswer(answer), QString());
        QVERIFY(answer.body["data"]["charges"].empty());
        // The draft waiting before is left as it was.
        QCOMPARE(aiDemoText(r.get(draftPath).body["data"]["file_name"]), u"mijozlar.xlsx"_s);
    }

    // A product import goes to the products draft when a photo comes with it, as an image or
    // picked among files; without one the user is asked for it, and the clients draft is never
    // offered instead.
    void aProductImportGoesToTheProductsDraft_data() {
        QTest::addColumn<QString>("attached");  // "image", a file name, or none
        QTest::addColumn<QString>("draft");
        const QString products = QString::fromLatin1(devserver::demoAiImportPhotoDraftId);
        QTest::newRow("image") << u"image"_s << products;
        // The bytes sent are only a run of the letter x and the part has no content type, so just
        // the name can mark it as a picture. Its extension is in capitals on purpose of the case.
        QTest::newRow("photo as a file") << u"polka.JPG"_s << products;
        QTest::newRow("no photo") << QString() << QString();
    }
    void aProductImportGoesToTheProductsDraft() {
        QFETCH(QString, attached);
        QFETCH(QString, draft);
        AiImportDemoRig r;
        // The same question goes with all three rows, so only what is attached can change the
        // draft offered.
        const char* question = "Shu rasmdagi mahsulotlarni import qil";
        const DemoAnswer answer =
            attached == u"image"
                ? r.send("POST", u"api/mobile/ai-support"_s, Json{{"message", question}, {"image_id", 5}})
            : attached.isEmpty() ? r.send("POST", u"api/mobile/ai-support"_s, Json{{"message", question}})
                                 : r.askWithFile(attached, QByteArray(20'000, 'x'), question);
        QCOMPARE(answer.status, 200);
        QCOMPARE(RigOf::draftOfAnswer(answer), draft);
        QVERIFY(answer.body["data"]["charges"].empty());
        if (!draft.isEmpty()) QCOMPARE(aiDemoText(r.get(photoPath).body["data"]["target"]), u"products"_s);
    }

    // The drafts outlive a restart as they were left, the work running in them too: an import
    // confirmed before it ends after, once, and the next sheet goes on from the kept version.
    void theDraftsOutliveARestart() {
        AiImportDemoRig r;
        QCOMPARE(r.askWithFile(u"qarzdorlar.csv"_s, "Ism,Telefon\nOlim Rahimov,901234567\nSevara Nazarova,935550011\n")
                     .status,
                 200);
        const Json sheet = r.get(draftPath).body["data"];
        const auto skipped =
            r.send("PATCH", draftPath, Json{{"version", sheet["version"]}, {"rows", {{{"index", 1}, {"skip", true}}}}});
        QCOMPARE(skipped.status, 200);
        const Json confirm{{"version", skipped.body["data"]["version"]}, {"request_id", "k"}, {"max_charge", 1500}};
        QCOMPARE(r.send("POST", draftPath + u"/confirm"_s, confirm).status, 200);
        QCOMPARE(r.send("POST", u"api/mobile/ai-support"_s, Json{{"message", "Rasm"}, {"image_id", 5}}).status, 200);
        const Json photo = r.get(photoPath).body["data"];

        // A second rig stands for the server after the restart. It takes over the state of the
        // first while the confirmation is still running and the photo waits to be read.
        AiImportDemoRig again;
        again.restoreFrom(r);
        QVERIFY(again.get(photoPath).body["data"] == photo);
        const Json kept = again.get(draftPath).body["data"];
        QCOMPARE(aiDemoText(kept["status"]), u"confirming"_s);
        QCOMPARE(aiDemoText(kept["file_name"]), u"qarzdorlar.csv"_s);
        QCOMPARE(again.clientsNamed("Olim Rahimov"), 0);
        // The first rig's clock was never moved, so the whole confirmation time still has to pass
        // here.
        again.clock.advance(devserver::demoAiImportConfirmMs);
        QCOMPARE(aiDemoText(again.get(draftPath).body["data"]["status"]), u"done"_s);
        // A read gathers no parts for the world's file: what it finished is kept at once, so that a
        // restart does not import the rows again.
        QVERIFY(again.world->kept.value(u"ai_import_drafts"_s).contains("\"done\""));
        (void)again.get(draftPath);
        QCOMPARE(again.clientsNamed("Olim Rahimov"), 1);
        // The skip was saved before the restart and must still hold when the import ends after it.
        QCOMPARE(again.clientsNamed("Sevara Nazarova"), 0);
        QCOMPARE(again.askWithFile(u"yana.csv"_s, "Ism\nJasur\n").status, 200);
        // kept was read while the import was running, so finishing it did not raise the version
        // and the new sheet raised it by one. Had the count started over, a version held from the
        // old sheet could match the new one.
        QCOMPARE(again.get(draftPath).body["data"]["version"].get<int>(), kept["version"].get<int>() + 1);
    }

    // A photo: a products draft that is read only for its price, in 4 s, once per request.
    void aPhotoIsReadIntoProductsForItsPrice() {
        AiImportDemoRig r;
        const DemoAnswer answer =
            r.send("POST", u"api/mobile/ai-support"_s, Json{{"message", "Rasm"}, {"image_id", 5}});
        QCOMPARE(RigOf::draftOfAnswer(answer), QString::fromLatin1(devserver::demoAiImportPhotoDraftId));
        const Json d = r.get(photoPath).body["data"];
        QCOMPARE(aiDemoText(d["status"]), u"needs_extraction"_s);
        QCOMPARE(aiDemoText(d["target"]), u"products"_s);
        QVERIFY(d["quote"]["amount"] == devserver::demoAiImportPrice);

        const QString extract = photoPath + u"/extract"_s;
        // A ceiling of 1000 is below the price of 1500. The same request id is accepted right
        // after with 1500, so a refused request does not use up its id.
        QCOMPARE(r.send("POST", extract, Json{{"request_id", "x"}, {"max_charge", 1000}}).status, 402);
        const auto started = r.send("POST", extract, Json{{"request_id", "x"}, {"max_charge", 1500}});
        QCOMPARE(started.status, 200);
        QCOMPARE(aiDemoText(started.body["data"]["status"]), u"extracting"_s);
        r.clock.advance(devserver::demoAiImportExtractMs - 1);
        QCOMPARE(aiDemoText(r.get(photoPath).body["data"]["status"]), u"extracting"_s);
        // Sent again, the same request is the running one; another one is refused.
        QCOMPARE(r.send("POST", extract, Json{{"request_id", "x"}, {"max_charge", 1500}}).status, 200);
        QCOMPARE(r.send("POST", extract, Json{{"request_id", "y"}, {"max_charge", 1500}}).status, 409);
        r.clock.advance(1);
        const Json read = r.get(photoPath).body["data"];
        QCOMPARE(aiDemoText(read["status"]), u"ready"_s);
        QCOMPARE(read["rows"].size(), 4u);
        QVERIFY(read["rows"][1]["low_confidence"] == (Json{"sale_price"}));
        QVERIFY(read["summary"] == (Json{{"create", 3}, {"update", 0}, {"skip", 0}, {"error", 1}}));
        // d was read before the extraction, so starting and finishing it together raise the
        // version by one.
        QVERIFY(read["version"] == d["version"].get<int>() + 1);
        // The spreadsheet's draft is another one.
        QCOMPARE(aiDemoText(r.get(draftPath).body["data"]["target"]), u"clients"_s);

        // Confirmed, the rows to create become the shop's products at their sale prices.
        const Json confirm{{"version", read["version"]}, {"request_id", "p"}, {"max_charge", 1500}};
        QCOMPARE(r.send("POST", photoPath + u"/confirm"_s, confirm).status, 200);
        r.clock.advance(devserver::demoAiImportConfirmMs);
        QVERIFY(r.get(photoPath).body["data"]["result"]["created"] == 3);
        (void)r.get(photoPath);
        // Prices and names come from two separate lists, joined here by product id. Keeping only
        // the three imported names leaves out whatever else the shop sells, and a product added
        // twice would appear twice and fail the comparison.
        QStringList made;
        for (const devserver::DemoSaleProduct& p :
             devserver::demoSaleProducts(*r.warehouse, devserver::demoOwnedShopId))
            for (const auto& [id, name] : devserver::demoProductNames(*r.warehouse, devserver::demoOwnedShopId))
                if (id == p.id && (name == u"Ko'k choy 100 g" || name == u"Shakar 1 kg" || name == u"Un 2 kg"))
                    made << name + u' ' + p.price + u' ' + QString::number(p.currencyId);
        // Each entry is name, price and currency id: "Un 2 kg 21000 1" is the product "Un 2 kg" at
        // 21000 in currency 1. The order is that of demoSaleProducts, so the comparison depends on
        // it too.
        QCOMPARE(made, (QStringList{u"Ko'k choy 100 g 25000 1"_s, u"Shakar 1 kg 14000 1"_s, u"Un 2 kg 21000 1"_s}));
    }
};

// A Q_OBJECT class defined in a .cpp needs its moc output included after the class, which is why
// the include below stands at the end.
BEXLORA_TEST(AiImportDemoServiceTest)
#include "ai_import_test.moc"
