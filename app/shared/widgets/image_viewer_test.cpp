/*
 * Drives the viewer through a real overlay host against a fake service, on a clock the tests move
 * themselves. Rig opens the viewer through showImageViewer and records in a shared flag when that
 * coroutine completes. The tests wait for the viewer to leave its loading state, or for the flag,
 * and then check what is on screen. They cover a picture that arrives, pictures that cannot be
 * shown and a viewer closed before its answer.
 */
#include "shared/widgets/image_viewer.h"

#include "core/state/spawn.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "shared/widgets/zoom_image_view.h"
#include "testkit/fake_service.h"
#include "testkit/pump.h"
#include "testkit/test_registry.h"

#include <QtCore/QBuffer>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QToolButton>

#include <memory>

using namespace Qt::StringLiterals;
using testkit::Reply;

namespace {
namespace viewertest {

QByteArray pngBytes(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The image writer needs an open device, and the format has to be named because a buffer has
    // no file suffix to take it from.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct Rig {
    explicit Rig(QSize window = {1280, 800}) : fx(window), service(fx.clock) {}

    // Opens the viewer on url; done turns true once it has closed.
    void open(const QString& url, std::function<void()> onOpen = {}) {
        ImageViewer::Options options;
        options.onOpenOutside = std::move(onOpen);
        options.openTooltip = u"Open outside"_s;
        // The coroutine gets its own reference to the flag, so setting it does not depend on the
        // Rig still being there.
        auto finished = done;
        // The lambda captures nothing on purpose. Captures would live in the lambda object, which
        // is gone when open() returns, while the coroutine may still be suspended; parameters are
        // kept in the coroutine's own frame.
        auto task = [](QCoro::Task<void> t, std::shared_ptr<bool> flag) -> QCoro::Task<void> {
            co_await std::move(t);
            *flag = true;
        };
        spawn(task(showImageViewer(fx.page, fx.clock, QUrl(url), std::move(options)), finished));
    }
    // Looked up anew on each call, so it gives null once the dialog has deleted its content, where
    // a stored pointer would dangle.
    ImageViewer* viewer() const { return fx.window->findChild<ImageViewer*>(); }
    bool settledViewer() {
        // The null check comes first, so a viewer that never opened does not pass for a settled
        // one.
        return testkit::runUntil(fx.clock,
                                 [this] { return viewer() && viewer()->state() != ImageViewer::State::Loading; });
    }
    void wheel(QPoint at, int notches) {
        ZoomImageView* view = viewer()->view();
        // Qt counts wheel rotation in eighths of a degree, 120 to a usual notch, so 3 notches send
        // 360.
        QWheelEvent event(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &event);
    }

    // Must stay above service, whose constructor takes fx.clock: members are built in the order of
    // declaration and destroyed in reverse.
    widgettest::HostFixture fx;
    testkit::FakeService service;
    std::shared_ptr<bool> done = std::make_shared<bool>(false);
};

}  // namespace viewertest
}  // namespace

class ImageViewerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // The picture comes by a request without the service's headers, sits in a dialog of at most
    // 720 x 640, and the wheel and a drag move it; the corner buttons open outside and close.
    void thePictureComesBareAndZoomsAndPans() {
        viewertest::Rig rig;
        rig.service.reply("GET", u"storage/r/1.png"_s, Reply::text(200, viewertest::pngBytes({400, 300}), "image/png"));
        int opened = 0;
        rig.open(rig.service.baseUrl() + u"storage/r/1.png"_s, [&opened] { ++opened; });
        // No waiting is needed here: showImageViewer creates the viewer before its first
        // suspension.
        QVERIFY(rig.viewer());
        QCOMPARE(rig.viewer()->state(), ImageViewer::State::Loading);
        QVERIFY(rig.viewer()->spinner()->isVisible());
        QVERIFY(rig.settledViewer());
        QCOMPARE(rig.viewer()->state(), ImageViewer::State::Shown);
        QVERIFY(rig.viewer()->view()->isVisible());

        const std::optional<testkit::Request> sent = rig.service.lastRequest("GET", u"storage/r/1.png"_s);
        QVERIFY(sent);
        QVERIFY(!sent->hasHeader("Authorization"));
        QVERIFY(!sent->hasHeader("X-Requested-With"));

        OverlayDialog* dialog = rig.fx.host->topDialog();
        QVERIFY(dialog);
        // The 1280 x 800 window less margins of 24 leaves 1232 x 752, so the default largest size
        // decides. The frame's own size is checked because the limit includes padding and border.
        QCOMPARE(dialog->frame()->width(), 720);
        QCOMPARE(dialog->frame()->height(), 640);

        ZoomImageView* view = rig.viewer()->view();
        const QRectF fitted = view->shownRect();
        QVERIFY(QRectF(view->rect()).contains(fitted));
        const QPoint middle = view->rect().center();
        rig.wheel(middle, 3);
        QVERIFY(view->zoom() > 1.0);
        const QRectF zoomed = view->shownRect();
        QTest::mousePress(view, Qt::LeftButton, {}, middle);
        QTest::mouseMove(view, middle + QPoint(40, 30));
        QTest::mouseRelease(view, Qt::LeftButton, {}, middle + QPoint(40, 30));
        // Compared with the rectangle after zooming, not the fitted one, so that only the drag can
        // account for the change.
        QVERIFY(view->shownRect().topLeft() != zoomed.topLeft());

        // Over the picture, at its top right.
        QToolButton* open = rig.viewer()->openButton();
        QToolButton* close = rig.viewer()->closeButton();
        QVERIFY(open && open->isVisible() && close->isVisible());
        QCOMPARE(open->toolTip(), u"Open outside"_s);
        // The button's right end lies 8 pixels from the viewer's right edge and 8 below its top,
        // well within the tolerance of 20.
        const QPoint corner = close->mapTo(rig.viewer(), QPoint(close->width(), 0));
        QVERIFY(corner.x() > rig.viewer()->width() - 20 && corner.y() < 20);
        QTest::mouseClick(open, Qt::LeftButton);
        QCOMPARE(opened, 1);
        // Opening the address outside must leave the dialog open; only the close button ends it.
        QVERIFY(rig.fx.host->topDialog());
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(testkit::waitFor([&rig] { return *rig.done; }));
        QVERIFY(!rig.fx.host->topDialog());
    }

    // What cannot be shown leaves the broken mark in an open viewer; a click outside closes it.
    void aPictureThatCannotBeHadShowsTheBrokenMark_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("path");
        QTest::newRow("404") << Reply::text(404, "Not found") << u"storage/x.png"_s;
        // The download succeeds and claims to be a PNG, so this row fails in decoding, unlike the
        // 404 before it.
        QTest::newRow("not a picture") << Reply::text(200, "hello", "image/png") << u"storage/x.png"_s;
        // Refused for its scheme before any request goes out, so the reply in this row is only a
        // filler for the column.
        QTest::newRow("no web address") << Reply::empty(200) << u"ftp://h.test/x.png"_s;
    }
    void aPictureThatCannotBeHadShowsTheBrokenMark() {
        QFETCH(Reply, reply);
        QFETCH(QString, path);
        viewertest::Rig rig({900, 700});
        rig.service.reply("GET", u"storage/x.png"_s, reply);
        // A path that carries its own scheme is used whole; the others are put under the fake
        // service's address.
        rig.open(path.contains(u"://"_s) ? path : rig.service.baseUrl() + path);
        QVERIFY(rig.settledViewer());
        QCOMPARE(rig.viewer()->state(), ImageViewer::State::Failed);
        QVERIFY(rig.viewer()->brokenMark()->isVisible());
        QCOMPARE(rig.viewer()->brokenMark()->pixelSize(), 64);
        QCOMPARE(rig.viewer()->brokenMark()->currentColor(), QColor(0xFFB1B1B1));
        QVERIFY(!rig.viewer()->openButton());  // no action given
        QVERIFY(rig.fx.host->topDialog());
        // In a 900 x 700 window the centred 720 x 640 frame begins near (90, 30), so (4, 4) falls
        // on the scrim around it.
        QTest::mouseClick(rig.fx.host->topDialog(), Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(testkit::waitFor([&rig] { return *rig.done; }));
    }

    // Closed before the picture came: the late answer lands nowhere.
    void closingWhileItLoadsIsSafe() {
        viewertest::Rig rig({600, 500});
        Reply slow = Reply::text(200, viewertest::pngBytes({40, 40}), "image/png");
        slow.delayMs = 3000;
        rig.service.reply("GET", u"storage/slow.png"_s, slow);
        rig.open(rig.service.baseUrl() + u"storage/slow.png"_s);
        OverlayDialog* dialog = rig.fx.host->topDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->frame()->width() <= 600 - 2 * 24);
        QTest::mouseClick(rig.viewer()->closeButton(), Qt::LeftButton);
        QVERIFY(testkit::waitFor([&rig] { return *rig.done; }));
        // Moves the clock past the 3000 ms delay, so the answer falls due after the viewer was
        // closed.
        testkit::advance(rig.fx.clock, 5000);
        // Proves that the request did reach the service; otherwise the test would pass without any
        // late answer to deal with.
        QVERIFY(
            testkit::runUntil(rig.fx.clock, [&rig] { return rig.service.count("GET", u"storage/slow.png"_s) == 1; }));
        testkit::settle();
        QVERIFY(!rig.viewer());
    }
};

BEXLORA_TEST(ImageViewerTest)
#include "image_viewer_test.moc"
