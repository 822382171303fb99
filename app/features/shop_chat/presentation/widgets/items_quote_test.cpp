/*
 * Checks the items quote from two sides: the text functions, fed with parsed JSON, and the widget,
 * driven by real mouse events. The text cases are a data table, so each row runs as its own test.
 * The widget cases share a helper that makes uniform entries and pass a manual clock, so a hold
 * takes no real time.
 */
#include "features/shop_chat/presentation/widgets/items_quote.h"

#include "core/time/clock.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/long_press.h"
#include "testkit/pump.h"
#include "testkit/test_registry.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// Entries are numbered from 1, so the copied lines also prove their order. Quantity and price are
// JSON strings here: each entry reads "Un 1 · 1 × 1 000", with the price grouped by thousands.
QList<Json> itemsQuoteEntries(int n) {
    QList<Json> items;
    for (int i = 1; i <= n; ++i)
        items << Json{{"name", "Un " + std::to_string(i)}, {"quantity", "1"}, {"price", "1000"}, {"total", "1000"}};
    return items;
}

}  // namespace

class ItemsQuoteTest : public QObject {
    Q_OBJECT
private slots:
    void itemLine_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("total");
        QTest::newRow("fraction")
            << u"{\"name\": \"Guruch\", \"quantity\": \"2.5\", \"unit\": \"kg\", \"price\": \"12000\", \"total\": \"30000\"}"_s
            << u"Guruch · 2.50 kg × 12 000"_s << u"30 000"_s;
        QTest::newRow("whole from a fraction")
            << u"{\"name\": \"Un\", \"quantity\": 3.0}"_s << u"Un · 3"_s << QString();
        // Unusable fields degrade instead of failing: a missing name becomes a dash, a quantity
        // that is no number becomes 0, and the bad price is left out together with its "×".
        QTest::newRow("no name, bad quantity, bad price")
            << u"{\"quantity\": \"x\", \"price\": \"abc\", \"unit\": \"\"}"_s << u"— · 0"_s << QString();
        QTest::newRow("two decimals at most")
            << u"{\"name\": \"Yog\", \"quantity\": \"0.127\", \"price\": 1.5}"_s << u"Yog · 0.13 × 1.5"_s << QString();
    }
    void itemLine() {
        QFETCH(QString, item);
        QFETCH(QString, line);
        QFETCH(QString, total);
        const Json entry = Json::parse(item.toStdString());
        QCOMPARE(itemsQuoteLine(entry), line);
        QCOMPARE(itemsQuoteTotal(entry), total);
    }

    // Three entries with a count of three fit the collapsed form, so a click must change nothing.
    void expandsOnlyWhenThereIsMore() {
        ManualClock clock;
        ItemsQuote three(clock, itemsQuoteEntries(3), 3, std::nullopt);
        QVERIFY(!three.isExpandable());
        QCOMPARE(three.moreText(), QString());
        QTest::mouseClick(&three, Qt::LeftButton);
        QVERIFY(!three.isExpanded());

        // Three sent of seven: collapsed, "4 more".
        ItemsQuote seven(clock, itemsQuoteEntries(3), 7, u"7000"_s);
        // The count passed in decides, not the length of the list: 7 counted less 3 shown leaves 4
        // in the footer.
        QVERIFY(seven.isExpandable());
        QCOMPARE(seven.moreText(), u"yana 4 ta mahsulot"_s);
        l10n::setLanguage(u"ru");
        QCOMPARE(seven.moreText(), u"ещё товаров: 4"_s);
        QCOMPARE(seven.totalText(), u"Итого: 7"_s);
        l10n::setLanguage(u"uz");
        QCOMPARE(seven.accessibleName(), u"Jami: 7 ta"_s);

        ItemsQuote five(clock, itemsQuoteEntries(5), 5, std::nullopt);
        QCOMPARE(five.shownLines().size(), 3);
        QCOMPARE(five.moreText(), u"yana 2 ta mahsulot"_s);
        const int collapsedHeight = five.height();
        QSignalSpy toggled(&five, &ItemsQuote::expandedChanged);
        QTest::mouseClick(&five, Qt::LeftButton);
        QVERIFY(five.isExpanded());
        QCOMPARE(five.shownLines().size(), 5);
        QCOMPARE(five.moreText(), QString());
        QVERIFY(five.height() > collapsedHeight);
        QTest::mouseClick(&five, Qt::LeftButton);
        QVERIFY(!five.isExpanded());
        // One signal for opening and one for closing.
        QCOMPARE(toggled.count(), 2);
    }

    // A long press copies every entry's line, not only the shown ones, and opens nothing.
    void longPressCopiesEveryLine() {
        ManualClock clock;
        QList<Json> items = itemsQuoteEntries(4);
        ItemsQuote quote(clock, items, 4, std::nullopt);
        quote.resize(300, quote.height());
        QSignalSpy copied(&quote, &ItemsQuote::copied);
        // Cleared first, so text left by something else cannot satisfy the comparison below.
        QGuiApplication::clipboard()->clear();
        QTest::mousePress(&quote, Qt::LeftButton, {}, QPoint(20, 10));
        // The hold completes on the manual clock while the button is still down. The release that
        // follows must then not count as a tap, which the last check confirms.
        clock.advance(LongPress::holdMs);
        QTest::mouseRelease(&quote, Qt::LeftButton, {}, QPoint(20, 10));
        QCOMPARE(copied.count(), 1);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 u"Un 1 · 1 × 1 000\nUn 2 · 1 × 1 000\nUn 3 · 1 × 1 000\nUn 4 · 1 × 1 000"_s);
        QVERIFY(!quote.isExpanded());
    }
};

BEXLORA_TEST(ItemsQuoteTest)
#include "items_quote_test.moc"
