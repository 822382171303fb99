#include "shared/widgets/zoom_image_view.h"

#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"

#include <QtGui/QWheelEvent>
#include <QtTest/QTest>

namespace {

void wheel(ZoomImageView& view, QPoint at, int notches) {
    QWheelEvent event(at, view.mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &event);
}

}  // namespace

class ZoomImageViewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // Fitted whole and centred: a wide picture in a square box is not cropped.
    void aPictureIsFittedWhole() {
        ZoomImageView view;
        view.resize(300, 300);
        QPixmap wide(400, 200);
        wide.fill(Qt::darkCyan);
        view.setPixmap(wide);
        QCOMPARE(view.shownRect(), QRectF(0, 75, 300, 150));
        view.resize(600, 300);  // taller than needed now: fitted by height
        QCOMPARE(view.shownRect(), QRectF(0, 0, 600, 300));
    }

    // The wheel magnifies about the pointer up to five times and back to the fit; a drag moves
    // a magnified picture but never past its edges; a double click fits it again.
    void theWheelZoomsAndADragPans() {
        ZoomImageView view;
        view.resize(300, 300);
        QPixmap square(100, 100);
        square.fill(Qt::darkGreen);
        view.setPixmap(square);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        const QPoint corner(75, 75);
        wheel(view, corner, 1);
        QVERIFY(view.zoom() > 1.0);
        // The point under the pointer stays put: a quarter of the way in, on both axes.
        const QRectF shown = view.shownRect();
        QCOMPARE((corner.x() - shown.left()) / shown.width(), 0.25);
        QCOMPARE((corner.y() - shown.top()) / shown.height(), 0.25);

        wheel(view, corner, 40);
        QCOMPARE(view.zoom(), ZoomImageView::defaultMaxZoom);
        QCOMPARE(view.shownRect().width(), 1500.0);
        view.setMaxZoom(6.0);  // a viewer may allow more
        wheel(view, corner, 40);
        QCOMPARE(view.zoom(), 6.0);
        QCOMPARE(view.shownRect().width(), 1800.0);

        // Dragged far right and down: stopped with the picture's top-left corner at the view's.
        for (int i = 0; i < 12; ++i) {
            QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(1, 1));
            QTest::mouseMove(&view, QPoint(150, 150));
            QTest::mouseMove(&view, QPoint(299, 299));
            QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(299, 299));
        }
        QCOMPARE(view.shownRect().topLeft(), QPointF(0, 0));

        QTest::mouseDClick(&view, Qt::LeftButton, {}, QPoint(150, 150));
        QCOMPARE(view.zoom(), 1.0);
        QCOMPARE(view.shownRect(), QRectF(0, 0, 300, 300));
        wheel(view, corner, -3);  // never below the fit
        QCOMPARE(view.zoom(), 1.0);

        // Unmagnified, a drag moves nothing.
        QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(150, 150));
        QTest::mouseMove(&view, QPoint(250, 250));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(250, 250));
        QCOMPARE(view.shownRect(), QRectF(0, 0, 300, 300));
    }
};

BEXLORA_TEST(ZoomImageViewTest)
#include "zoom_image_view_test.moc"
