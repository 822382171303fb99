/*
 * Drives the unit picker, the unit form and the unit management dialog through real widgets, with
 * the server played by scripted replies. Each test builds its own Fixture, which signs in and lets
 * shop 3 settle, then opens a widget or dialog and acts on it with keys, clicks or emitted
 * signals. Between an action and its check the tests mostly call settle(), because requests and
 * dialogs run as coroutines. Results are read from three places: the visible texts, the value a
 * dialog hands back, and the number of requests the service counted.
 */
#include "core/units/widgets/unit_dialogs.h"
#include "core/units/widgets/unit_picker.h"

#include "core/shop/shop_providers.h"
#include "core/shop/shop_test_support.h"
#include "core/state/spawn.h"
#include "core/units/shop_unit_providers.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using testkit::Reply;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {
const QString unitsPath = u"api/mobile/shops/3/units"_s;

// Two system units and one of the shop's own. The last has no short name, so both kinds of label
// are covered, and tests rely on the order: index 2 is "qop", id 50.
Json units() {
    return Json{{"data",
                 {{{"id", 1}, {"name", "dona"}, {"short_name", "dona"}, {"is_system", true}},
                  {{"id", 2}, {"name", "kilogramm"}, {"short_name", "kg"}, {"is_system", true}},
                  {{"id", 50}, {"name", "qop"}, {"short_name", nullptr}, {"is_system", false}}}}};
}

struct Fixture {
    shoptest::Rig rig;
    widgettest::HostFixture ui;

    // The order matters: replies are registered before the first provider asks for them, and the
    // shop list has settled before the selected shop is read. The single shop in the answer has id
    // 3, the same id as in unitsPath.
    Fixture() {
        rig.signIn();
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s, Reply::json(200, Json{{"data", {{{"id", 3}}}}}));
        rig.service.reply("GET", unitsPath, Reply::json(200, units()));
        rig.tc->waitForSettled(userShopsProvider);
        (void)rig.container().read(selectedShopProvider);
        rig.tc->settle();
    }
    void settle() { rig.tc->settle(); }
    // The content of the topmost dialog, or null when none is open. Tests use the null to see that
    // a dialog has closed, and compare the pointer to see which one is on top.
    QWidget* top() {
        OverlayDialog* d = ui.host->topDialog();
        return d ? d->content() : nullptr;
    }
    // Types into the form on top, which must be open. The keys add to what the field already
    // holds, so a prefilled field has to be cleared first.
    void typeName(const QString& name, const QString& shortName = {}) {
        QTest::keyClicks(top()->findChild<QLineEdit*>(u"unitName"_s), name);
        if (!shortName.isEmpty()) QTest::keyClicks(top()->findChild<QLineEdit*>(u"unitShortName"_s), shortName);
    }
    // A hidden error label counts as no error, whatever text it still holds.
    QString formError() {
        auto* l = top()->findChild<QLabel*>(u"unitError"_s);
        return l && l->isVisible() ? l->text() : QString();
    }
};

// Runs a dialog's task without waiting for it, so the test can go on to operate the dialog. The
// returned optional stays empty until the task finishes; it is shared because the callback writes
// to it after this function has returned.
template <class T>
std::shared_ptr<std::optional<T>> start(QCoro::Task<T> task) {
    auto result = std::make_shared<std::optional<T>>();
    spawn(std::move(task), nullptr, [result](T value) { *result = std::move(value); });
    return result;
}
// The same for a task without a value: the flag turns true once the dialog's task has ended.
std::shared_ptr<bool> startVoid(QCoro::Task<void> task) {
    auto done = std::make_shared<bool>(false);
    spawn(std::move(task), nullptr, [done] { *done = true; });
    return done;
}
}  // namespace

class UnitWidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void thePickerListsTheUnitsAndChoosesAnExistingOneByName() {
        Fixture f;
        std::optional<ShopUnit> chosen;
        auto* form = f.ui.setContent(new QWidget());
        auto* column = new QVBoxLayout(form);
        column->setContentsMargins(24, 24, 24, 24);
        // Starts with id 99, which the list does not contain, to see that the picker then selects
        // nothing instead of falling back to the first unit.
        auto* picker = new UnitPicker(
            f.rig.container(), 99, [&](const ShopUnit& u) { chosen = u; }, u"Birlik"_s, form);
        column->addWidget(picker);
        column->addStretch(1);
        f.rig.tc->waitForSettled(currentShopUnitsProvider);
        f.settle();
        QCOMPARE(picker->width(), 150);
        // Three units plus the entry that creates a new one, which therefore sits at index 3.
        QCOMPARE(picker->combo()->count(), 4);
        QCOMPARE(picker->combo()->itemText(1), u"kg"_s);
        QCOMPARE(picker->combo()->itemText(3), u"+ Yangi birlik"_s);
        QCOMPARE(picker->combo()->currentIndex(), -1);  // 99 is not a unit of this shop
        QVERIFY(!picker->isLoading());
        picker->setUnitId(2);
        QCOMPARE(picker->combo()->currentText(), u"kg"_s);
        QVERIFY(!testkit::saveScreenshot(f.ui.window.get(), u"unit_picker"_s).isEmpty());

        // "+ Yangi birlik" with a name that exists chooses that unit and sends nothing.
        picker->combo()->setCurrentIndex(3);
        // Qt emits activated for a user's choice and not for setCurrentIndex, so the test sends it
        // by hand after moving the index.
        emit picker->combo()->activated(3);
        f.settle();
        QVERIFY(f.top());
        // While the form is open the box already shows the earlier unit again, not the "+" entry.
        QCOMPARE(picker->combo()->currentText(), u"kg"_s);
        QVERIFY(!testkit::saveScreenshot(f.ui.window.get(), u"unit_form_dialog"_s).isEmpty());
        // "Kg" differs in case from the short name "kg" of unit 2 and from its name "kilogramm",
        // so the match has to ignore case and look at short names too.
        f.typeName(u"Kg"_s);
        QTest::keyClick(f.top()->findChild<QLineEdit*>(u"unitName"_s), Qt::Key_Return);
        f.settle();
        QVERIFY(!f.top());
        QVERIFY(chosen && chosen->id == 2);
        QCOMPARE(f.rig.service.count("POST", unitsPath), 0);
    }

    void thePickerCreatesANewUnit() {
        Fixture f;
        std::optional<ShopUnit> chosen;
        auto* picker =
            f.ui.setContent(new UnitPicker(f.rig.container(), std::nullopt, [&](const ShopUnit& u) { chosen = u; }));
        f.rig.tc->waitForSettled(currentShopUnitsProvider);
        f.settle();
        f.rig.service.reply("POST", unitsPath,
                            Reply::json(201, Json{{"data", {{"id", 60}, {"name", "Blok"}, {"short_name", "blk"}}}}));
        Json more = units();
        more["data"].push_back(Json{{"id", 60}, {"name", "Blok"}, {"short_name", "blk"}});
        // The longer list must be in place before the form saves, since the picker loads the units
        // again after the creation and has to find id 60 there.
        f.rig.service.reply("GET", unitsPath, Reply::json(200, more));
        // The entry for a new unit is the last one, so its index is taken from the count and holds
        // for a longer list as well.
        emit picker->combo()->activated(picker->combo()->count() - 1);
        f.settle();
        f.typeName(u"Blok"_s, u"blk"_s);
        QTest::mouseClick(overlaytest::button(f.top(), u"saveButton"_s), Qt::LeftButton);
        f.settle();
        QVERIFY(chosen && chosen->id == 60);
        QVERIFY(f.rig.service.lastRequest("POST", unitsPath)->json() ==
                Json::parse(R"({"name": "Blok", "short_name": "blk"})"));
        f.rig.tc->waitForSettled(currentShopUnitsProvider);
        f.settle();
        // The test never calls setUnitId here: the picker itself moved to the created unit, once
        // the reloaded list contained it.
        QCOMPARE(picker->combo()->currentText(), u"blk"_s);
        // One request for the first load and one after the creation.
        QCOMPARE(f.rig.service.count("GET", unitsPath), 2);

        // Cancelling hands back nothing.
        chosen.reset();
        emit picker->combo()->activated(picker->combo()->count() - 1);
        f.settle();
        QTest::mouseClick(overlaytest::button(f.top(), u"cancelButton"_s), Qt::LeftButton);
        f.settle();
        QVERIFY(!chosen);
    }

    void theFormChecksTheName_data() {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");  // empty: saved
        QTest::newRow("empty") << false << u"   "_s << u"Birlik nomini kiriting"_s;
        QTest::newRow("duplicate of a short name") << false << u"Kg"_s << u"Bu nomdagi birlik allaqachon bor"_s;
        // A null name means that the test leaves the prefilled field as it is. The "empty" row
        // differs: its three spaces are typed and must be refused as blank.
        QTest::newRow("editing keeps its own name") << true << QString() << QString();
        QTest::newRow("editing into another unit") << true << u"dona"_s << u"Bu nomdagi birlik allaqachon bor"_s;
    }
    void theFormChecksTheName() {
        QFETCH(bool, editing);
        QFETCH(QString, name);
        QFETCH(QString, error);
        Fixture f;
        f.rig.service.reply("PUT", unitsPath + u"/50"_s,
                            Reply::json(200, Json{{"data", {{"id", 50}, {"name", "qop"}}}}));
        const QList<ShopUnit> list = f.rig.tc->waitForSettled(shopUnitsProvider(3)).value();
        // list[2] is "qop", id 50, the unit that the PUT reply answers for.
        const std::optional<ShopUnit> edited = editing ? std::optional<ShopUnit>(list[2]) : std::nullopt;
        auto result = start(showUnitFormDialog(f.ui.page, f.rig.container(), list, 3, edited));
        f.settle();
        auto* field = f.top()->findChild<QLineEdit*>(u"unitName"_s);
        QVERIFY(field->hasFocus());
        // Tests for null and not for empty, so that only the row without a name skips the typing.
        if (!name.isNull()) {
            field->clear();
            f.typeName(name);
        }
        QTest::keyClick(field, Qt::Key_Return);
        f.settle();
        if (error.isEmpty()) {
            // Two optionals are nested here: the outer one says that the dialog has finished, the
            // inner one that it handed back a unit rather than nothing.
            QVERIFY(result->has_value() && **result && (**result)->id == 50);
            QCOMPARE(f.rig.service.count("PUT", unitsPath + u"/50"_s), 1);
        } else {
            QCOMPARE(f.formError(), error);
            QVERIFY(!result->has_value());
            // The sum is zero only if neither an update nor a creation was sent, so the one check
            // serves both the new and the editing rows.
            QCOMPARE(f.rig.service.count("PUT", unitsPath + u"/50"_s) + f.rig.service.count("POST", unitsPath), 0);
        }
    }

    void aRefusedSaveKeepsTheTextAndShowsWhy() {
        Fixture f;
        f.rig.service.reply("POST", unitsPath, Reply::json(422, Json{{"message", "Nomi juda uzun"}}));
        // With an empty list no name can be a duplicate, so the form sends the request and the
        // error can come only from the server's 422.
        auto result = start(showUnitFormDialog(f.ui.page, f.rig.container(), {}, 3));
        f.settle();
        f.typeName(u"Juda uzun birlik"_s);
        QTest::mouseClick(overlaytest::button(f.top(), u"saveButton"_s), Qt::LeftButton);
        f.settle();
        QCOMPARE(f.formError(), u"Nomi juda uzun"_s);
        QCOMPARE(f.top()->findChild<QLineEdit*>(u"unitName"_s)->text(), u"Juda uzun birlik"_s);
        QVERIFY(overlaytest::button(f.top(), u"saveButton"_s)->isEnabled());
        // The dialog is still waiting: a refused save does not end its task, and the user can
        // correct the text and save again.
        QVERIFY(!result->has_value());
    }

    void theManagementDialog() {
        Fixture f;
        auto done = startVoid(showShopUnitsDialog(f.ui.page, f.rig.container(), 3));
        f.rig.tc->waitForSettled(shopUnitsProvider(3));
        f.settle();
        QWidget* dialog = f.top();
        QVERIFY(dialog);
        QStringList texts = overlaytest::labelTexts(dialog);
        QVERIFY(texts.contains(u"kilogramm (kg)"_s));
        // One label for each of the two system units, "dona" and "kilogramm".
        QCOMPARE(texts.count(u"Tizim birligi"_s), 2);
        QCOMPARE(dialog->findChildren<QWidget*>(u"deleteUnit"_s).size(), 1);  // only the shop's own unit
        QVERIFY(!testkit::saveScreenshot(f.ui.window.get(), u"shop_units_dialog"_s).isEmpty());

        // Adding a name the shop has: refused in place.
        QTest::mouseClick(overlaytest::button(dialog, u"addUnitButton"_s), Qt::LeftButton);
        f.settle();
        f.typeName(u"Kg"_s);
        QTest::keyClick(f.top()->findChild<QLineEdit*>(u"unitName"_s), Qt::Key_Return);
        // Checked without settle(): a duplicate is refused at once, from the list already loaded.
        QCOMPARE(f.formError(), u"Bu nomdagi birlik allaqachon bor"_s);
        QTest::keyClick(f.top()->findChild<QLineEdit*>(u"unitName"_s), Qt::Key_Escape);
        f.settle();
        // Escape closed the form alone; the management dialog below it is on top again.
        QCOMPARE(f.top(), dialog);

        // Deleting asks first; a refusal shows why and keeps the list.
        f.rig.service.reply("DELETE", unitsPath + u"/50"_s,
                            Reply::json(409, Json{{"message", "Birlik ishlatilmoqda"}}));
        QTest::mouseClick(dialog->findChild<QAbstractButton*>(u"deleteUnit"_s), Qt::LeftButton);
        f.settle();
        QVERIFY(overlaytest::labelTexts(f.top()).contains(u"Bu birlik o'chirilsinmi?"_s));
        QTest::mouseClick(overlaytest::button(f.top(), u"confirmButton"_s), Qt::LeftButton);
        f.settle();
        QCOMPARE(overlaytest::toastTexts(*f.ui.host), QStringList{u"Birlik ishlatilmoqda"_s});
        // Still the first load: a refused deletion does not fetch the list again.
        QCOMPARE(f.rig.service.count("GET", unitsPath), 1);

        f.rig.service.reply("DELETE", unitsPath + u"/50"_s, Reply::json(200, Json{{"message", "ok"}}));
        Json left = units();
        // Index 2 is "qop", so the next load returns the two system units. This reply has to be
        // set before the confirmation, which triggers the load.
        left["data"].erase(2);
        f.rig.service.reply("GET", unitsPath, Reply::json(200, left));
        QTest::mouseClick(dialog->findChild<QAbstractButton*>(u"deleteUnit"_s), Qt::LeftButton);
        f.settle();
        QTest::mouseClick(overlaytest::button(f.top(), u"confirmButton"_s), Qt::LeftButton);
        f.rig.tc->waitForSettled(shopUnitsProvider(3));
        f.settle();
        QVERIFY(!overlaytest::labelTexts(f.top()).contains(u"qop"_s));

        QTest::mouseClick(overlaytest::button(f.top(), u"closeButton"_s), Qt::LeftButton);
        f.settle();
        QVERIFY(*done);
    }

    void aFailedListOffersARetry() {
        Fixture f;
        const Reply failure = Reply::json(500, Json{{"message", "x"}});
        // The good list is the fourth answer, so three failures must be used up before "qop" can
        // appear.
        f.rig.service.sequence("GET", unitsPath, {failure, failure, failure, Reply::json(200, units())});
        auto done = startVoid(showShopUnitsDialog(f.ui.page, f.rig.container(), 3));
        // Waits for the button itself, as it shows up only after loading has failed; 5000 is the
        // limit for that wait.
        QVERIFY(f.rig.tc->runUntil([&] { return overlaytest::button(f.top(), u"retryButton"_s) != nullptr; }, 5000));
        QCOMPARE(overlaytest::button(f.top(), u"retryButton"_s)->text(),
                 u"Birliklarni yuklab bo'lmadi. Qayta urinish"_s);
        QTest::mouseClick(overlaytest::button(f.top(), u"retryButton"_s), Qt::LeftButton);
        f.rig.tc->waitForSettled(shopUnitsProvider(3));
        f.settle();
        QVERIFY(overlaytest::labelTexts(f.top()).contains(u"qop"_s));
        // A click beside the dialog must close it and end its task, just as the close button does
        // in the test above.
        overlaytest::clickOutside(f.ui.host->topDialog());
        f.settle();
        QVERIFY(*done);
    }
};

BEXLORA_TEST(UnitWidgetsTest)
#include "unit_widgets_test.moc"
