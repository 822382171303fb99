// The road a new user walks on the demo service: from "Sotuvchilar" to a search, the monthly
// salaries, a new employee with a local number, his phone changed, a balance currency switched on
// and one employee deleted. The page (light and dark) and both dialogs are saved as pictures
// (build/screenshots/employees_*.png).
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "devserver/demo/employees.h"
#include "devserver/demo/world.h"
#include "features/employees/presentation/employee_balance_dialogs.h"
#include "features/employees/presentation/employee_row_delegate.h"
#include "features/employees/presentation/employees_list_model.h"
#include "features/employees/presentation/employees_page.h"
#include "features/employees/presentation/employees_pages_test_support.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/switch_toggle.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "theme/app_theme.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace employeestest;
using namespace employees;

namespace {

struct DemoUi : UiRig {
    DemoUi() : UiRig("OWNER", u"OWNER"_s, true) {
        // Signs in as the demo user and picks the shop he owns before any page exists, so the page
        // opens with the owner's rights.
        rig.signIn(devserver::demoUserId);
        rig.selectShop(devserver::demoOwnedShopId);
    }
    // Has to be called before names(), rowOf() or menu(), which use page without a check.
    EmployeesPage* open() {
        page = host.setContent(new EmployeesPage(container()));
        settle();
        return page;
    }
    QStringList names() const {
        QStringList out;
        for (const Employee& e : page->model()->employees()) out << e.name;
        return out;
    }
    int rowOf(const QString& name) const {
        for (int i = 0; i < page->model()->rowCount(); ++i)
            if (page->model()->employees().at(i).name == name) return i;
        // -1 when no row has the name, so callers can wait for a row to appear or to vanish.
        return -1;
    }
    void type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        QTest::keyClicks(edit, text);
        // The search waits for a pause in the typing, so the test's clock is moved past that delay
        // before the page is settled.
        rig.tc->advance(EmployeesPage::searchDelayMs);
        settle();
    }
    // The row's menu, by its button, then one of its entries.
    void menu(int row, const QString& action) {
        QListView* list = page->list();
        // Clicks the viewport at the middle of the rectangle the delegate reserves for the menu
        // button, because the button is painted and is no widget of its own.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          EmployeeRowDelegate::menuRect(list->visualRect(page->model()->index(row))).center());
        QMenu* m = nullptr;
        // Menus opened earlier may still be children of the page; the visible one belongs to this
        // click.
        for (QMenu* open : page->findChildren<QMenu*>(u"employeeRowMenu"_s))
            if (open->isVisible()) m = open;
        QVERIFY(m);
        for (QAction* a : m->actions())
            if (a->objectName() == action) a->trigger();
        // Triggering an action from code does not close its menu, so it is closed here.
        m->close();
        settle();
    }
    bool press(const QString& key) {
        QAbstractButton* b = overlaytest::button(dialog(), key);
        // A missing button gives false, so the caller's QVERIFY fails at the step that needed it.
        if (!b) return false;
        b->click();
        settle();
        return true;
    }
    void shot(const QString& name) { QVERIFY(!testkit::saveScreenshot(host.window.get(), name).isEmpty()); }

    EmployeesPage* page = nullptr;
};

}  // namespace

class EmployeesDemoTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() {
        // The theme and the language are global. Resetting them after every test keeps one that
        // stops halfway, for example in the dark theme, from changing the next.
        AppTheme::apply(Brightness::Light);
        l10n::setLanguage(u"uz");
    }

    void theRoad() {
        // The steps build on one another: the employee added here is edited and gets a currency
        // further down, and the counts go from 5 to 6 and back to 5.
        DemoUi ui;
        ui.open();
        QCOMPARE(ui.page->findChild<QLabel*>(u"employeesTitle"_s)->text(), u"Sotuvchilar"_s);
        QCOMPARE(ui.names().size(), 5);
        ui.shot(u"employees_page_light"_s);
        AppTheme::apply(Brightness::Dark);
        ui.settle();
        ui.shot(u"employees_page_dark"_s);
        AppTheme::apply(Brightness::Light);

        // A search, then the monthly salaries.
        ui.type(ui.page->findChild<QLineEdit*>(u"employeesSearch"_s), u"aziz"_s);
        QCOMPARE(ui.names(), QStringList{u"Aziz Karimov"_s});
        overlaytest::button(ui.page, u"employeesSearchClear"_s)->click();
        ui.settle();
        overlaytest::button(ui.page, u"periodChip_monthly"_s)->click();
        ui.settle();
        QCOMPARE(ui.names(), (QStringList{u"Jasur Toshmatov"_s, u"Aziz Karimov"_s}));
        // Back to all employees, so that the filter does not hide the new one or change the counts
        // below.
        overlaytest::button(ui.page, u"periodChip_all"_s)->click();
        ui.settle();

        // A new employee with a local number.
        overlaytest::button(ui.page, u"addEmployeeButton"_s)->click();
        ui.settle();
        QVERIFY(ui.dialog());
        ui.dialog()->findChild<QLineEdit*>(u"employeeName"_s)->setText(u"Olim Qodirov"_s);
        ui.dialog()->findChild<QLineEdit*>(u"employeePhone"_s)->setText(u"90 123 45 67"_s);
        ui.shot(u"employees_form_dialog"_s);
        QVERIFY(ui.press(u"saveButton"_s));
        QVERIFY(ui.runUntil([&] { return ui.rowOf(u"Olim Qodirov"_s) >= 0; }));
        QCOMPARE(ui.toasts(), QStringList{u"Xodim muvaffaqiyatli qo'shildi"_s});
        // A copy, since the model's list is replaced by later reloads while the id is still
        // needed.
        const Employee added = ui.page->model()->employees().at(ui.rowOf(u"Olim Qodirov"_s));
        // The nine local digits are stored without spaces and with the country code in front.
        QCOMPARE(added.phoneNumber, std::optional<QString>(u"+998901234567"_s));
        QCOMPARE(ui.names().size(), 6);

        // His phone changed through the row's menu.
        ui.menu(ui.rowOf(u"Olim Qodirov"_s), u"editEmployeeAction"_s);
        auto* phone = ui.dialog()->findChild<QLineEdit*>(u"employeePhone"_s);
        // The form opens with the stored number, not with the text that was typed when the
        // employee was added.
        QCOMPARE(phone->text(), u"+998901234567"_s);
        phone->setText(u"+998 91 765 43 21"_s);
        QVERIFY(ui.press(u"saveButton"_s));
        // Waits for the list itself to show the new number. The row is looked up afresh each time
        // because it may be absent or moved while the list reloads.
        QVERIFY(ui.runUntil([&] {
            const int row = ui.rowOf(u"Olim Qodirov"_s);
            return row >= 0 && ui.page->model()->employees().at(row).phoneNumber == u"+998917654321"_s;
        }));
        QCOMPARE(ui.toasts(), QStringList{u"Xodim ma'lumotlari yangilandi"_s});

        // The dollar switched on for his balance.
        const std::optional<employees::ShopCurrencies> currencies =
            ui.rig.tc->waitForSettled(employeeShopCurrenciesProvider).value();
        QVERIFY(currencies && currencies->mainId() == devserver::demoSumId);
        // Two optionals tell three states apart: the outer is empty while the dialog is open, the
        // inner is empty if it closed without a result, and otherwise it holds the currencies.
        auto answer = std::make_shared<std::optional<std::optional<employees::PartyCurrencies>>>();
        // Only the main currency is on at the start, so the dollar in the answer must come from
        // the switch.
        const QList<qint64> on{*currencies->mainId()};
        // Everything goes in as parameters and lives in the coroutine's frame, since the dialog
        // outlasts this statement.
        QCoro::Task<void> t = [](auto out, QWidget* page, ProviderContainer& c, qint64 id, QList<qint64> on,
                                 employees::ShopCurrencies s) -> QCoro::Task<void> {
            *out = co_await showEmployeeCurrenciesDialog(page, c, id, on, s.mainId(), s.enabled());
        }(answer, ui.page, ui.container(), added.id, on, *currencies);
        spawn(std::move(t));
        ui.settle();
        auto* dollar = ui.dialog()->findChild<QWidget*>(u"currencyRow_"_s + QString::number(devserver::demoDollarId));
        QVERIFY(dollar);
        dollar->findChild<SwitchToggle*>(u"rowSwitch"_s)->click();
        ui.settle();
        // Checked after settle(), so the switch has to stay on once the change has been handled.
        QVERIFY(dollar->findChild<SwitchToggle*>(u"rowSwitch"_s)->isChecked());
        ui.shot(u"employees_currencies_dialog"_s);
        QVERIFY(ui.press(u"closeButton"_s));
        QVERIFY(ui.runUntil([&] { return answer->has_value(); }));
        QVERIFY(**answer);
        QVERIFY((**answer)->enabledCurrencyIds.contains(devserver::demoDollarId));
        // Reads the employee through his provider as well, keyed by the dollar, so the change is
        // confirmed by the loaded data and not just by the dialog's answer.
        const Employee shown = ui.rig.tc->waitForSettled(employeeProvider({devserver::demoDollarId, added.id})).value();
        QVERIFY(shown.enabledCurrencyIds && shown.enabledCurrencyIds->contains(devserver::demoDollarId));

        // One employee deleted.
        ui.menu(ui.rowOf(u"Sardor Aliyev"_s), u"deleteEmployeeAction"_s);
        QVERIFY(ui.press(u"O'chirish"_s));
        // Five again: the five from the start and the added one, less the deleted one.
        QVERIFY(ui.runUntil([&] { return ui.rowOf(u"Sardor Aliyev"_s) < 0 && ui.names().size() == 5; }));
        QCOMPARE(ui.toasts(), QStringList{u"Xodim o'chirildi"_s});
    }

    // A seller of the served shop may look, not change.
    void theSellerLooksOnly() {
        DemoUi ui;
        // Replaces the owned shop chosen by the constructor. It has to happen before open(), so
        // that the page is built for the shop where the user is a seller.
        ui.rig.selectShop(devserver::demoServedShopId);
        ui.open();
        QVERIFY(ui.runUntil([&] { return ui.names().size() == 2; }));
        // Without the right to change employees the button is absent altogether, not merely
        // disabled.
        QVERIFY(!overlaytest::button(ui.page, u"addEmployeeButton"_s));
        ui.shot(u"employees_page_seller"_s);
    }
};

// As the test class is defined in this .cpp, its .moc is included after it.
BEXLORA_TEST(EmployeesDemoTest)
#include "employees_demo_test.moc"
