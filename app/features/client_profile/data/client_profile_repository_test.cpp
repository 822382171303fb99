/*
 * Pins down the requests that the client page's repository sends and how it reads the answers,
 * using a test service that gives prepared replies and records what reaches it. A networked test
 * registers a reply for a method and path, runs a repository coroutine through the rig, then
 * inspects the ApiResult or the recorded request. The reply has to be registered before the call
 * that needs it. Bodies are compared as exact JSON text, so key order, number form and the
 * difference between a null and a missing key are part of the contract. The debts/store body is
 * also built and compared directly, without a request.
 */
#include "features/client_profile/data/client_profile_repository.h"

#include "features/client_profile/client_profile_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using testkit::Reply;

namespace {
// The ids are baked into these paths: 7 is the client and 5 the shop. A test that uses them must
// pass the same ids to the repository, or its request goes to a path with no reply registered
// here.
const QString historyPath = u"api/mobile/clients/history/7"_s;
const QString debtStorePath = u"api/mobile/debts/store/5"_s;
const QString smsActionsPath = u"api/mobile/sms/client/7/actions"_s;

// The body as the service received it, keys in the order sent.
std::string sentBody(profiletest::Rig& rig, QByteArrayView method, const QString& path) {
    // Comparing the dumped text rather than parsed JSON is what makes key order count. It also
    // keeps 2500.0 apart from 2500, and a key sent as null apart from a key left out.
    return rig.lastBody(method, path).dump();
}
}  // namespace

// Qt Test runs the private slots as tests, and a slot named like another plus _data supplies that
// one's rows. Tests that talk to the service build their own Rig, so replies and request counts do
// not carry over from one to the next.
class ClientProfileRequestsTest : public QObject {
    Q_OBJECT
private slots:
    // The page number travels in the query while the rest of the filter is the JSON body. An empty
    // date goes out as an empty string and an absent currency as null, so the four body keys are
    // present even for a default query.
    void historySendsItsFilterInTheBodyOfItsGet() {
        profiletest::Rig rig;
        rig.answer("GET", historyPath,
                   Json{{"data", Json::array({{{"type", "debt"}, {"amount", 2500.0}}})},
                        {"meta", {{"current_page", 2}, {"last_page", 3}}}});
        HistoryQuery query;
        query.page = 2;
        const ApiResult<HistoryPage> page = rig.call(rig.repository().history(profiletest::clientId, query));
        QVERIFY(page.isSuccess());
        QCOMPARE(page.data().paginator.currentPage, 2);
        // The amount is kept as text in the form the JSON number had: 2500.0 reads as "2500.0",
        // with its fraction.
        QCOMPARE(page.data().items[0].amount, std::optional(u"2500.0"_s));
        const testkit::Request sent = *rig.service.lastRequest("GET", historyPath);
        QCOMPARE(sent.query.toString(), u"page=2"_s);
        QCOMPARE(sent.json().dump(),
                 std::string(R"({"is_cancelled":false,"from_date":"","to_date":"","currency_id":null})"));

        // Starting from a fresh query drops page 2 from the first half, so that just the fields
        // set below differ from the defaults. The to_date left unset still goes out as "".
        query = {};
        query.cancelled = true;
        query.fromDate = u"2024-01-01"_s;
        query.currencyId = 2;
        query.typeFilter = u"expense"_s;  // applied by the view, never sent
        QVERIFY(rig.call(rig.repository().history(profiletest::clientId, query)).isSuccess());
        QCOMPARE(sentBody(rig, "GET", historyPath),
                 std::string(R"({"is_cancelled":true,"from_date":"2024-01-01","to_date":"","currency_id":2})"));
    }

    // Covers the client page's form of the debt body, where the deadline stands ahead of the
    // client and the description ahead of the currency.
    void addDebtSendsImagesAsAListAndTheFirstAlone() {
        profiletest::Rig rig;
        rig.answer("POST", debtStorePath, Json{{"message", "ok"}});
        // Filled by position in declaration order: amount, client, client's own shop (none),
        // currency, deadline, description, images, shop, voice. A field added in the middle of
        // NewDebt would shift these values. Shop 5 shows up in the path and not in the expected
        // body.
        NewDebt debt{2500.0, 7, std::nullopt, 1, u"2024-06-01"_s, u"Non"_s, {31, 32, 33}, 5, 90};
        QVERIFY(rig.call(rig.repository().addDebt(debt)).isSuccess());
        QCOMPARE(sentBody(rig, "POST", debtStorePath),
                 std::string(R"({"base_amount":2500.0,"deadline":"2024-06-01","client_id":7,"description":"Non",)"
                             R"("currency_id":1,"image_ids":[31,32,33],"image_id":31,"voice_id":90})"));

        // With no images both image keys disappear, rather than image_ids going out as []. The
        // cleared deadline behaves differently: the page form still sends it as "". The client's
        // own shop comes last.
        debt.imageIds.clear();
        debt.voiceId.reset();
        debt.clientShopId = 12;
        debt.deadline.clear();
        QVERIFY(rig.call(rig.repository().addDebt(debt)).isSuccess());
        QCOMPARE(sentBody(rig, "POST", debtStorePath),
                 std::string(R"({"base_amount":2500.0,"deadline":"","client_id":7,"description":"Non",)"
                             R"("currency_id":1,"client_shop_id":12})"));
    }

    // The one body of the endpoint, in the forms the quick dialog and a sale send.
    void debtStoreBodyKeepsEachFormsOrder_data() {
        // The form number selects which fields the test sets: 0 and 1 are the quick dialog, 2 and
        // 3 a sale. The second column is the complete body expected, character for character.
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("sent");
        QTest::newRow("quick, bare") << 0 << uR"({"base_amount":1500.5,"client_id":7,"currency_id":1})"_s;
        // The quick dialog sends its single image as image_id with no image_ids list, and its
        // description follows the currency. In the bare row above, the empty description is left
        // out altogether.
        QTest::newRow("quick, with files")
            << 1
            << uR"({"base_amount":1500.5,"client_id":7,"currency_id":1,"description":"Non","image_id":8,"voice_id":9})"_s;
        QTest::newRow("sale paid at once")
            << 2
            << uR"({"base_amount":900.0,"client_id":7,"currency_id":2,"sales_calc_list_id":11,"description":"Non",)"
               uR"("deadline":"2024-06-01","payment_type":"cash","paid_amount":400.0})"_s;
        // A sale in parts has amounts in place of a base amount and names no client here. The
        // payment's missing paid amount is sent as null, since the payment type is given and the
        // two keys go together.
        QTest::newRow("sale in parts")
            << 3
            << uR"({"amounts":[{"amount":5}],"payments":[],"currency_id":2,"payment_type":"card","paid_amount":null})"_s;
    }
    void debtStoreBodyKeepsEachFormsOrder() {
        QFETCH(int, form);
        QFETCH(QString, sent);
        // pageForm stays false in these rows, so optional texts follow the currency and are left
        // out when not given.
        DebtStoreRequest debt;
        debt.shopId = 3;
        debt.clientId = 7;
        debt.currencyId = 1;
        // The first two forms share this amount. Form 2 sets its own below, and form 3 leaves it
        // unset so that base_amount is missing from the body.
        if (form < 2) debt.baseAmount = 1500.5;
        if (form == 1) {
            debt.description = u"Non"_s;
            debt.imageIds = {8};
            debt.voiceId = 9;
        }
        if (form == 2) {
            debt.baseAmount = 900.0;
            debt.currencyId = 2;
            debt.salesListId = 11;
            debt.description = u"Non"_s;
            debt.deadline = u"2024-06-01"_s;
            debt.payment = DebtStoreRequest::Payment{u"cash"_s, 400.0};
        }
        if (form == 3) {
            debt.clientId.reset();
            debt.currencyId = 2;
            debt.amounts = std::make_shared<const Json>(Json::array({Json{{"amount", 5}}}));
            // This is an optional that holds a null pointer, which is not the same as an empty
            // optional. The held null is written as "payments":[], while the other rows leave the
            // optional empty and send no payments key.
            debt.payments = std::shared_ptr<const Json>();
            debt.payment = DebtStoreRequest::Payment{u"card"_s, std::nullopt};
        }
        // Shop 3 is set on the request but is absent from the expected bodies. It belongs to the
        // endpoint, which is checked separately on the next line.
        QCOMPARE(QString::fromStdString(debtStoreBody(debt).dump()), sent);
        QCOMPARE(debtStoreEndpoint(3), u"api/mobile/debts/store/3"_s);
    }

    // A JSON double of 1e39 is written "1.1e+39", which the service does not read as that amount.
    void amountsGoOutWithoutAnExponent() {
        DebtStoreRequest debt;
        debt.shopId = 3;
        debt.currencyId = 1;
        // Far beyond the range of a 64-bit integer, so writing whole amounts through an integer
        // type would not be enough here. The 1e18 below does fit such an integer, which covers the
        // smaller case.
        debt.baseAmount = 1.1111111111111112e39;
        debt.payment = DebtStoreRequest::Payment{u"cash"_s, 1e18};
        const QString sent = QString::fromStdString(debtStoreBody(debt).dump());
        // Looks for a digit, an e or E, an optional sign and another digit, as in 1e+18. Requiring
        // digits on both sides keeps the letters of key names such as base_amount from matching.
        QVERIFY2(!sent.contains(QRegularExpression(u"\\d[eE][-+]?\\d"_s)), qPrintable(sent));
        QVERIFY(sent.contains(u"\"paid_amount\":1000000000000000000"_s));
    }

    void addRepaymentLeavesOutWhatIsNotGiven() {
        profiletest::Rig rig;
        const QString path = u"api/mobile/repayments/store/5"_s;
        rig.answer("POST", path, Json::object());
        // By position: amount, client, client's own shop, currency, closed debt, description,
        // image, payment type, shop, voice. Both texts are empty but end differently: the
        // description is sent as "", the payment type is dropped. Unlike a debt, the repayment
        // repeats the shop in its body.
        NewRepayment repayment{1500.5, 7, std::nullopt, 2, 44, u""_s, std::nullopt, u""_s, 5, std::nullopt};
        QVERIFY(rig.call(rig.repository().addRepayment(repayment)).isSuccess());
        QCOMPARE(sentBody(rig, "POST", path),
                 std::string(
                     R"({"shop_id":5,"amount":1500.5,"client_id":7,"description":"","currency_id":2,"debt_id":44})"));

        // Without a debt the debt_id key goes away, and the image and payment type now appear
        // after the currency. The image is a single id, with no list beside it.
        repayment.debtId.reset();
        repayment.imageId = 3;
        repayment.paymentType = u"card"_s;
        QVERIFY(rig.call(rig.repository().addRepayment(repayment)).isSuccess());
        QCOMPARE(sentBody(rig, "POST", path),
                 std::string(R"({"shop_id":5,"amount":1500.5,"client_id":7,"description":"","currency_id":2,)"
                             R"("image_id":3,"payment_type":"card"})"));
    }

    void smsBodiesDropNullsAndZeros() {
        profiletest::Rig rig;
        rig.answer("POST", smsActionsPath, Json::object());
        // The first and third values are the debt and rental ids. A 0 counts as no id, so neither
        // key is sent, just like the installment that is not given at all.
        QVERIFY(rig.call(rig.repository().sendSms(7, SmsTarget{0, std::nullopt, 0, u"current_balance"_s})).isSuccess());
        QCOMPARE(sentBody(rig, "POST", smsActionsPath),
                 std::string(R"({"template_type":"current_balance","client_id":7})"));
        // Dropping applies to the ids and not to the template type, which is sent even as an empty
        // string.
        QVERIFY(rig.call(rig.repository().sendSms(7, SmsTarget{12, std::nullopt, std::nullopt, u""_s})).isSuccess());
        QCOMPARE(sentBody(rig, "POST", smsActionsPath),
                 std::string(R"({"template_type":"","client_id":7,"debt_id":12})"));

        const QString previewPath = u"api/mobile/sms/client/7/preview"_s;
        rig.answer("POST", previewPath, Json{{"data", {{"preview", "Qarzingiz: 1 500"}}}});
        // By position: 3 days passed, 0 days to the deadline, then the target with installment 8.
        // The 0 is dropped like a missing number, so days_passed is the one day count in the body.
        // The preview also puts client_id ahead of template_type, the reverse of sendSms.
        const SmsPreviewRequest preview{3, 0,
                                        SmsTarget{std::nullopt, 8, std::nullopt, u"installment_before_deadline"_s}};
        const ApiResult<std::optional<QString>> text = rig.call(rig.repository().previewSms(7, preview));
        QCOMPARE(text.data(), std::optional(u"Qarzingiz: 1 500"_s));
        QCOMPARE(
            sentBody(rig, "POST", previewPath),
            std::string(
                R"({"client_id":7,"template_type":"installment_before_deadline","installment_id":8,"days_passed":3})"));
    }

    void previewWantsDataAsAnObjectOrNothing_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("preview");  // "-": none
        // Missing and null data both mean a successful answer without a preview. Data of another
        // type, or an answer that is not an object, fails the call instead of passing for an empty
        // preview.
        QTest::newRow("preview") << QByteArray(R"({"data": {"preview": "Salom"}})") << true << u"Salom"_s;
        QTest::newRow("no data") << QByteArray(R"({"message": "ok"})") << true << u"-"_s;
        QTest::newRow("data null") << QByteArray(R"({"data": null})") << true << u"-"_s;
        QTest::newRow("data is text") << QByteArray(R"({"data": "Salom"})") << false << QString();
        QTest::newRow("answer is a list") << QByteArray(R"([{"preview": "Salom"}])") << false << QString();
    }
    void previewWantsDataAsAnObjectOrNothing() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, ok);
        QFETCH(QString, preview);
        profiletest::Rig rig;
        rig.answer("POST", u"api/mobile/sms/client/7/preview"_s, Json::parse(answer.toStdString()));
        const ApiResult<std::optional<QString>> result = rig.call(rig.repository().previewSms(7, {}));
        QCOMPARE(result.isSuccess(), ok);
        // Rows expected to fail end here, after checking that the failure carries the general
        // message. Their preview column is a null string and is not compared.
        if (!ok) {
            QCOMPARE(result.failure().kind, ApiFailureKind::unknown);
            QCOMPARE(result.failure().message, ApiFailure::genericMessage());
            return;
        }
        QCOMPARE(result.data().value_or(u"-"_s), preview);
    }

    // Guards the fixed order of the card's keys and the three ways a part can travel: sent as
    // null, sent with a value, or left out. An absent locale is sent as null, while an absent
    // latitude or longitude has no key.
    void updateClientWritesTheCardInOrder() {
        profiletest::Rig rig;
        const QString path = profiletest::clientPath();
        rig.answer("PUT", path, Json::object());
        ClientUpdateExtras extras;
        // The spaces and the newline around the text are trimmed before sending, so the service
        // receives "Doimiy mijoz".
        extras.about = u"  Doimiy mijoz \n"_s;
        // Clearing wins over the id set on the next line: the body has preferred_currency_id as
        // null and not 2.
        extras.clearPreferredCurrency = true;
        extras.preferredCurrencyId = 2;
        // An explicit false is sent. Leaving the optional empty would drop the key, which is what
        // happens to send_multiple_balances_in_sms in this call.
        extras.showMultiBalance = false;
        QVERIFY(rig.call(rig.repository().updateClient(7, 41.3, std::nullopt, std::nullopt, u"Ali"_s, u"998901234567"_s,
                                                       5, extras))
                    .isSuccess());
        QCOMPARE(sentBody(rig, "PUT", path),
                 std::string(R"({"shop_id":5,"name":"Ali","phone_number":"998901234567","locale_id":null,)"
                             R"("latitude":41.3,"preferred_currency_id":null,"show_multi_balance":false,)"
                             R"("about":"Doimiy mijoz"})"));

        // The extras by position: no about text, an address, no clearing of the currency, currency
        // 3, balances in SMS on, and no choice for showing several balances. With clearing off,
        // the id itself is sent.
        QVERIFY(rig.call(rig.repository().updateClient(7, std::nullopt, u"uz"_s, std::nullopt, u"Ali"_s, u"9989"_s, 5,
                                                       ClientUpdateExtras{{}, u"Chilonzor"_s, false, 3, true, {}}))
                    .isSuccess());
        QCOMPARE(
            sentBody(rig, "PUT", path),
            std::string(R"({"shop_id":5,"name":"Ali","phone_number":"9989","locale_id":"uz",)"
                        R"("preferred_currency_id":3,"send_multiple_balances_in_sms":true,"address":"Chilonzor"})"));
    }

    void smallWritesSendTheirBodies() {
        profiletest::Rig rig;
        ClientProfileRepository& repo = rig.repository();
        const QString limit = profiletest::clientPath() + u"/debt-limit"_s;
        rig.answer("PUT", limit, Json::object());
        // The amount is a double, so the 1000 passed here is written as 1000.0.
        QVERIFY(rig.call(repo.setDebtLimit(7, 2, 5, 1000)).isSuccess());
        QCOMPARE(sentBody(rig, "PUT", limit), std::string(R"({"currency_id":2,"debt_limit_amount":1000.0})"));

        rig.answer("PATCH", u"api/mobile/clients/toggle-block"_s, Json::object());
        // This path carries no ids, so the shop and the client both have to be in the body.
        QVERIFY(rig.call(repo.toggleBlock(true, 7, 5)).isSuccess());
        QCOMPARE(sentBody(rig, "PATCH", u"api/mobile/clients/toggle-block"_s),
                 std::string(R"({"shop_id":5,"client_id":7,"is_client_blocked":true})"));

        const QString target = profiletest::clientPath() + u"/target-shop"_s;
        rig.answer("PATCH", target, Json::object());
        // Having no target shop is sent as an explicit null and not as an empty body.
        QVERIFY(rig.call(repo.setTargetShop(7, 5, std::nullopt)).isSuccess());
        QCOMPARE(sentBody(rig, "PATCH", target), std::string(R"({"shop_id":null})"));

        const QString deadline = u"api/mobile/debts/update/deadline/31"_s;
        // The confirmation is found under data here. Further down, an answer with an empty message
        // gives no text at all instead of an empty string, so a caller need not test for both.
        rig.answer("POST", deadline, Json{{"data", {{"message", "Muddat yangilandi"}}}});
        QCOMPARE(rig.call(repo.updateDebtDeadline(7, 31, u"2024-07-01"_s, 5)).data(),
                 std::optional(u"Muddat yangilandi"_s));
        QCOMPARE(sentBody(rig, "POST", deadline),
                 std::string(R"({"shop_id":5,"client_id":7,"new_deadline":"2024-07-01"})"));
        rig.answer("POST", deadline, Json{{"message", ""}});
        QCOMPARE(rig.call(repo.updateDebtDeadline(7, 31, u"2024-07-01"_s, 5)).data(), std::nullopt);

        const QString description = u"api/mobile/shop/5/client/7/repayment/40/update-description"_s;
        rig.answer("POST", description, Json::object());
        // A missing description is sent as null, so the key is present in the body either way.
        QVERIFY(rig.call(repo.updateRepaymentDescription(7, std::nullopt, 40, 5)).isSuccess());
        QCOMPARE(sentBody(rig, "POST", description), std::string(R"({"description":null})"));

        const QString reportPath = u"api/mobile/clients/reports/generate"_s;
        rig.answer("POST", reportPath, Json::object());
        // By position: client 7, currency 1, format, start date, shop 5, end date, type. The body
        // has an order of its own, with both ids first and the format last.
        QVERIFY(
            rig.call(repo.createReport({7, 1, u"pdf"_s, u"2024-01-01"_s, 5, u"2024-01-31"_s, u"debt"_s})).isSuccess());
        QCOMPARE(sentBody(rig, "POST", reportPath),
                 std::string(R"({"client_id":7,"shop_id":5,"from_date":"2024-01-01","to_date":"2024-01-31",)"
                             R"("type":"debt","currency_id":1,"format":"pdf"})"));

        const QString smsSettings = u"api/mobile/shops/5/sms-settings"_s;
        rig.answer("PUT", smsSettings, Json::object());
        // By position: no days passed, 3 days to the deadline, then the flags for after, before
        // and on the deadline, shop 5, and no time. The flags are adjacent booleans declared in a
        // different order from the body, so swapping them would still compile. Absent numbers are
        // sent as null here, unlike in the SMS bodies, which drop them.
        QVERIFY(
            rig.call(repo.updateShopSmsSettings({std::nullopt, 3, false, true, false, 5, std::nullopt})).isSuccess());
        QCOMPARE(
            sentBody(rig, "PUT", smsSettings),
            std::string(R"({"send_sms_before_deadline":true,"send_sms_on_deadline":false,)"
                        R"("send_sms_after_deadline":false,"days_to_deadline":3,"days_passed":null,"sms_time":null})"));
    }

    // The calls without a body, each on its own path shape.
    void bodilessCallsHitTheirPaths() {
        profiletest::Rig rig;
        ClientProfileRepository& repo = rig.repository();
        struct Case {
            QByteArray method;
            QString path;
            std::function<QCoro::Task<ApiResult<Json>>()> call;
        };
        // Wrapping the calls in functions delays them until the loop has registered their replies.
        // For debts and repayments the methods take the entry's id first and the shop second,
        // while the paths name the shop first: cancelDebt(31, 5) posts to cancel/5/31.
        const QList<Case> cases{
            {"POST", u"api/mobile/debts/cancel/5/31"_s, [&] { return repo.cancelDebt(31, 5); }},
            {"POST", u"api/mobile/repayments/cancel/5/40"_s, [&] { return repo.cancelRepayment(40, 5); }},
            {"POST", u"api/mobile/debts/resend-sms/5/31"_s, [&] { return repo.resendDebtSms(31, 5); }},
            {"POST", u"api/mobile/repayments/resend-sms/5/40"_s, [&] { return repo.resendRepaymentSms(40, 5); }},
            {"POST", u"api/mobile/sms/client/7/actions/9/cancel"_s, [&] { return repo.cancelSmsAction(9, 7); }},
            {"POST", u"api/mobile/sms/client/7/actions/9/resend"_s, [&] { return repo.resendSmsAction(9, 7); }},
            {"DELETE", profiletest::clientPath(), [&] { return repo.deleteClient(7, 5); }}};
        for (const Case& c : cases) {
            rig.answer(c.method, c.path, Json{{"ok", true}});
            const ApiResult<Json> result = rig.call(c.call());
            // The decoded answer must come back unchanged, so it is compared whole and not just
            // checked for success.
            const bool answered = result.isSuccess() && result.data() == Json{{"ok", true}};
            // The loop is a single test to Qt Test, so the path is given as the message to show
            // which case failed.
            QVERIFY2(answered, qPrintable(c.path));
            QVERIFY(rig.service.lastRequest(c.method, c.path)->body.isEmpty());
        }
        // A write is sent once, even when it fails.
        rig.service.reply("POST", u"api/mobile/debts/cancel/5/32"_s, Reply::empty(502));
        QVERIFY(rig.call(repo.cancelDebt(32, 5)).isFailure());
        QCOMPARE(rig.service.count("POST", u"api/mobile/debts/cancel/5/32"_s), 1);
    }

    void answersThatMustBeObjectsFailOtherwise() {
        profiletest::Rig rig;
        ClientProfileRepository& repo = rig.repository();
        // The first three answers are not objects at all: a list, a text and a number. The last
        // two are objects whose data has the wrong type, which has to fail in the same way.
        rig.answer("GET", profiletest::clientPath(), Json::array({1}));
        rig.answer("GET", u"api/mobile/clients/7/summary"_s, Json("x"));
        rig.answer("GET", u"api/mobile/debts/31"_s, Json(3));
        rig.answer("GET", u"api/mobile/clients/reports/4"_s, Json{{"data", Json::array()}});
        rig.answer("GET", u"api/mobile/sms/client/7/actions/9"_s, Json{{"data", "sent"}});
        const QList<ApiFailure> failures{
            rig.call(repo.getClientInfo(7, 5)).failure(), rig.call(repo.clientSummary(7, 1)).failure(),
            rig.call(repo.debtDetails(31)).failure(), rig.call(repo.reportById(4)).failure(),
            rig.call(repo.smsActionDetails(9, 7)).failure()};
        for (const ApiFailure& f : failures) {
            QCOMPARE(f.kind, ApiFailureKind::unknown);
            QCOMPARE(f.message, ApiFailure::genericMessage());
        }

        // Absent "data" reads as an empty object where the call allows it.
        rig.answer("GET", u"api/mobile/clients/reports/4"_s, Json{{"message", "ok"}});
        QCOMPARE(rig.call(repo.reportById(4)).data(), ClientReport{});
        // A null data is treated like a missing one and gives a default SmsAction, in contrast to
        // the text "sent" above, which fails.
        rig.answer("GET", u"api/mobile/sms/client/7/actions/9"_s, Json{{"data", nullptr}});
        QCOMPARE(rig.call(repo.smsActionDetails(9, 7)).data(), SmsAction{});

        // Lists read any shape with fallbacks.
        rig.answer("GET", u"api/mobile/sms/client/7/debts"_s, Json("x"));
        QCOMPARE(rig.call(repo.smsDebts(7)).data(), QList<ClientSmsDebt>());
        // The list has two entries, but the 3 is not an object and is skipped, which leaves one
        // template. A bad entry does not fail the whole list.
        rig.answer("GET", u"api/mobile/sms/templates"_s, Json{{"data", Json::array({{{"type", "pay_debt_now"}}, 3})}});
        QCOMPARE(rig.call(repo.smsTemplates()).data().size(), 1);
    }

    void aPageBlockWithAMistypedFieldFailsThePagedCalls() {
        profiletest::Rig rig;
        // The page number is the text "2" where a number belongs. The data list is valid and
        // empty, so the page block alone is what makes the three calls fail.
        const Json bad{{"data", Json::array()}, {"meta", {{"current_page", "2"}}}};
        rig.answer("GET", historyPath, bad);
        rig.answer("GET", smsActionsPath, bad);
        rig.answer("GET", u"api/mobile/clients/7/reports"_s, bad);
        QVERIFY(rig.call(rig.repository().history(7, {})).isFailure());
        QVERIFY(rig.call(rig.repository().smsActions(7)).isFailure());
        QVERIFY(rig.call(rig.repository().reports(7, 2)).isFailure());
        QCOMPARE(rig.service.lastRequest("GET", u"api/mobile/clients/7/reports"_s)->query.toString(), u"page=2"_s);
        // A page answer that is no object at all is an empty first page.
        rig.answer("GET", historyPath, Json::array());
        QCOMPARE(rig.call(rig.repository().history(7, {})).data(), HistoryPage{});
    }

    void smsJobsAreUnderDataThenJobs_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("jobs");  // -1: the call fails
        // The 4 is dropped because it is not an object, while {"id": 2} counts as a job even
        // without a sent_at: three entries give two jobs.
        QTest::newRow("two and junk")
            << QByteArray(R"({"data": {"jobs": [{"sent_at": "2024-05-01T09:00:00Z"}, 4, {"id": 2}]}})") << 2;
        QTest::newRow("empty data") << QByteArray(R"({"data": {}})") << 0;
        QTest::newRow("no data") << QByteArray("{}") << 0;
        QTest::newRow("data is a list") << QByteArray(R"({"data": []})") << -1;
        QTest::newRow("jobs is an object") << QByteArray(R"({"data": {"jobs": {}}})") << -1;
        QTest::newRow("answer is a list") << QByteArray("[]") << -1;
    }
    void smsJobsAreUnderDataThenJobs() {
        QFETCH(QByteArray, answer);
        QFETCH(int, jobs);
        profiletest::Rig rig;
        rig.answer("GET", u"api/mobile/sms/client/7/actions/9/jobs"_s, Json::parse(answer.toStdString()));
        const ApiResult<QList<SmsJob>> result = rig.call(rig.repository().smsActionJobs(9, 7));
        // Failure is mapped to -1 so that it stays distinct from 0, a successful answer without
        // jobs.
        QCOMPARE(result.isSuccess() ? int(result.data().size()) : -1, jobs);
    }

    void readsWithQueriesAndSmallAnswers() {
        profiletest::Rig rig;
        ClientProfileRepository& repo = rig.repository();
        const QString orders = u"api/mobile/shops/5/user-orders/incoming"_s;
        rig.answer("GET", orders, Json{{"data", Json::array({{{"id", 1}}})}});
        QCOMPARE(rig.call(repo.clientOrders(7, 5)).data().size(), 1);
        // The query is compared decoded, so the commas between the statuses match whether or not
        // they travel percent-encoded. The request asks for page 1 and filters by client in the
        // query, while the path names just the shop.
        QCOMPARE(rig.service.lastRequest("GET", orders)->query.toString(QUrl::FullyDecoded),
                 u"status=pending,accepted,rejected,cancelled&page=1&client_id=7"_s);

        // The whole number -1500 becomes the text "-1500", with its sign and no added fraction.
        rig.answer("GET", u"api/mobile/clients/7/summary"_s, Json{{"data", {{"left_balance", -1500}}}});
        QCOMPARE(rig.call(repo.clientSummary(7, 2)).data().leftBalance, std::optional(u"-1500"_s));
        QCOMPARE(rig.service.lastRequest("GET", u"api/mobile/clients/7/summary"_s)->query.toString(),
                 u"currency_id=2"_s);

        // An id sent as text is not accepted as an id, yet the call succeeds and the name is still
        // read. The next answer shows that a whole number written as 15.0 does count as id 15.
        rig.answer("POST", u"api/mobile/clients/check"_s, Json{{"data", {{"id", "15"}, {"name", "Vali"}}}});
        QCOMPARE(rig.call(repo.clientCheck(u"998901234567"_s, 5)).data(), (ClientCheck{std::nullopt, u"Vali"_s}));
        rig.answer("POST", u"api/mobile/clients/check"_s, Json{{"data", {{"id", 15.0}}}});
        QCOMPARE(rig.call(repo.clientCheck(u"998901234567"_s, 5)).data().id, std::optional<qint64>(15));
        QCOMPARE(sentBody(rig, "POST", u"api/mobile/clients/check"_s),
                 std::string(R"({"shop_id":5,"phone_number":"998901234567"})"));

        // The new state is read from the client object and not from data, and the text "1" counts
        // as true.
        rig.answer("PATCH", u"api/mobile/clients/toggle-sms"_s, Json{{"client", {{"sending_sms", "1"}}}});
        QCOMPARE(rig.call(repo.toggleSms(7, 5, true)).data(), std::optional(true));
        QCOMPARE(sentBody(rig, "PATCH", u"api/mobile/clients/toggle-sms"_s),
                 std::string(R"({"client_id":7,"shop_id":5,"sending_sms":true})"));
        // An answer without the flag gives no value. It does not fall back to the false that was
        // asked for, so the caller can tell that the service did not confirm.
        rig.answer("PATCH", u"api/mobile/clients/toggle-telegram"_s, Json{{"client", Json::object()}});
        QCOMPARE(rig.call(repo.toggleTelegram(7, 5, false)).data(), std::nullopt);

        rig.answer("POST", u"api/mobile/sms/pre-calculate"_s, Json{{"data", {{"sms_limit", 1}}}});
        // The amount is an integer in this call, so it is sent as 1501 without the .0 that debts
        // and repayments carry. The limit comes back as text.
        QCOMPARE(rig.call(repo.smsPreCalculate(1501, 7, 5, u"debt_created"_s)).data().smsLimit, std::optional(u"1"_s));
        QCOMPARE(sentBody(rig, "POST", u"api/mobile/sms/pre-calculate"_s),
                 std::string(R"({"shop_id":5,"client_id":7,"template_type":"debt_created","amount":1501})"));

        rig.answer("GET", u"api/mobile/clients/7/telegram-history"_s,
                   Json{{"data", Json::array({{{"status", "sent"}}})}});
        QCOMPARE(rig.call(repo.telegramHistory(7)).data().first().status(), u"sent"_s);
        QCOMPARE(rig.service.lastRequest("GET", u"api/mobile/clients/7/telegram-history"_s)->query.toString(),
                 u"per_page=50"_s);

        rig.answer("GET", u"api/mobile/clients/reports/4/details"_s,
                   Json{{"data", {{"download_url", "https://x/r.pdf"}}}});
        // The address comes from the report's details endpoint, a different path from the one
        // reportById reads.
        QCOMPARE(rig.call(repo.reportDownloadUrl(4)).data(), std::optional(u"https://x/r.pdf"_s));
    }

    void transactionSettingsChooseTheirForm() {
        profiletest::Rig rig;
        ClientProfileRepository& repo = rig.repository();
        const QString base = u"api/mobile/shops/5/clients/7/transaction-settings"_s;
        // The same answer serves all three forms, so the form chosen shows in the method and path
        // that were reached and not in the result.
        const Json answer{{"data", {{"is_linked_client", true}}}};
        rig.answer("GET", base, answer);
        rig.answer("PATCH", base, answer);
        rig.answer("DELETE", base + u"/request"_s, answer);

        QVERIFY(rig.call(repo.transactionSettings(7, 5)).data().isLinkedClient);
        // A key without a value is still a change: it goes out as a PATCH with the setting's own
        // name as the body key and null as its value.
        QVERIFY(
            rig.call(repo.transactionSettings(7, 5, {false, u"client_income_enabled"_s, std::nullopt})).isSuccess());
        QCOMPARE(sentBody(rig, "PATCH", base), std::string(R"({"client_income_enabled":null})"));
        // The cancel flag is looked at before the key, so this is a DELETE on the request path
        // even though a key and a value are given. The counts below confirm that no second PATCH
        // was sent.
        QVERIFY(rig.call(repo.transactionSettings(7, 5, {true, u"client_income_enabled"_s, true})).isSuccess());
        QCOMPARE(rig.service.count("DELETE", base + u"/request"_s), 1);
        QCOMPARE(rig.service.count("PATCH", base), 1);  // the cancel ignored key and value
        QCOMPARE(rig.service.count("GET", base), 1);
    }

    void theClientPhotoGoesAsAFormWithItsMethod() {
        profiletest::Rig rig;
        const QString path = profiletest::clientPath() + u"/upload-image"_s;
        rig.answer("POST", path, Json{{"data", {{"image_url", "https://x/p.jpg"}}}});
        // A file that cannot be read fails the call before anything is sent. The message names the
        // file, and the count of 0 shows that no request went out.
        const ApiResult<Json> missing = rig.call(rig.repository().uploadClientImage(7, u"/nonexistent/p.jpg"_s, 5));
        QVERIFY(missing.isFailure());
        QVERIFY(missing.failure().message.contains(u"p.jpg"_s));
        QCOMPARE(rig.service.count("POST", path), 0);

        QTemporaryDir dir;
        const QString file = dir.filePath(u"yuz.jpg"_s);
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("JPEGDATA");
        // Closing writes the buffered bytes to disk. Without it the upload could read an empty
        // file.
        out.close();
        QVERIFY(rig.call(rig.repository().uploadClientImage(7, file, 5)).isSuccess());
        // The upload travels as a POST, and the form's _method field carries PATCH, the method
        // meant. The filename in the form is the bare name, without the folder it was read from.
        const testkit::Request sent = *rig.service.lastRequest("POST", path);
        QVERIFY(sent.header("Content-Type").startsWith("multipart/form-data"));
        QVERIFY(sent.body.contains(R"(name="image"; filename="yuz.jpg")"));
        QVERIFY(sent.body.contains("JPEGDATA"));
        QVERIFY(sent.body.contains(R"(name="_method")"));
        QVERIFY(sent.body.contains("PATCH"));
    }

    void aDownloadTravelsWithoutTheServicesHeaders() {
        profiletest::Rig rig;
        rig.service.reply("GET", u"files/report.pdf"_s, Reply::text(200, "%PDF-1.4 report", "application/pdf"));
        rig.service.reply("GET", u"files/gone.pdf"_s, Reply::empty(404));
        QTemporaryDir dir;
        const QString target = dir.filePath(u"r.pdf"_s);
        const ApiResult<QString> saved =
            rig.call(rig.repository().downloadFile(target, rig.service.baseUrl() + u"files/report.pdf?sig=secret"_s));
        QCOMPARE(saved.data(), target);
        // The answer is the path alone, so the content is checked by reading the file back from
        // disk.
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("%PDF-1.4 report"));
        const testkit::Request sent = *rig.service.lastRequest("GET", u"files/report.pdf"_s);
        QVERIFY(!sent.hasHeader("Authorization"));
        QCOMPARE(sent.header("Accept"), QByteArray("*/*"));

        const ApiResult<QString> gone = rig.call(
            rig.repository().downloadFile(dir.filePath(u"g.pdf"_s), rig.service.baseUrl() + u"files/gone.pdf"_s));
        QVERIFY(gone.isFailure());
        // The failure keeps the service's status code, so a caller can tell a missing file from
        // other errors.
        QCOMPARE(gone.failure().statusCode, std::optional(404));
        QCOMPARE(rig.service.count("GET", u"files/gone.pdf"_s), 1);  // no retry
    }
};

// The .moc include that follows must stay: a Q_OBJECT class defined in a .cpp file takes its
// meta-object code from there, and Qt Test finds the slots through it.
BEXLORA_TEST(ClientProfileRequestsTest)
#include "client_profile_repository_test.moc"
