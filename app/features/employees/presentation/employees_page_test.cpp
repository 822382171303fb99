/*
 * Runs the real page against canned service replies and a clock that the tests move by hand.
 * PageUi registers the list's answer and open() creates the page; a test then acts through
 * widgets, keys or the container, and checks the requests sent, the model's values or the recorded
 * navigation. Rights, replies and queries meant for the first render have to be set before open().
 */
#include "features/employees/presentation/employees_page.h"

#include "core/state/container.h"
#include "features/employees/presentation/employee_display.h"
#include "features/employees/presentation/employee_row_delegate.h"
#include "features/employees/presentation/employees_list_model.h"
#include "features/employees/presentation/employees_pages_test_support.h"
#include "shared/widgets/app_button.h"
#include "testkit/test_registry.h"
#include "theme/app_colors.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace employeestest;
using namespace employees;

namespace {

// Each row covers edge cases: a name with doubled spaces, one of spaces only and an empty one,
// with a positive, a negative and a zero balance. Only the first has a phone number.
const Json rows = Json::array({employeeJson(1, "ali  vali  karim", 150000, "+998901234567"),
                               employeeJson(2, "   ", -2500.5), employeeJson(3, "", 0)});

// The list's answer is registered in the constructor, so a test can still replace it before
// open(). The page pointer is null until then, and the lookups below need it.
struct PageUi : UiRig {
    explicit PageUi(const char* role = "OWNER", Json listAnswer = pageJson(rows)) : UiRig(role, u"seller"_s) {
        rig.service.reply("GET", listRoute, Reply::json(200, listAnswer));
    }
    EmployeesPage* open() {
        page = host.setContent(new EmployeesPage(container()));
        settle();
        return page;
    }
    QLineEdit* search() const { return page->findChild<QLineEdit*>(u"employeesSearch"_s); }
    // A running total, so tests note it first and compare the difference.
    int lists() const { return rig.service.count("GET", listRoute); }
    QStringList query() const { return rig.queryOf("GET", listRoute); }
    // Asks for visibility relative to the page, so a widget on the hidden side of a stack counts
    // as absent even though findChild() finds it.
    QWidget* visibleChild(const QString& name) const {
        auto* w = page->findChild<QWidget*>(name);
        return w && w->isVisibleTo(page) ? w : nullptr;
    }

    EmployeesPage* page = nullptr;
};

}  // namespace

class EmployeesPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void initials_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("one word") << u"ali"_s << u"A"_s;
        QTest::newRow("two words") << u"ali vali"_s << u"AV"_s;
        // The first and the last word count: ali and karim give AK, and the middle word and the
        // extra spaces are passed over.
        QTest::newRow("three, extra spaces") << u"  ali  vali  karim "_s << u"AK"_s;
        QTest::newRow("spaces only") << u"   "_s << u"?"_s;
        // The letter and its combining accent are two code points but one visible character, so
        // the initial has to keep both.
        QTest::newRow("accented first") << u"e\u0301lbek"_s << u"E\u0301"_s;
    }
    void initials() {
        QFETCH(QString, name);
        QTEST(employeeInitials(name), "initials");
    }

    void rowsShowWhatTheyHold() {
        PageUi ui;
        ui.open();
        EmployeesListModel* model = ui.page->model();
        // Checks the model's consistency on its own and reports a breach as a failure of this
        // test.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model->rowCount(), 3);
        const auto at = [&](int row, int role) { return model->index(row).data(role); };
        QCOMPARE(at(0, EmployeesListModel::InitialsRole).toString(), u"AK"_s);
        QCOMPARE(at(1, EmployeesListModel::InitialsRole).toString(), u"?"_s);
        // Spaces are not an empty name: they are returned unchanged, while the initials fall back
        // to a question mark.
        QCOMPARE(at(1, EmployeesListModel::NameRole).toString(), u"   "_s);
        QCOMPARE(at(2, EmployeesListModel::NameRole).toString(), u"\u2014"_s);
        // The text shows the stored balance with its sign turned: 150000 becomes -150 000 and, in
        // the next row, -2500.5 becomes +2 500.5. Zero has no sign.
        QCOMPARE(at(0, EmployeesListModel::BalanceRole).toString(), u"-150 000 UZS"_s);
        QCOMPARE(at(0, EmployeesListModel::BalanceColorRole).value<QColor>(), QColor::fromRgba(0xFFDC2626));
        QCOMPARE(at(1, EmployeesListModel::BalanceRole).toString(), u"+2 500.5 UZS"_s);
        QCOMPARE(at(1, EmployeesListModel::BalanceColorRole).value<QColor>(), QColor::fromRgba(0xFF16A34A));
        QCOMPARE(at(2, EmployeesListModel::BalanceRole).toString(), u"0 UZS"_s);
        QCOMPARE(at(2, EmployeesListModel::BalanceColorRole).value<QColor>(), AppColors::muted());
        QCOMPARE(at(1, EmployeesListModel::PhoneRole).toString(), u"\u2014"_s);
        // Without a currency code the number stands alone, with no trailing space.
        QCOMPARE(employeeBalanceText(QString(), -3), u"+3"_s);
        QCOMPARE(ui.page->findChild<QLabel*>(u"employeesCount"_s)->text(), u"3 ta xodim"_s);
        QVERIFY(!ui.visibleChild(u"employeesPager"_s));
    }

    void searchWaitsForTheLastKey() {
        PageUi ui;
        ui.open();
        const int lists = ui.lists();
        ui.search()->setFocus();
        // The keys fall at 0, 200 and 400 ms. After the loop the clock is at 600, only 200 past
        // the last key, so nothing may have been asked yet.
        for (QChar c : u"ali"_s) {
            QTest::keyClick(ui.search(), c.toLatin1());
            ui.rig.tc->advance(200);
        }
        QCOMPARE(ui.lists(), lists);
        // Completes the 350 ms since the last key, and exactly one request goes out.
        ui.rig.tc->advance(150);
        ui.settle();
        QCOMPARE(ui.lists(), lists + 1);
        QVERIFY(ui.query().contains(u"search=ali"_s));
        // The same search once trimmed asks nothing.
        ui.search()->setText(u" ali "_s);
        ui.rig.tc->advance(350);
        ui.settle();
        QCOMPARE(ui.lists(), lists + 1);
        QVERIFY(ui.visibleChild(u"employeesSearchClear"_s));
        // The clock is not moved after this click, because clearing does not wait for the delay.
        qobject_cast<QToolButton*>(ui.visibleChild(u"employeesSearchClear"_s))->click();
        ui.settle();
        QCOMPARE(ui.search()->text(), QString());
        QVERIFY(!ui.query().contains(u"search=ali"_s));
    }

    void theFieldShowsTheFilterApplied() {
        PageUi ui;
        // Set before the page exists, so the constructor has to read it into the field.
        ui.container().notifier(employeesQueryProvider).setSearch(u"vali"_s);
        ui.open();
        QCOMPARE(ui.search()->text(), u"vali"_s);
        // A new query without a search (another shop) empties it.
        ui.container().notifier(employeesQueryProvider).setSearch(QString());
        // The field was filled with signals blocked, so no search is pending that would stop
        // renderQuery() from emptying it.
        ui.settle();
        QCOMPARE(ui.search()->text(), QString());
    }

    void aPeriodChipReturnsToTheFirstPage() {
        // The same answer is given for whatever page is asked, so the checks below look at the
        // query sent and not at the rows.
        PageUi ui("OWNER", pageJson(rows, 3, 3, 45));
        ui.open();
        QVERIFY(ui.visibleChild(u"employeesPager"_s));
        // Moves off the first page, so that page=1 in the later request can only come from the
        // chip.
        ui.container().notifier(employeesQueryProvider).setPage(3);
        ui.settle();
        QVERIFY(ui.query().contains(u"page=3"_s));
        qobject_cast<AppButton*>(ui.visibleChild(u"periodChip_daily"_s))->click();
        ui.settle();
        QVERIFY(ui.query().contains(u"page=1"_s));
        QVERIFY(ui.query().contains(u"salary_period=daily"_s));
        QVERIFY(qobject_cast<AppButton*>(ui.visibleChild(u"periodChip_daily"_s))->isChecked());
        QVERIFY(!qobject_cast<AppButton*>(ui.visibleChild(u"periodChip_all"_s))->isChecked());
    }

    void aRowOpensItsEmployeeByKeyboard() {
        PageUi ui;
        ui.open();
        QListView* list = ui.page->list();
        list->setFocus();
        list->setCurrentIndex(ui.page->model()->index(0));
        // Down moves from row 0 to row 1, whose employee has id 2, and Return then activates it.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(ui.nav.moves(), QStringList{u"push /employees/2"_s});
        QCOMPARE(ui.nav.calls.back().extra.value<Employee>().id, 2);
    }

    void aClickOnTheMenuOpensTheMenuNotTheRow() {
        PageUi ui;
        ui.open();
        QListView* list = ui.page->list();
        // The point comes from the delegate's own geometry, so the test follows a change of the
        // row's layout.
        const QRect menu = EmployeeRowDelegate::menuRect(list->visualRect(ui.page->model()->index(0)));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, menu.center());
        QVERIFY(ui.page->findChild<QMenu*>(u"employeeRowMenu"_s));
        QVERIFY(ui.nav.calls.empty());
        // Closes the popup so that it does not stay open past the test.
        ui.page->findChild<QMenu*>(u"employeeRowMenu"_s)->close();
    }

    void theMenuKeyOpensTheCurrentRowsMenu() {
        PageUi ui;
        ui.open();
        QListView* list = ui.page->list();
        list->setFocus();
        list->setCurrentIndex(ui.page->model()->index(1));
        QTest::keyClick(list, Qt::Key_Menu);
        ui.settle();
        QMenu* menu = ui.page->findChild<QMenu*>(u"employeeRowMenu"_s);
        QVERIFY(menu && menu->isVisible());
        menu->close();
        // The key must open the menu without also opening the row.
        QVERIFY(ui.nav.calls.empty());
    }

    void withoutManagingNoAddNoMenus() {
        PageUi ui("SELLER");
        // Grants viewing but not managing, so the list loads while the managing controls stay
        // away.
        ui.rig.grant(Json{{"view-employees", true}});
        ui.open();
        // Waits for the rows themselves, because the list is asked for only once the rights allow
        // it.
        QVERIFY(ui.runUntil([&] { return ui.page->model()->rowCount() == 3; }));
        QVERIFY(!ui.visibleChild(u"addEmployeeButton"_s));
        // Called directly, past the mouse and the keyboard, to show that the method itself checks
        // the right.
        ui.page->openRowMenu(0);
        QVERIFY(!ui.page->findChild<QMenu*>(u"employeeRowMenu"_s));
        // A click where the menu would be opens the row.
        QListView* list = ui.page->list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          EmployeeRowDelegate::menuRect(list->visualRect(ui.page->model()->index(0))).center());
        QCOMPARE(ui.nav.moves(), QStringList{u"push /employees/1"_s});
    }

    void aFailedRightsReadShowsNoAccess() {
        PageUi ui("SELLER");
        // Rights that cannot be read count as no access, so the notice has to appear rather than
        // the list.
        ui.rig.service.reply("GET", permissionsRoute, Reply::empty(500));
        ui.open();
        QVERIFY(ui.runUntil([&] { return ui.visibleChild(u"employeesNoAccess"_s) != nullptr; }));
        QVERIFY(overlaytest::labelTexts(ui.page).contains(u"Xodimlarni ko'rish uchun ruxsat yo'q"_s));
        QVERIFY(!ui.visibleChild(u"employeesList"_s));
    }

    void aFailedListShowsTheErrorAndRetries() {
        PageUi ui;
        ui.rig.service.reply("GET", listRoute, Reply::empty(500));
        ui.open();
        // Ends at whichever comes first, the retry button or a third request.
        QVERIFY(ui.runUntil([&] { return ui.visibleChild(u"retryButton"_s) != nullptr || ui.lists() > 2; }));
        // Nothing is clicked after the reply is swapped, so the rows have to come from a request
        // repeated without the user.
        ui.rig.service.reply("GET", listRoute, Reply::json(200, pageJson(rows)));
        QVERIFY(ui.runUntil([&] { return ui.page->model()->rowCount() == 3; }));
        QVERIFY(ui.visibleChild(u"employeesList"_s));
    }
};

BEXLORA_TEST(EmployeesPageTest)
#include "employees_page_test.moc"
