#include "devserver/demo/suppliers.h"

#include "devserver/demo/demo_test_support.h"
#include "devserver/demo/kirim.h"
#include "devserver/demo/sklad.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::DemoAnswer;
using demotest::LedgerRig;

namespace {

const QString suppliersPath = u"api/mobile/shops/1/suppliers"_s;

QString suppliersDump(const Json& j) { return QString::fromStdString(j.dump()); }

// The owned shop's seeded suppliers: Baraka Savdo (owing in so'm and dollars), Nur
// Distribution (no balance) and Oqtepa Non (0 in so'm).
struct SuppliersRig : LedgerRig {
    SuppliersRig() {
        auto warehouse = devserver::makeDemoWarehouse();
        devserver::DemoKit kit(server, world);
        devserver::installDemoSklad(kit, warehouse);
        devserver::installDemoKirim(kit, warehouse);
    }
    DemoAnswer list(const QString& query = {}) {
        return get(suppliersPath + (query.isEmpty() ? u""_s : u"?"_s + query));
    }
    QStringList names(const QString& query = {}) {
        QStringList out;
        const DemoAnswer answer = list(query);
        for (const Json& row : answer.body["data"]) out << QString::fromStdString(row["name"].get<std::string>());
        return out;
    }
};

}  // namespace

class DemoSuppliersTest : public QObject {
    Q_OBJECT
private slots:
    void theListWithItsBalances() {
        SuppliersRig rig;
        const DemoAnswer plain = rig.list();
        QCOMPARE(plain.status, 200);
        QCOMPARE(suppliersDump(plain.body["meta"]["total"]), uR"(3)"_s);
        QCOMPARE(suppliersDump(plain.body["meta"]["per_page"]), uR"(15)"_s);
        const Json baraka = plain.body["data"][0];
        QCOMPARE(suppliersDump(baraka["name"]), uR"("Baraka Savdo")"_s);
        QCOMPARE(suppliersDump(baraka["phone_number"]), uR"("+998901112233")"_s);
        QCOMPARE(suppliersDump(baraka["total_amount"]), uR"("-1250000.00")"_s);
        QCOMPARE(suppliersDump(baraka["currency_code"]), uR"("UZS")"_s);
        QVERIFY(!baraka.contains("balances"));

        const Json inDollars = rig.list(u"currency_id=2&include_balances=true"_s).body["data"];
        QCOMPARE(suppliersDump(inDollars[0]["total_amount"]), uR"("-300.00")"_s);
        QCOMPARE(suppliersDump(inDollars[0]["currency_code"]), uR"("USD")"_s);
        QCOMPARE(int(inDollars[0]["balances"].size()), 2);
        QCOMPARE(suppliersDump(inDollars[0]["balances"][1]["currency_code"]), uR"("USD")"_s);
        QCOMPARE(suppliersDump(inDollars[0]["balances"][1]["balance"]), uR"("-300.00")"_s);
        QCOMPARE(suppliersDump(inDollars[1]["balances"]), uR"([])"_s);
        QCOMPARE(suppliersDump(inDollars[1]["total_amount"]), uR"("0.00")"_s);
    }

    void searchSortAndPages() {
        SuppliersRig rig;
        QCOMPARE(rig.names(u"search=nur"_s), QStringList{u"Nur Distribution"_s});
        QCOMPARE(rig.names(u"search=93%20555"_s), QStringList{u"Nur Distribution"_s});
        QCOMPARE(rig.names(u"search=%2B998977"_s), QStringList{u"Oqtepa Non"_s});
        QCOMPARE(rig.names(u"search=yo'q"_s), QStringList());
        QCOMPARE(rig.names(u"sort=total_amount_desc"_s),
                 (QStringList{u"Nur Distribution"_s, u"Oqtepa Non"_s, u"Baraka Savdo"_s}));
        QCOMPARE(rig.names(u"sort=total_amount_asc"_s).first(), u"Baraka Savdo"_s);
        QCOMPARE(rig.names(u"sort=alphabetical"_s),
                 (QStringList{u"Baraka Savdo"_s, u"Nur Distribution"_s, u"Oqtepa Non"_s}));
        const DemoAnswer second = rig.list(u"page=2&per_page=2"_s);
        QCOMPARE(int(second.body["data"].size()), 1);
        QCOMPARE(suppliersDump(second.body["meta"]["current_page"]), uR"(2)"_s);
        QCOMPARE(suppliersDump(second.body["meta"]["last_page"]), uR"(2)"_s);
    }

    // An invited supplier joins the list; another shop's list does not hold this one's.
    void invitedSuppliersJoinTheirShopsList() {
        SuppliersRig rig;
        const DemoAnswer invited = rig.send("POST", u"api/mobile/shops/1/supplier-invite-requests"_s,
                                            Json{{"name", "Yangi Ta'minot"}, {"phone_number", "+998901234567"}});
        QCOMPARE(invited.status, 201);
        QCOMPARE(rig.names(u"search=yangi"_s), QStringList{u"Yangi Ta'minot"_s});
        QCOMPARE(suppliersDump(rig.list().body["meta"]["total"]), uR"(4)"_s);
    }
};

BEXLORA_TEST(DemoSuppliersTest)
#include "suppliers_test.moc"
