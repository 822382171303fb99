/*
 * Runs the instalment providers, the repository and the writes against a scripted service and
 * checks both the state they reach and the requests they send. Most tests follow one pattern:
 * build a rig, sign in with a shop, listen to a loader, let the container settle, then compare
 * values, bodies and request counts. The counts carry much of the proof, since a missing or an
 * extra reload shows there and not in the data. The last test swaps the scripted replies for the
 * demo service and reads its data through the same providers.
 */
#include "features/instalments/instalments_controller.h"

#include "core/shop/ledger_reloads.h"
#include "core/shop/shop_test_support.h"
#include "core/time/clock.h"
#include "devserver/demo/sheet_reader.h"
#include "testkit/test_registry.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using testkit::Reply;

namespace {

// Patterns, not paths: replies, counts and last requests are looked up by the pattern, and tests
// that care about the ids in it compare the request's path as well.
const QString getAllRoute = u"api/mobile/installments/get-all"_s;
const QString detailsRoute = u"api/mobile/installments/{id}"_s;
const QString balancesRoute = u"api/mobile/shops/{shop}/clients/{client}/installment-balances"_s;
const QString shopClientsRoute = u"api/mobile/shops/{shop}/installment-clients"_s;
const QString searchRoute = u"api/mobile/clients/search"_s;

// The amounts are the same for each row, so tests tell agreements apart by id and client name.
Json instalmentRowJson(qint64 id, const char* name) {
    return Json{{"id", id}, {"client_name", name}, {"total_amount", 1000}, {"remaining_amount", 400}};
}

// Shops 3 (so'm, id 1) and 4 (dollars, id 2) of user 1; the lists answer one agreement each.
struct InstalmentsRig : shoptest::Rig {
    // Counts reloads of the debtor lists, which have no request of their own in this rig.
    int debtorReloads = 0;

    // The base is told not to start, because the override of the ledger reloads has to be in place
    // before start() runs; the replies follow it.
    InstalmentsRig() : shoptest::Rig(shoptest::RigOptions{.realtime = false, .start = false}) {
        auto reloads = std::make_shared<LedgerReloads>();
        // Captures this, so the registered callback must not outlive the rig.
        reloads->add(LedgerChange::debtorLists,
                     [this](const ReloadTarget&, std::optional<qint64>) { ++debtorReloads; });
        extraOverrides.push_back(ledgerReloadsProvider.overrideWithValue(*reloads));
        start();
        service.reply("GET", u"api/mobile/shops/{shop}"_s, Reply::json(200, Json{{"data", {{"id", 3}}}}));
        // The two shops differ in currency, which lets a test see from the query alone which shop
        // it was built for.
        service.reply(
            "GET", u"api/mobile/shops/user-shops"_s,
            Reply::json(200,
                        Json{{"data", Json::array({Json{{"id", 3}, {"currency", {{"id", 1}, {"code", "UZS"}}}},
                                                   Json{{"id", 4}, {"currency", {{"id", 2}, {"code", "USD"}}}}})}}));
        // The last page is 2 so that a test can tell a paginator that was read from one left at
        // its default.
        service.reply("POST", getAllRoute,
                      Reply::json(200, Json{{"data", Json::array({instalmentRowJson(11, "Aziz")})},
                                            {"meta", {{"current_page", 1}, {"last_page", 2}}}}));
        service.reply("GET", shopClientsRoute, Reply::json(200, Json{{"data", {{"clients", Json::array()}}}}));
        service.reply("GET", balancesRoute, Reply::json(200, Json{{"data", {{"currencies", Json::array()}}}}));
        // The answer has id 11 whichever agreement is asked for; tests of reloads look at how
        // often this route is called.
        service.reply("GET", detailsRoute, Reply::json(200, Json{{"data", {{"id", 11}}}}));
    }
    // Signing in comes first, as the shops belong to the signed-in user.
    void signedInWithShop(qint64 shopId = 3) {
        signIn(1);
        selectShop(shopId);
    }
    InstalmentsRepository& repository() { return container().read(instalmentsRepositoryProvider); }
    QStringList queryOf(QByteArrayView method, const QString& route) const {
        // Returns "key=value" texts in the order sent, so comparisons cover the order too. The
        // route must have been called before, as the last request is dereferenced unchecked.
        QStringList out;
        for (const auto& [k, v] : service.lastRequest(method, route)->query.queryItems()) out << k + u'=' + v;
        return out;
    }
};

// A listener that does nothing: listening is what keeps an auto-disposed loader alive and makes it
// load again after an invalidation.
const auto instalmentsQuiet = [](const auto&) {};

}  // namespace

// Each test slot builds its own rig, so replies, counts and selected shop do not leak from one
// test into the next and the slots can run in any order.
class InstalmentsControllerTest : public QObject {
    Q_OBJECT
private slots:
    // No client, no request: the empty page at once; a client sends the page, shop and filter.
    void theAgreementListAsksOnlyForAClient() {
        InstalmentsRig rig;
        rig.signedInWithShop();
        // Page 3 is asked for on purpose: the answer is still the default page, which shows that
        // it was made up locally.
        const auto empty = rig.run(rig.repository().getInstalments(InstalmentsQuery{.page = 3}, 3));
        QCOMPARE(empty->data(), Paged<Instalment>{});
        QCOMPARE(rig.service.count("POST", getAllRoute), 0);

        const auto page =
            rig.run(rig.repository().getInstalments(InstalmentsQuery{.page = 2, .clientId = 8, .currencyId = 1}, 3));
        QCOMPARE(page->data().data.size(), 1);
        QCOMPARE(page->data().paginator.lastPage, 2);
        // The page travels in the address while shop, client and currency go in the body; the body
        // is compared byte for byte, key order included.
        QCOMPARE(rig.queryOf("POST", getAllRoute), QStringList{u"page=2"_s});
        QCOMPARE(rig.service.lastRequest("POST", getAllRoute)->body,
                 QByteArray(R"({"shop_id":3,"client_id":8,"currency_id":1})"));
        (void)rig.run(rig.repository().getInstalments(InstalmentsQuery{.page = 1, .clientId = 8}, 3));
        // An unset currency is left out of the body, not sent as null.
        QCOMPARE(rig.service.lastRequest("POST", getAllRoute)->body, QByteArray(R"({"shop_id":3,"client_id":8})"));

        // A "data" that is no list makes the call fail as unreadable.
        rig.service.reply("POST", getAllRoute, Reply::json(200, Json{{"data", {{"id", 1}}}}));
        // One object stands where a list belongs. It must surface as a failure and not pass for a
        // client without agreements.
        const auto broken = rig.run(rig.repository().getInstalments(InstalmentsQuery{.clientId = 8}, 3));
        QVERIFY(broken->isFailure());
        QCOMPARE(broken->failure().kind, ApiFailureKind::unknown);
    }

    void theProviderMakesNoRequestWithoutAClient() {
        InstalmentsRig rig;
        rig.signedInWithShop();
        ProviderContainer& c = rig.container();
        // Without this subscription the loader would not stay alive between the two halves of the
        // test.
        Subscription watching = c.listen(instalmentsProvider, instalmentsQuiet);
        rig.tc->settle();
        // The fallback of valueOr is also an empty page, so the request count on the next line is
        // what shows that nothing was asked.
        QCOMPARE(c.read(instalmentsProvider).valueOr({}), Paged<Instalment>{});
        QCOMPARE(rig.service.count("POST", getAllRoute), 0);
        // One call changes client, name and page together, and the loader answers with exactly one
        // request.
        c.notifier(instalmentsQueryProvider).setClient(8, u"Aziz"_s);
        rig.tc->settle();
        QCOMPARE(rig.service.count("POST", getAllRoute), 1);
        QCOMPARE(c.read(instalmentsProvider).valueOr({}).data.first().clientName, u"Aziz"_s);
        // Currency 1 was not set by the test: it comes from shop 3 through the query's build.
        QCOMPARE(rig.service.lastRequest("POST", getAllRoute)->body,
                 QByteArray(R"({"shop_id":3,"client_id":8,"currency_id":1})"));
    }

    void theQueriesChangeOnlyWhatTheySay() {
        InstalmentsRig rig;
        rig.signedInWithShop();
        ProviderContainer& c = rig.container();
        InstalmentsQueryController& query = c.notifier(instalmentsQueryProvider);
        // Positions are page, client id, client name and currency.
        QCOMPARE(c.read(instalmentsQueryProvider), (InstalmentsQuery{1, {}, {}, 1}));
        query.setClient(8, u"Aziz"_s);
        // Moved off page 1 first, so that the reset by setCurrency can be seen: 3 goes back to 1
        // while client 8 stays.
        query.setPage(3);
        query.setCurrency(2);
        QCOMPARE(c.read(instalmentsQueryProvider), (InstalmentsQuery{1, 8, u"Aziz"_s, 2}));
        query.setPage(4);
        query.setClient(std::nullopt, std::nullopt);
        // Clearing the client keeps currency 2, which the test chose over the shop's own 1, and
        // takes page 4 back to 1.
        QCOMPARE(c.read(instalmentsQueryProvider), (InstalmentsQuery{1, {}, {}, 2}));

        ShopInstallmentClientsQuery& byClient = c.notifier(shopInstallmentClientsQueryProvider);
        byClient.setPage(3);
        QCOMPARE(c.read(shopInstallmentClientsQueryProvider), (ShopInstallmentClientsQueryState{{}, 3}));
        byClient.setCurrency(2);
        // Page 3 falls back to 1 with the new currency.
        QCOMPARE(c.read(shopInstallmentClientsQueryProvider), (ShopInstallmentClientsQueryState{2, 1}));
        byClient.setPage(2);
        // The other direction: a change of page leaves the currency alone.
        QCOMPARE(c.read(shopInstallmentClientsQueryProvider), (ShopInstallmentClientsQueryState{2, 2}));
    }

    // Another shop starts the queries and the cache again, in that shop's currency.
    void aShopChangeResetsQueriesAndCache() {
        InstalmentsRig rig;
        rig.signedInWithShop(3);
        ProviderContainer& c = rig.container();
        // Each query is moved away from its defaults, so that the comparisons after the change of
        // shop cannot pass by accident.
        c.notifier(instalmentsQueryProvider).setClient(8, u"Aziz"_s);
        c.notifier(instalmentsQueryProvider).setPage(2);
        c.notifier(shopInstallmentClientsQueryProvider).setCurrency(1);
        c.notifier(shopInstallmentClientsQueryProvider).setPage(2);
        {
            // Lives for this block alone. The cache is read after it, which shows that listed
            // agreements stay without a listener on their loader.
            Subscription watching = c.listen(instalmentsProvider, instalmentsQuiet);
            rig.tc->settle();
        }
        QCOMPARE(c.read(instalmentsCacheProvider).keys(), QList<qint64>{11});
        rig.selectShop(4);
        // Currency 2 is that of shop 4; client and page are back at their defaults.
        QCOMPARE(c.read(instalmentsQueryProvider), (InstalmentsQuery{1, {}, {}, 2}));
        QCOMPARE(c.read(shopInstallmentClientsQueryProvider), ShopInstallmentClientsQueryState{});
        // Agreement 11 came from shop 3 and must not appear in shop 4.
        QVERIFY(c.read(instalmentsCacheProvider).isEmpty());
    }

    // Pages of a client add to the cache; equal keys are one loader.
    void clientPagesFillTheCacheUnderEqualKeys() {
        InstalmentsRig rig;
        rig.signedInWithShop();
        ProviderContainer& c = rig.container();
        Subscriptions watching;
        watching += c.listen(clientInstalmentsProvider(ClientInstalmentsKey{8, std::nullopt, 1}), instalmentsQuiet);
        // A second key object with equal fields: operator== and qHash have to agree for both to
        // reach the same loader, and the single request below proves it.
        watching += c.listen(clientInstalmentsProvider(ClientInstalmentsKey{8, std::nullopt, 1}), instalmentsQuiet);
        rig.tc->settle();
        QCOMPARE(rig.service.count("POST", getAllRoute), 1);
        // No currency in the key means none in the body, although the shop has one.
        QCOMPARE(rig.service.lastRequest("POST", getAllRoute)->body, QByteArray(R"({"shop_id":3,"client_id":8})"));
        // The second answer brings a new agreement and a changed row for 11, so one page tests
        // both adding and replacing.
        rig.service.reply(
            "POST", getAllRoute,
            Reply::json(
                200, Json{{"data", Json::array({instalmentRowJson(12, "Aziz"), instalmentRowJson(11, "Aziz aka")})}}));
        // Differs from the first key in currency and page, so it is a loader of its own and sends
        // a second request.
        watching += c.listen(clientInstalmentsProvider(ClientInstalmentsKey{8, 2, 2}), instalmentsQuiet);
        rig.tc->settle();
        QCOMPARE(rig.service.count("POST", getAllRoute), 2);
        QCOMPARE(rig.queryOf("POST", getAllRoute), QStringList{u"page=2"_s});
        const QMap<qint64, Instalment> cache = c.read(instalmentsCacheProvider);
        // QMap keeps its keys sorted, so 11 comes first although the service listed 12 before it.
        QCOMPARE(cache.keys(), (QList<qint64>{11, 12}));
        QCOMPARE(cache.value(11).clientName, u"Aziz aka"_s);
    }

    // Each row is a status and whether it counts as success. 403 is the counterexample: a client
    // error that stays a failure, so not every 4xx is read as "no balances".
    void balancesWithoutAnAnswerAreNoneNotAFailure_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("success");
        QTest::newRow("404") << 404 << true;
        QTest::newRow("405") << 405 << true;
        QTest::newRow("403") << 403 << false;
    }
    void balancesWithoutAnAnswerAreNoneNotAFailure() {
        QFETCH(int, status);
        QFETCH(bool, success);
        InstalmentsRig rig;
        rig.signedInWithShop();
        // The body has a message and no data in all three rows, so the status alone decides the
        // result.
        rig.service.reply("GET", balancesRoute, Reply::json(status, Json{{"message", "Yo'q"}}));
        const auto result = rig.run(rig.repository().clientBalances(8, 3));
        QCOMPARE(rig.service.lastRequest("GET", balancesRoute)->path,
                 u"api/mobile/shops/3/clients/8/installment-balances"_s);
        QCOMPARE(result->isSuccess(), success);
        // Read on success alone, as a failed result has no data to compare.
        if (success) QCOMPARE(result->data(), std::nullopt);
    }

    void theQueriesOfTheShopsClientsAndTheSearch() {
        InstalmentsRig rig;
        rig.signedInWithShop();
        QVERIFY(rig.run(rig.repository().shopInstallmentClients(std::nullopt, 2, 3))->isSuccess());
        QCOMPARE(rig.service.lastRequest("GET", shopClientsRoute)->path, u"api/mobile/shops/3/installment-clients"_s);
        // The 20 is shopClientsPerPage. Without a currency the parameter is absent, leaving the
        // choice to the service.
        QCOMPARE(rig.queryOf("GET", shopClientsRoute), (QStringList{u"page=2"_s, u"per_page=20"_s}));
        (void)rig.run(rig.repository().shopInstallmentClients(5, 1, 3));
        QCOMPARE(rig.queryOf("GET", shopClientsRoute),
                 (QStringList{u"currency_id=5"_s, u"page=1"_s, u"per_page=20"_s}));

        // This answer has its paging under "pagination", where the agreement list has "meta"; both
        // must end in the same paginator.
        rig.service.reply("GET", searchRoute,
                          Reply::json(200, Json{{"data", Json::array({Json{{"id", 4},
                                                                           {"name", "Aziz"},
                                                                           {"phone_number", "+998901234567"},
                                                                           {"balance", "-12 000"}}})},
                                                {"pagination", {{"current_page", 1}, {"last_page", 3}}}}));
        // Two spaces are trimmed to nothing, so no "search" appears among the parameters.
        const auto found = rig.run(searchInstalmentClients(rig.container(), 3, 1, u"  "_s));
        QCOMPARE(rig.queryOf("GET", searchRoute), (QStringList{u"shop_id=3"_s, u"page=1"_s}));
        QCOMPARE(found->data().paginator.lastPage, 3);
        // The balance is kept as the text the service sent, spaces included.
        QCOMPARE(found->data().data.first().balance, u"-12 000"_s);
        (void)rig.run(searchInstalmentClients(rig.container(), 3, 2, u" Aziz "_s));
        // The spaces around the name are gone before it is sent.
        QCOMPARE(rig.queryOf("GET", searchRoute), (QStringList{u"shop_id=3"_s, u"page=2"_s, u"search=Aziz"_s}));
    }

    // A payment or a completion reloads the lists, balances, debtors and this agreement's
    // details, also when the service refuses it.
    void paymentsAndCompletionsReloadEitherWay() {
        InstalmentsRig rig;
        rig.signedInWithShop();
        ProviderContainer& c = rig.container();
        const QString payRoute = u"api/mobile/installments/installment/{entry}/pay"_s;
        const QString completeRoute = u"api/mobile/installments/{id}/complete"_s;
        // Without a client the list loader would answer by itself, and its reloads would not show
        // in the counts.
        c.notifier(instalmentsQueryProvider).setClient(8, {});
        Subscriptions watching;
        watching += c.listen(instalmentsProvider, instalmentsQuiet);
        watching += c.listen(instalmentDetailsProvider(11), instalmentsQuiet);
        // Agreement 12 is watched but not paid, so the counts can tell a reload of one agreement's
        // details from a reload of them all.
        watching += c.listen(instalmentDetailsProvider(12), instalmentsQuiet);
        watching += c.listen(clientInstallmentBalancesProvider(8), instalmentsQuiet);
        watching += c.listen(shopInstallmentClientsProvider, instalmentsQuiet);
        rig.tc->settle();
        // In order: agreement lists, details, balances, by-client view, debtor lists.
        const auto asked = [&rig] {
            return QList<int>{rig.service.count("POST", getAllRoute), rig.service.count("GET", detailsRoute),
                              rig.service.count("GET", balancesRoute), rig.service.count("GET", shopClientsRoute),
                              rig.debtorReloads};
        };
        // The 2 stands for the details of 11 and 12; the other loaders have asked once each.
        QCOMPARE(asked(), (QList<int>{1, 2, 1, 1, 0}));

        rig.service.reply("POST", payRoute, Reply::json(200, Json{{"message", "To'lov qabul qilindi!"}}));
        // Agreement 11 is already loaded and not reloading, so its paid total is taken from there
        // and no read goes out before the payment.
        const auto paid = rig.run(payInstalmentEntry(c, 11, 31, 250001));
        rig.tc->settle();
        QCOMPARE(paid->state, WriteState::done);
        QCOMPARE(paid->message, u"To'lov qabul qilindi!"_s);
        QCOMPARE(rig.service.lastRequest("POST", payRoute)->path, u"api/mobile/installments/installment/31/pay"_s);
        QCOMPARE(rig.service.lastRequest("POST", payRoute)->body, QByteArray(R"({"payment_amount":250001})"));
        // Details rise by one, from 2 to 3: the refresh asked for 11 and left 12 alone. The rest
        // rise by one too.
        QCOMPARE(asked(), (QList<int>{2, 3, 2, 2, 1}));

        rig.service.reply("POST", payRoute, Reply::json(422, Json{{"message", "Summa juda katta"}}));
        // A 422 is an answer, not a lost one, so the state is refused at once and no check of the
        // payment follows.
        const auto refused = rig.run(payInstalmentEntry(c, 11, 31, 9));
        rig.tc->settle();
        QCOMPARE(refused->state, WriteState::refused);
        QCOMPARE(refused->failure->message, u"Summa juda katta"_s);
        // The same step up as after the accepted payment: the refresh does not depend on the
        // result.
        QCOMPARE(asked(), (QList<int>{3, 4, 3, 3, 2}));

        rig.service.reply("POST", completeRoute, Reply::json(200, Json{{"data", Json::object()}}));
        const auto completed = rig.run(completeInstalment(c, 12));
        rig.tc->settle();
        // Success without a message, as the answer has none; this is not a failure.
        QCOMPARE(completed->data(), std::nullopt);
        QCOMPARE(rig.service.lastRequest("POST", completeRoute)->path, u"api/mobile/installments/12/complete"_s);
        QVERIFY(rig.service.lastRequest("POST", completeRoute)->body.isEmpty());
        // This time the one more details request is for agreement 12.
        QCOMPARE(asked(), (QList<int>{4, 5, 4, 4, 3}));

        // A message that is no text cannot be read.
        rig.service.reply("POST", completeRoute, Reply::json(200, Json{{"message", {{"uz", "Ha"}}}}));
        // The answer fails to read, yet completeInstalment still refreshes, which counts in the
        // total at the end.
        QCOMPARE(rig.run(completeInstalment(c, 12))->failure().kind, ApiFailureKind::unknown);

        // The refresh without an agreement leaves every details loader alone.
        rig.tc->settle();
        // Taken after settling, so that requests from the last completion are not mistaken for
        // ones from the refresh.
        const int details = rig.service.count("GET", detailsRoute);
        refreshInstalmentData(c);
        rig.tc->settle();
        QCOMPARE(rig.service.count("GET", detailsRoute), details);
        // One first load, two payments, two completions and the plain refresh make 6.
        QCOMPARE(rig.service.count("POST", getAllRoute), 6);
    }

    // The form goes out part by part in the order the service reads, empty texts included, and
    // each file under the name after its path's last separator.
    void aNewAgreementIsOneMultipartForm() {
        InstalmentsRig rig;
        rig.signedInWithShop();
        ProviderContainer& c = rig.container();
        const QString createRoute = u"api/mobile/installments"_s;
        // Plain text instead of JSON: creation must succeed on the status alone, since the answer
        // is not parsed.
        rig.service.reply("POST", createRoute, Reply::text(201, "created"));
        // The backslash counts as a separator for the name that is sent, so the part must be
        // called shartnoma.pdf and not scan\shartnoma.pdf.
        const QString pdfPath = rig.dir.filePath(u"scan\\shartnoma.pdf"_s);
        QFile pdf(pdfPath);
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.write("%PDF-1.4 demo");
        // Closed before the request so that the content is on disk when the form reads it.
        pdf.close();
        Subscription watching = c.listen(shopInstallmentClientsProvider, instalmentsQuiet);
        rig.tc->settle();
        // A baseline after the first load; the checks below are made relative to it.
        const int before = rig.service.count("GET", shopClientsRoute);

        // The description is empty on purpose, to show that its part is still sent, and clientName
        // is set after it although the form sends client_name first.
        CreateInstalmentRequest request{.shopId = 3,
                                        .clientId = 8,
                                        .currencyId = 1,
                                        .totalAmount = 1500000,
                                        .initialPayment = 300000,
                                        .installmentCount = 12,
                                        .dueDate = u"2024-07-20"_s,
                                        .sendSmsBeforeDeadline = 3,
                                        .sendSmsAfterDeadline = 0,
                                        .description = QString(),
                                        .clientName = u"Aziz Karimov"_s,
                                        .filePath = pdfPath};
        QVERIFY(rig.run(createInstalment(c, request))->isSuccess());
        rig.tc->settle();
        // One more request for the by-client view is the sign that the success called the refresh.
        QCOMPARE(rig.service.count("GET", shopClientsRoute), before + 1);
        const std::optional<devserver::Request> sent = rig.service.lastRequest("POST", createRoute);
        const QList<devserver::DemoFormPart> parts = devserver::demoFormParts(sent->header("Content-Type"), sent->body);
        // Text parts become "name=value" and file parts "name=@filename", so one comparison covers
        // names, values, order and which part is a file.
        QStringList fields;
        for (const devserver::DemoFormPart& p : parts)
            fields << p.name + u'=' + (p.fileName.isEmpty() ? QString::fromUtf8(p.data) : u'@' + p.fileName);
        QCOMPARE(fields, (QStringList{u"shop_id=3"_s, u"client_id=8"_s, u"currency_id=1"_s, u"total_amount=1500000"_s,
                                      u"initial_payment=300000"_s, u"installment_count=12"_s, u"due_date=2024-07-20"_s,
                                      u"send_sms_before_deadline=3"_s, u"send_sms_after_deadline=0"_s,
                                      u"client_name=Aziz Karimov"_s, u"description="_s, u"file=@shartnoma.pdf"_s}));
        // The file's bytes must arrive unchanged, and the file is the last part.
        QCOMPARE(parts.last().data, QByteArray("%PDF-1.4 demo"));

        // A refused one reloads nothing.
        rig.service.reply("POST", createRoute, Reply::json(422, Json{{"message", "Mijoz topilmadi"}}));
        // The same file now goes as the image, with no document beside it.
        request.filePath.reset();
        request.imagePath = pdfPath;
        QCOMPARE(rig.run(createInstalment(c, request))->failure().message, u"Mijoz topilmadi"_s);
        rig.tc->settle();
        // Still one above the baseline: the 422 caused no reload.
        QCOMPARE(rig.service.count("GET", shopClientsRoute), before + 1);
        const std::optional<devserver::Request> second = rig.service.lastRequest("POST", createRoute);
        // The part's name follows the field that was set, "image" in place of "file".
        QCOMPARE(devserver::demoFormParts(second->header("Content-Type"), second->body).last().name, u"image"_s);

        // A file that is gone is named before anything is sent.
        request.imagePath = rig.dir.filePath(u"gone.png"_s);
        // The path was never written, so reading it fails and the message has to name the file.
        const auto unreadable = rig.run(createInstalment(c, request));
        QVERIFY(unreadable->failure().message.contains(u"gone.png"_s));
        // The accepted and the refused request make 2; the unreadable file added none.
        QCOMPARE(rig.service.count("POST", createRoute), 2);
    }
    // What the demo service serves reads as the screens expect it: the states, the merged
    // details, both currencies and the attachments' addresses.
    void theDemoServiceReadsAsTheScreensExpect() {
        // Uses the demo service's own data, so the expectations below depend on what it seeds for
        // user 1 and shop 1.
        shoptest::Rig rig(shoptest::RigOptions{.demo = true, .realtime = false});
        rig.signIn(1);
        rig.selectShop(1);
        ProviderContainer& c = rig.container();
        Subscription byClient = c.listen(shopInstallmentClientsProvider, instalmentsQuiet);
        rig.tc->waitForSettled(shopInstallmentClientsProvider);
        const ShopInstallmentClientsPage page = c.read(shopInstallmentClientsProvider).value();
        QCOMPARE(page.currencyId, 1);
        QCOMPARE(page.currencies.size(), 2);
        QVERIFY(!page.clients.isEmpty());
        // The first client is the thread through the rest of the test: its id selects the
        // agreements, and its remaining amount is compared with the balances.
        const ShopInstallmentClient first = page.clients.first();
        QVERIFY(first.remainingAmount > 0);
        QCOMPARE(first.overdueCount, 1);

        c.notifier(instalmentsQueryProvider).setClient(first.clientId, first.name);
        Subscription agreements = c.listen(instalmentsProvider, instalmentsQuiet);
        rig.tc->waitForSettled(instalmentsProvider);
        const QList<Instalment> rows = c.read(instalmentsProvider).value().data;
        // The demo dates its agreements from the real day; the overdue entry is days past it.
        rig.tc->clock().setNowMs(Clock::system().nowMs());
        // Taken after the test clock is set to the real time; with the rig's own time the statuses
        // would be judged against another day.
        const QDate today = instalmentsToday(c);
        QList<InstalmentStatus> states;
        for (const Instalment& a : rows) states << a.status(today);
        // Order counts here: the completed agreement is listed before the expired one.
        QCOMPARE(states, (QList<InstalmentStatus>{InstalmentStatus::completed, InstalmentStatus::expired}));
        QCOMPARE(rows.last().clientName, first.name);
        QCOMPARE(rows.last().currency, u"UZS"_s);
        QVERIFY(rows.last().image->startsWith(u"storage/installments/"));
        // Both listed agreements were put in the cache by the loader.
        QCOMPARE(c.read(instalmentsCacheProvider).size(), 2);

        // Agreement 2 is the one in dollars, opened by id although the list above was asked in the
        // shop's currency.
        Subscription details = c.listen(instalmentDetailsProvider(2), instalmentsQuiet);
        rig.tc->waitForSettled(instalmentDetailsProvider(2));
        const InstalmentDetails dollars = c.read(instalmentDetailsProvider(2)).value();
        QCOMPARE(dollars.instalment.id, 2);
        QCOMPARE(dollars.instalment.currency, u"USD"_s);
        QCOMPARE(dollars.payments.size(), 6);
        QCOMPARE(dollars.payments.first().paymentPercentage, 40);
        // The next payment is the first entry of the schedule.
        QCOMPARE(dollars.nextPayment()->id, dollars.payments.first().id);
        QVERIFY(dollars.instalment.pdf->startsWith(u"/storage/"));
        QVERIFY(dollars.clientPhone.has_value());

        Subscription balances = c.listen(clientInstallmentBalancesProvider(first.clientId), instalmentsQuiet);
        rig.tc->waitForSettled(clientInstallmentBalancesProvider(first.clientId));
        const auto tiles = c.read(clientInstallmentBalancesProvider(first.clientId)).value();
        QCOMPARE(tiles->size(), 1);
        // Two routes must agree on the same debt: the by-client view and the client's own
        // balances.
        QCOMPARE(tiles->first().remainingAmount, first.remainingAmount);
        QCOMPARE(tiles->first().activeCount, 1);
    }
};

// Registers the class with the test runner. As the class with Q_OBJECT is declared in a .cpp, its
// moc output has to be included after it, at the end.
BEXLORA_TEST(InstalmentsControllerTest)
#include "instalments_controller_test.moc"
