/*
 * Follows one holder through a failed load, a good load, a create and a create whose callback
 * throws. The steps build on each other, since the units and the recorded states carry over from
 * one to the next.
 */
#include "features/shopping_list/bloc/unit_bloc.h"

#include "features/shopping_list/shopping_list_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include <stdexcept>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
namespace sl = shoppinglist;
using shoppinglisttest::Published;
using shoppinglisttest::Reply;
using shoppinglisttest::Rig;

namespace {
// The 3 must match the shop id that the holder is built with.
const QString slUnitsRoute = u"api/mobile/shops/3/units"_s;
}

class UnitBlocTest : public QObject {
    Q_OBJECT
private slots:
    // A failure shows in the one state after it; a created default unit is appended and the
    // earlier default keeps its flag until the next load.
    void unitsLoadAndCreate() {
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", slUnitsRoute, Reply::json(500, Json{{"message", "Xato"}}));
        sl::UnitBloc bloc(rig.repo(), 3);
        Published published(bloc);
        bloc.add(sl::LoadUnits{});
        rig.until([&] { return published.states.size() == 2; });
        QVERIFY(published.states[0].isLoading);
        QCOMPARE(published.states[1].error, u"Xato"_s);

        // Here data is a list holding one unit, while the create reply below gives the unit
        // itself.
        rig.service.reply("GET", slUnitsRoute,
                          Reply::json(200, Json{{"data", {{{"id", 1}, {"name", "Dona"}, {"is_default", true}}}}}));
        bloc.add(sl::LoadUnits{});
        rig.until([&] { return bloc.state().units.size() == 1; });
        QVERIFY(!published.states[2].error);  // the loading state already drops it

        // The new unit is a default as well, so two flagged units afterwards show that the holder
        // did not clear the first.
        rig.service.reply("POST", slUnitsRoute,
                          Reply::json(201, Json{{"data", {{"id", 2}, {"name", "Kilogramm"}, {"is_default", true}}}}));
        std::optional<sl::Unit> done;
        bloc.add(sl::CreateUnit{u"Kilogramm"_s, u"kg"_s, true, [&](const sl::Unit& u) { done = u; }});
        // The callback comes after the state with the new unit, so once it has run the list can be
        // checked without another wait.
        rig.until([&] { return done.has_value(); });
        QCOMPARE(done->id, 2);
        QCOMPARE(bloc.state().units.size(), 2);
        QVERIFY(bloc.state().units[0].isDefault && bloc.state().units[1].isDefault);
        QVERIFY(!bloc.state().isProcessing);

        // A callback that fails is told like a failed call.
        bloc.add(
            sl::CreateUnit{u"Kilogramm"_s, u"kg"_s, true, [](const sl::Unit&) { throw std::runtime_error("band"); }});
        // The create itself succeeds with the same reply as before, so the error can only come
        // from the callback's exception text.
        rig.until([&] { return bloc.state().error.has_value(); });
        QCOMPARE(bloc.state().error, u"band"_s);
        QVERIFY(!bloc.state().isProcessing);
    }
};

BEXLORA_TEST(UnitBlocTest)
#include "unit_bloc_test.moc"
