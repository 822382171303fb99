/*
 * Drives the supplier record writes through a scripted service and checks both sides of them: the
 * requests that go out and the providers that load again. Each test builds its own rig, signs in
 * and lays down the common replies, then selects shop 3 or leaves the shop out to see the save
 * stop. Later replies for a route take the place of the common ones, which is how a refusal or an
 * empty shop list is staged. The last test needs no service: it compares a sent record with
 * history rows directly and takes it through JSON and back.
 */
#include "features/suppliers/supplier_record_writes.h"

#include "core/session/session.h"
#include "core/state/container.h"
#include "features/suppliers/data/supplier_models.h"
#include "features/suppliers/suppliers_controller.h"
#include "features/suppliers/suppliers_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using supplierstest::Reply;

namespace {
// Replies and counts are keyed by these templates, while a recorded request's path holds the real
// numbers, such as shops/3.
const QString recordWritesIncome = u"api/mobile/shops/{shop}/supplier-transactions/income"_s;
const QString recordWritesExpense = u"api/mobile/shops/{shop}/supplier-transactions/expense"_s;
const QString recordWritesDetail = u"api/mobile/shops/{shop}/suppliers/{id}"_s;
const QString recordWritesSummary = u"api/mobile/shops/{shop}/supplier-transactions/summary"_s;

// Bodies are compared as text, so the order of the keys and the quotes around the values count as
// well.
QString recordWritesDump(const Json& j) { return QString::fromStdString(j.dump()); }

// Shop 3 selected; detail and summaries answered, both records accepted.
void recordWritesScript(supplierstest::Rig& rig) {
    rig.service.reply("GET", u"api/mobile/shops/{shop}"_s, Reply::json(200, Json{{"data", {{"id", 3}}}}));
    rig.service.reply("GET", u"api/mobile/shops/user-shops"_s,
                      Reply::json(200, Json{{"data", {{{"id", 3}, {"name", "Bir"}}}}}));
    // The answer takes its id from the route, so suppliers 7 and 9 would each get a detail of
    // their own.
    rig.service.handle("GET", recordWritesDetail, [](const testkit::Request& r) {
        return Reply::json(200, Json{{"data", {{"id", r.params.value(u"id"_s).toInt()}}}});
    });
    rig.service.reply("GET", recordWritesSummary, Reply::json(200, Json{{"balance", -10}}));
    rig.service.reply("POST", recordWritesIncome, Reply::json(200, Json{{"data", {{"id", 1}}}}));
    rig.service.reply("POST", recordWritesExpense, Reply::json(200, Json{{"data", {{"id", 2}}}}));
}

// Counts the summary requests of one supplier. The service's own count goes by route, and the
// summary route is the same for all suppliers; only the supplier_id in the query tells 7 from 9.
int recordWritesSummaries(const supplierstest::Rig& rig, const QString& supplier) {
    int n = 0;
    for (const auto& r : rig.service.requests())
        if (r.method == "GET" && r.path.endsWith(u"/summary") && r.query.queryItemValue(u"supplier_id"_s) == supplier)
            ++n;
    return n;
}
}  // namespace

class SupplierRecordWritesTest : public QObject {
    Q_OBJECT
private slots:
    // Every value goes as text; an income carries no payment method even when one was given,
    // an expense carries it with the attachments and the note.
    void bodiesAsSent_data() {
        QTest::addColumn<bool>("income");
        QTest::addColumn<QString>("description");
        QTest::addColumn<std::optional<qint64>>("imageId");
        QTest::addColumn<QString>("body");
        // With no note and no attachments their keys are left out of the body, not sent empty. The
        // amount 1500 goes as "1500.0", the text of a double.
        QTest::newRow("income") << true << QString() << std::optional<qint64>()
                                << uR"({"supplier_id":"7","currency_id":"1","amount":"1500.0"})"_s;
        // The ids 31 and 5 are those of uploads made earlier; the record only refers to them, also
        // as text.
        QTest::newRow("expense")
            << false << u"un"_s << std::optional<qint64>(31)
            << uR"({"supplier_id":"7","currency_id":"1","amount":"1500.0","payment_method":"karta",)"
               uR"("description":"un","image_id":"31","voice_id":"5"})"_s;
    }
    void bodiesAsSent() {
        QFETCH(bool, income);
        QFETCH(QString, description);
        QFETCH(std::optional<qint64>, imageId);
        QFETCH(QString, body);
        supplierstest::Rig rig;
        rig.signIn();
        recordWritesScript(rig);
        rig.selectShop(3);
        const auto result =
            rig.run(saveSupplierRecord(rig.container(), {.supplierId = 7,
                                                         .income = income,
                                                         .currencyId = 1,
                                                         .amount = 1500,
                                                         .paymentMethod = u"karta"_s,
                                                         .description = description,
                                                         .imageId = imageId,
                                                         .voiceId = income ? std::nullopt : std::optional<qint64>(5)}));
        QCOMPARE(result->outcome, SupplierRecordOutcome::saved);
        const auto sent = rig.service.lastRequest("POST", income ? recordWritesIncome : recordWritesExpense);
        // Guards the dereferences below: there is no last request when the save went to the other
        // kind's route.
        QVERIFY(sent);
        QCOMPARE(sent->path, income ? u"api/mobile/shops/3/supplier-transactions/income"_s
                                    : u"api/mobile/shops/3/supplier-transactions/expense"_s);
        QCOMPARE(recordWritesDump(sent->json()), body);
    }

    // A save switches the supplier's pages to its currency and reloads the supplier's detail and
    // every summary, another supplier's too; a refused one changes nothing and says why.
    void aSaveSwitchesTheCurrencyAndReloads() {
        supplierstest::Rig rig;
        rig.signIn();
        recordWritesScript(rig);
        rig.selectShop(3);
        ProviderContainer& c = rig.container();
        // The four subscriptions live to the end of the test. Without a listener the chosen
        // currency could be dropped between the save and the read, and an invalidated provider
        // would have nobody to load again for.
        Subscription currency = c.listen(supplierSelectedCurrencyProvider(7), [] {});
        Subscription detail = c.listen(supplierDetailProvider(7), [] {});
        // The key is the currency first, then the supplier: {2, 7} is supplier 7 in currency 2.
        Subscription own = c.listen(supplierSummaryProvider(SupplierCurrencyKey{2, 7}), [] {});
        Subscription other = c.listen(supplierSummaryProvider(SupplierCurrencyKey{2, 9}), [] {});
        (void)rig.tc->waitForSettled(supplierDetailProvider(7));
        (void)rig.tc->waitForSettled(supplierSummaryProvider(SupplierCurrencyKey{2, 9}));
        // Taken once the first loads have settled, so that the checks below count only what the
        // saves cause.
        const qsizetype details = rig.service.count("GET", recordWritesDetail);
        const int others = recordWritesSummaries(rig, u"9"_s);

        rig.service.reply("POST", recordWritesExpense, Reply::json(422, Json{{"message", "Summa katta"}}));
        // Has to stand before the save. It also makes the test fail if the refusal is not logged.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: "_s));
        const auto refused =
            rig.run(saveSupplierRecord(c, {.supplierId = 7, .income = false, .currencyId = 4, .amount = 5}));
        QCOMPARE(refused->outcome, SupplierRecordOutcome::failed);
        QCOMPARE(refused->failure->message, u"Summa katta"_s);
        // Lets pending work run out first; a reload started by the refusal would otherwise come
        // too late for the count below.
        rig.tc->settle();
        // No currency was chosen before the refused save, so none may be chosen after it, although
        // the record named currency 4.
        QCOMPARE(c.read(supplierSelectedCurrencyProvider(7)), std::nullopt);
        QCOMPARE(rig.service.count("GET", recordWritesDetail), details);

        rig.service.reply("POST", recordWritesExpense, Reply::json(200, Json{{"data", {{"id", 2}}}}));
        const auto saved =
            rig.run(saveSupplierRecord(c, {.supplierId = 7, .income = false, .currencyId = 4, .amount = 5}));
        QCOMPARE(saved->outcome, SupplierRecordOutcome::saved);
        QCOMPARE(c.read(supplierSelectedCurrencyProvider(7)), std::optional<qint64>(4));
        (void)rig.tc->waitForSettled(supplierDetailProvider(7));
        (void)rig.tc->waitForSettled(supplierSummaryProvider(SupplierCurrencyKey{2, 9}));
        // Exactly one more: a save that reloads the detail twice fails here just as one that does
        // not reload it.
        QCOMPARE(rig.service.count("GET", recordWritesDetail), details + 1);
        // The record was supplier 7's in currency 4, and this summary is supplier 9's in currency
        // 2. That it loads again shows the reload is narrowed neither by supplier nor by currency.
        QCOMPARE(recordWritesSummaries(rig, u"9"_s), others + 1);
    }

    // An empty shop list, with no shop picked by hand, leaves none selected. The income route
    // would still answer 200, so the count of 0 shows that the save stopped before sending and was
    // not turned down by the service.
    void withoutAShopNothingIsSent() {
        supplierstest::Rig rig;
        rig.signIn();
        recordWritesScript(rig);
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s, Reply::json(200, Json{{"data", Json::array()}}));
        const auto result = rig.run(
            saveSupplierRecord(rig.container(), {.supplierId = 7, .income = true, .currencyId = 1, .amount = 5}));
        QCOMPARE(result->outcome, SupplierRecordOutcome::noShop);
        QCOMPARE(rig.service.count("POST", recordWritesIncome), 0);
    }

    // The photo's model follows the kind; the voice goes with the signed-in user's id.
    void uploadsNameTheKindAndTheUser() {
        supplierstest::Rig rig;
        rig.signIn();
        recordWritesScript(rig);
        rig.selectShop(3);
        QTemporaryDir dir;
        const QString photo = dir.filePath(u"chek.jpg"_s);
        QFile file(photo);
        // The content is no real picture, and the same file goes up as the voice note further
        // down: the test looks only at the form's fields and the answers.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("JPEG") == 4);
        // Closing writes the buffered bytes out; the upload opens the file by its path and would
        // otherwise find it empty.
        file.close();
        rig.service.reply("POST", u"api/mobile/images/upload"_s, Reply::json(200, Json{{"data", {{"image_id", 31}}}}));
        // Both kinds upload the same file and get the same id 31, so the model field is the only
        // thing expected to differ between the two rounds.
        for (const bool income : {true, false}) {
            QCOMPARE(rig.run(uploadSupplierRecordImage(rig.container(), 7, income, photo))->data(), 31);
            const QByteArray form = rig.service.lastRequest("POST", u"api/mobile/images/upload"_s)->body;
            const QByteArray model = income ? "repayment" : "debt";
            // In a multipart form a blank line parts a field's header from its value. Matching
            // through the line break after the value pins all of it: a shop_id of 31 would not
            // pass for 3.
            QVERIFY2(form.contains("name=\"model\"\r\n\r\n" + model + "\r\n"), form.constData());
            QVERIFY(form.contains("name=\"shop_id\"\r\n\r\n3\r\n"));
        }
        rig.service.reply("POST", u"api/mobile/voice/store"_s,
                          Reply::json(200, Json{{"data", {{"id", 5}, {"text", "Un qopi"}}}}));
        const auto voice = rig.run(uploadSupplierRecordVoice(rig.container(), 7, photo));
        QCOMPARE(voice->data().id, 5);
        QCOMPARE(voice->data().text, u"Un qopi"_s);
        // Read from the session, so the check holds for whichever user signIn sets up.
        const QByteArray userId = QByteArray::number(rig.container().read(sessionProvider).id);
        QVERIFY(rig.service.lastRequest("POST", u"api/mobile/voice/store"_s)
                    ->body.contains("name=\"user_id\"\r\n\r\n" + userId + "\r\n"));
    }

    // The check takes a history row for the lost record only when kind, amount and note are the
    // same and it was made since the send (less the clocks' slack); a cancelled row or a sale's
    // does not count. The check's entry reads back as kept.
    void theCheckKnowsTheSentRecord_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("description");
        QTest::addColumn<qint64>("madeAfterSendMs");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<bool>("matches");
        // The record sent in the test is an expense, which the history calls "chiqim", of 1500.5
        // with the note "Naqd". This row agrees in everything and was made one second after the
        // send.
        QTest::newRow("the same") << u"chiqim"_s << 1500.5 << u"Naqd"_s << qint64(1000) << false << true;
        // The slack is 120,000 ms. This row is dated 119,000 ms before the send and still counts;
        // the next one, 121,000 ms before it, does not.
        QTest::newRow("within the slack")
            << u"chiqim"_s << 1500.5 << u"Naqd"_s << -(SupplierRecordSent::clockSlackMs - 1000) << false << true;
        QTest::newRow("before the slack")
            << u"chiqim"_s << 1500.5 << u"Naqd"_s << -(SupplierRecordSent::clockSlackMs + 1000) << false << false;
        // This row and those after it are dated at the very moment of the send and differ from the
        // record in one thing each, so a mismatch can't come from the time.
        QTest::newRow("the other kind") << u"kirim"_s << 1500.5 << u"Naqd"_s << qint64(0) << false << false;
        QTest::newRow("another amount") << u"chiqim"_s << 1500.0 << u"Naqd"_s << qint64(0) << false << false;
        QTest::newRow("another note") << u"chiqim"_s << 1500.5 << u"Karta"_s << qint64(0) << false << false;
        QTest::newRow("cancelled") << u"chiqim"_s << 1500.5 << u"Naqd"_s << qint64(0) << true << false;
    }
    void theCheckKnowsTheSentRecord() {
        QFETCH(QString, type);
        QFETCH(double, amount);
        QFETCH(QString, description);
        QFETCH(qint64, madeAfterSendMs);
        QFETCH(bool, cancelled);
        QFETCH(bool, matches);
        const SupplierRecordSent sent{.shopId = 3,
                                      .supplierId = 7,
                                      .income = false,
                                      .currencyId = 2,
                                      .amount = 1500.5,
                                      .description = u"Naqd"_s,
                                      .sentAtMs = 1'766'000'000'000};
        // Kept in UTC because the text below ends in a literal Z; a local time written that way
        // would be off by the zone's offset, far more than the slack allows.
        const QDateTime made = QDateTime::fromMSecsSinceEpoch(sent.sentAtMs + madeAfterSendMs, Qt::UTC);
        SupplierTransaction row = SupplierTransaction::fromJson(
            Json{{"transaction_id", 9},
                 {"type", type.toStdString()},
                 {"amount", amount},
                 {"description", description.toStdString()},
                 // As the service writes it: six places of fractions.
                 {"created_at", made.toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz'000Z'"_s).toStdString()},
                 {"is_cancelled", cancelled}});
        QCOMPARE(sent.matches(row), matches);

        // The struct has no equality of its own, so the two are compared by their JSON. A field
        // lost on the way back would return to its default and show up there.
        const std::optional<SupplierRecordSent> kept = SupplierRecordSent::fromJson(sent.toJson());
        QVERIFY(kept);
        QCOMPARE(kept->toJson(), sent.toJson());
        // An entry that names only the shop can't be looked for in any history, so it reads as
        // none and not as a record with zeros for the rest.
        QVERIFY(!SupplierRecordSent::fromJson("{\"shop_id\":3}"));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the moc output has to be included below it for
// the test to link.
BEXLORA_TEST(SupplierRecordWritesTest)
#include "supplier_record_writes_test.moc"
