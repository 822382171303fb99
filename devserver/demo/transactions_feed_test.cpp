/*
 * Adds up the demo ledger's entries by hand and holds the feed's and the statistics' totals to
 * that sum, period by period, then walks the feed's history page by page and looks up each row in
 * the ledger by id. The rig puts both services on one server over one world, so the routes and the
 * hand count read the same entries. Its date pairs feed both the request's query and the hand
 * count, which keeps the two filters alike.
 */
#include "devserver/demo/transactions_feed.h"

#include "devserver/demo/demo_test_support.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/statistics.h"
#include "devserver/demo/suppliers.h"
#include "devserver/demo/world.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include <cmath>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::LedgerRig;

namespace {
// The kit lives only as long as the constructor, while the routes installed through it answer for
// the rig's whole life. The supplier book has its initialiser in the class, so it exists before
// this body uses it.
struct FeedDemoRig : LedgerRig {
    FeedDemoRig() {
        devserver::DemoKit kit(server, world);
        devserver::installDemoTransactionsFeed(kit, suppliers);
        devserver::installDemoStatistics(kit, suppliers);
    }

    // The days of each period the feed offers, and no days at all.
    QList<QPair<QDate, QDate>> periods() const {
        const QDate d = today();
        // The third pair starts on this week's Monday: on a Wednesday, day 3, it goes back two
        // days. Minus 13 gives fourteen days with today counted. The pair ending 200 days ago is
        // the one whose end date matters.
        return {{QDate(2000, 1, 1), d},
                {d, d},
                {d.addDays(1 - d.dayOfWeek()), d},
                {d.addDays(-13), d},
                {QDate(d.year(), d.month(), 1), d},
                {d.addDays(-59), d},
                {d.addDays(-400), d.addDays(-200)},
                {QDate(), QDate()}};
    }

    static QString range(const QPair<QDate, QDate>& p) {
        // An invalid start date leaves both dates out of the query, as the hand count then leaves
        // out its day check.
        if (!p.first.isValid()) return u"currency_id=1"_s;
        return u"currency_id=1&start_date="_s + p.first.toString(Qt::ISODate) + u"&end_date="_s +
               p.second.toString(Qt::ISODate);
    }

    // What the live so'm entries of the owned shop made on those days add up to.
    devserver::DemoLedgerSums fromRecords(const QPair<QDate, QDate>& p) const {
        devserver::DemoLedgerSums sums;
        for (const auto& [id, e] : world->ledger.data().entries) {
            // The day is taken in local time, and both ends of the period count as inside it.
            const QDate day = QDateTime::fromSecsSinceEpoch(e.at).date();
            if (e.shopId != shopId || e.cancelled || e.currencyId != devserver::demoSumId) continue;
            if (p.first.isValid() && (day < p.first || day > p.second)) continue;
            (e.debt ? sums.debts : sums.repayments) += e.amount;
        }
        return sums;
    }

    std::shared_ptr<devserver::DemoSupplierBook> suppliers = devserver::makeDemoSupplierBook();
};

qint64 cents(const Json& v) {
    // Money may come as text or as a number. Rounding matters: 0.29 * 100 is slightly under 29 as
    // a double, and cutting it off would give 28.
    if (v.is_string()) return std::llround(std::stod(v.get<std::string>()) * 100);
    return std::llround(v.get<double>() * 100);
}
}  // namespace

class TransactionsFeedDemoServiceTest : public QObject {
    Q_OBJECT
private slots:
    // The feed's totals are those of every movement of the period, the statistics' own, in the
    // seeded shop and in one whose movements are more than the feed lists.
    void theTotalsAreThoseOfTheRecords_data() {
        QTest::addColumn<int>("clients");
        QTest::newRow("seeded shop") << 0;
        QTest::newRow("more movements than the feed lists") << 1000;
    }
    void theTotalsAreThoseOfTheRecords() {
        QFETCH(int, clients);
        FeedDemoRig rig;
        if (clients > 0) {
            rig.world->seedClients(clients);
            qsizetype live = 0;
            for (const auto& [id, e] : rig.world->ledger.data().entries)
                live += e.shopId == FeedDemoRig::shopId && !e.cancelled && e.currencyId == devserver::demoSumId;
            // With fewer live entries than the cap, totals summed from the listed rows alone would
            // pass too.
            QVERIFY(live > devserver::demoFeedMostRows);
        }
        for (const auto& period : rig.periods()) {
            const QString query = FeedDemoRig::range(period);
            const Json feed = rig.get(u"api/mobile/monitoring/1/transactions/summary?"_s + query).body;
            const Json stats =
                rig.get(u"api/mobile/monitoring/1/shop-transactions?per_page=1&with_summary=1&"_s + query)
                    .body["summary"];
            const devserver::DemoLedgerSums records = rig.fromRecords(period);
            QCOMPARE(cents(feed["chiqim"]), records.debts);
            QCOMPARE(cents(feed["kirim"]), records.repayments);
            QCOMPARE(cents(stats["debts_given"]), records.debts);
            QCOMPARE(cents(stats["repayments"]), records.repayments);
        }
    }

    // The rows listed are the records' own: every counterparty is a client of the shop.
    void everyRowIsARecord() {
        FeedDemoRig rig;
        qsizetype rows = 0;
        for (int page = 1;; ++page) {
            const Json body =
                rig.get(u"api/mobile/monitoring/1/transactions/history?currency_id=1&per_page=100&page="_s +
                        QString::number(page))
                    .body;
            for (const Json& row : body["data"]) {
                const devserver::DemoEntry* e = rig.world->ledger.entry(row["id"].get<qint64>());
                QVERIFY(e);
                QCOMPARE(row["client"]["id"].get<qint64>(), e->clientId);
                QVERIFY(!row["client"]["deleted"].get<bool>());
                ++rows;
            }
            // A short page is the last; a row count that divides by 100 costs one more, empty
            // page.
            if (body["data"].size() < 100) break;
        }
        qsizetype live = 0;
        for (const auto& [id, e] : rig.world->ledger.data().entries)
            live += e.shopId == FeedDemoRig::shopId && !e.cancelled && e.currencyId == devserver::demoSumId;
        QVERIFY(live > 0);
        // The two can be equal only while the shop has at most demoFeedMostRows live entries, so
        // this test adds no clients to the seeded ones.
        QCOMPARE(rows, live);
    }
};

BEXLORA_TEST(TransactionsFeedDemoServiceTest)
#include "transactions_feed_test.moc"
