/*
 * Runs settleWrite and settleLostWrite through the request client of a test rig against a small
 * note service, and compares what the caller is told with what the service holds. Each row of the
 * table breaks the exchange at a different point: the POST's answer, the record itself or the list
 * read back. The notes array and the count of POSTs are the evidence that a lost answer led to a
 * read and not to a second send. The last test then settles an unsettled write by the check alone.
 */
#include "core/network/settled_write.h"

#include "network_test_support.h"
#include "testkit/test_registry.h"

#include "shared/models/json_io.h"

#include <QtTest/QtTest>

using namespace Qt::StringLiterals;
using nettest::Rig;
using testkit::Reply;

// QTest::addColumn rejects at compile time a type that is not declared as a metatype, and the
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(WriteState)

namespace {

// A service that keeps notes: POST api/notes records one (unless told to refuse it), GET api/notes
// lists them.
struct NoteService {
    // Both handlers capture this, so the object must stay where it is and live for as long as the
    // rig can deliver requests.
    explicit NoteService(Rig& rig) : rig(rig) {
        rig.service.handle("POST", u"api/notes"_s, [this](const testkit::Request&) {
            if (refuse) return Reply::json(422, Json{{"message", "Matn kerak"}});
            // The id is taken before the note is appended: with an empty array the size is 0, so
            // the first note gets id 1, the value the tests expect back.
            notes.push_back(Json{{"id", int(notes.size()) + 1}, {"text", "Ijara"}});
            return Reply::json(200, notes.back());
        });
        rig.service.handle("GET", u"api/notes"_s, [this](const testkit::Request&) {
            if (listFails) return Reply::empty(500);
            return Reply::json(200, notes);
        });
    }

    QCoro::Task<SettledWrite<qint64>> send() {
        ApiClient& api = rig.api;
        auto post = [&api]() -> QCoro::Task<ApiResult<qint64>> {
            auto request = [](RequestClient& c) { return c.post(u"api/notes"_s, Json{{"text", "Ijara"}}); };
            auto parse = [](const Json& body) { return body.at("id").get<qint64>(); };
            co_return co_await api.call(request, parse);
        };
        // settleWrite takes both functions by value, so its coroutine frame keeps the closures
        // after this function returns; they hold only a reference to the rig's api.
        return settleWrite<qint64>(post, find());
    }
    FindWritten<qint64> find() {
        ApiClient& api = rig.api;
        return [&api]() -> QCoro::Task<ApiResult<std::optional<qint64>>> {
            auto request = [](RequestClient& c) { return c.get(u"api/notes"_s); };
            // An empty optional is a successful read that shows no such note and ends as notMade;
            // a failed request never gets here and ends as unsettled. The return type is spelled
            // out because the two returns differ in type.
            auto parse = [](const Json& body) -> std::optional<qint64> {
                for (const Json& n : body)
                    if (n.at("text") == "Ijara") return n.at("id").get<qint64>();
                return std::nullopt;
            };
            co_return co_await api.call(request, parse);
        };
    }

    Rig& rig;
    Json notes = Json::array();
    bool refuse = false;
    bool listFails = false;
};

}  // namespace

class SettledWriteTest : public QObject {
    Q_OBJECT
private slots:
    // Whatever became of the answer, the service holds at most one note, and only a check that
    // shows none lets the form send again.
    void aLostAnswerIsSettledByReadingBack_data() {
        QTest::addColumn<int>("fault");  // 0 none, 1 answer lost after the record, 2 reset before it
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<bool>("listFails");
        QTest::addColumn<WriteState>("state");
        QTest::addColumn<int>("recorded");
        QTest::newRow("answered") << 0 << false << false << WriteState::done << 1;
        QTest::newRow("refused") << 0 << true << false << WriteState::refused << 0;
        QTest::newRow("lost after the record: found") << 1 << false << false << WriteState::found << 1;
        QTest::newRow("lost before the record: not made") << 2 << false << false << WriteState::notMade << 0;
        // The note was recorded, hence 1, but with the list failing the client cannot learn it, so
        // the state must not allow another send.
        QTest::newRow("lost, and the check fails") << 1 << false << true << WriteState::unsettled << 1;
    }
    void aLostAnswerIsSettledByReadingBack() {
        QFETCH(int, fault);
        QFETCH(bool, refuse);
        QFETCH(bool, listFails);
        QFETCH(WriteState, state);
        QFETCH(int, recorded);
        // A new rig for each row, so the notes and the request count start from nothing.
        Rig rig;
        NoteService notes(rig);
        notes.refuse = refuse;
        notes.listFails = listFails;
        if (fault == 1) rig.service.loseAnswers("POST", u"api/notes"_s);
        if (fault == 2) rig.service.sequence("POST", u"api/notes"_s, {Reply::disconnect()});

        std::optional<SettledWrite<qint64>> out = rig.run(notes.send());
        QVERIFY(out);
        QCOMPARE(out->state, state);
        QCOMPARE(int(notes.notes.size()), recorded);
        QCOMPARE(rig.service.count("POST", u"api/notes"_s), 1);  // never sent twice
        QCOMPARE(out->recorded(), state == WriteState::done || state == WriteState::found);
        QCOMPARE(out->mayResend(), state == WriteState::refused || state == WriteState::notMade);
        // Both routes must give id 1: done takes it from the POST's answer, found from the list.
        if (out->recorded()) QCOMPARE(out->value, std::optional<qint64>(1));
        // A lost answer keeps its failure; the form says what became of it.
        QCOMPARE(out->failure.has_value(), !out->recorded());
        // A refusal carries a failure too, but not an uncertain one; that flag is what makes
        // settleWrite go on to the check.
        if (fault && out->failure) QVERIFY(out->failure->uncertain);
        QCOMPARE(settledWriteMessage(state).isEmpty(), state == WriteState::done || state == WriteState::refused);
    }

    // An unsettled write is settled later by the check alone.
    void anUnsettledWriteIsCheckedAgain() {
        Rig rig;
        NoteService notes(rig);
        rig.service.loseAnswers("POST", u"api/notes"_s);
        notes.listFails = true;
        std::optional<SettledWrite<qint64>> first = rig.run(notes.send());
        QVERIFY(first);
        QCOMPARE(first->state, WriteState::unsettled);
        notes.listFails = false;
        // An unsettled result always carries the lost answer's failure, so it can be dereferenced;
        // it is handed on to be reported again should the note still not be found.
        std::optional<SettledWrite<qint64>> again = rig.run(settleLostWrite<qint64>(notes.find(), *first->failure));
        QVERIFY(again);
        QCOMPARE(again->state, WriteState::found);
        QCOMPARE(rig.service.count("POST", u"api/notes"_s), 1);
    }
};

BEXLORA_TEST(SettledWriteTest)
#include "settled_write_test.moc"
