// The program's icon is drawn when a size is asked for: each size is the mark itself, drawn
// sharp at that size, and the window and tray see the sizes they pick from.
#include "app/app_icon.h"

#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"

#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtTest/QTest>

class AppIconTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void offersTheDesktopSizes() {
        const QIcon icon = appIcon();
        QVERIFY(!icon.isNull());
        const QList<QSize> sizes = icon.availableSizes();
        for (int side : {16, 32, 48, 256})
            QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
    }

    void drawsTheMarkAtTheSizeAskedFor_data() {
        QTest::addColumn<int>("side");
        QTest::newRow("tray") << 22;
        QTest::newRow("taskbar") << 48;
        QTest::newRow("large") << 256;
    }
    void drawsTheMarkAtTheSizeAskedFor() {
        QFETCH(int, side);
        const QImage image = appIcon().pixmap(QSize(side, side)).toImage();
        QCOMPARE(image.size(), QSize(side, side));
        // The tile fills the middle; the rounded corners stay clear.
        QVERIFY(qAlpha(image.pixel(side / 2, side / 4)) == 255);
        QVERIFY(qAlpha(image.pixel(0, 0)) < 128);
    }
};

BEXLORA_TEST(AppIconTest)
#include "app_icon_test.moc"
