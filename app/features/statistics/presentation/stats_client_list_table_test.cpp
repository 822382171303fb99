/*
 * Drives both client lists through their widgets against scripted replies and checks what is
 * asked, drawn and opened. A case sets replies on a ListsRig, mounts a table, acts by key, mouse
 * or provider, lets the rig settle, then compares the last query string and the visible texts. A
 * reply must be set before the mount or the action that asks for it, and settle() must run before
 * a check that depends on the answer. Texts are compared in Uzbek apart from the language case.
 */
#include "features/statistics/presentation/stats_client_list_table.h"

#include "features/statistics/presentation/stats_list_frame.h"
#include "features/statistics/presentation/stats_list_summary.h"
#include "features/statistics/presentation/stats_list_toolbar.h"
#include "features/statistics/presentation/stats_lists_test_support.h"
#include "features/statistics/presentation/stats_panels.h"
#include "features/statistics/presentation/stats_rows_model.h"
#include "features/statistics/presentation/stats_transactions_table.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/text_field.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;
using namespace stats;
using statslisttest::ListsRig;
using statstest::Reply;

namespace {
// The balance is a string, as in the reply body, and a negative one stands for a debt in these
// cases.
Json debtor(int id, const char* name, const char* balance) {
    return Json{
        {"id", id}, {"name", name}, {"phone_number", "+998901112233"}, {"balance", balance}, {"currency_code", "UZS"}};
}

// Works a widget from the keyboard: the default Space clicks a focused button, while combo boxes
// and line edits are given their own key. Cases that use it therefore also cover use without a
// mouse.
void press(QWidget* w, Qt::Key key = Qt::Key_Space) {
    w->setFocus();
    QTest::keyClick(w, key);
}
}  // namespace

class StatsClientListTableTest : public QObject {
    Q_OBJECT

    StatsClientListTable* mountDebtors(ListsRig& rig, StatsClientList list = StatsClientList::debtors) {
        // Mounts either list, the debtors being just the default. The first answer is already
        // drawn when it returns, so callers check the table without another settle().
        return rig.mount(new StatsClientListTable(rig.container(), list, rig.window.get()));
    }
    // Gives the text only while the empty label is the page on show, so a label that is filled but
    // hidden behind the rows or the error does not pass a check.
    static QString emptyText(StatsClientListTable* t) {
        return t->frame()->body()->currentWidget() == t->frame()->emptyLabel() ? t->frame()->emptyLabel()->text()
                                                                               : QString();
    }
    // Opens the dialog through the chip, as a user does. The result is null when no dialog came
    // up, and a new one must be fetched after each closing.
    static OverlayDialog* rangeDialog(ListsRig& rig, StatsClientListTable* t) {
        press(t->toolbar()->rangeChip());
        rig.settle();
        return rig.host->topDialog();
    }
    static QLineEdit* edit(OverlayDialog* d, const char* name) {
        return d->findChild<QLineEdit*>(QString::fromLatin1(name));
    }

private slots:
    // The language is global to the program, so a case that switches it would break the Uzbek
    // texts of the next one. Qt Test runs cleanup() after each case, failed ones included.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void everyChangeAsksPageOneAndTheBadgeCounts() {
        ListsRig rig;
        rig.service.reply("GET", statstest::debtorsRoute,
                          Reply::json(200, statslisttest::debtorsPage({debtor(1, "Ali", "-5000")}, 3, 5)));
        StatsClientListTable* table = mountDebtors(rig);
        // Moving off page 1 first is what makes the later return to page 1 visible in the query
        // string.
        rig.container().notifier(statsDebtorsQueryProvider).setPage(3);
        rig.settle();
        QCOMPARE(rig.lastQuery(statstest::debtorsRoute), u"page=3&currency_id=1"_s);
        // A page number is not a filter: page 3 alone leaves the clear button hidden.
        QVERIFY(!table->toolbar()->clearHolder()->isVisible());

        // The next answers are empty, so the empty text can be checked with filters on and again
        // with them cleared.
        rig.service.reply("GET", statstest::debtorsRoute, Reply::json(200, statslisttest::debtorsPage(Json::array())));
        // Down on a closed combo box takes the next item, here from the default order to the first
        // real sort.
        press(table->toolbar()->sortMenu(), Qt::Key_Down);
        rig.settle();
        QCOMPARE(rig.lastQuery(statstest::debtorsRoute), u"page=1&currency_id=1&sort=highest_debt"_s);
        QCOMPARE(table->toolbar()->sortMenu()->currentText(), u"Katta qarzdorlar"_s);
        QVERIFY(table->toolbar()->clearHolder()->isVisible());
        // The sort counts towards the badge just as a flag does, so it reads 1 here and 3 once
        // both chips are on.
        QCOMPARE(table->toolbar()->clearBadge()->text(), u"1"_s);
        QCOMPARE(emptyText(table), u"Filtrga mos mijoz topilmadi"_s);

        // The page is moved to 2 again, as the query is back on 1 after the sort and a missing
        // reset by the chip would go unseen.
        rig.container().notifier(statsDebtorsQueryProvider).setPage(2);
        rig.settle();
        press(table->toolbar()->dueChip());
        rig.settle();
        QCOMPARE(rig.lastQuery(statstest::debtorsRoute), u"page=1&currency_id=1&due_debts=1&sort=highest_debt"_s);
        QVERIFY(table->toolbar()->dueChip()->isChecked());
        press(table->toolbar()->overpaymentChip());
        rig.settle();
        QCOMPARE(table->toolbar()->clearBadge()->text(), u"3"_s);

        // The toolbar's "Tozalash" clears everything; the menu reads "Standart" again.
        press(table->toolbar()->clearButton());
        rig.settle();
        QCOMPARE(rig.lastQuery(statstest::debtorsRoute), u"page=1&currency_id=1"_s);
        QCOMPARE(table->toolbar()->sortMenu()->currentText(), u"Standart"_s);
        QVERIFY(!table->toolbar()->dueChip()->isChecked());
        QVERIFY(!table->toolbar()->overpaymentChip()->isChecked());
        QVERIFY(!table->toolbar()->clearHolder()->isVisible());
        // The reply is the same empty page as before; only the cleared filters change the text
        // from "no match" to "no debtors".
        QCOMPARE(emptyText(table), u"Qarzdorlar topilmadi"_s);
    }

    void eachListKeepsItsOwnQueryAndEmptyText() {
        ListsRig rig;
        // Both tables live in one container, so a query shared by mistake would show up in the
        // other table.
        StatsClientListTable* debtors = mountDebtors(rig);
        StatsClientListTable* creditors = mountDebtors(rig, StatsClientList::creditors);
        QCOMPARE(emptyText(creditors), u"Haqdor mijozlar yo'q"_s);
        // The same menu position is worded for the list it belongs to: large creditors here, large
        // debtors in the other table.
        QCOMPARE(creditors->toolbar()->sortMenu()->itemText(1), u"Katta haqdorlar"_s);
        press(creditors->toolbar()->dueChip());
        rig.settle();
        QVERIFY(!debtors->toolbar()->dueChip()->isChecked());
        QCOMPARE(rig.lastQuery(statstest::creditorsRoute), u"page=1&currency_id=1&due_debts=1"_s);
        // The debtors' last request still carries no flag, so pressing the creditors' chip did not
        // reach their query.
        QCOMPARE(rig.lastQuery(statstest::debtorsRoute), u"page=1&currency_id=1"_s);
        QCOMPARE(emptyText(debtors), u"Qarzdorlar topilmadi"_s);
    }

    void theRangeDialog() {
        ListsRig rig;
        StatsClientListTable* table = mountDebtors(rig);
        QCOMPARE(table->toolbar()->rangeChip()->text(), u"Summa oralig'i"_s);

        OverlayDialog* dialog = rangeDialog(rig, table);
        QVERIFY(dialog);
        QLineEdit* from = edit(dialog, "statsRangeFromEdit");
        // The dialog opens with the cursor in the first field, so an amount can be typed straight
        // away.
        QCOMPARE(QApplication::focusWidget(), from);
        // Letters, the minus and the space are dropped as they are typed: of "5a-0 00x" the digits
        // 5, 0, 0 and 0 stay, which gives 5000.
        QTest::keyClicks(from, u"5a-0 00x"_s);
        QCOMPARE(from->text(), u"5000"_s);
        QLineEdit* to = edit(dialog, "statsRangeToEdit");
        press(to, Qt::Key_Return);  // Enter in "Gacha" applies
        rig.settle();
        QVERIFY(!rig.host->topDialog());
        // With no upper amount the chip ends in ∞, and the query leaves to_amount out rather than
        // sending it empty.
        QCOMPARE(table->toolbar()->rangeChip()->text(), u"5 000 — ∞"_s);
        QVERIFY(table->toolbar()->rangeChip()->isChecked());
        QCOMPARE(rig.lastQuery(statstest::debtorsRoute), u"page=1&currency_id=1&from_amount=5000"_s);

        // From above to is sent as it is: nothing compares them.
        dialog = rangeDialog(rig, table);
        // The dialog is made anew on each opening and takes its fields from the query, so the
        // applied 5000 is there again.
        QCOMPARE(edit(dialog, "statsRangeFromEdit")->text(), u"5000"_s);
        QTest::keyClicks(edit(dialog, "statsRangeToEdit"), u"100"_s);
        QTest::mouseClick(dialog->findChild<AppButton*>(u"statsRangeApply"_s), Qt::LeftButton);
        rig.settle();
        QCOMPARE(table->toolbar()->rangeChip()->text(), u"5 000 — 100"_s);
        QCOMPARE(rig.lastQuery(statstest::debtorsRoute), u"page=1&currency_id=1&from_amount=5000&to_amount=100"_s);

        // Esc and a click outside change nothing.
        const int asked = rig.service.count("GET", statstest::debtorsRoute);
        dialog = rangeDialog(rig, table);
        // The field is emptied before Esc so that a dialog which applied on closing would lose the
        // 5000 and ask again.
        edit(dialog, "statsRangeFromEdit")->clear();
        QTest::keyClick(edit(dialog, "statsRangeFromEdit"), Qt::Key_Escape);
        rig.settle();
        QVERIFY(!rig.host->topDialog());
        dialog = rangeDialog(rig, table);
        overlaytest::clickOutside(dialog);
        rig.settle();
        QVERIFY(!rig.host->topDialog());
        // An unchanged request count proves more than the chip's text: a reload with the same
        // range would also fail here.
        QCOMPARE(rig.service.count("GET", statstest::debtorsRoute), asked);
        QCOMPARE(table->toolbar()->rangeChip()->text(), u"5 000 — 100"_s);

        // The dialog's "Tozalash" takes the range away and keeps the sort and the flags.
        press(table->toolbar()->dueChip());
        // The flag is set first so that there is something besides the range for the dialog's
        // clear button to leave alone.
        rig.settle();
        dialog = rangeDialog(rig, table);
        QTest::mouseClick(dialog->findChild<AppButton*>(u"statsRangeClear"_s), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.lastQuery(statstest::debtorsRoute), u"page=1&currency_id=1&due_debts=1"_s);
        QCOMPARE(table->toolbar()->rangeChip()->text(), u"Summa oralig'i"_s);
        QVERIFY(table->toolbar()->dueChip()->isChecked());

        // Only a to amount: "0 — 100".
        dialog = rangeDialog(rig, table);
        QTest::keyClicks(edit(dialog, "statsRangeToEdit"), u"100"_s);
        // Key_Enter is the keypad's key, a different code from the Key_Return used above; both
        // have to apply the range.
        press(edit(dialog, "statsRangeToEdit"), Qt::Key_Enter);
        rig.settle();
        QCOMPARE(table->toolbar()->rangeChip()->text(), u"0 — 100"_s);
    }

    void thePagerShowsFromTwoPages_data() {
        // The columns "back" and "forward" say which pair of buttons must be enabled: first and
        // previous, next and last.
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("last");
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("forward");
        QTest::newRow("one page") << 1 << 1 << false << false;
        QTest::newRow("1 of 5") << 1 << 5 << false << true;
        QTest::newRow("3 of 5") << 3 << 5 << true << true;
        QTest::newRow("5 of 5") << 5 << 5 << true << false;
    }
    void thePagerShowsFromTwoPages() {
        QFETCH(int, current);
        QFETCH(int, last);
        QFETCH(bool, back);
        QFETCH(bool, forward);
        ListsRig rig;
        // The reply names its own current page, whatever page was asked for, so one mount is
        // enough to put the pager anywhere.
        rig.service.reply("GET", statstest::debtorsRoute,
                          Reply::json(200, statslisttest::debtorsPage({debtor(1, "Ali", "-5000")}, current, last)));
        StatsClientListTable* table = mountDebtors(rig);
        StatsPagination* pager = table->frame()->pager();
        QCOMPARE(pager->isVisible(), last > 1);
        // With a single page the pager is hidden, so there is nothing left to press.
        if (last == 1) return;
        QCOMPARE(pager->text(), QString::number(current) + u" / "_s + QString::number(last));
        QCOMPARE(pager->firstButton()->isEnabled(), back);
        QCOMPARE(pager->previousButton()->isEnabled(), back);
        QCOMPARE(pager->nextButton()->isEnabled(), forward);
        QCOMPARE(pager->lastButton()->isEnabled(), forward);
        // Goes forward where that is possible, otherwise back: 1 of 5 leads to 2, 3 of 5 to 4, and
        // 5 of 5 to 4.
        QToolButton* go = forward ? pager->nextButton() : pager->previousButton();
        QTest::mouseClick(go, Qt::LeftButton);
        rig.settle();
        // The query is read, not the pager, because the scripted reply goes on naming the old
        // page. The query itself was never moved before the click, so 3 of 5 leading to 4 shows
        // that the pager counts from the page in the reply.
        QCOMPARE(rig.container().read(statsDebtorsQueryProvider).page, forward ? current + 1 : current - 1);
        // A disabled button ignores taps.
        QToolButton* dead = forward ? pager->previousButton() : pager->nextButton();
        // At 3 of 5 both directions are enabled, so that row skips this part; the two end rows run
        // it.
        if (!dead->isEnabled()) {
            const int page = rig.container().read(statsDebtorsQueryProvider).page;
            QTest::mouseClick(dead, Qt::LeftButton);
            rig.settle();
            QCOMPARE(rig.container().read(statsDebtorsQueryProvider).page, page);
        }
    }

    void aRowOpensItsClient() {
        ListsRig rig;
        // The second client has no name, phone or currency. It must still make a row and open by
        // its id.
        rig.service.reply("GET", statstest::debtorsRoute,
                          Reply::json(200, statslisttest::debtorsPage(
                                               {debtor(7, "Ali", "-150000"), Json{{"id", 8}, {"balance", "0"}}})));
        StatsClientListTable* table = mountDebtors(rig);
        QListView* list = table->frame()->list();
        QCOMPARE(table->frame()->body()->currentWidget(), list);
        QCOMPARE(list->model()->rowCount(), 2);
        // visualRect() is in the viewport's coordinates, so the click has to go to the viewport
        // and not to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
        // Exactly one call, so a single click must not open the client twice.
        QCOMPARE(rig.nav.calls.size(), size_t(1));
        QCOMPARE(rig.nav.calls.back().location, u"/clients/8"_s);
        list->setFocus();
        list->setCurrentIndex(list->model()->index(0, 0));
        // Return must open the current row just as a click does; row 0 is chosen since row 1 was
        // opened by mouse.
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(rig.nav.calls.back().location, u"/clients/7"_s);
        // The name and the phone travel with the location as extra data, beside the id in the
        // path.
        const QVariantMap extra = rig.nav.calls.back().extra.toMap();
        QCOMPARE(extra.value(u"name"_s).toString(), u"Ali"_s);
        QCOMPARE(extra.value(u"phone"_s).toString(), u"+998901112233"_s);
    }

    void aFailedFirstPageShowsTheErrorAndRetries() {
        ListsRig rig;
        // The summary fails along with the list, to show that the two are drawn independently: one
        // disappears, the other shows its error.
        rig.service.reply("GET", statstest::summaryRoute, Reply::json(404, Json{{"message", "Not found"}}));
        rig.service.reply("GET", statstest::debtorsRoute, Reply::json(422, Json{{"message", "Server xatosi"}}));
        // Must stand before the request. Qt Test also fails the case when the expected message
        // never comes, so this checks that the failure is logged.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: "_s));
        StatsClientListTable* table = mountDebtors(rig);
        QVERIFY(!table->summary()->isVisible());  // no summary takes no space
        QVERIFY(table->toolbar()->isVisible());
        QCOMPARE(table->frame()->body()->currentWidget(), table->frame()->errorView());
        QCOMPARE(table->frame()->errorView()->text(), u"Server xatosi"_s);
        QVERIFY(!table->frame()->pager()->isVisible());

        // The reply is replaced before the retry is pressed, so the same request now succeeds,
        // with 2 pages to bring the pager up.
        rig.service.reply("GET", statstest::debtorsRoute,
                          Reply::json(200, statslisttest::debtorsPage({debtor(1, "Ali", "-5000")}, 1, 2)));
        QTest::mouseClick(table->frame()->errorView()->retryButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(table->frame()->body()->currentWidget(), table->frame()->list());
        QVERIFY(table->frame()->pager()->isVisible());

        // A failed reload keeps the page; the strip runs only while a held page reloads.
        QVERIFY(!table->frame()->progress()->isVisible());
        rig.service.reply("GET", statstest::debtorsRoute, Reply::json(422, Json{{"message", "Server xatosi"}}));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: "_s));
        rig.container().invalidate(shopDebtorsProvider);
        // Checked before settle(), while the reload is still under way; afterwards the answer has
        // come in and the strip's moment is past.
        QVERIFY(table->frame()->progress()->isVisible());
        rig.settle();
        QCOMPARE(table->frame()->body()->currentWidget(), table->frame()->list());
        // The row from the earlier good reply is still there after the 422.
        QCOMPARE(table->frame()->model()->rowCount(), 1);
    }

    void theSummaryLine() {
        ListsRig rig;
        StatsClientListTable* debtors = mountDebtors(rig);
        StatsClientListTable* creditors = mountDebtors(rig, StatsClientList::creditors);
        QCOMPARE(debtors->summary()->texts(),
                 (QStringList{u"Jami qarz 1 250 001 UZS"_s, u"12 ta mijoz"_s, u"Muddati o'tgan: 3 ta 400 000 UZS"_s}));
        // The creditors' line has two parts where the debtors' has three: it carries no overdue
        // part.
        QCOMPARE(creditors->summary()->texts(), (QStringList{u"Jami haqdorlik 300 000 UZS"_s, u"2 ta mijoz"_s}));
        const QList<StatsSummaryItemView*> items = debtors->summary()->items();
        // The overdue part is the third item, the one drawn in the error colour and explained by a
        // tooltip.
        QCOMPARE(items[2]->valueColor(), AppColors::errorColor());
        QCOMPARE(items[2]->toolTip(), u"muddati o'tgan qarzi bor mijozlarning umumiy qarzi"_s);
        QVERIFY(items[0]->item().emphasised);
    }

    void theTablesFollowALanguageChange() {
        ListsRig rig;
        StatsClientListTable* table = mountDebtors(rig);
        // The settlements table is mounted beside the debtors so that one switch is checked on
        // both kinds of table.
        auto* settlements = rig.mount(new StatsTransactionsTable(rig.container(), rig.window.get()));
        // Both tables already exist here, so the new texts can come only from their handling of
        // the change, not from being built.
        l10n::setLanguage(u"ru");
        rig.settle();
        QCOMPARE(table->frame()->header()->label(0)->text(), u"Имя"_s);
        QCOMPARE(table->frame()->header()->label(4)->text(), u"Баланс"_s);
        QCOMPARE(table->toolbar()->sortMenu()->currentText(), u"По умолчанию"_s);
        QCOMPARE(table->toolbar()->dueChip()->text(), u"Просроченные должники"_s);
        QCOMPARE(table->toolbar()->rangeChip()->text(), u"Диапазон суммы"_s);
        QCOMPARE(emptyText(table), u"Должники не найдены"_s);
        // value(1) gives an empty string if the summary has fewer parts, so a missing part fails
        // the comparison instead of reading past the end.
        QCOMPARE(table->summary()->texts().value(1), u"Клиентов: 12"_s);
        QCOMPARE(settlements->header()->periodButton(3)->text(), u"Всё время"_s);
        QCOMPARE(settlements->frame()->emptyLabel()->text(), u"Транзакций нет"_s);
    }
};

// Q_OBJECT is used inside a .cpp, so the .moc include has to stay below the class.
BEXLORA_TEST(StatsClientListTableTest)
#include "stats_client_list_table_test.moc"
