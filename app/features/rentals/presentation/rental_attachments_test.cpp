/*
 * Drives showRentalImage against a scripted service and a recorded system opener, then checks the
 * requests sent and the state of the viewer. One test follows a good path from fetch to opening
 * outside; the other gives an address with a foreign scheme and expects a failed viewer and a
 * toast.
 */
#include "features/rentals/presentation/rental_attachments.h"

#include "core/state/spawn.h"
#include "features/rentals/presentation/rental_pages_test_support.h"
#include "features/rentals/rentals_controller.h"
#include "shared/widgets/image_viewer.h"
#include "testkit/test_registry.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;
using rentalpagestest::Reply;
using rentalpagestest::Rig;

namespace {
// Encodes a real PNG in memory, because the viewer only reaches Shown with bytes it can decode.
QByteArray rentalPng() {
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
}  // namespace

class RentalAttachmentsTest : public QObject {
    Q_OBJECT
private slots:
    // A stored path is joined to the base URL in use and fetched without the token the REST
    // calls carry; the viewer's open button hands the same address to the system's opener.
    void aStoredPictureIsFetchedWithoutTheToken() {
        Rig rig;
        rig.service.reply("GET", u"storage/rentals/1.png"_s, Reply::text(200, rentalPng(), "image/png"));
        (void)rig.tc->waitForSettled(clientRentalsProvider(5));
        // The list request proves that this rig does send a token, so its absence on the picture
        // request below means something.
        const std::optional<testkit::Request> rest = rig.service.lastRequest("GET", rentalpagestest::listRoute);
        QVERIFY(rest && rest->hasHeader("Authorization"));

        auto* page = new QWidget(rig.window.get());
        rig.window->layout()->addWidget(page);
        spawn(showRentalImage(page, rig.container(), u"/storage/rentals/1.png"_s));
        // The viewer is looked up with no waiting between: the task has to create it before it
        // first suspends.
        ImageViewer* viewer = rig.window->findChild<ImageViewer*>();
        QVERIFY(viewer);
        QVERIFY(rig.tc->runUntil([viewer] { return viewer->state() != ImageViewer::State::Loading; }));
        QCOMPARE(viewer->state(), ImageViewer::State::Shown);
        const std::optional<testkit::Request> picture = rig.service.lastRequest("GET", u"storage/rentals/1.png"_s);
        QVERIFY(picture);
        QVERIFY(!picture->hasHeader("Authorization"));

        QCOMPARE(viewer->openButton()->toolTip(), u"Faylni ochish"_s);
        QTest::mouseClick(viewer->openButton(), Qt::LeftButton);
        QCOMPARE(rig.opened->size(), std::size_t(1));
        // The stored path starts with a slash and the expected address has none added, so the join
        // must not double it.
        QCOMPARE(rig.opened->back().toString(), rig.service.baseUrl() + u"storage/rentals/1.png"_s);
        QTest::mouseClick(viewer->closeButton(), Qt::LeftButton);
        rig.settle();
        QVERIFY(!rig.window->findChild<ImageViewer*>());
    }

    // An address the program may not open shows the broken mark and opens nothing outside.
    void anAddressOfAnotherSchemeIsNeverFetchedOrOpened() {
        Rig rig;
        spawn(showRentalImage(rig.window.get(), rig.container(), u"httpx://h.test/r/1.png"_s));
        ImageViewer* viewer = rig.window->findChild<ImageViewer*>();
        QVERIFY(viewer);
        // Checked without running the loop: the failure must be there at once, with no fetch to
        // wait for.
        QCOMPARE(viewer->state(), ImageViewer::State::Failed);
        QTest::mouseClick(viewer->openButton(), Qt::LeftButton);
        QVERIFY(rig.opened->empty());
        QVERIFY(!rig.toasts().isEmpty());  // it could not be opened
    }
};

BEXLORA_TEST(RentalAttachmentsTest)
#include "rental_attachments_test.moc"
