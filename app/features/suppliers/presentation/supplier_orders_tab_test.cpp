/*
 * Runs the orders tab against a stubbed service and checks what a user would meet: row actions,
 * dialogs, toasts, requests sent and busy marks. The rig holds the window, the canned replies and
 * the recorded navigation; a test sets its replies first, because show() starts the load and waits
 * for it to settle. Presses go through clickRow() and clickReceive(), by mouse or by keys, and
 * each settles before it returns, so the checks can follow directly. Request counts are compared
 * with a count taken after the first load.
 */
#include "features/suppliers/presentation/supplier_orders_tab.h"

#include "features/kirim/data/kirim_line.h"
#include "features/kirim/kirim_routes.h"
#include "features/suppliers/presentation/supplier_orders_list_model.h"
#include "features/suppliers/presentation/supplier_orders_row_delegate.h"
#include "features/suppliers/presentation/suppliers_page_test_support.h"
#include "features/suppliers/presentation/user_order_widgets.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/profile_widgets.h"
#include "testkit/test_registry.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using supplierstest::Reply;

namespace {
// The routes go with their placeholders into both reply() and count(), so a stub and its count
// share one key.
const QString ordersTabOutgoing = u"api/mobile/shops/{shop}/user-orders/outgoing"_s;
const QString ordersTabKirim = u"api/mobile/shops/{shop}/user-orders/{id}/kirim"_s;
const QString ordersTabWaybill = u"api/mobile/shops/{shop}/supplier-invoices/nakladnoy/{token}"_s;

// The sums agree: 3 pieces at 50000 make the line total and the order's total of 150000. There is
// no receipt date, so an order starts as not received.
Json ordersTabOrder(qint64 id, const char* status) {
    return Json{{"id", id},
                {"status", status},
                {"created_at", "2025-03-07T09:30:00"},
                {"currency_code", "UZS"},
                {"total", 150000},
                {"items", {{{"name", "Un"}, {"quantity", 3}, {"price", 50000}, {"line_total", 150000}}}}};
}

// 41 can be received (two currencies), 42 was received, 43 and 45 wait for the supplier, 44 has
// a status the program does not know.
Json ordersTabList() {
    Json fulfilled = ordersTabOrder(41, "fulfilled");
    // Totals by currency beside the single total; theRows() expects both of them in the row's
    // text.
    fulfilled["totals"] = {{{"currency_code", "UZS"}, {"total", 150000}}, {{"currency_code", "USD"}, {"total", 12.5}}};
    Json received = ordersTabOrder(42, "fulfilled");
    // The status is the same as that of 41; the receipt date alone makes this order a received
    // one.
    received["received_at"] = "2025-03-09T12:00:00";
    return Json{{"data",
                 {fulfilled, received, ordersTabOrder(43, "pending"), ordersTabOrder(44, "shipped"),
                  ordersTabOrder(45, "accepted")}}};
}

struct OrdersTabRig : supplierspagetest::PageRig {
    OrdersTabRig() {
        // The expected texts in the tests are Russian, so the language is set before any widget is
        // made.
        l10n::setLanguage(u"ru");
        // The default answer; a test that needs another sets it for the same route before show().
        service.reply("GET", ordersTabOutgoing, Reply::json(200, ordersTabList()));
    }
    // The language outlives the rig, so it is put back for the tests that run after this one.
    ~OrdersTabRig() { l10n::setLanguage(u"uz"); }

    SupplierOrdersTab* show() {
        // The tab becomes a child of the rig's window, which deletes it; the rig keeps only a
        // plain pointer.
        tab = new SupplierOrdersTab(container(), 7, window.get());
        window->layout()->addWidget(tab);
        tab->show();
        settle();
        return tab;
    }
    int outgoing() const { return service.count("GET", ordersTabOutgoing); }
    // Looks the row up by the order's id, so the tests do not depend on positions in the list.
    QRect rowRect(qint64 id) const { return tab->list()->visualRect(tab->model()->index(tab->model()->rowOf(id))); }
    // By keys: Enter on the row, or Right to its button and Enter.
    void clickRow(qint64 id) {
        if (byKeys)
            widgettest::keyOnRow(tab->list(), tab->model()->rowOf(id), Qt::Key_Return);
        else
            QTest::mouseClick(tab->list()->viewport(), Qt::LeftButton, {}, rowRect(id).center());
        settle();
    }
    void clickReceive(qint64 id) {
        if (byKeys)
            widgettest::keyOnRow(tab->list(), tab->model()->rowOf(id), Qt::Key_Return, 1);
        else
            QTest::mouseClick(tab->list()->viewport(), Qt::LeftButton, {},
                              supplierorders::receiveButtonRect(rowRect(id)).center());
        // Lets the request and the coroutine behind the press run as far as they can before the
        // test goes on.
        settle();
    }
    bool byKeys = false;
    bool busy(qint64 id) const { return tab->model()->isBusy(tab->model()->at(tab->model()->rowOf(id))); }
    OverlayDialog* top() const { return overlaytest::topDialog(*host); }
    QStringList toasts() const { return overlaytest::toastTexts(*host); }

    SupplierOrdersTab* tab = nullptr;
};
}  // namespace

class SupplierOrdersTabTest : public QObject {
    Q_OBJECT
private slots:
    // Each row's action cell by the order's status and receipt; an unknown status waits in orange
    // but offers nothing.
    void theRows() {
        OrdersTabRig rig;
        SupplierOrdersTab* tab = rig.show();
        // Checks the model against Qt's rules for item models and reports a breach as a failure of
        // this test.
        QAbstractItemModelTester tester(tab->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(tab->title()->text(), u"Мои заказы"_s);
        QCOMPARE(tab->refreshButton()->toolTip(), u"Обновить"_s);
        QCOMPARE(tab->model()->rowCount(), 5);
        using A = supplierorders::Action;
        // 41 and 42 share the status "fulfilled" and differ by the receipt date; "pending" and
        // "accepted" both wait, while "shipped" gets no action.
        const QList<std::pair<qint64, A>> expected{
            {41, A::receive}, {42, A::received}, {43, A::waiting}, {44, A::none}, {45, A::waiting}};
        for (const auto& [id, action] : expected)
            QCOMPARE(supplierorders::actionOf(tab->model()->at(tab->model()->rowOf(id))), action);
        // Row 0 is order 41: the two totals are joined by a dot, the whole sum without decimals
        // and 12.5 with its one.
        QVERIFY(tab->model()->index(0).data(Qt::AccessibleTextRole).toString().endsWith(u"150 000 UZS · 12.5 USD"_s));

        // The received order's dialog has the green receipt row and nothing to receive.
        rig.clickRow(42);
        OverlayDialog* dialog = rig.top();
        QVERIFY(dialog);
        QVERIFY(overlaytest::labelTexts(dialog).contains(u"Состав заказа"_s));
        // Stays false when the row is missing, so the one check below covers both its presence and
        // its colour.
        bool greenRow = false;
        for (InfoRow* row : dialog->findChildren<InfoRow*>())
            if (row->labelLabel()->text() == u"Оприходовано на склад"_s)
                greenRow = row->valueLabel()->palette().color(QPalette::WindowText) == QColor(0xFF17B26A);
        QVERIFY(greenRow);
        QVERIFY(!overlaytest::button(dialog, u"orderReceive"_s));
        // Closed here so that top() finds the next order's dialog and not this one.
        QTest::mouseClick(overlaytest::button(dialog, u"userOrderClose"_s), Qt::LeftButton);
        rig.settle();

        rig.clickRow(44);
        // The unknown status is shown with the waiting label and its orange.
        QCOMPARE(rig.top()->findChild<UserOrderStatusBadge*>()->label(), u"В ожидании"_s);
        QCOMPARE(rig.top()->findChild<UserOrderStatusBadge*>()->color(), QColor(0xFFFE813A));
        QVERIFY(!overlaytest::button(rig.top(), u"orderReceive"_s));
        // A press where a waiting order has no button opens it, and receives nothing.
        QTest::mouseClick(overlaytest::button(rig.top(), u"userOrderClose"_s), Qt::LeftButton);
        rig.settle();
        // Aims at the place of the receive button, which order 43 does not have, so the press
        // counts as one on the row.
        rig.clickReceive(43);
        QVERIFY(rig.top());
        QCOMPARE(rig.service.count("POST", ordersTabKirim), 0);
    }

    // None yet; a failure with no list before; the retry loads again.
    void emptyAndFailed() {
        OrdersTabRig rig;
        // Takes the place of the rig's five orders before the tab asks for them.
        rig.service.reply("GET", ordersTabOutgoing, Reply::json(200, Json{{"data", Json::array()}}));
        SupplierOrdersTab* tab = rig.show();
        QVERIFY(tab->emptyState()->isVisibleTo(tab));
        QCOMPARE(tab->emptyState()->title(), u"Пока нет заказов"_s);

        rig.service.reply("GET", ordersTabOutgoing, Reply::json(422, Json{{"message", "Server ishlamayapti"}}));
        // The failed request logs this line; the test also fails if the line does not come.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: "_s));
        // Another supplier, 8 and not 7, so the failure meets a tab and a provider that have never
        // had a list.
        auto* fresh = new SupplierOrdersTab(rig.container(), 8, rig.window.get());
        rig.window->layout()->addWidget(fresh);
        fresh->show();
        rig.settle();
        QCOMPARE(fresh->body()->page(), AsyncStack::Page::Error);
        QVERIFY(overlaytest::labelTexts(fresh->body()->errorView()).contains(u"Server ishlamayapti"_s));
        // The service recovers before the retry, so the same tab can go from the error page to its
        // rows.
        rig.service.reply("GET", ordersTabOutgoing, Reply::json(200, ordersTabList()));
        const int before = rig.outgoing();
        QTest::mouseClick(overlaytest::button(fresh->body()->errorView(), u"retryButton"_s), Qt::LeftButton);
        rig.settle();
        // Asks only that the retry sent a request, not how many.
        QVERIFY(rig.outgoing() > before);
        QCOMPARE(fresh->body()->page(), AsyncStack::Page::Content);
        QCOMPARE(fresh->model()->rowCount(), 5);
    }

    // Received elsewhere meanwhile: the message, and the orders load again.
    void alreadyReceived() {
        OrdersTabRig rig;
        rig.service.reply("POST", ordersTabKirim, Reply::json(409, Json{{"message", "Oldin"}}));
        rig.show();
        // Taken after the first load, so before + 1 below means exactly one more load, the one the
        // conflict brings.
        const int before = rig.outgoing();
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: "_s));
        rig.clickReceive(41);
        // The toast has the program's own text, not the "Oldin" of the answer.
        QCOMPARE(rig.toasts(), QStringList{u"Этот заказ уже оприходован на склад"_s});
        QCOMPARE(rig.outgoing(), before + 1);
        // The mark is taken off after a refusal too; otherwise the row could not be pressed again.
        QVERIFY(!rig.busy(41));
        QVERIFY(!rig.top());
    }

    // A success without a token: the general error, and nothing loads again.
    void anEmptyToken() {
        OrdersTabRig rig;
        rig.service.reply("POST", ordersTabKirim, Reply::json(200, Json{{"data", {{"token", ""}}}}));
        rig.show();
        const int before = rig.outgoing();
        rig.clickReceive(41);
        QCOMPARE(rig.toasts(), QStringList{u"Произошла ошибка"_s});
        // Nothing changed on the server's list as far as the tab knows, so the rows are kept as
        // they are.
        QCOMPARE(rig.outgoing(), before);
        QVERIFY(!rig.busy(41));
        // Without a token the goods-receipt form is not opened at all.
        QVERIFY(rig.nav.calls.empty());
    }

    // A token: the goods-receipt form with the waybill; the row stays busy (a second press sends
    // nothing) until the form is left, then the orders load again.
    void aTokenKeepsTheRowBusyUntilTheFormCloses_data() {
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("mouse") << false;
        QTest::newRow("keys") << true;
    }
    void aTokenKeepsTheRowBusyUntilTheFormCloses() {
        QFETCH(bool, byKeys);
        OrdersTabRig rig;
        rig.byKeys = byKeys;
        rig.service.reply("POST", ordersTabKirim, Reply::json(200, Json{{"data", {{"token", "so41abc"}}}}));
        rig.service.reply("GET", ordersTabWaybill,
                          Reply::json(200, Json{{"data", {{"products", {{{"name", "Un"}, {"quantity", 3}}}}}}}));
        rig.show();
        // Keys reach the list only when it has the focus, so the keyboard run tabs to it first.
        if (byKeys) QVERIFY(widgettest::tabTo(rig.tab->list()));
        const int before = rig.outgoing();
        rig.clickReceive(41);
        QCOMPARE(rig.nav.moves(), QStringList{u"push /kirim/new"_s});
        // The token of the answer travels to the form in the route's arguments.
        QCOMPARE(rig.nav.calls.back().extra.value<KirimFormArgs>().scan->nakladnoyToken, u"so41abc"_s);
        QVERIFY(rig.busy(41));
        rig.clickReceive(41);
        QCOMPARE(rig.service.count("POST", ordersTabKirim), 1);
        // A press on a busy row's button must not fall through to the row and open its dialog.
        QVERIFY(!rig.top());
        QCOMPARE(rig.outgoing(), before);

        // Completing the pushed route's result plays the user leaving the form; the waiting
        // coroutine goes on from here.
        rig.nav.calls.back().result->complete(QVariant());
        rig.settle();
        QVERIFY(!rig.busy(41));
        QCOMPARE(rig.outgoing(), before + 1);
        // Closing the form without a result is no failure, so no message appears.
        QVERIFY(rig.toasts().isEmpty());
    }

    // The dialog's button closes the dialog first, then receives as the row's does.
    void theDialogReceivesAfterClosing_data() {
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("mouse") << false;
        QTest::newRow("keys") << true;
    }
    void theDialogReceivesAfterClosing() {
        QFETCH(bool, byKeys);
        OrdersTabRig rig;
        rig.byKeys = byKeys;
        rig.service.reply("POST", ordersTabKirim, Reply::json(409, Json{{"message", "Oldin"}}));
        rig.show();
        if (byKeys) QVERIFY(widgettest::tabTo(rig.tab->list()));
        rig.clickRow(41);
        QAbstractButton* receive = overlaytest::button(rig.top(), u"orderReceive"_s);
        QVERIFY(receive);
        QCOMPARE(receive->text(), u"Оприходовать на склад"_s);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: "_s));
        // Both runs press the dialog's button by mouse; byKeys changes only how the dialog was
        // opened.
        QTest::mouseClick(receive, Qt::LeftButton);
        rig.settle();
        QVERIFY(!rig.top());
        // One request from the dialog's button, the same as from the row's.
        QCOMPARE(rig.service.count("POST", ordersTabKirim), 1);
        QCOMPARE(rig.toasts(), QStringList{u"Этот заказ уже оприходован на склад"_s});
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in a source file.
BEXLORA_TEST(SupplierOrdersTabTest)
#include "supplier_orders_tab_test.moc"
