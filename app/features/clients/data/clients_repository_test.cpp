#include "features/clients/data/clients_repository.h"

#include "core/state/container.h"
#include "features/clients/clients_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using clientstest::Reply;

namespace {
const QString clientSearchPath = u"api/mobile/clients/search"_s;

ClientsRepository& clientsRepo(clientstest::Rig& rig) { return rig.container().read(clientsRepositoryProvider); }
}  // namespace

class ClientsRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    void theSearchIsSentOnlyWhenThereIsOne() {
        clientstest::Rig rig;
        QVERIFY(rig.run(clientsRepo(rig).getClients(ClientsQuery{2, u"Ali"_s}, 3))->isSuccess());
        QCOMPARE(
            rig.lastQuery(clientSearchPath),
            (QList<QPair<QString, QString>>{{u"shop_id"_s, u"3"_s}, {u"page"_s, u"2"_s}, {u"search"_s, u"Ali"_s}}));
        QVERIFY(rig.run(clientsRepo(rig).getClients(ClientsQuery{}, 3))->isSuccess());
        QCOMPARE(rig.lastQuery(clientSearchPath),
                 (QList<QPair<QString, QString>>{{u"shop_id"_s, u"3"_s}, {u"page"_s, u"1"_s}}));
    }

    void rowsKeepTheirValuesAsSent() {
        clientstest::Rig rig;
        rig.service.reply(
            "GET", clientSearchPath,
            Reply::json(200, Json::parse(R"({"data": [{"id": 4, "name": "Ali", "phone_number": 998901112233,)"
                                         R"("balance": 2500.0, "shop_id": 3, "address": null, "created_at": "x"},)"
                                         R"({"id": 5, "balance": "-12.50"}]})")));
        const auto page = rig.run(clientsRepo(rig).getClients({}, 3));
        QVERIFY(page && page->isSuccess());
        QCOMPARE(page->data().data.size(), 2);
        QCOMPARE(page->data().data[0], (ShopClient{4, u"Ali"_s, u"998901112233"_s, u"2500.0"_s}));
        QCOMPARE(page->data().data[1], (ShopClient{5, std::nullopt, std::nullopt, u"-12.50"_s}));
        QCOMPARE(page->data().paginator, (Paginator{1, 1, 0, 0}));
    }

    void aMistypedAnswerFailsTheCall_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("id as text") << QByteArray(R"({"data": [{"id": "4"}]})");
        QTest::newRow("id with a point") << QByteArray(R"({"data": [{"id": 4.0}]})");
        QTest::newRow("no id") << QByteArray(R"({"data": [{"name": "Ali"}]})");
        QTest::newRow("shop id as text") << QByteArray(R"({"data": [{"id": 4, "shop_id": "3"}]})");
        QTest::newRow("row a number") << QByteArray(R"({"data": [4]})");
        QTest::newRow("data an object") << QByteArray(R"({"data": {"id": 4}})");
        QTest::newRow("page as text") << QByteArray(R"({"data": [], "paginator": {"current_page": "1"}})");
        QTest::newRow("a bare list") << QByteArray(R"([])");
    }
    void aMistypedAnswerFailsTheCall() {
        QFETCH(QByteArray, body);
        clientstest::Rig rig;
        rig.service.reply("GET", clientSearchPath, Reply::text(200, body, "application/json"));
        const auto page = rig.run(clientsRepo(rig).getClients({}, 3));
        QVERIFY(page && page->isFailure());
        QCOMPARE(page->failure().kind, ApiFailureKind::unknown);
        QCOMPARE(page->failure().message, ApiFailure::genericMessage());
    }
};

BEXLORA_TEST(ClientsRepositoryTest)
#include "clients_repository_test.moc"
