/*
 * Builds the display pieces of an order from a status word or from parsed JSON, then reads back
 * the texts, colours and child widgets they ended up with. The status rows go through the badge
 * and through the look function, the dialog is opened on a host page and closed by its own button,
 * and the table is compared line by line along with its total. Expected texts are in Uzbek unless
 * a case switches the language, and such a case has to switch it back before the next one runs.
 */
#include "features/suppliers/presentation/user_order_widgets.h"

#include "shared/l10n/l10n.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

class UserOrderWidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void statusLooks_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("uz");
        QTest::addColumn<QString>("ru");
        QTest::addColumn<QColor>("color");
        QTest::newRow("accepted") << u"accepted"_s << u"Qabul qilingan"_s << u"Принят"_s << QColor(0xFF2F80ED);
        QTest::newRow("fulfilled") << u"fulfilled"_s << u"Bajarilgan"_s << u"Выполнен"_s << QColor(0xFF17B26A);
        // Rejected and cancelled are compared with the shared error colour instead of a literal,
        // so they follow a change of that colour, while the other rows pin exact values.
        QTest::newRow("rejected") << u"rejected"_s << u"Rad etilgan"_s << u"Отклонён"_s << AppColors::errorColor();
        QTest::newRow("cancelled") << u"cancelled"_s << u"Bekor qilingan"_s << u"Отменён"_s << AppColors::errorColor();
        // An unknown word and a null status share one fallback look, so a status this app has no
        // entry for still gets a label and a colour.
        QTest::newRow("anything else") << u"shipped"_s << u"Kutilmoqda"_s << u"В ожидании"_s << QColor(0xFFFE813A);
        QTest::newRow("none") << QString() << u"Kutilmoqda"_s << u"В ожидании"_s << QColor(0xFFFE813A);
    }
    void statusLooks() {
        QFETCH(QString, status);
        QFETCH(QString, uz);
        QFETCH(QString, ru);
        QFETCH(QColor, color);
        UserOrderStatusBadge badge(status);
        QCOMPARE(badge.label(), uz);
        QCOMPARE(badge.color(), color);
        l10n::setLanguage(u"ru");
        // A failing QCOMPARE returns from the method at once, so the language is restored by a
        // guard. A plain call at the end would be skipped, and later cases would then compare
        // Uzbek texts in Russian.
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        QCOMPARE(userOrderStatusLook(status).label, ru);
    }

    // The rows that are set, the items, the opener's buttons, then "Yopish".
    void theDialog() {
        widgettest::HostFixture fx;
        // Every optional row has its value here: note, delivery time and receipt time. The bare
        // order further down has none of them.
        const UserOrder order = UserOrder::fromJson(Json::parse(
            R"({"id":7,"status":"accepted","note":"Tez","delivery_at":"2025-03-08T10:30:00","created_at":"2025-03-07T09:30:00",
                "received_at":"2025-03-09T12:00:00","items":[{"name":"Olma","quantity":2,"unit_name":"kg","price":5000,
                "line_total":10000,"currency_code":"UZS"}]})"));
        int built = 0;
        // The opener passes two builders: one returns the action buttons, the last one a header
        // widget. The dialog gives each of them the parent to build under.
        OverlayDialog* dialog = openUserOrderDialog(
            fx.page,
            [&built](QWidget* parent) -> QList<QWidget*> {
                ++built;
                auto* b = new QPushButton(u"Act"_s, parent);
                b->setObjectName(u"act"_s);
                return {b};
            },
            order, u"Buyurtma tarkibi"_s, [](QWidget* parent) { return new QLabel(u"Header"_s, parent); });
        QVERIFY(dialog);
        // One run of the builder is expected per dialog; a second would create another set of the
        // opener's buttons.
        QCOMPARE(built, 1);
        // Texts are matched whole, wherever the label sits in the dialog: "#7" comes from the id
        // 7, and "Tez" from the note.
        const QStringList texts = overlaytest::labelTexts(dialog);
        for (const QString& t : {u"Buyurtma tarkibi"_s, u"Header"_s, u"#7"_s, u"Yetkazib berish vaqti"_s, u"Tez"_s,
                                 u"Omborga kirim qilingan"_s})
            QVERIFY2(texts.contains(t), qPrintable(t));
        auto* items = dialog->findChild<UserOrderItemsTable*>(u"userOrderItems"_s);
        QVERIFY(items);
        // The only currency is UZS, so 5000 appears as "5 000" with digits grouped and no code
        // after it.
        QCOMPARE(items->lineTexts(0), (QStringList{u"1. Olma"_s, u"2 kg"_s, u"5 000"_s, u"10 000"_s}));
        // The table has to sit inside the scroll area, so that an order with many lines can be
        // scrolled.
        QVERIFY(dialog->findChild<QScrollArea*>(u"userOrderScroll"_s)->isAncestorOf(items));
        QVERIFY(overlaytest::button(dialog, u"act"_s));
        QTest::mouseClick(overlaytest::button(dialog, u"Yopish"_s), Qt::LeftButton);
        QVERIFY(dialog->isFinished());

        // Without a delivery time, note or receipt, their rows are left out.
        UserOrder bare;
        // Only the status is set, and neither an action builder nor a header is passed, so the
        // dialog must cope with both being absent.
        bare.status = u"pending"_s;
        OverlayDialog* plain = openUserOrderDialog(fx.page, {}, bare, u"T"_s);
        const QStringList plainTexts = overlaytest::labelTexts(plain);
        QVERIFY(plainTexts.contains(u"—"_s));
        QVERIFY(!plainTexts.contains(u"Izoh"_s));
        QVERIFY(!plainTexts.contains(u"Yetkazib berish vaqti"_s));
    }

    // Prices carry a currency only when the order has two or more: the item's, else the order's.
    void theItemsTable_data() {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<QString>("total");
        // The quantity is sent as text to check that "2.5" is read as a number; 2.5 at 300000
        // gives the line total of 750000.
        const QString un = uR"({"name":"Un","quantity":"2.5","unit_name":"qop","price":300000,"line_total":750000,)"_s +
                           uR"("currency_code":"UZS","is_wholesale":true})"_s;
        // The second item has no name, unit or currency, which leads to a dash for the name and a
        // bare "1" for the quantity.
        const QString items = uR"("items":[)"_s + un + uR"(,{"quantity":1,"price":12.5,"line_total":12.5}]})"_s;
        // With two totals each price names its currency. The first item keeps its own UZS, the
        // second has none and takes the order's USD, giving "12.5 USD".
        QTest::newRow("two currencies")
            << uR"({"currency_code":"USD","totals":[{"currency_code":"UZS","total":750000},)"_s +
                   uR"({"currency_code":"USD","total":"12.5"}],)"_s + items
            << QStringList{u"1. Un"_s, u"2.5 qop"_s, u"300 000 UZS"_s, u"750 000 UZS"_s}
            << QStringList{u"2. —"_s, u"1"_s, u"12.5 USD"_s, u"12.5 USD"_s} << u"750 000 UZS · 12.5 USD"_s;
        // The same items with a single total lose the codes on their lines, and only the total
        // keeps one: 750000 and 12.5 make 750 012.5 UZS.
        QTest::newRow("one currency")
            << uR"({"currency_code":"UZS","totals":[{"currency_code":"UZS","total":750012.5}],)"_s + items
            << QStringList{u"1. Un"_s, u"2.5 qop"_s, u"300 000"_s, u"750 000"_s}
            << QStringList{u"2. —"_s, u"1"_s, u"12.5"_s, u"12.5"_s} << u"750 012.5 UZS"_s;
        // Missing numbers read as 0, and the total becomes zero in the order's currency. The empty
        // second list pins that lineTexts gives an empty list for a line past the end.
        QTest::newRow("no totals, no total")
            << uR"({"currency_code":"UZS","totals":[],"items":[{"name":"Un"}]})"_s
            << QStringList{u"1. Un"_s, u"0"_s, u"0"_s, u"0"_s} << QStringList() << u"0 UZS"_s;
    }
    void theItemsTable() {
        QFETCH(QString, order);
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(QString, total);
        const UserOrderItemsTable table(UserOrder::fromJson(Json::parse(order.toStdString())));
        QCOMPARE(table.lineTexts(0), first);
        QCOMPARE(table.lineTexts(1), second);
        QCOMPARE(table.totalText(), total);
        // The wholesale mark goes with the first line only.
        const QList<QLabel*> marks = table.findChildren<QLabel*>(u"wholesaleNote"_s);
        // The expected count is taken from the JSON text itself: the first two rows contain the
        // wholesale key once, the last row not at all.
        QCOMPARE(marks.size(), order.contains(u"is_wholesale"_s) ? 1 : 0);
        if (!marks.isEmpty()) QCOMPARE(marks.first()->text(), u"Ulgurji narxda"_s);
    }
};

BEXLORA_TEST(UserOrderWidgetsTest)
#include "user_order_widgets_test.moc"
