/*
 * Runs each write of the client page against a fake service and checks the request sent, the
 * outcome returned and the loaders that fetch again. A table describes the writes, and one
 * data-driven test sends each of them twice, first refused and then accepted, while Watched keeps
 * the page's loaders open and counts their GET requests. Separate tests cover the return to the
 * first report page, the transaction settings and a program without a shop. The order inside a
 * test matters: routes are scripted and the shop selected before the loaders open, and the clock
 * is advanced before requests are counted.
 */
#include "features/client_profile/client_profile_controller.h"

#include "features/client_profile/client_profile_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include <functional>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using testkit::Reply;

// Named, so that a unity batch with the folder's other tests keeps them apart.
namespace messagewritestest {
using profiletest::clientId;

using Write = std::function<QCoro::Task<ProfileWriteOutcome>(ProviderContainer&)>;

// One row of the table: how to start a write and what it must cause. The write is kept as a
// function because it runs twice, and each run needs a new task on the container of that row's
// rig.
struct WriteCase {
    const char* name;
    QByteArray method;
    QString path;
    Write write;
    std::string body;     // the request's body as sent; empty: the request carries none
    QStringList reloads;  // the watched routes that load again once the write is done
};

// The routes are spelled out for shop 5, client 7 and SMS action 9, the ids the rig and the cases
// use. A write that mixed up its ids would miss the scripted route.
const QString cardPath = profiletest::clientPath();
const QString historyPath = u"api/mobile/clients/history/7"_s;
const QString ordersPath = u"api/mobile/shops/5/user-orders/incoming"_s;
const QString actionsPath = u"api/mobile/sms/client/7/actions"_s;
const QString actionPath = u"api/mobile/sms/client/7/actions/9"_s;
const QString jobsPath = u"api/mobile/sms/client/7/actions/9/jobs"_s;
const QString smsSettingsPath = u"api/mobile/shops/5/sms-settings"_s;
const QString reportsPath = u"api/mobile/clients/7/reports"_s;

// The payment type and comment are filled in for a fulfilled order only, so the accepted and
// rejected cases also prove that unset fields stay out of the body.
OrderDecisionDraft orderDraft(OrderDecision decision) {
    OrderDecisionDraft draft;
    draft.clientId = clientId;
    draft.orderId = 3;
    draft.decision = decision;
    if (decision == OrderDecision::fulfil) {
        draft.paymentType = u"cash"_s;
        draft.comment = u"ok"_s;
    }
    return draft;
}

// onDeadline is left alone on purpose: the expected body has it as false, which shows that a
// switched-off reminder is sent and not omitted. The time 9:05 checks the zero padding.
DebtSmsSettingsDraft smsSettingsDraft() {
    DebtSmsSettingsDraft draft;
    draft.beforeDeadline = true;
    draft.afterDeadline = true;
    draft.daysToDeadline = 3;
    draft.daysPassed = 2;
    draft.smsTime = QTime(9, 5);
    return draft;
}

// Covers a whole month, with both end dates expected unchanged in the body.
ReportDraft reportDraft() {
    ReportDraft draft;
    draft.clientId = clientId;
    draft.fromDate = QDate(2024, 1, 1);
    draft.toDate = QDate(2024, 1, 31);
    draft.type = u"debt"_s;
    draft.currencyId = 2;
    draft.format = u"xlsx"_s;
    return draft;
}

// Built on the first call and kept for the whole run, so references to its rows stay valid.
// Reloads must be listed in path order, since they are compared with the sorted keys of a QMap:
// "clients/5/7" comes before "clients/history/7", and "actions" before "actions/9".
const QList<WriteCase>& writeCases() {
    static const QList<WriteCase> cases{
        {"debt limit",
         "PUT",
         u"api/mobile/clients/5/7/debt-limit"_s,
         [](ProviderContainer& c) { return setClientDebtLimit(c, clientId, 2, 1000); },
         R"({"currency_id":2,"debt_limit_amount":1000.0})",
         {cardPath}},
        {"limit removed",
         "PUT",
         u"api/mobile/clients/5/7/debt-limit"_s,
         [](ProviderContainer& c) { return setClientDebtLimit(c, clientId, 1, 0); },
         R"({"currency_id":1,"debt_limit_amount":0.0})",
         {cardPath}},
        {"order accepted",
         "PATCH",
         u"api/mobile/shops/5/user-orders/3/status"_s,
         [](ProviderContainer& c) { return decideClientOrder(c, orderDraft(OrderDecision::accept)); },
         R"({"status":"accepted"})",
         {ordersPath}},
        {"order rejected",
         "PATCH",
         u"api/mobile/shops/5/user-orders/3/status"_s,
         [](ProviderContainer& c) { return decideClientOrder(c, orderDraft(OrderDecision::reject)); },
         R"({"status":"rejected"})",
         {ordersPath}},
        // A fulfilled order may leave a debt: the ledger reloads too.
        {"order fulfilled",
         "PATCH",
         u"api/mobile/shops/5/user-orders/3/status"_s,
         [](ProviderContainer& c) { return decideClientOrder(c, orderDraft(OrderDecision::fulfil)); },
         R"({"status":"fulfilled","payment_type":"cash","comment":"ok"})",
         {cardPath, historyPath, ordersPath}},
        {"debt reminders",
         "PUT",
         smsSettingsPath,
         [](ProviderContainer& c) { return saveDebtSmsSettings(c, smsSettingsDraft()); },
         R"({"send_sms_before_deadline":true,"send_sms_on_deadline":false,"send_sms_after_deadline":true,)"
         R"("days_to_deadline":3,"days_passed":2,"sms_time":"09:05"})",
         {smsSettingsPath}},
        {"sms sent",
         "POST",
         actionsPath,
         [](ProviderContainer& c) {
             // Only the debt id is given out of the three optional targets, and the expected body
             // has no key for the other two.
             return sendClientSms(c, clientId, SmsTarget{12, std::nullopt, std::nullopt, u"debt"_s});
         },
         R"({"template_type":"debt","client_id":7,"debt_id":12})",
         {actionsPath}},
        {"sms action cancelled",
         "POST",
         u"api/mobile/sms/client/7/actions/9/cancel"_s,
         [](ProviderContainer& c) {
             // The key holds the action first and the client second, as in Watched, so the write
             // invalidates the very providers that are open there.
             return cancelClientSmsAction(c, SmsActionKey{9, clientId});
         },
         {},
         {actionsPath, actionPath, jobsPath}},
        {"sms action resent",
         "POST",
         u"api/mobile/sms/client/7/actions/9/resend"_s,
         [](ProviderContainer& c) {
             return resendClientSmsAction(c, SmsActionKey{9, clientId});
         },
         {},
         {actionsPath, actionPath, jobsPath}},
        {"report",
         "POST",
         u"api/mobile/clients/reports/generate"_s,
         [](ProviderContainer& c) { return createClientReport(c, reportDraft()); },
         R"({"client_id":7,"shop_id":5,"from_date":"2024-01-01","to_date":"2024-01-31","type":"debt",)"
         R"("currency_id":2,"format":"xlsx"})",
         {reportsPath}},
    };
    return cases;
}

// The client page's loaders that these writes may reload, open as the page holds them.
struct Watched {
    // Scripts an answer for every watched route before a loader opens, then selects the shop,
    // because several of the paths contain its id. The rig is only referenced and has to outlive
    // this object.
    explicit Watched(profiletest::Rig& r) : rig(r) {
        rig.answer("GET", cardPath, Json{{"data", {{"id", clientId}, {"name", "Ali"}}}});
        rig.answer("GET", historyPath, Json{{"data", Json::array()}});
        rig.answer("GET", ordersPath, Json{{"data", Json::array()}});
        rig.answer("GET", actionsPath, Json{{"data", Json::array()}});
        rig.answer("GET", actionPath, Json{{"data", {{"id", 9}}}});
        rig.answer("GET", jobsPath, Json{{"data", {{"jobs", Json::array()}}}});
        rig.answer("GET", smsSettingsPath, Json{{"data", {{"send_sms_on_deadline", true}}}});
        // Three pages are announced, so that the paging test has a page 3 to go to.
        rig.answer("GET", reportsPath, Json{{"data", Json::array()}, {"meta", {{"last_page", 3}}}});
        rig.selectShop();
        ProviderContainer& c = rig.container();
        // The callbacks are empty because the tests look at requests, not at notifications; the
        // listeners are there to keep the loaders in use.
        keep += c.listen(clientInfoProvider(clientId), [] {});
        keep += c.listen(clientHistoryProvider(clientId), [] {});
        keep += c.listen(clientOrdersProvider(clientId), [] {});
        keep += c.listen(smsActionsProvider(clientId), [] {});
        keep += c.listen(smsActionDetailsProvider(SmsActionKey{9, clientId}), [] {});
        keep += c.listen(smsActionJobsProvider(SmsActionKey{9, clientId}), [] {});
        keep += c.listen(shopSmsSettingsProvider, [] {});
        keep += c.listen(clientReportsProvider(clientId), [] {});
        // Lets the first loads finish, so that they are not mistaken later for reloads caused by a
        // write.
        rig.tc->advance(1000);
    }

    // Counts GET requests only. Some writes share a path with a loader, such as the PUT and GET of
    // the SMS settings, and must not count as a reload.
    QMap<QString, int> counts() const {
        QMap<QString, int> out;
        for (const QString& path :
             {cardPath, historyPath, ordersPath, actionsPath, actionPath, jobsPath, smsSettingsPath, reportsPath})
            out[path] = rig.service.count("GET", path);
        return out;
    }

    // The routes loaded again since before, in path order.
    QStringList reloadedSince(const QMap<QString, int>& before) const {
        // Gives invalidated loaders time to send their requests; counting straight after the write
        // could miss them.
        rig.tc->advance(1000);
        QStringList out;
        const QMap<QString, int> now = counts();
        // Any difference counts once, however many times the route was loaded. The map iterates by
        // key, which gives the path order the table relies on.
        for (auto it = now.cbegin(); it != now.cend(); ++it)
            if (it.value() != before.value(it.key())) out.push_back(it.key());
        return out;
    }

    profiletest::Rig& rig;
    // Holds the subscriptions for as long as this object lives.
    Subscriptions keep;
};
}  // namespace messagewritestest

// Each test, and each row of the table, builds its own rig, so scripted replies and request counts
// do not carry over.
class ClientProfileMessageWritesTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls the function with the _data suffix first and then runs the test once per row.
    // The column holds only an index, so WriteCase does not have to be a type QVariant can store.
    void aWriteSendsItsRequestAndReloadsOnlyOnceDone_data() {
        using namespace messagewritestest;
        QTest::addColumn<int>("row");
        for (int i = 0; i < writeCases().size(); ++i) QTest::newRow(writeCases()[i].name) << i;
    }
    void aWriteSendsItsRequestAndReloadsOnlyOnceDone() {
        using namespace messagewritestest;
        QFETCH(int, row);
        const WriteCase& write = writeCases()[row];
        profiletest::Rig rig;
        Watched watched(rig);
        const QMap<QString, int> loaded = watched.counts();
        // Every loader must have loaded once already. If one had not, finding no reload after the
        // refusal would prove nothing about it.
        for (auto it = loaded.cbegin(); it != loaded.cend(); ++it) QVERIFY2(it.value() >= 1, qPrintable(it.key()));

        // The refusal comes first, while the loaders are untouched: a write that reloaded
        // regardless of its result would be caught here.
        rig.service.reply(write.method, write.path, Reply::json(422, Json{{"message", "Refused"}}));
        const ProfileWriteOutcome refused = *rig.run(write.write(rig.container()));
        QCOMPARE(refused.status, ProfileWriteOutcome::Status::refused);
        QVERIFY(refused.failure);
        QCOMPARE(refused.failure->message, u"Refused"_s);
        QCOMPARE(rig.service.count(write.method, write.path), 1);
        // The refused write must leave all eight routes alone.
        QCOMPARE(watched.reloadedSince(loaded), QStringList{});

        // Replaces the refusal scripted for the same route, so the second run succeeds.
        rig.answer(write.method, write.path, Json{{"message", "ok"}});
        const QMap<QString, int> before = watched.counts();
        const ProfileWriteOutcome done = *rig.run(write.write(rig.container()));
        QVERIFY(done.done());
        // The count includes the refused attempt, hence 2.
        QCOMPARE(rig.service.count(write.method, write.path), 2);
        // The comparison is made on the dumped text, so key order and number form matter too: a
        // limit of 1000 has to appear as 1000.0. Rows with an empty body skip this check.
        if (!write.body.empty()) QCOMPARE(rig.lastBody(write.method, write.path).dump(), write.body);
        // An exact comparison: a missing reload fails the row, and so does a needless one.
        QCOMPARE(watched.reloadedSince(before), write.reloads);
    }

    void aNewReportShowsTheFirstPageAgain() {
        using namespace messagewritestest;
        profiletest::Rig rig;
        Watched watched(rig);
        // Moves away from page 1 first; otherwise the return to it could not be told from no
        // change.
        rig.container().notifier(reportsPageProvider(clientId)).setPage(3);
        rig.tc->advance(1000);
        rig.answer("POST", u"api/mobile/clients/reports/generate"_s, Json{{"message", "ok"}});

        QVERIFY(rig.run(createClientReport(rig.container(), reportDraft()))->done());
        rig.tc->advance(1000);
        QCOMPARE(rig.container().read(reportsPageProvider(clientId)), 1);
        // Checks the request as well as the provider, since the page number could be right while
        // the list was still fetched for page 3.
        QCOMPARE(rig.service.lastRequest("GET", reportsPath)->query.toString(), u"page=1"_s);
    }

    // A linked client's setting goes out as its key and value; only a done change reloads them.
    void aTransactionSettingChangeReloadsTheSettings() {
        profiletest::Rig rig;
        const QString path = u"api/mobile/shops/5/clients/7/transaction-settings"_s;
        rig.answer("GET", path, Json{{"data", {{"is_linked_client", true}}}});
        rig.selectShop();
        // Kept in a local for the whole test, so the loader stays in use and an invalidation makes
        // it fetch again.
        const Subscription shown = rig.container().listen(clientTransactionSettingsProvider(clientId), [] {});
        rig.tc->advance(1000);
        QCOMPARE(rig.service.count("GET", path), 1);
        // The draft is copied into both calls, so the refused and the accepted attempt send the
        // same change.
        TransactionSettingsChange change;
        change.key = u"client_income_enabled"_s;
        change.value = true;

        rig.service.reply("PATCH", path, Reply::json(422, Json{{"message", "Refused"}}));
        const ProfileWriteOutcome refused =
            *rig.run(changeClientTransactionSettings(rig.container(), clientId, change));
        QCOMPARE(refused.status, ProfileWriteOutcome::Status::refused);
        QCOMPARE(refused.failure->message, u"Refused"_s);
        rig.tc->advance(1000);
        // Still the single first load: the refusal did not invalidate the settings.
        QCOMPARE(rig.service.count("GET", path), 1);

        rig.answer("PATCH", path, Json{{"data", {{"is_linked_client", true}}}});
        QVERIFY(rig.run(changeClientTransactionSettings(rig.container(), clientId, change))->done());
        // The body is one pair with the key's text as its name, not an object with "key" and
        // "value" fields.
        QCOMPARE(rig.lastBody("PATCH", path).dump(), std::string(R"({"client_income_enabled":true})"));
        rig.tc->advance(1000);
        // The PATCH reply already holds settings, yet the loader is expected to fetch them with a
        // GET of its own.
        QCOMPARE(rig.service.count("GET", path), 2);
    }

    void withoutAShopTheRemindersAreNotSent() {
        using namespace messagewritestest;
        profiletest::Rig rig(false);
        // The shops are loaded even though the list is empty, so the selection is settled as none
        // and not merely pending.
        rig.selectShop();
        const ProfileWriteOutcome outcome = *rig.run(saveDebtSmsSettings(rig.container(), smsSettingsDraft()));
        QCOMPARE(outcome.status, ProfileWriteOutcome::Status::noShop);
        // Neither the shop 0 path nor the shop 5 path may be called, which rules out both the
        // fallback used by the other writes and a fixed id.
        QCOMPARE(rig.service.count("PUT", u"api/mobile/shops/0/sms-settings"_s), 0);
        QCOMPARE(rig.service.count("PUT", smsSettingsPath), 0);
    }

    // Without a shop the other writes name shop 0, as the page always did.
    void withoutAShopALimitNamesShopZero() {
        using namespace messagewritestest;
        profiletest::Rig rig(false);
        rig.selectShop();
        // The first number is the shop and the second the client, so a missing shop shows up as
        // "0/7".
        const QString path = u"api/mobile/clients/0/7/debt-limit"_s;
        rig.answer("PUT", path, Json{{"message", "ok"}});
        QVERIFY(rig.run(setClientDebtLimit(rig.container(), clientId, 1, 500))->done());
        QCOMPARE(rig.service.count("PUT", path), 1);
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so the moc output has to be included below
// it.
BEXLORA_TEST(ClientProfileMessageWritesTest)
#include "client_profile_message_writes_test.moc"
