/*
 * Checks the sizes and layout of chat photos, the choice of addresses that may be opened, and the
 * behaviour of the album, the voice note and the photo viewer. The pure functions are called with
 * plain values, while the widgets are shown in a bubbletest::Rig made afresh in each test that
 * needs one. The rig's opener stands in for the platform's: it records the addresses it is given
 * in opened->urls and reports opened->answer as the outcome. A test that switches the language to
 * Russian restores Uzbek through a scope guard, which the viewer's tooltip check relies on.
 */
#include "features/shop_chat/presentation/widgets/media_contents.h"

#include "core/state/spawn.h"
#include "features/shop_chat/presentation/widgets/bubble_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/image_viewer.h"
#include "testkit/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Sets nothing but the sizes. A missing size and a zero size are different cases for the height,
// hence the optionals.
ChatAttachment mediaPhoto(std::optional<int> w, std::optional<int> h) {
    ChatAttachment a;
    a.width = w;
    a.height = h;
    return a;
}

// A note of 65 000 ms without a waveform, so a widget built from it has to fall back to the
// default bars.
ChatAttachment mediaNote(std::optional<QString> url, bool listened = false) {
    ChatAttachment a;
    a.id = 41;
    a.type = u"voice"_s;
    a.url = std::move(url);
    a.durationMs = 65'000;
    a.listened = listened;
    return a;
}

}  // namespace

// Each slot builds its own widgets and data, so the tests do not depend on the order in which they
// run.
class ChatMediaTest : public QObject {
    Q_OBJECT
private slots:
    void singlePhotoHeight_data() {
        QTest::addColumn<std::optional<int>>("w");
        QTest::addColumn<std::optional<int>>("h");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // 280 × 900 / 1200 = 210, which lies within the limits of 120 and 340.
        QTest::newRow("4:3") << std::optional<int>(1200) << std::optional<int>(900) << 280 << 210;
        // 280 × 2000 / 400 would be 1400, so the upper limit applies.
        QTest::newRow("tall, held") << std::optional<int>(400) << std::optional<int>(2000) << 280 << 340;
        // Without sizes the ratio is 4:3, and 280 × 3 / 4 = 210.
        QTest::newRow("no sizes") << std::optional<int>() << std::optional<int>() << 280 << 210;
        // A height of 0 is read as 1, which avoids dividing by zero; the resulting sliver is
        // raised to the lower limit.
        QTest::newRow("zero height") << std::optional<int>(1200) << std::optional<int>(0) << 280 << 120;
        // Below a width of 280 the sizes are ignored and the tile is square.
        QTest::newRow("thumbnail square") << std::optional<int>(1200) << std::optional<int>(900) << 52 << 52;
    }
    void singlePhotoHeight() {
        QFETCH(std::optional<int>, w);
        QFETCH(std::optional<int>, h);
        QFETCH(int, width);
        QFETCH(int, height);
        QCOMPARE(chatSinglePhotoHeight(mediaPhoto(w, h), width), height);
    }

    void albumLayouts() {
        const auto photos = [](int n) { return QList<ChatAttachment>(n, mediaPhoto(800, 600)); };
        // Seven: six tiles, the sixth covered with the one beyond.
        QList<ChatPhotoTile> tiles = chatAlbumTiles(photos(7), 280);
        QCOMPARE(tiles.size(), 6);
        QCOMPARE(tiles.last().extra, 1);
        for (int i = 0; i < 5; ++i) QCOMPARE(tiles[i].extra, 0);
        QCOMPARE(chatAlbumTiles(photos(6), 280).last().extra, 0);
        // Five: rows of two, the last tile alone in the left half.
        tiles = chatAlbumTiles(photos(5), 280);
        // The gap is 2, so a tile is (280 - 2) / 2 = 139 wide and the right one starts at 141. The
        // third row starts at 2 × (120 + 2) = 244.
        QCOMPARE(tiles[4].rect, QRectF(0, 244, 139, 120));
        QCOMPARE(tiles[1].rect, QRectF(141, 0, 139, 120));
        // Three: a big one beside a column of two.
        tiles = chatAlbumTiles(photos(3), 280);
        // The big tile spans the column beside it: two tiles of 100 and the gap of 2. It takes two
        // thirds of the 278 left after the gap, about 185.3, and the column gets the remaining
        // 92.7.
        QCOMPARE(tiles[0].rect.height(), 202.0);
        QCOMPARE(tiles[0].rect.width(), 278.0 * 2 / 3);
        QCOMPARE(tiles[2].rect, QRectF(tiles[1].rect.left(), 102, 280 - 2 - 278.0 * 2 / 3, 100));
        // Two side by side.
        tiles = chatAlbumTiles(photos(2), 280);
        // Two photos use the same halves of 139 as a row of two, but are 150 high instead of 120.
        QCOMPARE(tiles[1].rect, QRectF(141, 0, 139, 150));

        bubbletest::Rig rig;
        int tapped = -1;
        auto* album = rig.show(new PhotoAlbum(
            rig.media, photos(7), [&](int i) { tapped = i; }, std::nullopt, nullptr, 280, nullptr));
        // Six shown tiles make three rows: 3 × 120 plus two gaps of 2 is 364.
        QCOMPARE(album->size(), QSize(280, 364));
        // Tile 3 is the right one of the second row, so the click tests both directions of the hit
        // test. The callback receives the photo's index in the list.
        QTest::mouseClick(album, Qt::LeftButton, {}, album->tiles()[3].rect.center().toPoint());
        QCOMPARE(tapped, 3);
    }

    void uploadProgress() {
        bubbletest::Rig rig;
        const QList<ChatAttachment> one{mediaPhoto(800, 600)};
        // A progress of 0 is an upload without a measurable value yet and spins; 0.4 has a value
        // to show, and nullopt means that no upload is running.
        auto* spinning = rig.show(new PhotoAlbum(rig.media, one, {}, 0.0, nullptr, 280, nullptr));
        QVERIFY(spinning->spinner());
        auto* measured = rig.show(new PhotoAlbum(rig.media, one, {}, 0.4, nullptr, 280, nullptr));
        QVERIFY(!measured->spinner());
        auto* none = rig.show(new PhotoAlbum(rig.media, one, {}, std::nullopt, nullptr, 280, nullptr));
        QVERIFY(!none->spinner());
    }

    void durations() {
        QCOMPARE(chatVoiceDuration(65'000), u"1:05"_s);
        QCOMPARE(chatVoiceDuration(std::nullopt), u"0:00"_s);
        // Milliseconds are cut off, not rounded: 600 999 ms is 600 whole seconds, which is 10:00
        // and not 10:01.
        QCOMPARE(chatVoiceDuration(600'999), u"10:00"_s);
    }

    // Only web addresses and the program's own files of a message being sent get opened.
    void openTargets() {
        const QString base = u"http://127.0.0.1:9/"_s;  // joined with one "/"
        QTemporaryDir dir;
        // The file has to exist on disk, because a local path counts only while there is a file
        // behind it.
        const QString local = dir.filePath(u"note.m4a"_s);
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        ChatAttachment a = mediaNote(u"storage/chat/v.m4a"_s);
        QCOMPARE(chatAttachmentTarget(a, base), QUrl(u"http://127.0.0.1:9/storage/chat/v.m4a"_s));
        a.url = u"https://cdn.example.org/v.m4a"_s;
        QCOMPARE(chatAttachmentTarget(a, base), QUrl(u"https://cdn.example.org/v.m4a"_s));
        // The last address has a web scheme but no host, so checking the scheme alone would let it
        // through.
        for (const QString& refused :
             {u"file:///etc/passwd"_s, u"javascript:alert(1)"_s, u"smb://host/share/v"_s, u"http:///nohost"_s}) {
            a.url = refused;
            QVERIFY2(!chatAttachmentTarget(a, base), qPrintable(refused));
        }
        // The refused address from the loop is still set, which shows that an existing local file
        // takes precedence over the url.
        a.localPath = local;
        QCOMPARE(chatAttachmentTarget(a, base), QUrl::fromLocalFile(local));
        // A path that is no file of ours falls back to the address.
        a.localPath = dir.filePath(u"gone.m4a"_s);
        a.url = u"file:///etc/passwd"_s;
        QVERIFY(!chatAttachmentTarget(a, base));
        // The picture of a tile: the thumbnail first, as a web address only.
        ChatAttachment photo = mediaPhoto(800, 600);
        photo.url = u"storage/a.jpg"_s;
        photo.thumbnailUrl = u"storage/a_t.jpg"_s;
        QCOMPARE(chatPictureUrl(photo, base), QUrl(u"http://127.0.0.1:9/storage/a_t.jpg"_s));
        // The full address is still a valid one here, yet the result is nothing: a thumbnail that
        // is present but refused does not fall back to it.
        photo.thumbnailUrl = u"file:///tmp/a.jpg"_s;
        QVERIFY(!chatPictureUrl(photo, base));
    }

    void playingANote() {
        bubbletest::Rig rig;
        int played = 0;
        auto* note = rig.show(new VoiceContent(
            rig.media, mediaNote(u"storage/chat/v.m4a"_s), true, [&] { ++played; }, false, nullptr));
        QVERIFY(note->showsDot());
        // Goes through the real mouse handling, while the later call of play() takes the direct
        // way; both have to open the note.
        QTest::mouseClick(note, Qt::LeftButton, {}, note->playRect().center().toPoint());
        QCOMPARE(played, 1);
        QVERIFY(!note->showsDot());
        QCOMPARE(rig.opened->urls.size(), 1);
        QVERIFY(rig.opened->urls[0].toString().endsWith(u"/storage/chat/v.m4a"_s));
        // Opened again: the player, but no second report.
        note->play();
        // The address goes out on each play, whereas onPlayed is called for the first success
        // only.
        QCOMPARE(rig.opened->urls.size(), 2);
        QCOMPARE(played, 1);
        QVERIFY(rig.toasts().isEmpty());
        // Without a waveform: 32 low bars.
        QCOMPARE(note->levels(), QList<int>(32, 8));
    }

    void aNoteThatCannotBeOpened() {
        bubbletest::Rig rig;
        l10n::setLanguage(u"ru");
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        int played = 0;
        // Refused by the platform, then addresses that must never reach it.
        rig.opened->answer = false;
        auto* refused = rig.show(new VoiceContent(
            rig.media, mediaNote(u"storage/v.m4a"_s), true, [&] { ++played; }, false, nullptr));
        refused->play();
        QCOMPARE(rig.opened->urls.size(), 1);
        QCOMPARE(rig.toasts(), QStringList{u"Не удалось открыть аудио"_s});
        QVERIFY(refused->showsDot());
        rig.opened->answer = true;
        for (const QString& address : {u"file:///home/user/.ssh/id_rsa"_s, u"javascript:alert(1)"_s}) {
            // Removes the previous toast, so the comparison below sees the one raised by this
            // note.
            rig.host->hideToast();
            auto* note = rig.show(new VoiceContent(
                rig.media, mediaNote(address), true, [&] { ++played; }, false, nullptr));
            note->play();
            QCOMPARE(rig.toasts(), QStringList{u"Не удалось открыть аудио"_s});
            QVERIFY(note->showsDot());
        }
        // The single entry is that of the first note; neither of the other two addresses got as
        // far as the opener.
        QCOMPARE(rig.opened->urls.size(), 1);
        // The counter is shared by all three notes, so one stray report from any of them would
        // show here.
        QCOMPARE(played, 0);
    }

    void viewerOpensOnlyWebAddresses() {
        bubbletest::Rig rig;
        spawn(showChatPhotoViewer(rig.window.get(), rig.media, u"storage/chat/a.jpg"_s), rig.window.get());
        rig.settle();
        auto* viewer = rig.host->topDialog()->findChild<ImageViewer*>();
        QVERIFY(viewer);
        // The whole layer, black, no frame around it.
        QVERIFY(!rig.host->topDialog()->options().framed);
        // The content has to fill the layer completely; a margin would let the window show around
        // the black.
        QCOMPARE(rig.host->topDialog()->content()->size(), rig.host->layerRect().size());
        QVERIFY(viewer->openButton()->isEnabled());
        QCOMPARE(viewer->openButton()->toolTip(), u"Brauzerda ochish / saqlash"_s);
        viewer->openButton()->click();
        QCOMPARE(rig.opened->urls.size(), 1);
        QVERIFY(rig.opened->urls[0].toString().endsWith(u"/storage/chat/a.jpg"_s));
        viewer->closeButton()->click();
        rig.settle();
        // Closing has to remove the dialog, otherwise the next topDialog() would return the old
        // viewer.
        QVERIFY(!rig.host->topDialog());

        spawn(showChatPhotoViewer(rig.window.get(), rig.media, u"file:///etc/hosts"_s), rig.window.get());
        rig.settle();
        viewer = rig.host->topDialog()->findChild<ImageViewer*>();
        QVERIFY(!viewer->openButton()->isEnabled());
        // With no web address there is nothing to fetch, so the viewer goes to its failed state
        // instead of loading on.
        QCOMPARE(viewer->state(), ImageViewer::State::Failed);
        // click() does nothing on a disabled button, so the count stays at the one address opened
        // by the first viewer.
        viewer->openButton()->click();
        QCOMPARE(rig.opened->urls.size(), 1);
        viewer->closeButton()->click();
        rig.settle();
    }
};

BEXLORA_TEST(ChatMediaTest)
#include "media_contents_test.moc"
