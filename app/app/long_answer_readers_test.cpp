// The readers of answers that may run to many thousand rows: each hands its answer to a worker
// to be decoded and read, so the window never waits for it.
#include "core/network/network_test_support.h"
#include "features/ai_support/data/ai_support_repository.h"
#include "features/cash_register/data/kassa_repository.h"
#include "features/kirim/data/kirim_repository.h"
#include "features/notifications/data/notifications_repository.h"
#include "features/shop_chat/data/shop_chat_repository.h"
#include "features/sms_mailings/data/sms_mailings_repository.h"
#include "features/statistics/data/statistics_repository.h"
#include "features/suppliers/data/suppliers_repository.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// One reader: its request, run to its end on the rig.
using Read = std::function<void(nettest::Rig&)>;

// Takes a task of any result type and drops the result, so readers with different return types
// share the one Read signature. The test looks at requests and a counter, not at the rows that
// came back. The task has to end here, as the repository is a local of the calling lambda.
template <class T>
void runTask(nettest::Rig& rig, QCoro::Task<T> task) {
    (void)nettest::finish(std::move(task), rig.clock);
}

// 5,000 rows under each key the readers take their rows from.
Json longAnswer() {
    Json rows = Json::array();
    for (int i = 1; i <= 5'000; ++i)
        rows.push_back(Json{{"id", i}, {"name", "Qator " + std::to_string(i)}, {"amount", "1500.00"}});
    // The same rows go under three keys, so one body serves a reader whichever of them it takes.
    // The current page equals the last one, so a reader that goes by meta finds no further page to
    // ask for.
    return Json{{"data", rows}, {"items", rows}, {"messages", rows}, {"meta", {{"current_page", 1}, {"last_page", 1}}}};
}

}  // namespace

class LongAnswerReadersTest : public QObject {
    Q_OBJECT
private slots:
    // Each lambda builds its own repository, so the two reads of a row share the rig but no
    // repository state. The cast to Read is needed because the value's type must match the
    // column's, and a lambda has a type of its own.
    void eachReadsOffTheUiThread_data() {
        QTest::addColumn<Read>("read");
        QTest::newRow("goods-receipt history") << Read([](nettest::Rig& rig) {
            KirimRepository repo(rig.api);
            runTask(rig, repo.invoices(3));
        });
        QTest::newRow("suppliers") << Read([](nettest::Rig& rig) {
            SuppliersRepository repo(rig.api, rig.clock);
            runTask(rig, repo.list(SupplierListRequest{.shopId = 3}));
        });
        QTest::newRow("cash register") << Read([](nettest::Rig& rig) {
            KassaRepository repo(rig.api);
            runTask(rig, repo.getTransactions(KassaListRequest{.shopId = 3}));
        });
        QTest::newRow("statistics") << Read([](nettest::Rig& rig) {
            stats::StatisticsRepository repo(rig.api, rig.clock);
            runTask(rig, repo.getShopTransactions(3, 1, 1, stats::HisobPeriod::month));
        });
        QTest::newRow("chat messages") << Read([](nettest::Rig& rig) {
            ShopChatRepository repo(rig.api, rig.clock);
            runTask(rig, repo.messages(3, 5, 50, std::nullopt));
        });
        QTest::newRow("mailings") << Read([](nettest::Rig& rig) {
            mailings::SmsMailingsRepository repo(rig.api);
            runTask(rig, repo.getMailings(1, 3));
        });
        QTest::newRow("notifications") << Read([](nettest::Rig& rig) {
            notifications::NotificationsRepository repo(rig.api);
            runTask(rig, repo.getFeed());
        });
        QTest::newRow("the assistant") << Read([](nettest::Rig& rig) {
            ai_support::AiSupportRepository repo(rig.api);
            runTask(rig, repo.messages(std::nullopt));
        });
    }
    // Reads twice on one rig: the first read shows which path the reader asks, the second gets the
    // long answer there. No path has to be written into the rows.
    void eachReadsOffTheUiThread() {
        QFETCH(Read, read);
        nettest::Rig rig;
        rig.setToken(u"t"_s);
        // Where the reader asks first; then a long answer there.
        read(rig);
        const QList<devserver::Request> asked = rig.service.requests();
        // Guards the last() below, which must not be called on an empty list.
        QVERIFY(!asked.isEmpty());
        const devserver::Request first = asked.last();
        rig.service.reply(first.method, first.path, devserver::Reply::json(200, longAnswer()));
        // Taken after the first read, so an answer counted then does not weigh in the check below.
        const qint64 before = rig.api.answersReadOffThread();
        read(rig);
        // A second read that ended on another path would not show how the long answer was handled,
        // so this is checked before the counter.
        QCOMPARE(rig.service.requests().last().path, first.path);
        // Exactly one more: from 0 the counter must reach 1. An answer decoded on the UI thread
        // would leave it at 0.
        QCOMPARE(rig.api.answersReadOffThread(), before + 1);
    }
};

BEXLORA_TEST(LongAnswerReadersTest)
#include "long_answer_readers_test.moc"
