/*
 * Checks unit labels, name matching, JSON reading and the repository's requests. The first three
 * work on plain values; the last runs the repository against a scripted service and compares both
 * the parsed results and the bodies sent.
 */
#include "core/units/shop_unit.h"

#include "core/shop/shop_test_support.h"
#include "core/units/shop_unit_providers.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using testkit::Reply;

namespace {
ShopUnit unit(qint64 id, const QString& name, std::optional<QString> shortName = std::nullopt, bool system = false) {
    return ShopUnit{id, name, std::move(shortName), system};
}
QList<qint64> ids(const QList<ShopUnit>& list) {
    QList<qint64> out;
    for (const ShopUnit& u : list) out.push_back(u.id);
    return out;
}
}  // namespace

class ShopUnitTest : public QObject {
    Q_OBJECT
private slots:
    void labels_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shortName");  // "-": none
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("fullLabel");
        QTest::newRow("with short") << u"kilogramm"_s << u" kg "_s << u"kg"_s << u"kilogramm (kg)"_s;
        // The short name differs from the name by case alone, so it adds nothing in brackets, yet
        // label() still prefers its spelling.
        QTest::newRow("short equals name") << u"Dona"_s << u"dona"_s << u"dona"_s << u"Dona"_s;
        QTest::newRow("blank short") << u"quti"_s << u"   "_s << u"quti"_s << u"quti"_s;
        QTest::newRow("no short") << u"metr"_s << u"-"_s << u"metr"_s << u"metr"_s;
    }
    void labels() {
        QFETCH(QString, name);
        QFETCH(QString, shortName);
        QFETCH(QString, label);
        QFETCH(QString, fullLabel);
        // The blank row passes a present but empty-looking short name, while "-" passes none, so
        // the two states are covered separately.
        const ShopUnit u = unit(1, name, shortName == u"-"_s ? std::nullopt : std::optional<QString>(shortName));
        QCOMPARE(u.label(), label);
        QCOMPARE(u.fullLabel(), fullLabel);
    }

    void namesMatchIgnoringCaseAndSpaces() {
        const ShopUnit kg = unit(1, u"kilogramm"_s, u"kg"_s);
        QVERIFY(kg.matchesName(u" Kg"_s));
        QVERIFY(kg.matchesName(u"KILOGRAMM"_s));
        // Blank text must match no unit, and neither may a mere part of a name, such as "gramm" in
        // "kilogramm".
        QVERIFY(!kg.matchesName(u"  "_s));
        QVERIFY(!kg.matchesName(u"gramm"_s));
        QVERIFY(!unit(2, u"qop"_s).matchesName(QString()));
    }

    void theListIsReadSkippingAndSorted() {
        // Of the nine entries, four are dropped: the empty name, the missing name, the null id and
        // the bare 5. System units 1 and 3 come first by id, then the shop's own by lower-cased
        // name: the two spaces of 14, "a" of 13, "b" of 10. A name made of spaces is therefore
        // kept, unlike an empty one.
        const QList<ShopUnit> list = shopUnitsFromJson(Json::parse(
            R"({"data": [{"id": 3, "name": "litr", "is_system": true}, {"id": 10, "name": "b"}, {"id": 11, "name": ""}, {"id": 12}, {"id": null, "name": "x"}, 5, {"id": 1, "name": "dona", "is_system": true}, {"id": 13, "name": "A", "short_name": 7}, {"id": 14, "name": "  ", "is_system": 1}]})"));
        QCOMPARE(ids(list), (QList<qint64>{1, 3, 14, 13, 10}));
        // A numeric short name is read as its text.
        QCOMPARE(list[3].shortName, std::optional<QString>(u"7"_s));
        QVERIFY(!list[2].isSystem);  // only a literal true marks a system unit
        QCOMPARE(ids(shopUnitsFromJson(Json::parse(R"([{"id": 2, "name": "m"}])"))), QList<qint64>{2});
        QVERIFY(shopUnitsFromJson(Json::parse(R"({"data": null})")).isEmpty());
        QVERIFY(shopUnitsFromJson(Json::parse(R"(null)")).isEmpty());
        bool threw = false;
        try {
            // A "data" value of the wrong type must throw, while null above counts as an empty
            // list.
            shopUnitsFromJson(Json::parse(R"({"data": "kg"})"));
        } catch (const std::exception&) {
            threw = true;
        }
        QVERIFY(threw);
    }

    void theRequests() {
        shoptest::Rig rig;
        rig.signIn();
        const QString path = u"api/mobile/shops/3/units"_s;
        rig.service.reply("GET", path, Reply::json(200, Json{{"data", {{{"id", 1}, {"name", "dona"}}}}}));
        rig.service.reply("POST", path, Reply::json(201, Json{{"data", {{"id", 20}, {"name", "qop"}}}}));
        // This unit has an id but no name, so the update below has to fail while reading the
        // answer, despite the 200 status.
        rig.service.reply("PUT", path + u"/20"_s, Reply::json(200, Json{{"data", {{"id", 20}}}}));
        ShopUnitRepository& repository = rig.container().read(shopUnitRepositoryProvider);

        const auto listed = rig.run(repository.list(3));
        QVERIFY(listed && listed->isSuccess());
        QCOMPARE(rig.service.lastRequest("GET", path)->queryValue(u"per_page"_s), u"200"_s);

        // The outer spaces of the name survive into the request, while the blank short name turns
        // into null.
        const auto created = rig.run(repository.create(3, u" qop "_s, u"   "_s));
        QVERIFY(created && created->isSuccess());
        QCOMPARE(created->data().id, 20);
        QVERIFY(rig.service.lastRequest("POST", path)->json() ==
                Json::parse(R"({"name": " qop ", "short_name": null})"));

        // An answer without a unit is unreadable.
        const auto updated = rig.run(repository.update(3, 20, u"qop"_s, u" q "_s));
        QVERIFY(updated && updated->isFailure());
        QCOMPARE(updated->failure().kind, ApiFailureKind::unknown);
        QCOMPARE(updated->failure().message, ApiFailure::genericMessage());
        // The request went out before its answer proved unreadable, so its body can still be
        // checked, with " q " trimmed to "q".
        QVERIFY(rig.service.lastRequest("PUT", path + u"/20"_s)->json() ==
                Json::parse(R"({"name": "qop", "short_name": "q"})"));
    }
};

BEXLORA_TEST(ShopUnitTest)
#include "shop_unit_test.moc"
