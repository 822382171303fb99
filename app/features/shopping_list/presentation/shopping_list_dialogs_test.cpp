/*
 * Drives the shopping-list dialogs through real key presses and clicks against blocs whose
 * requests go to a scripted service. A test first sets the replies, then creates the blocs and
 * opens a dialog, and finally checks toasts, the dialog's state and the request bodies. DialogUi
 * prepares this for the item and unit dialogs, while the list tests build their own bloc on a
 * plain UiRig. Dialogs that return a value are awaited in a spawned coroutine that stores the
 * outcome where the test can poll it. Expected messages are Russian, so each class sets that
 * language before its tests run.
 */
#include "features/shopping_list/presentation/shopping_list_dialogs.h"

#include "core/state/spawn.h"
#include "features/shopping_list/bloc/shopping_list_bloc.h"
#include "features/shopping_list/bloc/shopping_list_detail_bloc.h"
#include "features/shopping_list/bloc/unit_bloc.h"
#include "features/shopping_list/presentation/shopping_list_pages_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
namespace sl = shoppinglist;
using namespace shoppinglisttest;

namespace {
// The ids in these routes must match the ones the tests use: shop 3, list 5 and item 9.
const QString unitsRoute = u"api/mobile/shops/3/units"_s;
const QString itemsRoute = u"api/mobile/shops/3/shopping-lists/5/items"_s;
const QString itemRoute = u"api/mobile/shops/3/shopping-lists/5/items/9"_s;
const QString listsRoute3 = u"api/mobile/shops/3/shopping-lists"_s;

Json unitJson(qint64 id, const char* name, const char* shortName, bool isDefault = false) {
    return Json{{"id", id}, {"name", name}, {"short_name", shortName}, {"is_default", isDefault}};
}

// A window with a unit bloc and a detail bloc for shop 3, the units already loaded. The item form
// picks its default unit while it is constructed, so the load has to be finished before
// openItem().
struct DialogUi : UiRig {
    explicit DialogUi(Json units = Json::array()) {
        // Replies are registered before the blocs exist, so the load below already finds its
        // answer.
        rig.service.reply("GET", unitsRoute, Reply::json(200, Json{{"data", units}}));
        rig.service.reply("POST", itemsRoute, Reply::json(201, Json{{"data", {{"id", 10}, {"name", "x"}}}}));
        rig.service.reply("PUT", itemRoute, Reply::json(200, Json{{"data", {{"id", 9}, {"name", "x"}}}}));
        rig.service.reply("GET", listsRoute3 + u"/5"_s, Reply::json(200, Json{{"data", {{"id", 5}, {"name", "L"}}}}));
        unitBloc = std::make_unique<sl::UnitBloc>(rig.repo(), 3);
        details = std::make_unique<sl::ShoppingListDetailBloc>(rig.repo(), 3);
        unitBloc->add(sl::LoadUnits{});
        // isLoading is also false before the load has begun, so the request count is checked too;
        // otherwise the wait could end at once with no units.
        runUntil([this] { return !unitBloc->state().isLoading && rig.service.count("GET", unitsRoute) == 1; });
        settle();
    }
    // Stores the dialog on top in d, which field() and units() search. They dereference d
    // unchecked, so call them only after this and while the dialog exists.
    void openItem(std::optional<sl::ShoppingListItem> item = std::nullopt) {
        sl::showShoppingItemDialog(host.page, *details, *unitBloc, 5, std::move(item));
        settle();
        d = dialog();
    }
    QLineEdit* field(const char* name) const { return d->findChild<QLineEdit*>(QLatin1StringView(name)); }
    QComboBox* units() const { return d->findChild<QComboBox*>(u"itemUnit"_s); }
    // Types key by key, so an input filter sees each intermediate text as it would with a user. An
    // empty text just clears the field.
    void typeInto(const char* name, const QString& text) {
        QLineEdit* e = field(name);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, text);
    }
    void ctrlEnter() {
        QTest::keyClick(field("itemName"), Qt::Key_Return, Qt::ControlModifier);
        settle();
    }
    // Gives a null Json when no such request was made, so wait for the request count before
    // reading fields from it.
    Json lastBody(QByteArrayView method, const QString& route) const {
        const auto r = rig.service.lastRequest(method, route);
        return r ? r->json() : Json();
    }

    std::unique_ptr<sl::UnitBloc> unitBloc;
    std::unique_ptr<sl::ShoppingListDetailBloc> details;
    // A QPointer because a closed dialog may be deleted while the test still asks about it. It
    // keeps pointing at the item dialog when a unit dialog opens above it.
    QPointer<OverlayDialog> d;
};
}  // namespace

// Covers the item form: the quantity filter, the order of checks, the choice of unit and what is
// sent for an add and an edit.
class ShoppingItemDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        widgettest::prepareApplication();
        l10n::setLanguage(u"ru");
    }
    // Sets the language to uz once this class is done, so Russian does not carry over to tests
    // that run later in the same process.
    void cleanupTestCase() { l10n::setLanguage(u"uz"); }

    void formatQty() {
        QCOMPARE(sl::formatQty(2.0), u"2"_s);
        QCOMPARE(sl::formatQty(0.75), u"0.75"_s);
        QCOMPARE(sl::formatQty(1.5), u"1.5"_s);
    }

    // The quantity keeps the longest leading part that fits: typed or pasted.
    void quantityFilter() {
        DialogUi ui;
        ui.openItem();
        QCOMPARE(ui.field("itemQuantity")->text(), u"1"_s);
        // The "6" would be a third decimal and is dropped; in the next case the second comma is
        // what no longer fits.
        ui.typeInto("itemQuantity", u"3.456"_s);
        QCOMPARE(ui.field("itemQuantity")->text(), u"3.45"_s);
        ui.typeInto("itemQuantity", u"1,5,"_s);
        QCOMPARE(ui.field("itemQuantity")->text(), u"1,5"_s);
        // Emptied first so the pasted text stands alone. "12a3" is cut at the letter and gives
        // "12", not "123" with the letter taken out.
        ui.typeInto("itemQuantity", QString());
        QGuiApplication::clipboard()->setText(u"12a3"_s);
        QTest::keyClick(ui.field("itemQuantity"), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(ui.field("itemQuantity")->text(), u"12"_s);
    }

    // Checked in order, the first failure told alone; nothing is sent and the dialog stays.
    void validationOrder_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("toast");
        // Name, quantity and unit are all wrong here, yet only the name is told.
        QTest::newRow("no name, bad quantity") << u"  "_s << u"0"_s << u"Введите название товара"_s;
        // These rows also lack a unit, which shows that the quantity is checked before it.
        QTest::newRow("zero") << u"Olma"_s << u"0"_s << u"Введите количество"_s;
        QTest::newRow("empty") << u"Olma"_s << QString() << u"Введите количество"_s;
        // The field accepts a lone comma as the start of a number such as ",5"; it is save() that
        // refuses it.
        QTest::newRow("a lone point") << u"Olma"_s << u","_s << u"Введите количество"_s;
        QTest::newRow("no unit") << u"Olma"_s << u"2"_s << u"Выберите единицу"_s;
    }
    void validationOrder() {
        QFETCH(QString, name);
        QFETCH(QString, quantity);
        QFETCH(QString, toast);
        DialogUi ui;  // no units at all
        ui.openItem();
        ui.typeInto("itemName", name);
        ui.typeInto("itemQuantity", quantity);
        ui.ctrlEnter();
        // Compares the whole list of toasts, so a second message would fail the test as well.
        QCOMPARE(ui.toasts(), QStringList{toast});
        QVERIFY(ui.d && !ui.d->isFinished());
        QCOMPARE(ui.rig.service.count("POST", itemsRoute), 0);
    }

    // The default unit is chosen on add; "1,5" goes as 1.5 and the dialog closes at once.
    void addSendsAndCloses() {
        DialogUi ui(Json::array({unitJson(1, "Dona", "dona"), unitJson(2, "Kilogramm", "kg", true)}));
        ui.openItem();
        QCOMPARE(ui.units()->currentText(), u"kg"_s);
        // Two units plus the "new" entry, which comes last and carries -1 as its data.
        QCOMPARE(ui.units()->count(), 3);
        QCOMPARE(ui.units()->itemData(2).toLongLong(), -1);
        QCOMPARE(ui.units()->itemText(2), u"Новый +"_s);
        ui.typeInto("itemName", u"  Olma "_s);
        ui.typeInto("itemQuantity", u"1,5"_s);
        ui.ctrlEnter();
        // Checked before waiting for the request, because the dialog must not depend on the
        // answer.
        QVERIFY(!ui.d || ui.d->isFinished());
        QVERIFY(ui.runUntil([&] { return ui.rig.service.count("POST", itemsRoute) == 1; }));
        const Json body = ui.lastBody("POST", itemsRoute);
        QCOMPARE(QString::fromStdString(body["name"].get<std::string>()), u"Olma"_s);
        QCOMPARE(body["quantity"].get<double>(), 1.5);
        // Unit 2 was never picked by hand: it comes from the default flag, although unit 1 is
        // first in the list.
        QCOMPARE(body["unit_id"].get<qint64>(), 2);
    }

    // Without units nothing is preselected until one is made with "new", which shows chosen.
    void newUnitBecomesTheSelection() {
        DialogUi ui;
        ui.rig.service.reply("POST", unitsRoute, Reply::json(201, Json{{"data", unitJson(7, "Litr", "l")}}));
        ui.openItem();
        QCOMPARE(ui.units()->currentIndex(), -1);
        ui.typeInto("itemName", u"Sut"_s);
        // This refused save must not block the later one, which is sent from the same dialog.
        ui.ctrlEnter();
        QCOMPARE(ui.toasts(), QStringList{u"Выберите единицу"_s});

        // The signal is emitted directly instead of opening the popup. With no units the box holds
        // one entry, so the index is 0.
        ui.units()->activated(ui.units()->count() - 1);  // "new"
        ui.settle();
        OverlayDialog* unitDialog = ui.dialog();
        // The unit dialog lies above the item dialog, which stays open and is still the one in d.
        QVERIFY(unitDialog && unitDialog != ui.d);
        unitDialog->findChild<QLineEdit*>(u"unitName"_s)->setText(u"Litr"_s);
        QLineEdit* shortName = unitDialog->findChild<QLineEdit*>(u"unitShortName"_s);
        shortName->setText(u"l"_s);
        QTest::keyClick(shortName, Qt::Key_Return);
        // The unit dialog is gone once the item dialog is on top again; only then can the new
        // selection be read.
        QVERIFY(ui.runUntil([&] { return ui.dialog() == ui.d.data(); }));
        QCOMPARE(ui.units()->currentText(), u"l"_s);
        testkit::saveScreenshot(ui.host.window.get(), u"shopping_item_dialog_units"_s);
        ui.ctrlEnter();
        QVERIFY(ui.runUntil([&] { return ui.rig.service.count("POST", itemsRoute) == 1; }));
        QCOMPARE(ui.lastBody("POST", itemsRoute)["unit_id"].get<qint64>(), 7);
    }

    // An item whose unit is not among the shop's shows the hint yet keeps and sends that unit.
    void editKeepsUnknownUnit() {
        DialogUi ui(Json::array({unitJson(1, "Dona", "dona")}));
        sl::ShoppingListItem item;
        item.id = 9;
        item.name = u"Olma"_s;
        item.quantity = 2.0;
        // The shop has only unit 1, so 44 cannot be shown and the combo box has no current index.
        item.unitId = 44;
        ui.openItem(item);
        QCOMPARE(ui.field("itemQuantity")->text(), u"2"_s);
        QCOMPARE(ui.units()->currentIndex(), -1);
        // Saves without touching the fields, so the body shows what the form carries over from the
        // item by itself.
        ui.ctrlEnter();
        QVERIFY(ui.runUntil([&] { return ui.rig.service.count("PUT", itemRoute) == 1; }));
        const Json body = ui.lastBody("PUT", itemRoute);
        QCOMPARE(body["unit_id"].get<qint64>(), 44);
        QCOMPARE(body["quantity"].get<double>(), 2.0);
    }
};

// Covers the list form: a single request per create, another attempt after a failure, and the
// fields of an edit.
class ShoppingListFormDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        widgettest::prepareApplication();
        l10n::setLanguage(u"ru");
    }
    void cleanupTestCase() { l10n::setLanguage(u"uz"); }

    // A blank name is refused; a create sends once however often saved, and closes with the
    // new list and its toast.
    void createOnce() {
        UiRig ui;
        ui.rig.service.reply("GET", listsRoute3, Reply::json(200, Json{{"data", Json::array()}}));
        // The delay holds the create open, so the test can act while isCreating is up.
        ui.rig.service.reply("POST", listsRoute3,
                             Reply::json(201, Json{{"data", {{"id", 8}, {"name", "Bozor"}}}}).after(500));
        sl::ShoppingListBloc lists(ui.rig.repo(), 3);
        // The outer optional says whether the dialog has ended, the inner one whether it ended
        // with a list. Without the two levels a cancel could not be told from a dialog still open.
        auto result = std::make_shared<std::optional<std::optional<sl::ShoppingList>>>();
        // The lambda captures nothing and gets everything as parameters. Parameters are kept in
        // the coroutine's frame, while captures would be gone with the temporary lambda after the
        // first suspension.
        spawn([](sl::ShoppingListBloc& lists, QWidget* page, auto result) -> QCoro::Task<void> {
            QCoro::Task<std::optional<sl::ShoppingList>> shown = sl::showShoppingListFormDialog(page, lists);
            *result = co_await std::move(shown);
        }(lists, ui.host.page, result));
        ui.settle();
        OverlayDialog* d = ui.dialog();
        QLineEdit* name = d->findChild<QLineEdit*>(u"listName"_s);
        // A create offers no notes field.
        QVERIFY(!d->findChild<QPlainTextEdit*>(u"listNotes"_s));
        name->setText(u"   "_s);
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(ui.toasts(), QStringList{u"Введите название списка покупок"_s});

        name->setText(u" Bozor "_s);
        QTest::keyClick(name, Qt::Key_Return);
        // Two saves in a row: the first raises the form's own sent_ flag, which stops the second
        // even though isCreating is still down.
        QTest::keyClick(name, Qt::Key_Return);  // before the holder even started
        // The answer waits on the service's clock: wait for the request only, not for it.
        QVERIFY(QTest::qWaitFor([&] { return ui.rig.service.count("POST", listsRoute3) == 1; }, 5000));
        QVERIFY(lists.state().isCreating);
        overlaytest::button(d, u"saveButton"_s)->click();  // while creating
        QCoreApplication::processEvents();
        // Lets the delayed answer arrive; until now the request has been pending the whole time.
        ui.rig.serviceClock.advance(500);
        QVERIFY(ui.runUntil([&] { return result->has_value(); }));
        // Three attempts to save with a valid name, two by Return and one by click, have made one
        // request.
        QCOMPARE(ui.rig.service.count("POST", listsRoute3), 1);
        QVERIFY(result->value());
        QCOMPARE(result->value()->id, 8);
        QVERIFY(ui.toasts().contains(u"Список покупок успешно создан"_s));
        const auto sent = ui.rig.service.lastRequest("POST", listsRoute3);
        QCOMPARE(QString::fromStdString(sent->json()["name"].get<std::string>()), u"Bozor"_s);
    }

    // A refused or lost create keeps the dialog and what was typed, says why, and the next save
    // sends again.
    void aFailedCreateCanBeSavedAgain_data() {
        // A refusal shows the server's own message and an empty 500 a general text. An empty toast
        // in a row means that the message is not compared.
        QTest::addColumn<Reply>("failure");
        QTest::addColumn<QString>("toast");
        QTest::newRow("refused") << Reply::json(422, Json{{"message", "Nom band"}}) << u"Nom band"_s;
        QTest::newRow("server error") << Reply::empty(500) << u"Извините, произошла неизвестная ошибка"_s;
        QTest::newRow("unreadable answer") << Reply::json(201, Json{{"data", {{"id", 8}, {"uuid", ""}}}}) << QString();
    }
    void aFailedCreateCanBeSavedAgain() {
        QFETCH(Reply, failure);
        QFETCH(QString, toast);
        UiRig ui;
        ui.rig.service.reply("GET", listsRoute3, Reply::json(200, Json{{"data", Json::array()}}));
        // The first POST gets the row's failure and the second one succeeds, so one dialog goes
        // through both outcomes.
        ui.rig.service.sequence("POST", listsRoute3,
                                {failure, Reply::json(201, Json{{"data", {{"id", 9}, {"name", "Bozor"}}}})});
        sl::ShoppingListBloc lists(ui.rig.repo(), 3);
        auto result = std::make_shared<std::optional<std::optional<sl::ShoppingList>>>();
        spawn([](sl::ShoppingListBloc& lists, QWidget* page, auto result) -> QCoro::Task<void> {
            QCoro::Task<std::optional<sl::ShoppingList>> shown = sl::showShoppingListFormDialog(page, lists);
            *result = co_await std::move(shown);
        }(lists, ui.host.page, result));
        ui.settle();
        OverlayDialog* d = ui.dialog();
        QLineEdit* name = d->findChild<QLineEdit*>(u"listName"_s);
        name->setText(u"Bozor"_s);
        QTest::keyClick(name, Qt::Key_Return);
        // Waits for the error and for the end of the create together, since isCreating alone is
        // also false before the request starts.
        QVERIFY(ui.runUntil([&] { return !lists.state().isCreating && lists.state().errorMessage; }));
        ui.settle();
        QVERIFY(!result->has_value());
        auto* save = qobject_cast<AppButton*>(overlaytest::button(d, u"saveButton"_s));
        QVERIFY(save);
        // A button still busy here would keep the user from trying again.
        QVERIFY(!save->isBusy());
        QCOMPARE(name->text(), u"Bozor"_s);
        if (!toast.isEmpty()) QVERIFY2(ui.toasts().contains(toast), qPrintable(ui.toasts().join(u" | "_s)));

        save->click();
        QVERIFY(ui.runUntil([&] { return result->has_value(); }));
        // One refused request and one accepted: the second click really sent and did not reuse the
        // first outcome.
        QCOMPARE(ui.rig.service.count("POST", listsRoute3), 2);
        QVERIFY(result->value());
        QCOMPARE(result->value()->id, 9);
    }

    // An edit sends the colour as it was and the trimmed notes; a failure keeps the dialog.
    void editSendsColourAndNotes() {
        UiRig ui;
        const QString listRoute = listsRoute3 + u"/5"_s;
        ui.rig.service.reply("GET", listsRoute3, Reply::json(200, Json{{"data", Json::array()}}));
        // The first PUT is refused and the second accepted, so the form must survive an error in
        // edit mode too.
        ui.rig.service.sequence("PUT", listRoute,
                                {Reply::json(422, Json{{"message", "Nom band"}}),
                                 Reply::json(200, Json{{"data", {{"id", 5}, {"name", "Yangi"}}}})});
        sl::ShoppingListBloc lists(ui.rig.repo(), 3);
        sl::ShoppingList list;
        list.id = 5;
        list.name = u"Eski"_s;
        list.color = u"12AB34"_s;
        list.notes = u"n"_s;
        auto result = std::make_shared<std::optional<std::optional<sl::ShoppingList>>>();
        spawn([](sl::ShoppingListBloc& lists, QWidget* page, sl::ShoppingList list, auto result) -> QCoro::Task<void> {
            QCoro::Task<std::optional<sl::ShoppingList>> shown = sl::showShoppingListFormDialog(page, lists, list);
            *result = co_await std::move(shown);
        }(lists, ui.host.page, list, result));
        ui.settle();
        OverlayDialog* d = ui.dialog();
        d->findChild<QLineEdit*>(u"listName"_s)->setText(u"Yangi"_s);
        // Blanks replace the old note "n" and must arrive as an empty string, which is how notes
        // are cleared.
        d->findChild<QPlainTextEdit*>(u"listNotes"_s)->setPlainText(u"  "_s);
        overlaytest::button(d, u"saveButton"_s)->click();
        QVERIFY(ui.runUntil([&] { return ui.toasts().contains(u"Nom band"_s); }));
        // No result yet means that the refused edit has not closed the dialog.
        QVERIFY(!result->has_value());
        overlaytest::button(d, u"saveButton"_s)->click();
        QVERIFY(ui.runUntil([&] { return result->has_value(); }));
        QCOMPARE(result->value()->id, 5);
        // Reads the last PUT, the accepted one. The form has no colour field, so the colour can
        // only come from the list it was given.
        const Json body = ui.rig.service.lastRequest("PUT", listRoute)->json();
        QCOMPARE(QString::fromStdString(body["color"].get<std::string>()), u"12AB34"_s);
        QCOMPARE(QString::fromStdString(body["notes"].get<std::string>()), QString());
    }
};

// Covers the unit form opened on its own, without an item form beneath it.
class UnitDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        widgettest::prepareApplication();
        l10n::setLanguage(u"ru");
    }
    void cleanupTestCase() { l10n::setLanguage(u"uz"); }

    // Both names are required, the long one first; a failure is told once and keeps the dialog.
    void checksAndFailure() {
        DialogUi ui;
        ui.rig.service.reply("POST", unitsRoute, Reply::json(422, Json{{"message", "Bor"}}));
        auto result = std::make_shared<std::optional<std::optional<sl::Unit>>>();
        spawn([](sl::UnitBloc& units, QWidget* page, auto result) -> QCoro::Task<void> {
            QCoro::Task<std::optional<sl::Unit>> shown = sl::showUnitDialog(page, units);
            *result = co_await std::move(shown);
        }(*ui.unitBloc, ui.host.page, result));
        ui.settle();
        OverlayDialog* d = ui.dialog();
        QLineEdit* shortName = d->findChild<QLineEdit*>(u"unitShortName"_s);
        // Both fields are empty, and the one toast names the full name. Return is sent to the
        // short name because in the name field it would only move the focus.
        QTest::keyClick(shortName, Qt::Key_Return);
        QCOMPARE(ui.toasts(), QStringList{u"Название единицы измерения"_s});
        d->findChild<QLineEdit*>(u"unitName"_s)->setText(u"Litr"_s);
        QTest::keyClick(shortName, Qt::Key_Return);
        QCOMPARE(ui.toasts(), QStringList{u"Краткое название"_s});
        shortName->setText(u"l"_s);
        // Ticked before the refused save, so the request body can show that the box is passed on.
        d->findChild<QCheckBox*>(u"unitDefault"_s)->setChecked(true);
        QTest::keyClick(shortName, Qt::Key_Return);
        QVERIFY(ui.runUntil([&] { return ui.toasts().contains(u"Bor"_s); }));
        // A refusal never reaches the callback that closes the dialog, so it must still be open.
        QVERIFY(!d->isFinished());
        QCOMPARE(ui.rig.service.lastRequest("POST", unitsRoute)->json()["is_default"].get<bool>(), true);
    }
};

// The .moc include at the end is needed because classes with Q_OBJECT are declared in a .cpp:
// their generated code has to be compiled where those declarations are visible.
BEXLORA_TEST(ShoppingItemDialogTest)
BEXLORA_TEST(ShoppingListFormDialogTest)
BEXLORA_TEST(UnitDialogTest)
#include "shopping_list_dialogs_test.moc"
