/*
 * Checks the two debtor lists from the bottom up. The first class calls the free functions, the
 * row delegate and the model with rows built by hand. The second opens the real list widgets on a
 * page rig: a test sets the server's reply, selects the shop, opens a list and waits until the
 * rows or the state arrive. It then clicks or reloads, and reads the outcome from the widgets, the
 * providers or the recorded navigation calls. Expected texts are Uzbek, so the one test that
 * switches the language has to switch it back.
 */
#include "features/debtors/presentation/debtor_lists.h"

#include "features/debtors/presentation/debtors_page_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/error_view.h"
#include "testkit/test_registry.h"
#include "theme/app_colors.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using debtorspagetest::debtorJson;
using debtorspagetest::manyRows;
using debtorspagetest::pageJson;

namespace {

// Builds a row with only the fields the functions under test look at; the rest keep their
// defaults. A name of nullopt makes the nameless client that several tests need.
Debtor listRow(qint64 id, std::optional<QString> name, std::optional<QString> phone = std::nullopt,
               std::optional<QString> balance = std::nullopt) {
    Debtor d;
    d.id = id;
    d.name = std::move(name);
    d.phone = std::move(phone);
    d.balance = std::move(balance);
    return d;
}

// The code and amount go through fromLatin1, so pass plain ASCII such as "USD" and "-5". The last
// member stays empty.
DebtorBalance balanceIn(qint64 currency, const char* code, const char* amount) {
    return DebtorBalance{currency, QString::fromLatin1(code), QString::fromLatin1(amount), std::nullopt};
}

// Keeps the order of the rows, so comparing the result checks the sorting as well as the
// filtering.
QList<qint64> listIds(const QList<Debtor>& rows) {
    QList<qint64> out;
    for (const Debtor& d : rows) out.push_back(d.id);
    return out;
}

// The model's items as text: a letter header as "[A]", a row as its id.
QStringList itemsOf(const DebtorListModel& model) {
    QStringList out;
    // Item numbers count letter headers too, so isLetter is asked first and debtorAt is
    // dereferenced only for items that are rows.
    for (int i = 0; i < model.rowCount(); ++i)
        out << (model.isLetter(i) ? u"["_s + model.letterAt(i) + u"]"_s : QString::number(model.debtorAt(i)->id));
    return out;
}

// The point is in the middle of the phone column, at the row's mid height and in viewport
// coordinates. It is clear of the check box, so a click there counts as a click on the row itself.
// The item must be laid out already, or its rectangle is empty.
QPoint nameCellOfItem(DebtorListView* view, int item) {
    const QRect r = view->itemRect(item);
    return QPoint(debtorlist::columnsIn(r).phone.center().x(), r.center().y());
}

}  // namespace

// Needs no page, server reply or container: inputs are passed in directly, including today's date.
class DebtorRowsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // Two marker values steer the table: 99 in inDays becomes a missing deadline, and -1 in days
    // means that no chip is expected.
    void deadlineChip_data() {
        QTest::addColumn<std::optional<qint64>>("overdue");
        QTest::addColumn<int>("inDays");  // the deadline from today; 99: none
        QTest::addColumn<int>("days");    // -1: no chip
        QTest::addColumn<QString>("colour");
        // Zero overdue days do not win over the deadline: with a deadline today the chip says 0 in
        // orange, and in the last row, with no deadline, there is no chip at all.
        QTest::newRow("today") << std::optional<qint64>(0) << 0 << 0 << u"orange"_s;
        // A deadline one day back, with no overdue count given, shows 1 and not -1; only the
        // colour tells that it has passed.
        QTest::newRow("yesterday") << std::optional<qint64>() << -1 << 1 << u"error"_s;
        // Three and four days sit on either side of the limit where the colour turns from orange
        // to grey.
        QTest::newRow("in three days") << std::optional<qint64>() << 3 << 3 << u"orange"_s;
        QTest::newRow("in four days") << std::optional<qint64>() << 4 << 4 << u"grey"_s;
        QTest::newRow("overdue wins") << std::optional<qint64>(5) << 10 << 5 << u"error"_s;
        QTest::newRow("nothing due") << std::optional<qint64>(0) << 99 << -1 << QString();
    }
    void deadlineChip() {
        QFETCH(std::optional<qint64>, overdue);
        QFETCH(int, inDays);
        QFETCH(int, days);
        QFETCH(QString, colour);
        // A fixed day keeps the result independent of the real clock. For inDays 3 the deadline is
        // 13 March at 23:30, nearly four full days after the start of the 10th, yet calendar days
        // give 3.
        const QDate today(2024, 3, 10);
        // Late in the evening of the deadline's day still counts as that day.
        const std::optional<QDateTime> deadline =
            inDays == 99 ? std::nullopt : std::optional<QDateTime>(QDateTime(today.addDays(inDays), QTime(23, 30)));
        const std::optional<debtorlist::DeadlineLook> look = debtorlist::deadlineLook(overdue, deadline, today);
        // For the row with days -1 the test ends after this check, as there is no number or colour
        // left to compare.
        QCOMPARE(look.has_value(), days >= 0);
        if (!look) return;
        QCOMPARE(look->days, days);
        // Orange and grey are matched by name and what remains is the error colour. The row with
        // an empty colour name has already returned.
        const QColor expected = colour == u"orange" ? AppColors::warning()
                                : colour == u"grey" ? AppColors::muted()
                                                    : AppTheme::colors().error;
        QCOMPARE(look->color, expected);
    }

    void deadlineTextFollowsTheLanguage() {
        QCOMPARE(debtorlist::deadlineText(4), u"4 kun"_s);
        l10n::setLanguage(u"ru");
        QCOMPARE(debtorlist::deadlineText(1), u"1 дней"_s);
        // The language is shared by the whole process. Without this line the tests that follow,
        // which compare Uzbek texts, would get Russian ones.
        l10n::setLanguage(u"uz");
    }

    // Goes through the choice of the main line and the second line: an unknown preferred currency,
    // a known one, a single balance and a zero balance.
    void shownBalancePicksTheMainAndSecondLine() {
        Debtor two = listRow(1, u"A"_s, {}, u"-100"_s);
        two.currencyCode = u"UZS"_s;
        two.preferredCurrencyId = 9;  // not among the balances
        two.balances = QList<DebtorBalance>{balanceIn(1, "UZS", "-100"), balanceIn(2, "USD", "-5")};
        // Currency 9 has no balance, so the main line falls back to the row's own -100 UZS. The
        // second line must be a different currency, which leaves USD.
        debtorlist::ShownBalance s = debtorlist::shownBalance(two, std::nullopt);
        QCOMPARE(s.amount, u"-100"_s);
        QCOMPARE(s.currency, std::optional<QString>(u"UZS"_s));
        QVERIFY(s.secondary);
        QCOMPARE(s.secondary->currencyCode, std::optional<QString>(u"USD"_s));

        // Now the preferred currency exists: its -5 USD replaces the row's own amount, and UZS
        // moves to the second line.
        two.preferredCurrencyId = 2;
        s = debtorlist::shownBalance(two, std::nullopt);
        QCOMPARE(s.amount, u"-5"_s);
        QCOMPARE(s.currency, std::optional<QString>(u"USD"_s));
        QCOMPARE(s.secondary->currencyCode, std::optional<QString>(u"UZS"_s));

        // With a single balance the row's own -7 is shown, not the -300 from the list. The row has
        // no currency code, so the fallback passed in is used.
        Debtor one = listRow(2, u"B"_s, {}, u"-7"_s);
        one.balances = QList<DebtorBalance>{balanceIn(2, "USD", "-300")};
        s = debtorlist::shownBalance(one, u"UZS"_s);
        QCOMPARE(s.amount, u"-7"_s);
        QCOMPARE(s.currency, std::optional<QString>(u"UZS"_s));  // the directory's currency
        QVERIFY(!s.secondary);

        // USD comes first among the other currencies but is zero, so the second line skips it and
        // takes RUB with -300.
        Debtor three = listRow(3, u"C"_s, {}, u"-1"_s);
        three.currencyCode = u"UZS"_s;
        three.balances =
            QList<DebtorBalance>{balanceIn(1, "UZS", "-1"), balanceIn(2, "USD", "0"), balanceIn(3, "RUB", "-300")};
        s = debtorlist::shownBalance(three, std::nullopt);
        QCOMPARE(s.secondary->currencyCode, std::optional<QString>(u"RUB"_s));
    }

    // A debt of 0.01 still gets the error colour, so the sign must not be judged on a rounded
    // amount. An empty amount looks the same as zero.
    void theBalanceColourFollowsItsSign() {
        const QList<std::pair<QString, QColor>> cases{{u"0"_s, AppTheme::colors().onSurface},
                                                      {u"-0.01"_s, AppTheme::colors().error},
                                                      {u"250"_s, AppColors::positive()},
                                                      {QString(), AppTheme::colors().onSurface}};
        for (const auto& [amount, colour] : cases) QCOMPARE(debtorlist::amountColor(amount), colour);
    }

    void badgesExplainThemselves() {
        Debtor row = listRow(1, u"Aziz"_s);
        row.isBexloraUser = true;
        row.isClientBlocked = true;
        row.isDebtLimitOver = true;
        DebtorRowDelegate delegate(Clock::system());
        const QRect rect(0, 0, 1200, DebtorRowDelegate::rowHeight);
        QStringList tips;
        const debtorlist::Columns c = debtorlist::columnsIn(rect);
        // Moves over the name column pixel by pixel and notes a tip only when it differs from the
        // last one noted. A badge many pixels wide is therefore listed once, and the result gives
        // the badges from left to right.
        for (int x = c.name.left(); x < c.name.right(); ++x) {
            const QString tip = delegate.tooltipAt(row, rect, QPoint(x, rect.center().y()));
            if (!tip.isEmpty() && (tips.isEmpty() || tips.last() != tip)) tips << tip;
        }
        QCOMPARE(tips, (QStringList{u"Bexlora foydalanuvchisi"_s, u"Bu foydalanuvchi bloklangan"_s,
                                    u"Bu foydalanuvchining limiti tugagan"_s}));
    }

    void directoryFiltersOnTheClient_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<std::optional<qint64>>("from");
        QTest::addColumn<std::optional<qint64>>("to");
        QTest::addColumn<bool>("due");
        QTest::addColumn<bool>("overpaid");
        QTest::addColumn<QList<qint64>>("ids");  // in alphabetical order
        const std::optional<qint64> none;
        // The nameless client 5 comes before all the named ones.
        QTest::newRow("everyone") << QString() << none << none << false << false << QList<qint64>{5, 1, 2, 3, 4};
        QTest::newRow("digits of a phone") << u"90 123"_s << none << none << false << false << QList<qint64>{1};
        // Case is ignored and the match may be in the middle: "ali" is found in Alisher and in
        // Valijon.
        QTest::newRow("inside a name") << u"ali"_s << none << none << false << false << QList<qint64>{1, 2};
        // The bounds compare the size of a debt. With 100 to 500, client 1 owes exactly 500 and
        // stays, client 2 owes 500.5 and drops out, and client 3 owes 20, which is too little.
        // Client 4 drops out although 250 lies between the bounds, because it is a prepayment.
        QTest::newRow("bounds inclusive") << QString() << std::optional<qint64>(100) << std::optional<qint64>(500)
                                          << false << false << QList<qint64>{1};
        QTest::newRow("overdue only") << QString() << none << none << true << false << QList<qint64>{3};
        QTest::newRow("prepaid only") << QString() << none << none << false << true << QList<qint64>{4};
    }
    void directoryFiltersOnTheClient() {
        QFETCH(QString, search);
        QFETCH(std::optional<qint64>, from);
        QFETCH(std::optional<qint64>, to);
        QFETCH(bool, due);
        QFETCH(bool, overpaid);
        QFETCH(QList<qint64>, ids);
        QList<Debtor> rows{listRow(1, u"Alisher"_s, u"+998 90 123 45 67"_s, u"-500"_s),
                           listRow(2, u"Valijon"_s, u"+998 91 000 00 00"_s, u"-500.5"_s),
                           listRow(3, u"Zafar"_s, {}, u"-20"_s), listRow(4, u"zebo"_s, {}, u"250"_s),
                           listRow(5, std::nullopt)};
        // Index 2 is client 3. The overdue filter goes by this flag; other clients owe more but
        // are not overdue.
        rows[2].hasOverdueDebt = true;
        DebtorsQuery query;
        query.search = search;
        query.fromAmount = from;
        query.toAmount = to;
        query.dueDebts = due;
        query.overpayment = overpaid;
        QCOMPARE(listIds(debtorlist::directoryRows(rows, query, DebtorsView{})), ids);
    }

    // Amounts are ordered by size without their sign, largest first: 300, 50, 10 gives clients 2,
    // 3, 1. The rows carry no dates, so a date window applied here would leave the list empty.
    void directorySortsByAmountWithoutTheDateWindow() {
        QList<Debtor> rows{listRow(1, u"a"_s, {}, u"-10"_s), listRow(2, u"b"_s, {}, u"-300"_s),
                           listRow(3, u"c"_s, {}, u"50"_s)};
        DebtorsView view;
        view.sortKey = u"amount"_s;
        view.dateFrom = QDate(2030, 1, 1);  // would drop every row in the recent list
        QCOMPARE(listIds(debtorlist::directoryRows(rows, {}, view)), (QList<qint64>{2, 3, 1}));
    }

    // Header letters are upper case whatever the name's case, and the nameless client goes under
    // "#". "ali" comes before "Anvar", which holds only if the sort ignores case.
    void letterHeadersPrecedeEachNewLetter() {
        DebtorListModel model;
        // The tester listens to the model's signals and fails the test when they do not match the
        // actual rows. It has to exist before the first setRows to see every change.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QList<Debtor> sorted = debtorlist::directoryRows(
            {listRow(1, u"bobur"_s), listRow(2, u"Anvar"_s), listRow(3, u"ali"_s), listRow(4, std::nullopt)}, {},
            DebtorsView{});
        model.setRows(sorted, true);
        QCOMPARE(itemsOf(model), (QStringList{u"[#]"_s, u"4"_s, u"[A]"_s, u"3"_s, u"2"_s, u"[B]"_s, u"1"_s}));
        // Item 1 is client 4 and item 2 is the header "A", so no divider is drawn between them.
        // Item 3 is followed by another row and gets one.
        QVERIFY(!model.dividerBelow(1));  // a header follows
        QVERIFY(model.dividerBelow(3));
    }

    void theModelChangesInPlace() {
        DebtorListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        // The steps add rows at the end, drop three while swapping the other two, empty the model
        // and fill it again.
        const QList<QList<qint64>> steps{{1, 2, 3}, {1, 2, 3, 4, 5}, {5, 4}, {}, {7}};
        for (const QList<qint64>& ids : steps) {
            QList<Debtor> rows;
            for (qint64 id : ids) rows.push_back(listRow(id, u"n"_s + QString::number(id)));
            model.setRows(rows, false);
            QCOMPARE(model.ids(), ids);
            QCOMPARE(model.rowCount(), int(ids.size()));
        }
        // Letter headers are switched on while the rows change too: one item becomes four, still
        // without a reset.
        model.setRows({listRow(1, u"ali"_s), listRow(2, u"bek"_s)}, true);
        QCOMPARE(itemsOf(model), (QStringList{u"[A]"_s, u"1"_s, u"[B]"_s, u"2"_s}));
        // A reset would make an attached view drop its state, so each change must be reported as
        // inserted, removed, moved or changed rows.
        QCOMPARE(resets.count(), 0);
    }
};

// Replies are set before the list is opened, so its first load already finds them. Loading takes a
// while to arrive, hence the waits with until before the checks.
class DebtorListsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // Leads one list from error to rows through the retry button, then through a reload that
    // fails.
    void theRecentListShowsItsStates() {
        debtorspagetest::PageRig r;
        r.rig.service.reply("GET", u"api/mobile/shops/{shop}/shop-clients"_s,
                            debtorstest::Reply::json(503, Json{{"message", "Xizmat ishlamayapti"}}));
        r.rig.selectShop();
        auto* list = r.open<RecentDebtorsList>();
        QVERIFY(r.until([&] { return list->bodyState() == u"error"; }));
        QCOMPARE(list->errorView()->message(), u"Xizmat ishlamayapti"_s);
        // The good reply has to be in place before the click, since retrying loads again at once.
        r.debtors(pageJson(manyRows(3)));
        QTest::mouseClick(list->errorView()->retryButton(), Qt::LeftButton);
        QVERIFY(r.until([&] { return list->bodyState() == u"rows"; }));
        QCOMPARE(list->view()->listModel()->rowCount(), 3);
        // isVisibleTo asks whether the pager would show if the list did, so the answer does not
        // depend on the window being on screen.
        QVERIFY(!list->pager()->isVisibleTo(list));

        // A failed reload keeps the rows and shows no error.
        r.rig.service.reply("GET", u"api/mobile/shops/{shop}/shop-clients"_s,
                            debtorstest::Reply::json(500, Json{{"message", "x"}}));
        r.container().invalidate(debtorsProvider);
        // Waits for the provider and not the list: the list says "rows" before and after, so
        // waiting on it would end before the failure arrived.
        QVERIFY(r.until([&] { return r.container().read(debtorsProvider).hasError(); }));
        QCOMPARE(list->bodyState(), u"rows"_s);
        QCOMPARE(list->view()->listModel()->rowCount(), 3);
    }

    // The server sends page 2 of 5, but its rows date from 2020 and the window starts in 2024, so
    // none is shown. The pager must stay, or the user could not reach the other pages.
    void rowsOutsideTheWindowLeaveThePager() {
        debtorspagetest::PageRig r;
        Json rows = manyRows(2);
        for (Json& row : rows) row["end_action_date"] = "2020-01-01T10:00:00";
        r.debtors(pageJson(rows, 2, 5, 90));
        r.rig.selectShop();
        r.container().notifier(debtorsViewProvider).setDates(QDate(2024, 1, 1), std::nullopt);
        auto* list = r.open<RecentDebtorsList>();
        QVERIFY(r.until([&] { return list->bodyState() != u"loading"; }));
        QCOMPARE(list->bodyState(), u"empty"_s);
        QCOMPARE(list->emptyLabel()->text(), u"Qarzdorlar topilmadi"_s);
        QVERIFY(list->pager()->isVisibleTo(list));
        QCOMPARE(list->pager()->pageLabel()->text(), u"2 / 5"_s);
        QVERIFY(list->pager()->firstButton()->isEnabled());
        QVERIFY(list->pager()->lastButton()->isEnabled());
        // The page goes straight into the query, so it can be read right after the click: 5 from
        // the last button, then 1 from the first.
        QTest::mouseClick(list->pager()->lastButton(), Qt::LeftButton);
        QCOMPARE(r.container().read(debtorsQueryProvider).page, 5);
        QTest::mouseClick(list->pager()->firstButton(), Qt::LeftButton);
        QCOMPARE(r.container().read(debtorsQueryProvider).page, 1);
    }

    void aReloadKeepsTheViewAndItsScroll() {
        debtorspagetest::PageRig r;
        r.debtors(pageJson(manyRows(80)));
        r.rig.selectShop();
        auto* list = r.open<RecentDebtorsList>();
        QVERIFY(r.until([&] { return list->view()->listModel()->rowCount() == 80; }));
        DebtorListView* view = list->view();
        QScrollBar* bar = view->verticalScrollBar();
        // Makes sure that 1000 can be reached; otherwise the bar would clamp the value and the
        // comparison at the end would mean nothing.
        QVERIFY(bar->maximum() > 1000);
        bar->setValue(1000);
        // One row fewer makes the reload visible: with 80 rows again, the wait below would be over
        // before the new rows came.
        r.debtors(pageJson(manyRows(79)));
        invalidateDebtorLists(r.container());
        QVERIFY(r.until([&] { return view->listModel()->rowCount() == 79; }));
        r.settle();
        // The same pointer shows that the view was updated and not built anew.
        QCOMPARE(list->view(), view);
        QCOMPARE(bar->value(), 1000);
    }

    void aLongDirectoryPaintsOnlyWhatIsOnScreen() {
        debtorspagetest::PageRig r;
        r.directory(manyRows(3000));
        r.rig.selectShop();
        auto* list = r.open<DirectoryDebtorsList>();
        // Counts rows() and not rowCount(), because the latter includes letter headers.
        QVERIFY(r.until([&] { return list->view()->listModel()->rows().size() == 3000; }));
        auto* count = list->countLabel();
        QCOMPARE(count->text(), u"3000 / 3000"_s);
        // Reading the count also clears it, which throws away what was painted while the list
        // opened. repaint then paints at once, so the next reading covers just that one pass.
        list->view()->takePaintedCount();
        list->view()->viewport()->repaint();
        const int painted = list->view()->takePaintedCount();
        // The two extra rows allow for one cut off at the top and one at the bottom. A viewport
        // 10.5 rows high, for example, can touch up to 12 rows.
        const int onScreen = list->view()->viewport()->height() / DebtorRowDelegate::rowHeight + 2;
        QVERIFY2(painted > 0 && painted <= onScreen, qPrintable(QString::number(painted)));

        // The directory filters itself as the query's search changes; no new call goes out.
        const int calls = r.rig.count(u"api/mobile/shops/{shop}/clients-directory"_s);
        r.container().notifier(debtorsQueryProvider).setSearch(u"client 0042"_s);
        r.settle();
        QCOMPARE(list->view()->listModel()->ids(), QList<qint64>{42});
        // The first number counts the rows that pass the filter, the second every client loaded,
        // so only the first one changes.
        QCOMPARE(count->text(), u"1 / 3000"_s);
        QCOMPARE(r.rig.count(u"api/mobile/shops/{shop}/clients-directory"_s), calls);
    }

    void selectAllTakesTheShownRowsOnly() {
        debtorspagetest::PageRig r;
        r.debtors(pageJson(manyRows(3)));
        r.rig.selectShop();
        auto* list = r.open<RecentDebtorsList>();
        QVERIFY(r.until([&] { return list->view()->listModel()->rowCount() == 3; }));
        DebtorSelection& selection = r.container().notifier(debtorSelectionProvider);
        // Client 99 is selected but not shown. Select-all looks at the shown rows alone and stays
        // unchecked, while the selection bar appears because something is selected.
        selection.toggle(99);  // on another page
        r.settle();
        QCheckBox* all = list->header()->selectAll();
        QCOMPARE(all->checkState(), Qt::Unchecked);
        QVERIFY(list->header()->selectionBar()->isVisibleTo(list->header()));
        QVERIFY(!list->header()->titles().first()->isVisibleTo(list->header()));
        QTest::mouseClick(all, Qt::LeftButton);
        // The shown ids are added behind 99, in the order of the rows. The second click takes out
        // those ids only and leaves 99 selected.
        QCOMPARE(r.container().read(debtorSelectionProvider), QList<qint64>{99} + list->view()->listModel()->ids());
        QCOMPARE(all->checkState(), Qt::Checked);
        QTest::mouseClick(all, Qt::LeftButton);
        QCOMPARE(r.container().read(debtorSelectionProvider), QList<qint64>{99});
        // One of the three shown rows is now selected, which gives the partial state.
        selection.toggle(2);
        r.settle();
        QCOMPARE(all->checkState(), Qt::PartiallyChecked);
        selection.clear();
        r.settle();
        QVERIFY(!list->header()->selectionBar()->isVisibleTo(list->header()));
        QVERIFY(list->header()->titles().first()->isVisibleTo(list->header()));
    }

    void aClickOpensOrTogglesARow() {
        debtorspagetest::PageRig r;
        r.debtors(pageJson(Json::array({debtorJson(4, "Aziz", "+998 90 111 22 33"), debtorJson(5, nullptr)})));
        r.rig.selectShop();
        r.container().notifier(debtorsViewProvider).cycleSort(u"activity"_s);
        // The clicks below rely on client 4 being item 0 and client 5 being item 1, so the view
        // must not reorder them.
        r.container().notifier(debtorsViewProvider).cycleSort(u"activity"_s);  // the server's order
        auto* list = r.open<RecentDebtorsList>();
        DebtorListView* view = list->view();
        QVERIFY(r.until([&] { return view->listModel()->rowCount() == 2; }));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, nameCellOfItem(view, 0));
        QCOMPARE(r.nav.calls.size(), size_t(1));
        QCOMPARE(r.nav.calls[0].kind, u"push"_s);
        QCOMPARE(r.nav.calls[0].location, u"/clients/4"_s);
        // The name and phone travel along with the navigation call, next to the id in its path.
        const QVariantMap extra = r.nav.calls[0].extra.toMap();
        QCOMPARE(extra.value(u"name"_s).toString(), u"Aziz"_s);
        QCOMPARE(extra.value(u"phone"_s).toString(), u"+998 90 111 22 33"_s);

        // The check box toggles; once a row is selected, any click toggles.
        const QRect second = view->itemRect(1);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          QPoint(debtorlist::columnsIn(second).check.center().x(), second.center().y()));
        QCOMPARE(r.container().read(debtorSelectionProvider), QList<qint64>{5});
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, nameCellOfItem(view, 0));
        QCOMPARE(r.container().read(debtorSelectionProvider), (QList<qint64>{5, 4}));
        QCOMPARE(r.nav.calls.size(), size_t(1));

        // A long press toggles and opens nothing.
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, nameCellOfItem(view, 0));
        // Moves the test's clock forward instead of sleeping, so the long-press timer fires while
        // the button is still down. That takes client 4 out of the selection; if the release
        // counted as a click too, it would be put back.
        r.rig.tc->advance(DebtorListView::longPressMs);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, nameCellOfItem(view, 0));
        QCOMPARE(r.container().read(debtorSelectionProvider), QList<qint64>{5});
        QCOMPARE(r.nav.calls.size(), size_t(1));
    }

    // The menu stays open while a reload removes its row; choosing an action afterwards must not
    // open a client who is no longer listed.
    void aMenuForARowThatWentDoesNothing() {
        debtorspagetest::PageRig r;
        r.debtors(pageJson(Json::array({debtorJson(4, "Aziz")})));
        r.rig.selectShop();
        auto* list = r.open<RecentDebtorsList>();
        DebtorListView* view = list->view();
        QVERIFY(r.until([&] { return view->listModel()->rowCount() == 1; }));
        auto menuAfterRightClick = [&] {
            QContextMenuEvent event(QContextMenuEvent::Mouse, nameCellOfItem(view, 0),
                                    view->viewport()->mapToGlobal(nameCellOfItem(view, 0)));
            // sendEvent delivers the event before it returns and does not take ownership, so the
            // event can live on the stack and the menu can be looked up right away by its object
            // name.
            QApplication::sendEvent(view->viewport(), &event);
            QMenu* menu = list->findChild<QMenu*>(u"debtorRowMenu"_s);
            return menu;
        };
        QMenu* menu = menuAfterRightClick();
        QVERIFY(menu);
        QAction* open = menu->findChild<QAction*>(u"openProfile"_s);
        r.debtors(pageJson(Json::array()));
        r.container().invalidate(debtorsProvider);
        // The row has to be gone before the action is triggered, or the test would check an
        // ordinary click on the menu.
        QVERIFY(r.until([&] { return view->listModel()->rowCount() == 0; }));
        open->trigger();
        QVERIFY(r.nav.calls.empty());
        menu->close();
    }
};

// Both classes declare Q_OBJECT in a .cpp file, so the moc output is included at the end of it.
// QtTest finds the private slots to run through that generated code.
BEXLORA_TEST(DebtorRowsTest)
BEXLORA_TEST(DebtorListsTest)
#include "debtor_lists_test.moc"
