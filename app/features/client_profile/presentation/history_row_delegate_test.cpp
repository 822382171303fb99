#include "features/client_profile/presentation/history_row_delegate.h"

#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"
#include "theme/fonts.h"

#include <QtGui/QFontMetrics>
#include <QtTest/QtTest>

using namespace Qt::StringLiterals;

class HistoryRowDelegateTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // From the history's line at the smallest window to a wide one, the five columns lie side by
    // side inside the line, and the amount column holds a large sum with its currency.
    void theAmountColumnHoldsALargeSum_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("1024 x 640") << 881;
        QTest::newRow("middle") << 1000;
        QTest::newRow("1600 x 900") << 1227;
    }
    void theAmountColumnHoldsALargeSum() {
        QFETCH(int, width);
        const QRect line(20, 0, width, 56);
        const QList<QRect> cols = HistoryRowDelegate::columns(line);
        QCOMPARE(cols.size(), 5);
        QCOMPARE(cols.first().left(), line.left() + 12);
        QVERIFY(cols.last().right() >= line.right() - 13 && cols.last().right() <= line.right() - 12);
        for (qsizetype i = 1; i < cols.size(); ++i) QCOMPARE(cols[i].left(), cols[i - 1].right() + 1);
        const int sum = QFontMetrics(theme::uiFont(14, QFont::DemiBold)).horizontalAdvance(u"-12 500 000.75 UZS"_s);
        QVERIFY2(cols[4].width() >= sum, qPrintable(u"%1 < %2"_s.arg(cols[4].width()).arg(sum)));
        // The status keeps room for its chip.
        QVERIFY(cols[3].width() >= 60);
    }
};

BEXLORA_TEST(HistoryRowDelegateTest)
#include "history_row_delegate_test.moc"
