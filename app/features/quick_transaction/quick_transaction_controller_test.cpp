#include "features/quick_transaction/quick_transaction_controller.h"

#include "core/state/container.h"
#include "features/client_profile/client_profile_controller.h"
#include "features/clients/clients_controller.h"
#include "features/debtors/debtors_controller.h"
#include "features/quick_transaction/quick_transaction_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include <map>

using namespace Qt::StringLiterals;
using quicktest::Reply;

// Lets QTest carry the optional id as a data column and QFETCH read it back.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// Builds counted by name, for the providers the reload may touch.
using QuickBuilds = std::map<QString, int>;

// Stands in for a provider's load: it counts the build under its name and answers with a default
// value, so no request is made. The map comes as a shared pointer by value, so the coroutine's
// frame keeps it alive.
template <class T>
QCoro::Task<ApiResult<T>> quickCounted(std::shared_ptr<QuickBuilds> builds, QString name) {
    ++(*builds)[name];
    co_return T{};
}

// The order of the fields matters: overrides() runs while tc is being initialised and reads
// builds, so builds has to come first. keep is declared last and so is destroyed first, ending the
// subscriptions while the container still exists.
struct QuickReloadRig {
    std::shared_ptr<QuickBuilds> builds = std::make_shared<QuickBuilds>();
    testkit::TestContainer tc{overrides()};
    Subscriptions keep;

    std::vector<Override> overrides() {
        auto b = builds;
        return {
            debtorsProvider.overrideWith([b](Ref) { return quickCounted<Paged<Debtor>>(b, u"debtors"_s); }),
            shopDebtTotalProvider.overrideWith(
                [b](Ref) { return quickCounted<std::optional<ShopDebtTotal>>(b, u"total"_s); }),
            clientsProvider.overrideWith([b](Ref) { return quickCounted<Paged<ShopClient>>(b, u"clients"_s); }),
            debtorsDirectoryProvider.overrideWith(
                [b](Ref) { return quickCounted<ClientDirectory>(b, u"directory"_s); }),
            clientInfoProvider.overrideWith(
                [b](Ref, qint64 id) { return quickCounted<ClientInfo>(b, u"info "_s + QString::number(id)); }),
            clientHistoryProvider.overrideWith(
                [b](Ref, qint64 id) { return quickCounted<HistoryPage>(b, u"history "_s + QString::number(id)); }),
            clientBalancesProvider.overrideWith([b](Ref, qint64 id) {
                return quickCounted<QList<ClientSummary>>(b, u"balances "_s + QString::number(id));
            }),
            clientSummaryProvider.overrideWith([b](Ref, ClientCurrencyKey k) {
                return quickCounted<ClientSummary>(b, u"summary %1/%2"_s.arg(k.clientId).arg(k.currencyId));
            }),
        };
    }

    // Listens to the lists, to both clients and to one summary of each, so that an invalidated
    // provider has a listener to be built again for.
    QuickReloadRig() {
        ProviderContainer& c = tc.container();
        keep += c.listen(debtorsProvider, [] {});
        keep += c.listen(shopDebtTotalProvider, [] {});
        keep += c.listen(clientsProvider, [] {});
        keep += c.listen(debtorsDirectoryProvider, [] {});
        for (qint64 id : {7, 8}) {
            keep += c.listen(clientInfoProvider(id), [] {});
            keep += c.listen(clientHistoryProvider(id), [] {});
            keep += c.listen(clientBalancesProvider(id), [] {});
        }
        // Keys of different clients and currencies, so a test can tell whether a reload for client
        // 7 also reaches another client's summary.
        keep += c.listen(clientSummaryProvider({7, 1}), [] {});
        keep += c.listen(clientSummaryProvider({8, 2}), [] {});
        // The first builds must finish before the counts are cleared; otherwise they would be
        // mixed with those of the reload under test.
        tc.settle();
        builds->clear();
    }
};

}  // namespace

class QuickTransactionControllerTest : public QObject {
    Q_OBJECT
private slots:
    // Without a client id only the clients, debtors and total are built again. With id 7, that
    // client's info, history and balances join them, along with both summaries, 8/2 included,
    // while client 8's other providers stay untouched. The maps are compared whole, so an extra
    // build fails the test as much as a missing one, and the directory must appear in neither.
    void reloadAfterATransaction() {
        QuickReloadRig lists;
        invalidateAfterClientTransaction(lists.tc.container());
        lists.tc.settle();
        QCOMPARE(*lists.builds, (QuickBuilds{{u"clients"_s, 1}, {u"debtors"_s, 1}, {u"total"_s, 1}}));

        QuickReloadRig client;
        invalidateAfterClientTransaction(client.tc.container(), 7);
        client.tc.settle();
        QCOMPARE(*client.builds, (QuickBuilds{{u"balances 7"_s, 1},
                                              {u"clients"_s, 1},
                                              {u"debtors"_s, 1},
                                              {u"history 7"_s, 1},
                                              {u"info 7"_s, 1},
                                              {u"summary 7/1"_s, 1},
                                              {u"summary 8/2"_s, 1},
                                              {u"total"_s, 1}}));
    }

    // A quick debt reloads what the client page's own debt does: the client's SMS debts and
    // every details view too.
    void aSavedTransactionReloadsTheClientLedger_data() {
        // The enum travels as an int, a type QTest already knows, and is cast back where the
        // record is sent.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("path");
        QTest::newRow("debt") << int(QuickTxType::debt) << u"api/mobile/debts/store/3"_s;
        QTest::newRow("repayment") << int(QuickTxType::repayment) << u"api/mobile/repayments/store/3"_s;
    }
    void aSavedTransactionReloadsTheClientLedger() {
        QFETCH(int, type);
        QFETCH(QString, path);
        quicktest::Rig rig;
        rig.service.reply("POST", path, Reply::json(200, Json{{"message", "ok"}}));
        rig.service.reply("GET", u"api/mobile/sms/client/7/debts"_s, Reply::json(200, Json{{"data", Json::array()}}));
        rig.service.reply("GET", u"api/mobile/debts/31"_s, Reply::json(200, Json{{"data", Json::object()}}));
        rig.selectShop();
        ProviderContainer& c = rig.container();
        Subscriptions keep;
        // These subscriptions stay for the whole test, so each reload shows up as one more GET on
        // both paths.
        keep += c.listen(clientSmsDebtsProvider(7), [] {});
        keep += c.listen(transactionDetailsProvider({31, true}), [] {});
        const auto loads = [&] {
            return QList<int>{rig.count("GET", u"api/mobile/sms/client/7/debts"_s),
                              rig.count("GET", u"api/mobile/debts/31"_s)};
        };
        // The baseline: one load each, caused by listening. The later counts build on it.
        QCOMPARE(loads(), (QList<int>{1, 1}));

        QuickTxRecord record;
        record.clientId = 7;
        record.currencyId = 1;
        record.shopId = quicktest::shopId;
        record.amount = 500;
        // The record is passed by value as a copy, so the same one can be sent again for the
        // refused and lost cases.
        const QuickTxOutcome saved = *rig.run(recordQuickTransaction(c, QuickTxType(type), record));
        QVERIFY(saved.saved());
        QCOMPARE(rig.count("POST", path), 1);
        rig.tc->advance(1000);
        QCOMPARE(loads(), (QList<int>{2, 2}));

        // A 422 is an answer, so the failure is certain: its message reaches the outcome and the
        // counts stay at 2.
        rig.service.reply("POST", path, Reply::json(422, Json{{"message", "Yopiq"}}));
        const QuickTxOutcome refused = *rig.run(recordQuickTransaction(c, QuickTxType(type), record));
        QVERIFY(!refused.saved());
        QVERIFY(!refused.uncertain());
        QCOMPARE(refused.failure->message, u"Yopiq"_s);
        rig.tc->advance(1000);
        QCOMPARE(loads(), (QList<int>{2, 2}));

        // An answer lost on its way back: it may be recorded, so the ledger shows whether it is.
        rig.service.reply("POST", path, Reply::disconnect());
        // Has to be registered before the call that logs it; QTest also fails the test if the
        // message never comes.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: "_s));
        const QuickTxOutcome lost = *rig.run(recordQuickTransaction(c, QuickTxType(type), record));
        QVERIFY(!lost.saved());
        QVERIFY(lost.uncertain());
        // One POST for each of the three calls, so the lost one was not sent again by itself.
        QCOMPARE(rig.count("POST", path), 3);
        rig.tc->advance(1000);
        // Up from 2 although nothing was confirmed: an uncertain outcome reloads just as a saved
        // one does.
        QCOMPARE(loads(), (QList<int>{3, 3}));
    }

    void defaultCurrency_data() {
        QTest::addColumn<bool>("withShop");
        QTest::addColumn<std::optional<qint64>>("infoCurrency");
        QTest::addColumn<qint64>("expected");
        // Each row takes away one source: settings 4 wins over the list's 2, then 2 is used when
        // the settings name no currency, and 1 remains when there is no shop at all.
        QTest::newRow("the shop's settings") << true << std::optional<qint64>(4) << qint64(4);
        QTest::newRow("the shop list's currency") << true << std::optional<qint64>() << qint64(2);
        QTest::newRow("no shop") << false << std::optional<qint64>() << qint64(1);
    }
    void defaultCurrency() {
        QFETCH(bool, withShop);
        QFETCH(std::optional<qint64>, infoCurrency);
        QFETCH(qint64, expected);
        quicktest::Rig rig(std::nullopt, withShop);
        // Replaces the rig's own shop list, whose currency is 1. With 2 here, a result from the
        // list can be told apart from the final fallback of 1.
        if (withShop)
            rig.service.reply(
                "GET", u"api/mobile/shops/user-shops"_s,
                Reply::json(
                    200,
                    Json{{"data", Json::array({Json{
                                      {"id", 3}, {"name", "Uch"}, {"currency", {{"id", 2}, {"code", "USD"}}}}})}}));
        Json info{{"id", 3}};
        // Without a value the key is left out altogether, which is how the second row gets
        // settings that loaded but name no currency.
        if (infoCurrency) info["currency_id"] = *infoCurrency;
        rig.service.reply("GET", u"api/mobile/shops/3"_s,
                          Reply::json(200, Json{{"data", info}, {"user_type", "OWNER"}}));
        rig.selectShop();
        const Subscription keep = rig.container().listen(quickTxDefaultCurrencyIdProvider, [](qint64) {});
        // The expected 4 can only be read once the shop's info is in; until then the list's 2
        // would be the answer.
        rig.tc->waitForSettled(currentShopInfoProvider);
        QCOMPARE(rig.container().read(quickTxDefaultCurrencyIdProvider), expected);
    }
};

BEXLORA_TEST(QuickTransactionControllerTest)
#include "quick_transaction_controller_test.moc"
