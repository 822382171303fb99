#include "features/sales/presentation/pos_product_row_delegate.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

using sales::PosProductRowDelegate;

class PosProductRowDelegateTest : public QObject {
    Q_OBJECT
private slots:
    // The stock is shown whole beside a quantity column in the narrow list of a small window,
    // the name giving up the room; a short stock leaves the columns as they were.
    void theStockColumnHoldsItsText_data() {
        QTest::addColumn<int>("rowWidth");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("stockText");
        QTest::newRow("narrow list, quantity column") << 420 << true << 64;
        QTest::newRow("narrow list, long unit") << 486 << true << 96;
        QTest::newRow("narrow list, plus only") << 420 << false << 64;
        QTest::newRow("wide list") << 900 << true << 64;
        QTest::newRow("short stock") << 420 << true << 10;
    }
    void theStockColumnHoldsItsText() {
        QFETCH(int, rowWidth);
        QFETCH(bool, wide);
        QFETCH(int, stockText);
        const QRect row(0, 0, rowWidth, PosProductRowDelegate::rowHeight);
        const PosProductRowDelegate::Columns c = PosProductRowDelegate::columns(row, wide, stockText);
        QVERIFY2(c.stock.width() >= stockText, qPrintable(QString::number(c.stock.width())));
        // In order, apart, and clear of the quantity controls.
        QVERIFY(c.name.right() < c.stock.left());
        QVERIFY(c.stock.right() < c.price.left());
        QVERIFY(c.price.right() < PosProductRowDelegate::controlsRect(row, wide).left());
        QVERIFY(c.name.width() >= (c.price.right() - c.name.left()) / 6);
        const int free = PosProductRowDelegate::controlsRect(row, wide).left() - 8 - 55;
        // A price keeps its share, and a stock that fits takes no more than its own.
        QCOMPARE(c.price.width(), free - free * 5 / 10 - free * 2 / 10 - 8);
        if (stockText + 8 <= free * 2 / 10) QCOMPARE(c.stock.width(), free * 2 / 10 - 8);
    }
};

BEXLORA_TEST(PosProductRowDelegateTest)
#include "pos_product_row_delegate_test.moc"
