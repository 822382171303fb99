/*
 * Checks the repository from both sides of the wire against a scripted service. Each test sets the
 * replies it needs, runs a call to its end through the rig, then looks at the request that was
 * recorded and at the result the caller gets. Bodies are compared by their keys, queries item by
 * item, and broken answers must come back as failed results, not as exceptions.
 */
#include "features/quick_transaction/data/quick_transaction_repository.h"

#include "core/state/container.h"
#include "features/quick_transaction/quick_transaction_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using quicktest::Reply;

namespace {
using QuickQuery = QList<QPair<QString, QString>>;

// The least a record needs, with no optional field set. The shop is 3, which the paths in the
// tests repeat, and 1500.5 shows that a fraction survives.
QuickTxRecord quickRecord() {
    QuickTxRecord r;
    r.clientId = 41;
    r.currencyId = 2;
    r.shopId = 3;
    r.amount = 1500.5;
    return r;
}
}  // namespace

class QuickTransactionRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    // Both calls in one test, because their bodies differ for the same record: a debt says
    // "base_amount" and has the shop only in its path, a repayment says "amount" and repeats the
    // shop in its body.
    void debtAndRepaymentBodies() {
        quicktest::Rig rig;
        const QString debts = u"api/mobile/debts/store/3"_s;
        const QString repayments = u"api/mobile/repayments/store/3"_s;
        rig.service.reply("POST", debts, Reply::json(200, Json{{"message", "ok"}}));
        rig.service.reply("POST", repayments, Reply::json(200, Json{{"message", "ok"}}));

        QuickTxRecord plain = quickRecord();
        // Set but empty, which is not the same as unset: the key must be missing from the body all
        // the same.
        plain.description = u""_s;
        const auto debt = rig.run(rig.repository().addDebt(plain));
        QVERIFY(debt && debt->isSuccess());
        // The answer reaches the caller unchanged, with no field required in it.
        QCOMPARE(quicktest::jsonText(debt->data()), quicktest::jsonText((Json{{"message", "ok"}})));
        QCOMPARE(rig.bodyKeys("POST", debts), (QStringList{u"base_amount"_s, u"client_id"_s, u"currency_id"_s}));
        QCOMPARE(quicktest::jsonText(rig.last("POST", debts)->json()["base_amount"]),
                 quicktest::jsonText(Json(1500.5)));

        QuickTxRecord full = quickRecord();
        full.description = u"Non"_s;
        full.imageId = 8;
        full.voiceId = 9;
        QVERIFY(rig.run(rig.repository().addRepayment(full))->isSuccess());
        // The lists are compared in order, so moving a line in repaymentBody breaks this check as
        // well.
        QCOMPARE(rig.bodyKeys("POST", repayments),
                 (QStringList{u"shop_id"_s, u"amount"_s, u"client_id"_s, u"currency_id"_s, u"description"_s,
                              u"image_id"_s, u"voice_id"_s}));
        const Json sent = rig.last("POST", repayments)->json();
        QCOMPARE(quicktest::jsonText(sent["shop_id"]), quicktest::jsonText(Json(3)));
        QCOMPARE(quicktest::jsonText(sent["image_id"]), quicktest::jsonText(Json(8)));
        // The record just used for the repayment, now as a debt: its single image passes through a
        // list and must still arrive as one "image_id".
        QVERIFY(rig.run(rig.repository().addDebt(full))->isSuccess());
        QCOMPARE(rig.bodyKeys("POST", debts), (QStringList{u"base_amount"_s, u"client_id"_s, u"currency_id"_s,
                                                           u"description"_s, u"image_id"_s, u"voice_id"_s}));
    }

    void listQueries() {
        quicktest::Rig rig;
        rig.service.reply(
            "GET", quicktest::recentPath,
            Reply::json(200, quicktest::list(Json::array({Json{{"id", 5}, {"name", "Ali"}, {"balance", 120000}}}))));
        const auto recent = rig.run(rig.repository().recentClients(3));
        QVERIFY(recent && recent->isSuccess());
        QCOMPARE(recent->data().size(), 1);
        QCOMPARE(recent->data().first().balance, 120000.0);  // as sent; the picker turns it around
        QCOMPARE(rig.last("GET", quicktest::recentPath)->query.queryItems(), (QuickQuery{{u"limit"_s, u"10"_s}}));

        // No reply is set for this path in the test, so success here rests on what the rig answers
        // by itself.
        QVERIFY(rig.run(rig.repository().shopClientsPage(3))->isSuccess());
        QCOMPARE(rig.last("GET", quicktest::shopClientsPath)->query.queryItems(),
                 (QuickQuery{{u"page"_s, u"1"_s}, {u"per_page"_s, u"50"_s}, {u"include_balances"_s, u"true"_s}}));
        // The ampersand would cut the query in two if it were not escaped, and the outer spaces
        // show that nothing is trimmed.
        QVERIFY(rig.run(rig.repository().searchClients(u" Ali & 90 "_s, 3))->isSuccess());
        // Fully decoded, since by default Qt leaves an escaped ampersand as "%26" and the
        // comparison would fail.
        QCOMPARE(rig.last("GET", quicktest::shopClientsPath)->query.queryItems(QUrl::FullyDecoded),
                 (QuickQuery{{u"page"_s, u"1"_s}, {u"per_page"_s, u"20"_s}, {u"search"_s, u" Ali & 90 "_s}, {u"include_balances"_s, u"true"_s}}));
    }

    void aMalformedRowFailsTheWholeList() {
        quicktest::Rig rig;
        // The first row is good and the second has its id as text, which is not converted. One
        // such row must fail the call rather than shorten the list.
        rig.service.reply("GET", quicktest::shopClientsPath,
                          Reply::json(200, quicktest::list(Json::array({Json{{"id", 1}}, Json{{"id", "2"}}}))));
        const auto page = rig.run(rig.repository().shopClientsPage(3));
        QVERIFY(page && page->isFailure());
        // The parser's own wording stays out of the result; the caller gets the generic message.
        QCOMPARE(page->failure().kind, ApiFailureKind::unknown);
        QCOMPARE(page->failure().message, ApiFailure::genericMessage());
    }

    void createdClientId_data() {
        QTest::addColumn<QByteArray>("answer");
        // 0 stands for a failed call, so no row can expect a real id of 0.
        QTest::addColumn<qint64>("id");  // 0: the call fails
        QTest::newRow("in data") << QByteArray("{\"data\":{\"id\":77}}") << qint64(77);
        // A text id is not converted to 5; the search goes on to the top level.
        QTest::newRow("text in client, number on top")
            << QByteArray("{\"client\":{\"id\":\"5\"},\"id\":78}") << qint64(78);
        QTest::newRow("client before top") << QByteArray("{\"client\":{\"id\":6},\"id\":78}") << qint64(6);
        // "data" is a list here, so the id inside its element must not be found.
        QTest::newRow("data list only") << QByteArray("{\"data\":[{\"id\":1}]}") << qint64(0);
        QTest::newRow("not an object") << QByteArray("[1]") << qint64(0);
    }
    void createdClientId() {
        QFETCH(QByteArray, answer);
        QFETCH(qint64, id);
        quicktest::Rig rig;
        rig.service.reply("POST", u"api/mobile/clients"_s, Reply::text(200, answer, "application/json"));
        const auto created = rig.run(rig.repository().createClient(u"Ali"_s, u"+998901234567"_s, 3));
        QVERIFY(created);
        // Checked before the outcome, since the request has gone out in the same form whether or
        // not its answer can be read.
        QCOMPARE(rig.bodyKeys("POST", u"api/mobile/clients"_s),
                 (QStringList{u"shop_id"_s, u"name"_s, u"phone_number"_s}));
        if (id == 0) {
            QVERIFY(created->isFailure());
            QCOMPARE(created->failure().kind, ApiFailureKind::unknown);
            QCOMPARE(created->failure().message, ApiFailure::genericMessage());
        } else {
            QVERIFY(created->isSuccess());
            QCOMPARE(created->data(), id);
        }
    }
};

// The class is declared in this source file, so its moc output has to be included below.
BEXLORA_TEST(QuickTransactionRepositoryTest)
#include "quick_transaction_repository_test.moc"
