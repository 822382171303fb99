/*
 * Drives the supplier profile page against a scripted service and checks both what the page shows
 * and which requests leave it. The page tests build a ProfileRig, put the detail, the balance and
 * the canned replies in place before the load that must see them, show the page, then click or
 * choose from the menu. Work triggered by an action finishes in settle(), so results are read
 * after it, and states that last only while a request is out are read before it. Reloads are
 * proved by taking a request count first and comparing the difference. Expected texts are Russian,
 * which init() selects for every test.
 */
#include "features/suppliers/presentation/supplier_profile_page.h"

#include "features/suppliers/presentation/supplier_profile_balance_card.h"
#include "features/suppliers/presentation/supplier_profile_entry_banner.h"
#include "features/suppliers/presentation/supplier_profile_page_test_support.h"
#include "features/suppliers/suppliers_controller.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/supplier_widgets.h"
#include "testkit/test_registry.h"

#include <QtGui/QContextMenuEvent>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using supplierprofiletest::ProfileRig;
using supplierprofiletest::Reply;

namespace {

// Drops the texts and keeps the order, so a comparison checks which items there are and their
// sequence without depending on the language.
QStringList profileMenuValues(SupplierProfilePage* page) {
    QStringList out;
    for (const auto& [value, text] : page->menuItems()) out << value;
    return out;
}

// Sends the context menu event itself instead of a right button press. The event can live on the
// stack because sendEvent delivers it before returning and does not take ownership.
void profileRightClick(QWidget* w) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, w->rect().center(), w->mapToGlobal(w->rect().center()));
    QCoreApplication::sendEvent(w, &event);
}

}  // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the rows for the
// slot of the same name, and init() and cleanup() run around every row.
class SupplierProfilePageTest : public QObject {
    Q_OBJECT
private slots:
    // The language is set outside the test object, so it outlasts a test. Cleanup puts "uz" back,
    // or whatever runs next in the process would start in Russian.
    void init() { l10n::setLanguage(u"ru"); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Marked seen once the first frame is out, and then the list loads again; supplier 0 (a path
    // that is no number) sends nothing but still asks for its detail.
    void marksSeenAfterTheFirstFrame() {
        ProfileRig rig;
        rig.settle();
        // Someone shows the list, so that its reload goes out.
        const Subscription list = rig.container().listen(suppliersListProvider, [] {});
        // Finishes the list's first load before its requests are counted, so that the later
        // difference of one is the reload alone.
        rig.settle();
        // Built by hand because the test has to look between show() and the first settle(). The
        // name passed here, "Nur", differs from the loaded "Nur Savdo" on purpose, so the two
        // sources can be told apart below.
        auto* page = new SupplierProfilePage(rig.container(), 7, u"Nur"_s, rig.window.get());
        rig.window->layout()->addWidget(page);
        page->show();
        // No events have run since show(), so the seen request must not be out yet. A page that
        // sent it from its constructor or straight from show() would fail here.
        QCOMPARE(rig.service.count("POST", supplierprofiletest::seenRoute), 0);
        const int lists = rig.lists();
        rig.settle();
        QCOMPARE(rig.service.count("POST", supplierprofiletest::seenRoute), 1);
        // Routes are matched by their pattern, and the value filled into {id} is read from params
        // as text, hence "7" and not 7.
        QCOMPARE(rig.service.lastRequest("POST", supplierprofiletest::seenRoute)->params.value(u"id"_s), u"7"_s);
        QCOMPARE(rig.lists(), lists + 1);
        // The name from the loaded detail replaces the one given to the constructor.
        QCOMPARE(page->shownName(), u"Nur Savdo"_s);
        QCOMPARE(page->contactLine()->text(), u"+998 90 123 45 67"_s);
        QCOMPARE(page->addressLabel()->text(), u"Chorsu 5"_s);

        // A second rig has its own service, so the request counted above cannot hide one sent for
        // supplier 0.
        ProfileRig zero;
        zero.showProfile(0);
        QCOMPARE(zero.service.count("POST", supplierprofiletest::seenRoute), 0);
        QCOMPARE(zero.service.lastRequest("GET", supplierprofiletest::detailRoute)->params.value(u"id"_s), u"0"_s);
    }

    // The first two columns are the input and the other four the expected result. "records" stands
    // for both the income and the expense button, so no row tells those two apart.
    void actionsFollowRights_data() {
        QTest::addColumn<bool>("owner");
        QTest::addColumn<QString>("permissions");
        QTest::addColumn<bool>("records");
        QTest::addColumn<bool>("sync");
        QTest::addColumn<bool>("balance");
        QTest::addColumn<QStringList>("menu");
        // The owner's permission map is empty and still everything is there: being the owner is
        // enough, no single right is looked for.
        QTest::newRow("owner") << true << u"{}"_s << true << true << true
                               << QStringList{u"edit"_s, u"image"_s, u"refresh"_s, u"delete"_s};
        // Refresh needs no right, so the menu is never empty, even for a seller who may do nothing
        // else.
        QTest::newRow("seller without rights")
            << false << u"{}"_s << false << false << false << QStringList{u"refresh"_s};
        // Editing and deleting rights bring the owner's four menu items in the same order, while
        // the record and sync buttons stay hidden because they hang on other rights.
        QTest::newRow("seller who edits, deletes and sees the balance")
            << false << uR"({"edit-supplier":true,"delete-supplier":true,"view-supplier-statistics":true})"_s << false
            << false << true << QStringList{u"edit"_s, u"image"_s, u"refresh"_s, u"delete"_s};
        QTest::newRow("seller who records and syncs")
            << false
            << uR"({"add-supplier-income":true,"add-supplier-expense":true,"sync-supplier-transactions":true})"_s
            << true << true << false << QStringList{u"refresh"_s};
    }
    void actionsFollowRights() {
        QFETCH(bool, owner);
        QFETCH(QString, permissions);
        ProfileRig rig(owner, Json::parse(permissions.toStdString()));
        SupplierProfilePage* page = rig.showProfile();
        // isVisibleTo(page) asks whether the widget would show if the page did, so the result does
        // not depend on the window being on screen.
        QTEST(page->incomeButton()->isVisibleTo(page), "records");
        QTEST(page->expenseButton()->isVisibleTo(page), "records");
        QTEST(page->syncButton()->isVisibleTo(page), "sync");
        QTEST(page->balanceCard()->isVisibleTo(page), "balance");
        QTEST(profileMenuValues(page), "menu");
        // Rights hide actions but do not disable these two: they stay enabled in every row. What
        // disables them is a failed detail, as the next test shows.
        QVERIFY(page->settingsButton()->isEnabled());
        QVERIFY(page->menuButton()->isEnabled());
    }

    // A failed detail: its message in the retry button, the actions disabled, the banner and the
    // card gone; the retry loads it again.
    void detailFailureOffersRetry() {
        ProfileRig rig;
        rig.service.sequence("GET", supplierprofiletest::detailRoute,
                             {Reply::json(500, Json{{"message", "Server ishlamayapti"}})});
        rig.state->detail["client_income_enabled"] = false;
        SupplierProfilePage* page = rig.showProfile();
        // Waits on the provider's own state, which leaves loading on an error as well as on data,
        // so the checks below cannot run against a page that is still loading.
        rig.tc->runUntil([&] { return !rig.container().read(supplierDetailProvider(7)).isLoading(); });
        rig.settle();
        QVERIFY(page->retryButton()->isVisibleTo(page));
        QCOMPARE(page->retryButton()->text(), u"Server ishlamayapti"_s);
        // Without a detail the name falls back to "Nur", not the detail's "Nur Savdo".
        QCOMPARE(page->shownName(), u"Nur"_s);
        QVERIFY(!page->incomeButton()->isEnabled());
        QVERIFY(!page->settingsButton()->isEnabled());
        QVERIFY(!page->menuButton()->isEnabled());
        QVERIFY(!page->banner()->isVisibleTo(page));
        QVERIFY(!page->balanceCard()->isVisibleTo(page));
    }

    // The guard reads only the page currency's loaded balance, exactly: 0.004 is refused with
    // nothing sent; 0 opens the question, whose tick goes in the body.
    void deleteIsGuardedAndSendsTheTick() {
        ProfileRig rig;
        // With two decimals 0.004 would read as 0.00, so a guard that rounded first would let this
        // delete through.
        rig.state->balance = 0.004;
        SupplierProfilePage* page = rig.showProfile();
        page->chooseMenuItem(u"delete"_s);
        rig.settle();
        QCOMPARE(rig.toasts(),
                 QStringList{u"Нельзя удалить поставщика с ненулевым балансом. Сначала закройте расчёты."_s});
        // The refusal comes as a toast only: the question must not open, and no DELETE may go out.
        QVERIFY(!rig.top());
        QCOMPARE(rig.service.count("DELETE", supplierprofiletest::detailRoute), 0);

        rig.state->balance = 0;
        // Changing the rig's balance alone does nothing for the page, since the guard looks at
        // what was loaded. Invalidating the history makes it load again with 0.
        rig.container().invalidate(supplierHistoryProvider(7));
        rig.settle();
        rig.service.reply("DELETE", supplierprofiletest::detailRoute, Reply::json(200, Json{{"success", true}}));
        // Cancelled: nothing goes.
        page->chooseMenuItem(u"delete"_s);
        rig.settle();
        QVERIFY(rig.top());
        QTest::mouseClick(rig.dialogButton(u"deleteCancel"_s), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.service.count("DELETE", supplierprofiletest::detailRoute), 0);

        page->chooseMenuItem(u"delete"_s);
        rig.settle();
        auto* tick = rig.top()->findChild<QCheckBox*>(u"deleteExclude"_s);
        // The dialog starts unticked each time, so records leave the statistics only by a choice
        // made for this delete.
        QVERIFY(tick && !tick->isChecked());
        QCOMPARE(tick->text(), u"Убрать его записи и из статистики (остатки на складе не изменятся)"_s);
        // Six pixels in at half height hits the tick box at the left edge. The default point, the
        // middle of the widget, could miss the clickable part if the layout stretches it wide.
        QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(6, tick->height() / 2));
        QTest::mouseClick(rig.dialogButton(u"deleteYes"_s), Qt::LeftButton);
        rig.settle();
        // Comparing the whole dumped body also proves that nothing else is sent with the tick.
        QCOMPARE(rig.lastBody("DELETE", supplierprofiletest::detailRoute).dump(),
                 R"({"exclude_from_statistics":true})");
        QVERIFY(rig.toasts().contains(u"Поставщик удалён"_s));
        // The supplier's page has nothing left to show, so the last navigation is a "go" to the
        // list.
        QCOMPARE(rig.nav.calls.back().kind, u"go"_s);
        QCOMPARE(rig.nav.calls.back().location, u"/suppliers"_s);
    }

    // A refusal keeps the page and shows the service's words.
    void refusedDeleteStays() {
        ProfileRig rig;
        SupplierProfilePage* page = rig.showProfile();
        rig.service.reply("DELETE", supplierprofiletest::detailRoute,
                          Reply::json(422, Json{{"message", "Ochiq buyurtmalar bor"}}));
        page->chooseMenuItem(u"delete"_s);
        rig.settle();
        QTest::mouseClick(rig.dialogButton(u"deleteYes"_s), Qt::LeftButton);
        rig.settle();
        // The unticked box sends an empty object: the key is left out, not sent as false.
        QCOMPARE(rig.lastBody("DELETE", supplierprofiletest::detailRoute).dump(), "{}");
        QVERIFY(rig.toasts().contains(u"Ochiq buyurtmalar bor"_s));
        // Calling back() on an empty list is undefined, so emptiness is tested first. Other kinds
        // of navigation are allowed, only a "go" would mean the page was left.
        QVERIFY(rig.nav.calls.empty() || rig.nav.calls.back().kind != u"go"_s);
    }

    // A supplier that is itself a business gets the third tab (on a new bar) and the catalog,
    // which reloads its orders once that page is closed. Reports are a stand-in.
    void businessSupplierAddsOrdersAndCatalog() {
        ProfileRig rig;
        SupplierProfilePage* page = rig.showProfile();
        QCOMPARE(page->tabs()->count(), 2);
        QVERIFY(!page->catalogButton()->isVisibleTo(page));
        QTabBar* before = page->tabs();
        // The spy is what proves that the old bar was destroyed and not just given another tab.
        // After the change the old pointer dangles, so everything below asks the page for its bar
        // again.
        QSignalSpy rebuilt(before, &QObject::destroyed);
        rig.changeDetail(Json{{"is_bexlora_user", true}});
        QCOMPARE(rebuilt.count(), 1);
        QCOMPARE(page->tabs()->count(), 3);
        QCOMPARE(page->tabs()->tabText(2), u"Мои заказы"_s);
        QVERIFY(page->avatar()->look().verified);
        // Showing the third tab matters for the rest of the test: it is what gets the orders
        // loaded, and the reload is counted against that.
        page->tabs()->setCurrentIndex(2);
        QCOMPARE(page->tabViews()->currentWidget()->objectName(), u"supplierOrdersTab"_s);

        QVERIFY(page->catalogButton()->isVisibleTo(page));
        QTest::mouseClick(page->catalogButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.nav.calls.back().location, u"/suppliers/7/catalog"_s);
        // The loaded name travels with the navigation, so the catalog page has it without a
        // request of its own.
        QCOMPARE(rig.nav.calls.back().extra.toMap().value(u"name"_s).toString(), u"Nur Savdo"_s);
        // The orders tab shows, so its orders are loaded.
        const int watched = rig.service.count("GET", u"api/mobile/shops/{shop}/user-orders/outgoing"_s);
        QVERIFY(watched > 0);
        // Completing the result plays the closing of the catalog page. The page waits for it
        // before it reloads, which gives exactly one more orders request.
        rig.nav.calls.back().result->complete(QVariant());
        rig.settle();
        QCOMPARE(rig.service.count("GET", u"api/mobile/shops/{shop}/user-orders/outgoing"_s), watched + 1);

        QTest::mouseClick(page->settingsButton(), Qt::LeftButton);
        // Checked with no settle() in between: the navigation happens within the click itself.
        QCOMPARE(rig.nav.calls.back().location, u"/suppliers/7/settings"_s);
    }

    // Income refused: "Приход" disabled with its reason, "Расход" still on, and the income note.
    void refusedIncomeDisablesItsButton() {
        ProfileRig rig;
        rig.state->detail["client_income_enabled"] = false;
        SupplierProfilePage* page = rig.showProfile();
        QVERIFY(!page->incomeButton()->isEnabled());
        QCOMPARE(page->incomeButton()->toolTip(), u"Этот поставщик не принимает от вас такие записи"_s);
        // The two directions are judged separately, so refusing income leaves the expense button
        // enabled and without a reason in its tooltip.
        QVERIFY(page->expenseButton()->isEnabled());
        QVERIFY(page->expenseButton()->toolTip().isEmpty());
        QVERIFY(page->banner()->refusedNote()->isVisibleTo(page));
        QCOMPARE(page->banner()->refusedText()->text(),
                 u"Этот поставщик не принимает от вас записи прихода. Его записи приходят вам на подтверждение."_s);
        // There is no pending request in this detail. The refused note and the request note are
        // separate widgets, and a refusal alone must not raise the second.
        QVERIFY(!page->banner()->requestNote()->isVisibleTo(page));

        // The button opens what the page is given.
        qint64 opened = 0;
        // The opener stands in for the real dialog and only records the id it gets. It finishes at
        // once through co_return, so settle() has nothing to wait for.
        page->setExpenseDialog([&opened](QWidget*, ProviderContainer&, qint64 id) -> QCoro::Task<void> {
            opened = id;
            co_return;
        });
        QTest::mouseClick(page->expenseButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(opened, 7);
    }

    // Only a positive count is named in the toast. A reply without synced_count and one with 0
    // both give the general success text.
    void syncTellsWhatItDid_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("toast");
        QTest::newRow("five") << uR"({"synced_count":5})"_s << u"Синхронизировано 5 транзакций"_s;
        QTest::newRow("none counted") << uR"({"success":true})"_s << u"Транзакции успешно синхронизированы"_s;
        QTest::newRow("zero") << uR"({"synced_count":0})"_s << u"Транзакции успешно синхронизированы"_s;
    }
    void syncTellsWhatItDid() {
        QFETCH(QString, answer);
        ProfileRig rig;
        SupplierProfilePage* page = rig.showProfile();
        rig.service.reply("POST", supplierprofiletest::syncRoute, Reply::json(200, Json::parse(answer.toStdString())));
        // Both counts are taken before the click, because showing the page has already loaded the
        // history and the detail.
        const int histories = rig.service.count("GET", supplierprofiletest::historyRoute);
        const int details = rig.service.count("GET", supplierprofiletest::detailRoute);
        QTest::mouseClick(page->syncButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.top()->findChildren<QLabel*>().first()->text(), u"Синхронизация транзакций"_s);
        QTest::mouseClick(rig.dialogButton(u"Да"_s), Qt::LeftButton);
        // One pass of the event loop lets the page go on after the dialog and start syncing. A
        // full settle() here could run past the reply, and the syncing state would never be seen.
        QTest::qWait(0);
        QVERIFY(page->isSyncing());
        // While the sync runs its button is hidden, so it cannot be started twice. It comes back
        // once isSyncing() turns false.
        QVERIFY(!page->syncButton()->isVisibleTo(page));
        QVERIFY(rig.tc->runUntil([&] { return !page->isSyncing(); }));
        rig.settle();
        QVERIFY(page->syncButton()->isVisibleTo(page));
        QCOMPARE(rig.lastBody("POST", supplierprofiletest::syncRoute).dump(), R"({"supplier_id":7})");
        // value(0) gives an empty string when no toast came, so the test fails with a comparison
        // instead of stopping on an index out of range.
        QTEST(rig.toasts().value(0), "toast");
        // A sync can change both the records and the supplier, so each is loaded again, once.
        QCOMPARE(rig.service.count("GET", supplierprofiletest::historyRoute), histories + 1);
        QCOMPARE(rig.service.count("GET", supplierprofiletest::detailRoute), details + 1);
    }

    void listedCurrencies_data() {
        QTest::addColumn<QList<qint64>>("enabled");
        QTest::addColumn<qint64>("page");
        QTest::addColumn<QList<qint64>>("listed");
        // The page currency is listed even when it is not enabled: enabled {2} with page currency
        // 1 gives 1 and 2.
        QTest::newRow("enabled 2, page currency 1") << QList<qint64>{2} << qint64(1) << QList<qint64>{1, 2};
        // An empty enabled list means no restriction, not an empty card.
        QTest::newRow("none enabled: all") << QList<qint64>{} << qint64(1) << QList<qint64>{1, 2, 3};
        // The shop's order wins over the order of the enabled list: {3, 1} comes out as 1, 3.
        QTest::newRow("shop order kept") << QList<qint64>{3, 1} << qint64(3) << QList<qint64>{1, 3};
    }
    void listedCurrencies() {
        QFETCH(QList<qint64>, enabled);
        QFETCH(qint64, page);
        const QList<CurrencyInfo> shop{{.id = 1}, {.id = 2}, {.id = 3}};
        QList<qint64> ids;
        for (const CurrencyInfo& c : supplierListedCurrencies(shop, enabled, page)) ids << c.id;
        QTEST(ids, "listed");
        // With 1 as the first argument the answer is no even with both flags on. With 2 the last
        // flag is enough by itself, and with neither flag it is no again.
        QVERIFY(!supplierBalanceInColumns(1, true, true));
        QVERIFY(supplierBalanceInColumns(2, false, true));
        QVERIFY(!supplierBalanceInColumns(2, false, false));
    }

    // Enabled [2] with page currency 1: chips for UZS and USD and the totals line, no columns;
    // a chip picks the page currency; a right click sets it as preferred, and on the preferred
    // one removes it (null goes).
    void chipsPickAndPreferTheCurrency() {
        ProfileRig rig;
        rig.state->detail["enabled_currency_ids"] = Json::array({2});
        // The reply copies the detail as it stands here, so later changes to the rig's detail do
        // not reach the answer to a PUT.
        rig.service.reply("PUT", supplierprofiletest::detailRoute, Reply::json(200, Json{{"data", rig.state->detail}}));
        SupplierProfilePage* page = rig.showProfile();
        SupplierProfileBalanceCard* card = page->balanceCard();
        QCOMPARE(card->listedIds(), (QList<qint64>{1, 2}));
        QVERIFY(!card->inColumns());
        QCOMPARE(card->chips().size(), 2);
        QVERIFY(card->gear()->isVisibleTo(card));
        // Labels and amounts alternate in one list, and all amounts are in the page currency,
        // still UZS at this point.
        QCOMPARE(card->totalsTexts(), (QStringList{u"Приход:"_s, u"150 000 UZS"_s, u"Расход:"_s, u"100 000 UZS"_s,
                                                   u"Баланс:"_s, u"0 UZS"_s}));

        // The chips follow the listed ids 1 and 2, so index 1 is USD.
        QTest::mouseClick(card->chips().at(1), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.container().read(supplierCurrencyIdProvider(7)), 2);
        // Picking a currency loads the history again for it, which the currency_id in the query
        // proves.
        QCOMPARE(rig.service.lastRequest("GET", supplierprofiletest::historyRoute)->queryValue(u"currency_id"_s),
                 u"2"_s);

        // The page currency is listed, so UZS, not enabled, leaves the chips.
        QCOMPARE(card->listedIds(), QList<qint64>{2});
        // USD has moved from index 1 to index 0, which is why the clicks below use at(0).
        QCOMPARE(card->chips().size(), 1);
        profileRightClick(card->chips().at(0));
        rig.settle();
        QCOMPARE(rig.top()->findChildren<QLabel*>().first()->text(), u"Сделать USD основной валютой"_s);
        QTest::mouseClick(rig.dialogButton(u"Подтвердить"_s), Qt::LeftButton);
        rig.settle();
        const Json set = rig.lastBody("PUT", supplierprofiletest::detailRoute);
        QCOMPARE(set.value("preferred_currency_id", Json()).dump(), "2");
        // The PUT carries the supplier's name next to the currency, so setting a preference does
        // not send the id alone.
        QCOMPARE(set.value("name", Json()).dump(), R"("Nur Savdo")");

        // The canned PUT reply holds no preference, so the detail is changed here to make USD the
        // preferred currency. The star on the chip and the other dialog title follow from that.
        rig.changeDetail(Json{{"preferred_currency_id", 2}});
        QVERIFY(card->chips().at(0)->text().startsWith(u"★"_s));
        profileRightClick(card->chips().at(0));
        rig.settle();
        QCOMPARE(rig.top()->findChildren<QLabel*>().first()->text(), u"Снять основную валюту"_s);
        QTest::mouseClick(rig.dialogButton(u"Подтвердить"_s), Qt::LeftButton);
        rig.settle();
        const Json body = rig.lastBody("PUT", supplierprofiletest::detailRoute);
        // The key must be present and null. Reading it with a null default, as above, would not
        // tell a removal from a key that was left out.
        QVERIFY(body.contains("preferred_currency_id") && body["preferred_currency_id"].is_null());
    }

    // A long press on a column does what a right click does; a tap picks the column's currency.
    void columnsOnTheShopSwitch() {
        ProfileRig rig;
        rig.state->shopMulti = true;
        SupplierProfilePage* page = rig.showProfile();
        SupplierProfileBalanceCard* card = page->balanceCard();
        // The shop's switch is enough for columns here, with nothing enabled on the supplier's
        // side by this test. Columns replace both the chips and the totals line.
        QVERIFY(card->inColumns());
        QCOMPARE(card->columns().size(), 3);
        QVERIFY(card->chips().isEmpty());
        QVERIFY(card->totalsTexts().isEmpty());
        CardFrame* usd = card->columns().at(1);
        QVERIFY(overlaytest::labelTexts(usd).contains(u"-120,5 USD"_s) ||
                overlaytest::labelTexts(usd).join(u'|').contains(u"USD"_s));
        // Press, 600 on the rig's clock, then release makes a long press. The clock must move
        // before the release, or the same two events would be a tap.
        QTest::mousePress(usd, Qt::LeftButton, {}, QPoint(10, 10));
        rig.tc->advance(600);
        QTest::mouseRelease(usd, Qt::LeftButton, {}, QPoint(10, 10));
        rig.settle();
        QVERIFY(rig.top());
        QCOMPARE(rig.top()->findChildren<QLabel*>().first()->text(), u"Сделать USD основной валютой"_s);
        QTest::mouseClick(rig.dialogButton(u"Отмена"_s) ? rig.dialogButton(u"Отмена"_s)
                                                        : rig.top()->findChildren<QAbstractButton*>().first(),
                          Qt::LeftButton);
        rig.settle();
        // The page currency is still 1: the release that ends a long press must not count as a tap
        // as well.
        QCOMPARE(rig.container().read(supplierCurrencyIdProvider(7)), 1);
        QTest::mouseClick(card->columns().at(1), Qt::LeftButton, {}, QPoint(10, 10));
        rig.settle();
        QCOMPARE(rig.container().read(supplierCurrencyIdProvider(7)), 2);
        QCOMPARE(card->columns().at(1)->property("current").toBool(), true);
    }

    // The supplier's request with its values, answered once; the banner follows the new detail.
    void entryRequestIsAnswered() {
        ProfileRig rig;
        rig.state->detail["pending_entry_request"] =
            Json{{"id", 9}, {"client_income_enabled", true}, {"client_expense_enabled", false}};
        // The request's id, 9, is written out in the route while the shop and the supplier stay
        // placeholders, so answering any other request would not match.
        const QString accept = u"api/mobile/shops/{shop}/suppliers/{id}/entry-requests/9/accept"_s;
        rig.service.reply("POST", accept, Reply::json(200, Json{{"success", true}}));
        SupplierProfilePage* page = rig.showProfile();
        SupplierEntryRequestBanner* banner = page->banner();
        QVERIFY(banner->requestNote()->isVisibleTo(page));
        QCOMPARE(banner->requestValues()->text(), u"Доход: разрешено · Расход: запрещено"_s);
        // The request asks for expenses to be off, but that is only proposed. The refused note
        // goes by the detail's own flags, which still allow them.
        QVERIFY(!banner->refusedNote()->isVisibleTo(page));
        QTest::mouseClick(banner->acceptButton(), Qt::LeftButton);
        // Read before settle(), while the answer is still out. The click itself makes the banner
        // busy and disables both buttons, so a second answer cannot be sent.
        QVERIFY(banner->isBusy());
        QVERIFY(!banner->acceptButton()->isEnabled() && !banner->rejectButton()->isEnabled());
        // The detail changes before settle() lets the reply arrive, because the banner loads it
        // again after the answer and has to find the new state.
        rig.state->detail.erase("pending_entry_request");
        rig.state->detail["client_expense_enabled"] = false;
        rig.settle();
        QCOMPARE(rig.service.count("POST", accept), 1);
        QVERIFY(!banner->isBusy());
        QVERIFY(!banner->requestNote()->isVisibleTo(page));
        // Now the flag is in the detail itself, so the refused note takes the place of the request
        // and names expenses.
        QCOMPARE(banner->refusedText()->text(),
                 u"Этот поставщик не принимает от вас записи расхода. Его записи приходят вам на подтверждение."_s);
    }

    // A refused answer keeps the request and shows why.
    void refusedAnswerKeepsTheRequest() {
        ProfileRig rig;
        rig.state->detail["pending_entry_request"] =
            Json{{"id", 9}, {"client_income_enabled", false}, {"client_expense_enabled", false}};
        rig.service.reply("POST", u"api/mobile/shops/{shop}/suppliers/{id}/entry-requests/9/reject"_s,
                          Reply::json(409, Json{{"message", "So'rov eskirgan"}}));
        SupplierProfilePage* page = rig.showProfile();
        // A refused answer changed nothing at the service, so the count must stay as it is: no
        // detail is loaded again.
        const int details = rig.service.count("GET", supplierprofiletest::detailRoute);
        QTest::mouseClick(page->banner()->rejectButton(), Qt::LeftButton);
        rig.settle();
        QVERIFY(rig.toasts().contains(u"So'rov eskirgan"_s));
        QCOMPARE(rig.service.count("GET", supplierprofiletest::detailRoute), details);
        QVERIFY(page->banner()->requestNote()->isVisibleTo(page));
        // The banner leaves its busy state after a refusal too, so the user can answer again.
        QVERIFY(page->banner()->acceptButton()->isEnabled());
    }
};

// The moc include has to stay at the end: a Q_OBJECT class defined in a .cpp file needs its
// generated code in the same file, after the class.
BEXLORA_TEST(SupplierProfilePageTest)
#include "supplier_profile_page_test.moc"
