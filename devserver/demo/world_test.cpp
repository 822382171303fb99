#include "devserver/demo/world.h"

#include "core/time/clock.h"
#include "testkit/test_registry.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using devserver::DemoWorld;

namespace {

// A client with every field away from its default, and something of each kind hanging on it.
qint64 plantEverything(DemoWorld& w) {
    devserver::DemoClient c;
    c.shopId = 1;
    c.name = u"Sinov To'liq"_s;
    c.phone = u"+998901112299"_s;
    c.address = u"Toshkent, Chorsu 3"_s;
    c.about = u"Ulgurji"_s;
    c.localeId = u"ru"_s;
    c.latitude = 41.3;
    c.longitude = 69.25;
    c.imageUrl = u"http://127.0.0.1/x.jpg"_s;
    c.sendingSms = false;
    c.sendingTelegram = true;
    c.telegramChatId = u"700123"_s;
    c.blocked = true;
    c.debtLimits = {{1, 5'000'000}, {2, 300}};
    c.preferredCurrencyId = 2;
    c.showMultiBalance = c.sendMultipleBalancesInSms = true;
    c.createdAt = 1'700'000'000;
    c.updatedAt = 1'700'000'100;
    c.lastPurchaseAt = 1'700'000'200;
    c.linkedUserId = 7;
    c.targetShopId = 2;
    c.acceptTransactions = false;
    c.incomeEnabled = true;
    c.pendingRequest = qMakePair(false, true);
    c.lastRequestStatus = u"pending"_s;
    const qint64 id = w.ledger.addClient(c).id;
    devserver::DemoEntry debt;
    debt.shopId = 1;
    debt.clientId = id;
    debt.currencyId = 2;
    debt.amount = 12'550;
    debt.note = u"Shakar"_s;
    debt.at = 1'700'000'300;
    debt.due = QDate(2023, 12, 1);
    debt.imageIds = {501, 502};
    debt.voiceId = 503;
    debt.smsStatus = u"failed"_s;
    debt.saleId = 9;
    const qint64 debtId = w.ledger.addEntry(debt).id;
    devserver::DemoEntry paid = debt;
    paid.id = 0;
    paid.debt = false;
    paid.amount = 2'550;
    paid.due.reset();
    paid.paysDebt = debtId;
    paid.paymentType = u"card"_s;
    paid.cancelled = true;
    paid.cancelledAt = 1'700'000'400;
    w.ledger.addEntry(paid);
    devserver::DemoLedgerData& d = w.ledger.change();
    d.sales[9] = devserver::DemoSale{
        9, 1, id, 2, u"Sotuv #9"_s, {{u"Shakar"_s, 2.5, u"kg"_s, 5'020, 5, 11'000}}, 0, {}, 1'700'000'300};
    devserver::DemoOrder order;
    order.id = d.nextOrderId++;
    order.shopId = 1;
    order.clientId = id;
    order.status = u"accepted"_s;
    order.items = {{u"Un"_s, 1, u"qop"_s, 42'000'000, 0}};
    d.orders[order.id] = order;
    devserver::DemoSmsAction sms;
    sms.id = d.nextSmsActionId++;
    sms.clientId = id;
    sms.type = u"pay_debt_now"_s;
    sms.status = u"failed"_s;
    sms.attempts = 3;
    d.smsActions[sms.id] = sms;
    devserver::DemoReport report;
    report.id = d.nextReportId++;
    report.clientId = id;
    report.from = QDate(2023, 1, 1);
    report.to = QDate(2023, 2, 1);
    report.format = u"xlsx"_s;
    d.reports[report.id] = report;
    d.smsSettings.insert(1, devserver::DemoSmsSettings{false, false, true, 5, 9, {}});
    d.folders.begin()->second.clients.insert(id);
    return id;
}

}  // namespace

class DemoWorldLedgerTest : public QObject {
    Q_OBJECT
private slots:
    // Everything of the ledger comes back from the saved text, field for field.
    void theLedgerSurvivesTheSavedText() {
        DemoWorld a;
        const qint64 id = plantEverything(a);
        DemoWorld b;
        QString error;
        QVERIFY2(b.restore(a.save(), &error), qPrintable(error));
        QCOMPARE(b.save(), a.save());

        const devserver::DemoClient* c = b.ledger.client(id);
        QVERIFY(c);
        QCOMPARE(c->debtLimits.value(2), 300);
        QCOMPARE(c->latitude.value_or(0), 41.3);
        QVERIFY(c->pendingRequest == qMakePair(false, true));
        QVERIFY(c->incomeEnabled == true);
        QVERIFY(!c->expenseEnabled);
        const QList<qint64> entries = b.ledger.entriesOf(id);
        QCOMPARE(entries.size(), qsizetype(2));
        const devserver::DemoEntry* debt = b.ledger.entry(entries[0]);
        QVERIFY(debt->due == QDate(2023, 12, 1));
        QCOMPARE(debt->imageIds, QList<qint64>({501, 502}));
        QCOMPARE(b.ledger.entry(entries[1])->paysDebt, debt->id);
        // Derived again from what was read: the cancelled payment settles nothing.
        QCOMPARE(b.ledger.totals(id).byCurrency.value(2).balance(), -12'550);
        QCOMPARE(b.ledger.data().sales.at(9).lines.first().quantity, 2.5);
        QCOMPARE(b.ledger.data().sales.at(9).lines.first().cost, 11'000);
        QCOMPARE(b.ledger.data().smsSettings.value(1).daysPassed, 9);
        QVERIFY(b.ledger.data().folders.begin()->second.clients.contains(id));
        // A change after a save is in the next save: nothing stale is kept.
        devserver::DemoEntry later;
        later.shopId = 1;
        later.clientId = id;
        later.amount = 700;
        a.ledger.addEntry(later);
        a.ledger.changeClient(id).clients[id].name = u"Sinov Keyin"_s;
        DemoWorld c2;
        QVERIFY2(c2.restore(a.save(), &error), qPrintable(error));
        QCOMPARE(c2.ledger.entriesOf(id).size(), qsizetype(3));
        QCOMPARE(c2.ledger.client(id)->name, u"Sinov Keyin"_s);
        // New records go on after the restored ones.
        devserver::DemoClient next;
        next.shopId = 1;
        QCOMPARE(b.ledger.addClient(next).id, a.ledger.data().nextClientId);
    }

    // A world saved before the shops had ledgers keeps the seeded one.
    void anOlderSavedWorldKeepsTheSeededLedger() {
        DemoWorld a;
        Json saved = Json::parse(a.save().toStdString());
        saved.erase("ledger");
        DemoWorld b;
        plantEverything(b);
        QString error;
        QVERIFY2(b.restore(QByteArray::fromStdString(saved.dump()), &error), qPrintable(error));
        QCOMPARE(b.ledger.data().clients.size(), a.ledger.data().clients.size());
        // A ledger that does not hold together is refused as a whole.
        saved["ledger"] = Json::parse(a.ledger.savedText().toStdString());
        saved["ledger"]["books"].push_back(saved["ledger"]["books"][0]);
        QVERIFY(!b.restore(QByteArray::fromStdString(saved.dump()), &error));
        QCOMPARE(b.ledger.data().clients.size(), a.ledger.data().clients.size());
    }

    // The benchmarks' shop: ten thousand clients, each with a phone of its own.
    void theBigSeedGivesTenThousandDistinctClients() {
        DemoWorld w;
        w.seedClients(10'000);
        QSet<QString> phones;
        int clients = 0, withEntries = 0, overdue = 0, dollars = 0;
        static const QRegularExpression phone(u"^\\+9989[0-9]{8}$"_s);
        for (const auto& [id, c] : w.ledger.data().clients) {
            if (c.shopId != 1) continue;
            ++clients;
            phones.insert(c.phone);
            QVERIFY2(phone.match(c.phone).hasMatch(), qPrintable(c.phone));
            QVERIFY(!c.name.trimmed().isEmpty());
            const devserver::DemoClientTotals& t = w.ledger.totals(id);
            if (!w.ledger.entriesOf(id).isEmpty()) ++withEntries;
            if (t.overdue) ++overdue;
            if (t.byCurrency.contains(2)) ++dollars;
        }
        QCOMPARE(clients, 10'000);
        QCOMPARE(phones.size(), 10'000);
        QVERIFY(!phones.contains(u"+998901234567"_s));
        QVERIFY(withEntries > 8'000);
        QVERIFY(overdue > 500);
        QVERIFY(dollars > 1'000);
        // The served shop's clients stay as they were.
        int served = 0;
        for (const auto& [id, c] : w.ledger.data().clients) served += c.shopId == 2;
        QCOMPARE(served, 12);
    }

    // The same arguments give the same shop: no randomness but the seed's.
    void seedingIsRepeatable() {
        const QDate day(2026, 3, 1);
        devserver::DemoLedger a, b;
        a.seedShop(1, 1, 2, 300, 42, u"S"_s, day);
        b.seedShop(1, 1, 2, 300, 42, u"S"_s, day);
        QCOMPARE(a.savedText(), b.savedText());
        devserver::DemoLedger c;
        c.seedShop(1, 1, 2, 300, 43, u"S"_s, day);
        QVERIFY(c.savedText() != a.savedText());
        // Nothing happened on the day itself or later.
        const qint64 dayStart = day.startOfDay().toSecsSinceEpoch();
        for (const auto& [id, e] : a.data().entries) QVERIFY(e.at < dayStart);
    }

    // A moment is held inside the local day: before it at its first second, after it at its last.
    void aMomentIsHeldInsideTheDay_data() {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QDateTime>("held");
        const QDate day(2026, 3, 1);
        const QDateTime first = day.startOfDay(), last = day.endOfDay().addMSecs(-999);
        QTest::newRow("the evening before") << QDateTime(day.addDays(-1), QTime(19, 0)) << first;
        QTest::newRow("a second before") << first.addSecs(-1) << first;
        QTest::newRow("its first second") << first << first;
        QTest::newRow("inside") << QDateTime(day, QTime(13, 45, 7)) << QDateTime(day, QTime(13, 45, 7));
        QTest::newRow("its last second") << last << last;
        QTest::newRow("the midnight after") << last.addSecs(1) << last;
        QTest::newRow("days after") << QDateTime(day.addDays(3), QTime(0, 30)) << last;
    }
    void aMomentIsHeldInsideTheDay() {
        QFETCH(QDateTime, moment);
        QFETCH(QDateTime, held);
        QCOMPARE(devserver::DemoLedger::clampIntoDay(moment.toSecsSinceEpoch(), QDate(2026, 3, 1)),
                 held.toSecsSinceEpoch());
    }

    // Unpinned, the ledger's now is the wall clock; pinned, it stays in the pinned day, and today
    // follows it whenever the pin moves.
    void theLedgersNowKeepsToThePinnedDay() {
        devserver::DemoLedger ledger;
        const qint64 before = Clock::system().nowMs() / 1000;
        const qint64 now = ledger.nowSecs();
        QVERIFY(now >= before && now <= Clock::system().nowMs() / 1000);
        const QDate wallDay = QDateTime::fromSecsSinceEpoch(now).date();
        QVERIFY(ledger.today() == wallDay || ledger.today() == wallDay.addDays(1));

        // A run that started before midnight: what it writes now still falls on its day.
        const QDate yesterday = wallDay.addDays(-1);
        ledger.pinToday(yesterday);
        QCOMPARE(ledger.today(), yesterday);
        QCOMPARE(ledger.nowSecs(), yesterday.addDays(1).startOfDay().toSecsSinceEpoch() - 1);
        // A day still ahead (two, should the wall clock pass midnight meanwhile) begins at its start.
        const QDate ahead = wallDay.addDays(2);
        ledger.pinToday(ahead);
        QCOMPARE(ledger.today(), ahead);
        QCOMPARE(ledger.nowSecs(), ahead.startOfDay().toSecsSinceEpoch());
    }
};

BEXLORA_TEST(DemoWorldLedgerTest)
#include "world_test.moc"
