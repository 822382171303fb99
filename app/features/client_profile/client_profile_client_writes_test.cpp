/*
 * Runs the client record writes against a rig with canned replies and checks the outcome, the
 * request and which loaders load again. One table of cases feeds two data-driven tests, one where
 * the service accepts and one where it refuses. Watched keeps the loaders alive and counts their
 * loads, so a test counts, writes, counts again and compares the difference with the case's
 * reloads. Separate tests cover an unreadable photo, no selected shop and the duplicate phone
 * check.
 */
#include "features/client_profile/client_profile_controller.h"

#include "features/client_profile/client_profile_test_support.h"
#include "features/clients/clients_controller.h"
#include "features/debtors/debtors_controller.h"
#include "testkit/test_registry.h"

#include <QtGui/QImage>
#include <QtTest/QTest>

#include <functional>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using testkit::Reply;

namespace {
namespace writestest {

using profiletest::clientId;

// Ready at once and without a request, so it adds nothing to the counts kept per route.
QCoro::Task<ApiResult<QList<ClientSummary>>> noBalances() { co_return QList<ClientSummary>(); }

// The loaders an open client page and the lists under it keep, and how often each has loaded.
struct Watched {
    // The replies and the override must be in place before the shop is selected and the loaders
    // are listened to, as that is when loading begins. The override captures this, so a Watched
    // must stay where it was built.
    explicit Watched(profiletest::Rig& r) : rig(r) {
        rig.answer("GET", profiletest::clientPath(), Json{{"data", {{"id", clientId}, {"name", "Ali"}}}});
        rig.answer("GET", u"api/mobile/clients/history/7"_s, Json{{"data", Json::array()}});
        rig.answer("GET", u"api/mobile/clients/search"_s, Json{{"data", Json::array()}});
        rig.answer("GET", u"api/mobile/shops/5/shop-clients"_s, Json{{"data", Json::array()}});
        // The balances rebuild from loaded summaries without a request: their builds are counted.
        if (!rig.container().addOverride(clientBalancesProvider.overrideWith([this](Ref, qint64) {
                // Counts builds by hand, since no request would show them.
                ++balanceBuilds;
                return noBalances();
            })))
            qFatal("the balances were built before they were counted");
        rig.selectShop();
        ProviderContainer& c = rig.container();
        // The callbacks do nothing; what counts is that the subscriptions are held, which keeps
        // these loaders in use for as long as the Watched lives.
        keep += c.listen(clientInfoProvider(clientId), [] {});
        keep += c.listen(clientHistoryProvider(clientId), [] {});
        keep += c.listen(clientsProvider, [] {});
        keep += c.listen(debtorsProvider, [] {});
        keep += c.listen(clientBalancesProvider(clientId), [] {});
        // Lets the first loads finish, so that they do not get mixed up with those a write causes.
        rig.tc->advance(1000);
    }

    // Card, history, debtor list, clients directory, balances.
    QList<int> loads() {
        // A reload may still be waiting for the clock; counting before moving it on could miss
        // one.
        rig.tc->advance(1000);
        QList<int> out;
        for (const char* path : {"api/mobile/clients/5/7", "api/mobile/clients/history/7",
                                 "api/mobile/shops/5/shop-clients", "api/mobile/clients/search"})
            out << rig.service.count("GET", QString::fromLatin1(path));
        // Last because it has no route. The order of this list is the order of WriteCase::reloads.
        out << balanceBuilds;
        return out;
    }

    // Held by reference, so the rig has to be declared before the Watched and outlive it.
    profiletest::Rig& rig;
    Subscriptions keep;
    int balanceBuilds = 0;
};

// Adds position by position, so delta must be at least as long as counts: 1, 1, 1, 1, 1 plus 1, 0,
// 1, 0, 0 gives 2, 1, 2, 1, 1.
QList<int> plus(QList<int> counts, const QList<int>& delta) {
    for (int i = 0; i < counts.size(); ++i) counts[i] += delta[i];
    return counts;
}

// Has an address and a point, so that a request leaving them out does so by choice. The locale is
// left unset and therefore appears as empty text in the expected bodies.
ClientInfo storedCard() {
    ClientInfo card;
    card.id = clientId;
    card.name = u"Ali"_s;
    card.phone = u"+998901234567"_s;
    card.address = u"Chorsu 5"_s;
    card.latitude = 41.3;
    card.longitude = 69.25;
    return card;
}

// The upload reads a real file, so a tiny picture is written into the rig's own directory.
QString photoFile(profiletest::Rig& rig) {
    const QString path = rig.dir.path() + u"/avatar.png"_s;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.save(path);
    return path;
}

struct WriteCase {
    const char* name;
    QByteArray method;
    QString path;
    // Takes the rig as an argument because the table is built before the rig of its test exists.
    std::function<QCoro::Task<ProfileWriteOutcome>(profiletest::Rig&)> write;
    std::string body;    // empty: none to check
    QList<int> reloads;  // per route of Watched::loads
};

// The bodies are compared as text with the dumped JSON, so the order of the keys matters as well
// as their values: the notice switches put client_id first, blocking puts shop_id first.
QList<WriteCase> writeCases() {
    const QString toggleSms = u"api/mobile/clients/toggle-sms"_s;
    const QString toggleTelegram = u"api/mobile/clients/toggle-telegram"_s;
    const QList<int> card{1, 0, 1, 0, 0};  // the card, and the debtor list that shows it
    return {
        {"sms on", "PATCH", toggleSms,
         [](profiletest::Rig& rig) { return setClientNotice(rig.container(), clientId, ClientNotice::sms, true); },
         R"({"client_id":7,"shop_id":5,"sending_sms":true})", card},
        {"sms off", "PATCH", toggleSms,
         [](profiletest::Rig& rig) { return setClientNotice(rig.container(), clientId, ClientNotice::sms, false); },
         R"({"client_id":7,"shop_id":5,"sending_sms":false})", card},
        {"telegram on", "PATCH", toggleTelegram,
         [](profiletest::Rig& rig) { return setClientNotice(rig.container(), clientId, ClientNotice::telegram, true); },
         R"({"client_id":7,"shop_id":5,"sending_telegram_message":true})", card},
        {"telegram off", "PATCH", toggleTelegram,
         [](profiletest::Rig& rig) {
             return setClientNotice(rig.container(), clientId, ClientNotice::telegram, false);
         },
         R"({"client_id":7,"shop_id":5,"sending_telegram_message":false})", card},
        {"block",
         "PATCH",
         u"api/mobile/clients/toggle-block"_s,
         [](profiletest::Rig& rig) { return setClientBlocked(rig.container(), clientId, true); },
         R"({"shop_id":5,"client_id":7,"is_client_blocked":true})",
         {1, 1, 1, 0, 0}},
        {"unblock",
         "PATCH",
         u"api/mobile/clients/toggle-block"_s,
         [](profiletest::Rig& rig) { return setClientBlocked(rig.container(), clientId, false); },
         R"({"shop_id":5,"client_id":7,"is_client_blocked":false})",
         {1, 1, 1, 0, 0}},
        {"target business", "PATCH", u"api/mobile/clients/5/7/target-shop"_s,
         [](profiletest::Rig& rig) { return setClientTargetShop(rig.container(), clientId, 12); }, R"({"shop_id":12})",
         card},
        {"photo", "POST", u"api/mobile/clients/5/7/upload-image"_s,
         [](profiletest::Rig& rig) { return uploadClientPhoto(rig.container(), clientId, photoFile(rig)); }, "", card},
        {"remove",
         "DELETE",
         profiletest::clientPath(),
         [](profiletest::Rig& rig) { return removeClient(rig.container(), clientId); },
         "",
         {0, 0, 1, 1, 0}},
        {"multi-balance setting",
         "PUT",
         profiletest::clientPath(),
         [](profiletest::Rig& rig) {
             // Only this one field is set, so the body must hold neither the other settings nor
             // the address and the point of the stored card.
             ClientFieldChange change;
             change.showMultiBalance = true;
             return updateClientSetting(rig.container(), storedCard(), change);
         },
         R"({"shop_id":5,"name":"Ali","phone_number":"+998901234567","locale_id":"","show_multi_balance":true})",
         {1, 0, 1, 0, 1}},
        // The one setting that carries the address and the point along.
        {"SMS balances setting",
         "PUT",
         profiletest::clientPath(),
         [](profiletest::Rig& rig) {
             // Switched off on purpose: a check for true instead of for a set value would lose the
             // address and the point here.
             ClientFieldChange change;
             change.sendMultipleBalancesInSms = false;
             return updateClientSetting(rig.container(), storedCard(), change);
         },
         R"({"shop_id":5,"name":"Ali","phone_number":"+998901234567","locale_id":"","latitude":41.3,)"
         R"("longitude":69.25,"send_multiple_balances_in_sms":false,"address":"Chorsu 5"})",
         {1, 0, 1, 0, 1}},
        {"card edit", "PUT", profiletest::clientPath(),
         [](profiletest::Rig& rig) {
             // The stored card has locale uz and the edit has none, so uz in the body shows where
             // the locale is taken from. The spaces and the line break around the text must be
             // gone.
             ClientInfo stored = storedCard();
             stored.localeId = u"uz"_s;
             ClientCardEdit edit{u"Vali"_s, u"+998901112233"_s, u"  Qo‘shni \n"_s, 40.1, 65.2};
             return saveClientCard(rig.container(), clientId, stored, edit);
         },
         R"({"shop_id":5,"name":"Vali","phone_number":"+998901112233","locale_id":"uz","latitude":40.1,)"
         R"("longitude":65.2,"about":"Qo‘shni"})",
         card},
        // A removed point goes as null, else the service keeps the stored one.
        {"card edit without its point", "PUT", profiletest::clientPath(),
         [](profiletest::Rig& rig) {
             // The stored card has 41.3, 69.25 and the edit neither, which is the case that sends
             // nulls. The empty text is still sent, as an empty string rather than left out.
             ClientCardEdit edit{u"Ali"_s, u"+998901234567"_s, QString(), std::nullopt, std::nullopt};
             return saveClientCard(rig.container(), clientId, storedCard(), edit);
         },
         R"({"shop_id":5,"name":"Ali","phone_number":"+998901234567","locale_id":"","latitude":null,)"
         R"("longitude":null,"about":""})",
         card},
    };
}

// Only the row's index goes through QTest; the functions stay in the table, which the test builds
// again and reads at that index. The table must therefore come out in the same order each time.
void addWriteRows() {
    QTest::addColumn<int>("row");
    const QList<WriteCase> cases = writeCases();
    for (int i = 0; i < cases.size(); ++i) QTest::newRow(cases[i].name) << i;
}

}  // namespace writestest
}  // namespace

class ClientRecordWritesTest : public QObject {
    Q_OBJECT
private slots:
    // QTest finds the data by the slot's name with _data added, so the two have to be renamed
    // together.
    void anAcceptedWriteSendsOneRequestAndReloadsWhatItChanged_data() { writestest::addWriteRows(); }
    void anAcceptedWriteSendsOneRequestAndReloadsWhatItChanged() {
        QFETCH(int, row);
        const writestest::WriteCase w = writestest::writeCases().at(row);
        profiletest::Rig rig;
        // Given before Watched starts loading. Some writes share their path with the card's GET,
        // and the method keeps the two replies apart.
        rig.answer(w.method, w.path, Json{{"message", "ok"}});
        writestest::Watched watched(rig);
        const QList<int> before = watched.loads();
        // Each watched loader must have loaded once already; a zero would mean that one never
        // started and that its count says nothing.
        QVERIFY(!before.contains(0));

        const ProfileWriteOutcome outcome = *rig.run(w.write(rig));
        QVERIFY(outcome.done());
        QVERIFY(!outcome.failure);
        // Exactly one: a write sent twice would pass the checks of its outcome.
        QCOMPARE(rig.service.count(w.method, w.path), 1);
        // The photo and the removal have no expected body, so for them only the count of requests
        // is checked.
        if (!w.body.empty()) QCOMPARE(rig.lastBody(w.method, w.path).dump(), w.body);
        // Compares all five counts, so a reload too many fails as well as one too few. Blocking,
        // for one, must add 1 to the card, the history and the debtor list and 0 to the other two.
        QCOMPARE(watched.loads(), writestest::plus(before, w.reloads));
    }

    void aRefusedWriteGivesTheServicesAnswerAndReloadsNothing_data() { writestest::addWriteRows(); }
    void aRefusedWriteGivesTheServicesAnswerAndReloadsNothing() {
        QFETCH(int, row);
        const writestest::WriteCase w = writestest::writeCases().at(row);
        profiletest::Rig rig;
        // The same cases with a 422, whose message has to reach the outcome unchanged.
        rig.service.reply(w.method, w.path, Reply::json(422, Json{{"message", "Ruxsat yo'q"}}));
        writestest::Watched watched(rig);
        const QList<int> before = watched.loads();

        const ProfileWriteOutcome outcome = *rig.run(w.write(rig));
        QCOMPARE(outcome.status, ProfileWriteOutcome::Status::refused);
        QVERIFY(outcome.failure);
        QCOMPARE(outcome.failure->message, u"Ruxsat yo'q"_s);
        QCOMPARE(rig.service.count(w.method, w.path), 1);
        // The counts must be equal, not merely close: a refused write may not drop any loaded
        // data.
        QCOMPARE(watched.loads(), before);
    }

    // The file gone.jpg is never created. The refusal must name it, and no upload may be counted.
    void aPhotoThatCannotBeReadIsRefusedUnsent() {
        profiletest::Rig rig;
        rig.selectShop();
        const ProfileWriteOutcome outcome =
            *rig.run(uploadClientPhoto(rig.container(), profiletest::clientId, rig.dir.path() + u"/gone.jpg"_s));
        QCOMPARE(outcome.status, ProfileWriteOutcome::Status::refused);
        QVERIFY(outcome.failure->message.contains(u"gone.jpg"_s));
        QCOMPARE(rig.service.count("POST", u"api/mobile/clients/5/7/upload-image"_s), 0);
    }

    void withoutAShopTheWritesNameShopZero() {
        profiletest::Rig rig(false);
        rig.answer("PATCH", u"api/mobile/clients/toggle-sms"_s, Json{{"message", "ok"}});
        // The shop is part of this path, so the reply is set up under shop 0; the switch above
        // carries the shop in its body instead.
        rig.answer("DELETE", profiletest::clientPath(profiletest::clientId, 0), Json{{"message", "ok"}});
        rig.selectShop();
        QVERIFY(rig.run(setClientNotice(rig.container(), profiletest::clientId, ClientNotice::sms, true))->done());
        QCOMPARE(rig.lastBody("PATCH", u"api/mobile/clients/toggle-sms"_s)["shop_id"].get<qint64>(), 0);
        QVERIFY(rig.run(removeClient(rig.container(), profiletest::clientId))->done());
        QCOMPARE(rig.service.count("DELETE", profiletest::clientPath(profiletest::clientId, 0)), 1);
    }

    void theDuplicatePhoneCheckNamesOnlyAnotherClient_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<Json>("answer");
        QTest::addColumn<std::optional<QString>>("other");
        // The spaces around the name are there to show that it comes back trimmed.
        QTest::newRow("another client") << 200 << Json{{"data", {{"id", 8}, {"name", " Aziza "}}}}
                                        << std::optional<QString>(u"Aziza"_s);
        // An empty string that is present, not an absent value: the number is taken although there
        // is no name to show.
        QTest::newRow("another, unnamed") << 200 << Json{{"data", {{"id", 8}}}} << std::optional<QString>(QString());
        // The answer has a name, yet nothing is reported, because the id is the client's own.
        QTest::newRow("this client") << 200 << Json{{"data", {{"id", profiletest::clientId}, {"name", "Ali"}}}}
                                     << std::optional<QString>();
        QTest::newRow("nobody") << 200 << Json{{"data", nullptr}} << std::optional<QString>();
        // A failed check looks the same as a free number.
        QTest::newRow("failed") << 500 << Json{{"message", "x"}} << std::optional<QString>();
    }
    void theDuplicatePhoneCheckNamesOnlyAnotherClient() {
        QFETCH(int, status);
        QFETCH(Json, answer);
        QFETCH(std::optional<QString>, other);
        profiletest::Rig rig;
        const QString check = u"api/mobile/clients/check"_s;
        rig.service.reply("POST", check, Reply::json(status, answer));
        rig.selectShop();
        // The star unwraps what run() gives back; what remains is the optional name, so an absent
        // name and an empty one compare as different.
        QCOMPARE(*rig.run(otherClientWithPhone(rig.container(), profiletest::clientId, u"+998901112233"_s)), other);
        QCOMPARE(rig.lastBody("POST", check).dump(), std::string(R"({"shop_id":5,"phone_number":"+998901112233"})"));
    }
};

BEXLORA_TEST(ClientRecordWritesTest)
#include "client_profile_client_writes_test.moc"
