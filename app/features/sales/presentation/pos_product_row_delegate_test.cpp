#include "features/sales/presentation/pos_product_row_delegate.h"

#include "core/time/clock.h"
#include "features/sales/presentation/pos_product_list_model.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"
#include "theme/app_colors.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QListView>

using namespace Qt::StringLiterals;
using sales::PosProductRowDelegate;

class PosProductRowDelegateTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // The rule under a row covers the row's last pixel line from its first pixel to its last,
    // and nothing above it, wherever the row sits.
    void theRuleUnderARowSpansItsWidth_data() {
        QTest::addColumn<QRect>("rect");
        QTest::newRow("first row") << QRect(5, 0, 400, sales::PosProductRowDelegate::rowHeight);
        QTest::newRow("a row further down and in")
            << QRect(10, 3 * sales::PosProductRowDelegate::rowHeight, 380, sales::PosProductRowDelegate::rowHeight);
    }
    void theRuleUnderARowSpansItsWidth() {
        QFETCH(QRect, rect);
        QListView view;
        sales::PosProductListModel model;
        sales::PosProductRowData row;
        row.product.id = 1;
        row.product.name = u"Cola"_s;
        row.product.price = 1000;
        row.product.currencyCode = u"UZS"_s;
        model.setRows({row});
        view.setModel(&model);
        sales::PosProductRowDelegate delegate(&view, Clock::system());

        const QColor background = Qt::white;
        QImage image(420, 5 * sales::PosProductRowDelegate::rowHeight, QImage::Format_ARGB32_Premultiplied);
        image.fill(background);
        {
            QPainter p(&image);
            QStyleOptionViewItem option;
            option.initFrom(&view);
            option.rect = rect;
            delegate.paint(&p, option, model.index(0));
        }
        QImage blended(1, 1, QImage::Format_ARGB32_Premultiplied);
        blended.fill(background);
        {
            QPainter p(&blended);
            p.fillRect(QRect(0, 0, 1, 1), withAlpha(AppColors::muted(), 0.25));
        }
        const QRgb rule = blended.pixel(0, 0);
        QVERIFY(rule != background.rgb());
        for (int x : {rect.left(), rect.center().x(), rect.right()}) {
            QCOMPARE(image.pixel(x, rect.bottom()), rule);
            QCOMPARE(image.pixel(x, rect.bottom() - 1), background.rgb());
        }
        QCOMPARE(image.pixel(rect.left() - 1, rect.bottom()), background.rgb());
        QCOMPARE(image.pixel(rect.right() + 1, rect.bottom()), background.rgb());
        QCOMPARE(image.pixel(rect.left(), rect.bottom() + 1), background.rgb());
    }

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
