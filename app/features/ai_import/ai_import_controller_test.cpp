/*
 * Runs the import review against a scripted service and clocks moved by hand, then checks the
 * requests sent, the state shown and the events emitted. Review opens draft "d1" through its
 * provider and records events as a page would. A test scripts replies, calls the notifier,
 * advances time and settles so that waiting coroutines can go on. Two clocks are in play: rig.tc
 * drives the review's own timers, and rig.serviceClock releases delayed replies. Replies have to
 * be scripted before the step that triggers their request.
 */
#include "features/ai_import/ai_import_controller.h"

#include "core/state/spawn.h"
#include "core/state/subscription.h"
#include "features/ai_import/ai_import_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace aiimporttest;
using namespace ai_import;

namespace {

std::shared_ptr<const Json> fieldsOf(Json j) { return std::make_shared<const Json>(std::move(j)); }

// A review of draft "d1" held open as the page holds it, with the events it emitted.
struct Review {
    // The GET reply must be in place before open(), which triggers the first load.
    explicit Review(Json draft = draftJson()) {
        rig.service.reply("GET", draftRoute, Reply::json(200, wrapped(std::move(draft))));
        open();
    }
    void open() {
        keep = rig.container().listen(aiImportReviewProvider(u"d1"_s), [this](const AiImportReviewState& s) {
            // The last event stays in the state through later changes, so comparing pointers picks
            // out new ones; two events of the same kind are still recorded as two.
            if (s.event && s.event != lastEvent) {
                lastEvent = s.event;
                events.push_back(*s.event);
            }
        });
        rig.tc->settle();
        // Fires the zero-delay timer that starts the first load.
        rig.tc->advance(0);
    }
    // Dropping the subscription disposes the auto-disposed provider, as leaving the page does;
    // settling lets that happen.
    void close() {
        keep = Subscription();
        rig.tc->settle();
    }
    AiImportReviewNotifier& n() { return rig.container().notifier(aiImportReviewProvider(u"d1"_s)); }
    AiImportReviewState s() { return rig.container().read(aiImportReviewProvider(u"d1"_s)); }
    QList<AiImportEventKind> kinds() const {
        QList<AiImportEventKind> out;
        for (const auto& e : events) out << e.kind;
        return out;
    }
    int count(QByteArrayView method, const QString& route) { return rig.service.count(method, route); }

    // Declared before the subscription, so it is destroyed after it and the container is still
    // there when the listener goes.
    Rig rig;
    Subscription keep;
    std::shared_ptr<const AiImportEvent> lastEvent;
    QList<AiImportEvent> events;
};

// Has to be called before the request that fails. Each call covers one message, and Qt Test fails
// the test if that message does not come.
void ignoreFailureLine() { QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^AI import failure: "_s)); }

}  // namespace

class AiImportReviewTest : public QObject {
    Q_OBJECT
private slots:
    void loadsAndFailsFirstLoad() {
        Review r;
        QVERIFY(r.s().draft);
        QVERIFY(!r.s().isLoading);
        QCOMPARE(r.s().draft->rows.size(), 3);

        // A second rig, whose first load fails: with no draft to show, the failure itself is kept
        // in the state.
        Rig gone;
        gone.service.reply("GET", draftRoute, Reply::json(410, Json{{"message", "Gone"}}));
        ignoreFailureLine();
        Subscription keep = gone.container().listen(aiImportReviewProvider(u"x"_s), [](const AiImportReviewState&) {});
        gone.tc->advance(0);
        const auto s = gone.container().read(aiImportReviewProvider(u"x"_s));
        QVERIFY(!s.draft && !s.isLoading);
        QCOMPARE(s.loadFailure->statusCode, 410);
    }

    // Three edits inside the delay become one PATCH, and an option set while that PATCH runs goes
    // out in a second one.
    void editsAreBatchedAndVersioned() {
        Review r;
        // The first reply is held for 1000 ms of service time, which keeps that save in flight for
        // the option edit below.
        r.rig.service.sequence(
            "PATCH", draftRoute,
            {Reply::json(200, draftJson("ready", 2)).after(1000), Reply::json(200, draftJson("ready", 3))});
        r.n().editRow(0, fieldsOf({{"name", "Aziz"}}), {});
        r.rig.tc->advance(100);
        r.n().editRow(0, fieldsOf({{"phone", "901112233"}}), {});
        r.rig.tc->advance(100);
        r.n().editRow(2, {}, true);
        // Shown at once, summary recounted.
        QCOMPARE(r.s().draft->rows[0].field(u"name"_s)->get<std::string>(), std::string("Aziz"));
        QCOMPARE(r.s().draft->rows[2].status, AiRowStatus::skip);
        QCOMPARE(r.s().draft->summary, (AiImportSummary{2, 0, 1, 0}));
        QVERIFY(r.s().isSaving);
        // The last edit came at 200 ms, so the save is due at 900 ms: nothing has gone at 899, and
        // one request has at 900.
        r.rig.tc->advance(699);
        QCOMPARE(r.count("PATCH", draftRoute), 0);
        r.rig.tc->advance(1);
        QCOMPARE(r.count("PATCH", draftRoute), 1);
        // Both edits of row 0 are merged into one entry, and row 2 carries only its skip.
        QCOMPARE(r.rig.bodyOf("PATCH", draftRoute).dump(),
                 std::string(R"({"version":1,"rows":[{"index":0,"fields":{"name":"Aziz","phone":"901112233"}},)"
                             R"({"index":2,"skip":true}]})"));
        // An edit while the first PATCH runs goes after it, with the version it returned.
        r.n().setOption(u"include_debts"_s, true);
        // The delay runs out, but the flush waits for the save in flight, so the count stays at 1
        // while the option is already shown.
        r.rig.tc->advance(700);
        QCOMPARE(r.count("PATCH", draftRoute), 1);
        QVERIFY(r.s().draft->options.includeDebts);
        // Releases the first answer; the waiting flush then sends at once, without another delay.
        r.rig.serviceClock.advance(1000);
        r.rig.tc->settle();
        r.rig.tc->advance(0);
        QCOMPARE(r.count("PATCH", draftRoute), 2);
        // Version 2 comes from the first answer, and the rows already saved are not sent again.
        QCOMPARE(r.rig.bodyOf("PATCH", draftRoute).dump(), std::string(R"({"version":2,"include_debts":true})"));
        r.rig.tc->settle();
        QCOMPARE(r.s().draft->version, 3);
        QVERIFY(!r.s().isSaving);
        QVERIFY(r.events.isEmpty());
    }

    // Row 1 starts out skipped on the service. The buffer keeps the last choice, and the false has
    // to be in the request, since leaving it out would keep the row skipped.
    void skipThenUnskipSendsFalse() {
        Json draft = draftJson();
        draft["rows"][1]["status"] = "skip";
        Review r(draft);
        r.rig.service.reply("PATCH", draftRoute, Reply::json(200, draftJson("ready", 2)));
        r.n().editRow(1, {}, true);
        r.n().editRow(1, {}, false);
        // A pending un-skip turns a skipped row into one to create.
        QCOMPARE(r.s().draft->rows[1].status, AiRowStatus::create);
        r.rig.tc->advance(700);
        QCOMPARE(r.rig.bodyOf("PATCH", draftRoute).dump(),
                 std::string(R"({"version":1,"rows":[{"index":1,"skip":false}]})"));
    }

    void conflictDropsEditsAndReloads() {
        Review r;
        r.rig.service.reply("PATCH", draftRoute, Reply::json(409, Json{{"error", "version_conflict"}}));
        // Replaces the reply used for the first load, so that version 5 can only come from the
        // reload.
        r.rig.service.reply("GET", draftRoute, Reply::json(200, draftJson("ready", 5)));
        ignoreFailureLine();
        r.n().editRow(0, fieldsOf({{"name", "Aziz"}}), {});
        r.rig.tc->advance(700);
        r.rig.tc->settle();
        QCOMPARE(r.kinds(), QList<AiImportEventKind>{AiImportEventKind::stale});
        QVERIFY(!r.n().hasPendingEdits());
        QCOMPARE(r.s().draft->version, 5);
        // The name is the service's again, which shows that the edit was dropped and not laid over
        // the reloaded draft.
        QCOMPARE(r.s().draft->rows[0].field(u"name"_s)->get<std::string>(), std::string("Ali"));
        QVERIFY(!r.s().isLoading && !r.s().isSaving);
    }

    void failedSaveKeepsEdits() {
        Review r;
        // Held for 500 ms, to leave time for an edit while the save runs.
        r.rig.service.reply("PATCH", draftRoute,
                            Reply::json(422, Json{{"errors", {{"rows", {"Строка 3 неверна"}}}}}).after(500));
        ignoreFailureLine();
        r.n().editRow(0, fieldsOf({{"name", "Aziz"}, {"phone", "1"}}), {});
        r.rig.tc->advance(700);
        // Newer values made during the save win over the failed batch.
        r.n().editRow(0, fieldsOf({{"phone", "2"}}), {});
        r.rig.serviceClock.advance(500);
        r.rig.tc->settle();
        QCOMPARE(r.kinds(), QList<AiImportEventKind>{AiImportEventKind::saveFailed});
        QCOMPARE(r.events[0].message, u"Строка 3 неверна"_s);
        // Still marked as saving, because the failed batch is back among the pending edits.
        QVERIFY(r.s().isSaving);
        QCOMPARE(r.s().draft->rows[0].field(u"name"_s)->get<std::string>(), std::string("Aziz"));
        r.rig.service.reply("PATCH", draftRoute, Reply::json(200, draftJson("ready", 2)));
        // This delay was started by the second edit. The request joins the name from the failed
        // batch with the newer phone, and the version is still 1 because no save went through.
        r.rig.tc->advance(700);
        QCOMPARE(r.count("PATCH", draftRoute), 2);
        QCOMPARE(r.rig.bodyOf("PATCH", draftRoute).dump(),
                 std::string(R"({"version":1,"rows":[{"index":0,"fields":{"name":"Aziz","phone":"2"}}]})"));
    }

    // Follows one confirmation from a lost connection through a repeat and polling to the end.
    void confirmRequestIds() {
        Review r;
        // A lost connection does not tell whether the service acted, so the request id must
        // survive for the retry.
        r.rig.service.reply("POST", confirmRoute, Reply::disconnect());
        ignoreFailureLine();
        spawn(r.n().confirm());
        r.rig.tc->settle();
        QCOMPARE(r.kinds(), QList<AiImportEventKind>{AiImportEventKind::error});
        QVERIFY(!r.events[0].message);
        QVERIFY(!r.s().isSubmitting);
        const std::string first = r.rig.bodyOf("POST", confirmRoute).at("request_id").get<std::string>();
        // The limit sent is the amount of the draft's quote.
        QVERIFY(r.rig.bodyOf("POST", confirmRoute).at("max_charge") == Json(1500));
        // The pattern fixes the version digit 4 and a variant digit from 8 to b, in lower case.
        QVERIFY(QRegularExpression(u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s)
                    .match(QString::fromStdString(first))
                    .hasMatch());

        r.rig.service.reply("POST", confirmRoute, Reply::json(200, draftJson("confirming", 2)));
        spawn(r.n().confirm());
        r.rig.tc->settle();
        // The retry repeats the first id. Its answer says confirming, and that starts the polling.
        QCOMPARE(r.rig.bodyOf("POST", confirmRoute).at("request_id").get<std::string>(), first);
        QVERIFY(r.n().polling());

        // Done through the poll: one event, and the poll stops.
        r.rig.service.reply("GET", draftRoute, Reply::json(200, draftJson("confirming", 2)));
        // One poll period passes with the status unchanged, so polling goes on.
        r.rig.tc->advance(2000);
        QVERIFY(r.n().polling());
        Json done = draftJson("done", 3);
        done["result"] = Json{{"created", 2}, {"failed", 1}};
        r.rig.service.reply("GET", draftRoute, Reply::json(200, done));
        r.rig.tc->advance(2000);
        r.rig.tc->settle();
        QVERIFY(!r.n().polling());
        const int gets = r.count("GET", draftRoute);
        // Three poll periods without a further GET show that the timer has stopped.
        r.rig.tc->advance(6000);
        QCOMPARE(r.count("GET", draftRoute), gets);
        QCOMPARE(r.kinds(), (QList<AiImportEventKind>{AiImportEventKind::error, AiImportEventKind::done}));
        QCOMPARE(r.s().draft->result->created, 2);
    }

    // An answer with a draft ends the request, so the next confirmation gets a new id and the
    // version from that answer. The reply stays ready, as a confirming draft would refuse the
    // second call.
    void newIdAfterADraft() {
        Review r;
        r.rig.service.reply("POST", confirmRoute, Reply::json(200, draftJson("ready", 2)));
        spawn(r.n().confirm());
        r.rig.tc->settle();
        spawn(r.n().confirm());
        r.rig.tc->settle();
        const auto sent = r.rig.service.requests("POST", confirmRoute);
        QCOMPARE(sent.size(), 2);
        QVERIFY(sent[0].json().at("request_id") != sent[1].json().at("request_id"));
        QVERIFY(sent[1].json().at("version") == Json(2));
    }

    // The error code is nested under "error" in one row and at the top level in the other; both
    // are answered with 402.
    void paymentFailures_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind");
        QTest::newRow("price") << QByteArray(R"({"error":{"code":"price_confirmation_required"}})")
                               << int(AiImportEventKind::priceChanged);
        QTest::newRow("funds") << QByteArray(R"({"code":"insufficient_balance","message":"Мало денег"})")
                               << int(AiImportEventKind::insufficientBalance);
    }
    void paymentFailures() {
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        Review r;
        r.rig.service.reply("POST", confirmRoute, Reply::json(402, Json::parse(body.toStdString())));
        // The version stays at 1 and only the price changes, so a quote of 2000 proves a reload
        // and 1500 proves there was none.
        Json repriced = draftJson("ready", 1);
        repriced["quote"]["amount"] = 2000;
        r.rig.service.reply("GET", draftRoute, Reply::json(200, repriced));
        ignoreFailureLine();
        spawn(r.n().confirm());
        r.rig.tc->settle();
        QCOMPARE(r.kinds(), QList<AiImportEventKind>{AiImportEventKind(kind)});
        const std::string first = r.rig.bodyOf("POST", confirmRoute).at("request_id").get<std::string>();
        if (AiImportEventKind(kind) == AiImportEventKind::priceChanged) {
            QCOMPARE(r.s().draft->quote->amount, 2000.0);
        } else {
            QCOMPARE(r.events[0].message, u"Мало денег"_s);
            QCOMPARE(r.s().draft->quote->amount, 1500.0);  // no reload
        }
        // The request id was dropped: the next confirmation is a new request.
        ignoreFailureLine();
        spawn(r.n().confirm());
        r.rig.tc->settle();
        QVERIFY(r.rig.bodyOf("POST", confirmRoute).at("request_id").get<std::string>() != first);
    }

    void extractOnlyWhenItNeedsIt() {
        Json draft = draftJson("needs_extraction");
        draft["rows"] = Json::array();
        Review r(draft);
        // The draft is not ready, so the edit is ignored and leaves nothing pending.
        r.n().editRow(0, {}, true);  // not editable
        QVERIFY(!r.n().hasPendingEdits());
        r.rig.service.reply("POST", extractRoute, Reply::json(200, draftJson("extracting", 1)));
        spawn(r.n().extract());
        r.rig.tc->settle();
        QVERIFY(r.rig.bodyOf("POST", extractRoute).at("max_charge") == Json(1500));
        QVERIFY(r.n().polling());
        // The first answer moved the draft to extracting, which extract() does not accept, so the
        // count stays at 1.
        spawn(r.n().extract());  // extracting now: nothing is sent
        r.rig.tc->settle();
        QCOMPARE(r.count("POST", extractRoute), 1);
    }

    // Leaving 300 ms into the 700 ms delay sends the edit at once.
    void leavingSendsTheEdit() {
        Review r;
        r.rig.service.reply("PATCH", draftRoute, Reply::json(200, draftJson("ready", 2)));
        r.n().editRow(1, fieldsOf({{"name", "Vali aka"}}), {});
        r.rig.tc->advance(300);
        r.close();
        // Goes past the moment the old timer was due; a count of 1 shows it was cancelled and did
        // not save again.
        r.rig.tc->advance(1000);
        QCOMPARE(r.count("PATCH", draftRoute), 1);
        QCOMPARE(r.rig.bodyOf("PATCH", draftRoute).dump(),
                 std::string(R"({"version":1,"rows":[{"index":1,"fields":{"name":"Vali aka"}}]})"));
    }

    // Edits kept by a failed save are not lost when the page goes.
    void leavingAfterAFailedSaveSendsTheEdits() {
        Review r;
        r.rig.service.reply("PATCH", draftRoute, Reply::json(422, Json{{"message", "Not saved"}}));
        ignoreFailureLine();
        r.n().editRow(1, fieldsOf({{"name", "Vali aka"}}), {});
        r.rig.tc->advance(700);
        r.rig.tc->settle();
        QCOMPARE(r.kinds(), QList<AiImportEventKind>{AiImportEventKind::saveFailed});
        r.rig.service.reply("PATCH", draftRoute, Reply::json(200, draftJson("ready", 2)));
        // The failed batch has no timer of its own, so it is the leaving that sends it. The
        // version is still 1, as the refused save returned no new one.
        r.close();
        r.rig.tc->settle();
        QCOMPARE(r.count("PATCH", draftRoute), 2);
        QCOMPARE(r.rig.bodyOf("PATCH", draftRoute).dump(),
                 std::string(R"({"version":1,"rows":[{"index":1,"fields":{"name":"Vali aka"}}]})"));
    }

    // An edit made while a save runs goes out after it, with the version that save returned.
    void leavingDuringASaveSendsTheRestAfterIt() {
        Review r;
        // The first answer jumps to version 4, so the 4 in the last request can only have come
        // from it.
        r.rig.service.sequence(
            "PATCH", draftRoute,
            {Reply::json(200, draftJson("ready", 4)).after(500), Reply::json(200, draftJson("ready", 5))});
        r.n().editRow(0, fieldsOf({{"name", "A"}}), {});
        r.rig.tc->advance(700);
        r.n().editRow(1, fieldsOf({{"name", "B"}}), {});
        r.close();
        // The page is gone but its save is unanswered, so the newer edit is held back until the
        // answer brings a version.
        QCOMPARE(r.count("PATCH", draftRoute), 1);
        r.rig.serviceClock.advance(500);
        r.rig.tc->settle();
        r.rig.tc->settle();
        QCOMPARE(r.count("PATCH", draftRoute), 2);
        QCOMPARE(r.rig.bodyOf("PATCH", draftRoute).dump(),
                 std::string(R"({"version":4,"rows":[{"index":1,"fields":{"name":"B"}}]})"));
    }

    // A flush answered 409 reloads the draft without the user's edits: nothing is confirmed.
    void confirmStopsAfterAConflict() {
        Review r;
        r.rig.service.reply("PATCH", draftRoute, Reply::json(409, Json{{"message", "stale"}}));
        r.rig.service.reply("GET", draftRoute, Reply::json(200, draftJson("ready", 7)));
        // A confirmation would succeed if it were sent, so the count of 0 below is the review's
        // own doing.
        r.rig.service.reply("POST", confirmRoute, Reply::json(200, draftJson("confirming", 8)));
        ignoreFailureLine();
        r.n().editRow(0, fieldsOf({{"name", "Aziz"}}), {});
        // confirm() flushes at once, without waiting for the delay, and that PATCH gets the 409.
        spawn(r.n().confirm());
        r.rig.tc->settle();
        QCOMPARE(r.kinds(), QList<AiImportEventKind>{AiImportEventKind::stale});
        QCOMPARE(r.count("POST", confirmRoute), 0);
        QVERIFY(!r.s().isSubmitting);
        // Confirming again after looking goes ahead with the reloaded version.
        spawn(r.n().confirm());
        r.rig.tc->settle();
        QCOMPARE(r.count("POST", confirmRoute), 1);
        QVERIFY(r.rig.bodyOf("POST", confirmRoute).at("version") == Json(7));
    }

    // A first load has no earlier status to compare with, so a draft that is already done is shown
    // without an event or polling.
    void alreadyDoneEmitsNothing() {
        Review r(draftJson("done"));
        QVERIFY(r.events.isEmpty());
        QVERIFY(!r.n().polling());
    }
};

BEXLORA_TEST(AiImportReviewTest)
#include "ai_import_controller_test.moc"
