/*
 * Drives the upload repository against a scripted service and checks both sides: the form fields
 * that went out and the result that came back. Each repository test builds its own Fixture, queues
 * replies by method and path, runs the upload task to its end and then inspects the last recorded
 * request. The remaining tests cover the file name helper and the file pickers, which are
 * exercised through real QFileDialog widgets.
 */
#include "core/uploads/upload_repository.h"

#include "core/network/network_test_support.h"
#include "core/uploads/file_pickers.h"
#include "devserver/demo/world.h"
#include "testkit/test_registry.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using testkit::Reply;

namespace {

// Members initialise in declaration order, so repo can bind to rig.api, and dir exists by the time
// the constructor body writes the photo. The directory and the photo in it go away with the
// fixture.
struct Fixture {
    Fixture() {
        photo = dir.filePath(u"chek rasmi.jpg"_s);
        QFile f(photo);
        if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write the photo");
        // The bytes reach the disk when f is closed at the end of the constructor, before an
        // upload can open the same path.
        f.write("JPEGDATA");
    }
    nettest::Rig rig;
    UploadRepository repo{rig.api};
    QTemporaryDir dir;
    QString photo;
};

// The form fields of a multipart body, in order: name -> value (a file: its file name).
QList<QPair<QString, QString>> formFields(const QByteArray& body) {
    // Scans for one part header after another instead of parsing boundaries. This is enough for
    // the small bodies here, but a file whose content held the same header text would be counted
    // as a further field.
    QList<QPair<QString, QString>> out;
    qsizetype at = 0;
    while ((at = body.indexOf("Content-Disposition: form-data; name=\"", at)) >= 0) {
        // 38 is the length of the search text, so at lands on the first character of the name and
        // the next search starts behind this header.
        at += 38;
        const qsizetype nameEnd = body.indexOf('"', at);
        const QString name = QString::fromUtf8(body.mid(at, nameEnd - at));
        const qsizetype lineEnd = body.indexOf("\r\n", nameEnd);
        // The remainder of the header line from the closing quote of the name; only a file part
        // has a filename in it.
        const QByteArray rest = body.mid(nameEnd, lineEnd - nameEnd);
        QString value;
        if (const qsizetype fn = rest.indexOf("filename=\""); fn >= 0) {
            // 10 is the length of the filename=" marker, so the value is what stands between its
            // quotes.
            value = QString::fromUtf8(rest.mid(fn + 10, rest.indexOf('"', fn + 10) - fn - 10));
        } else {
            // A plain field's value starts after the blank line that ends the part's headers (4
            // bytes for the two line breaks) and runs up to the line break before the next
            // boundary.
            const qsizetype start = body.indexOf("\r\n\r\n", lineEnd) + 4;
            value = QString::fromUtf8(body.mid(start, body.indexOf("\r\n--", start) - start));
        }
        out.append({name, value});
    }
    return out;
}

using Fields = QList<QPair<QString, QString>>;

}  // namespace

class UploadRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    void imageFormsCarryTheShopOnlyWhenGiven() {
        Fixture f;
        f.rig.service.reply("POST", u"api/mobile/images/upload"_s,
                            Reply::json(200, Json{{"data", {{"image_id", 77}}}}));
        auto r = f.rig.run(f.repo.uploadImage(5, u"debt"_s, f.photo));
        QVERIFY(r && r->isSuccess());
        QCOMPARE(r->data(), 77);
        auto sent = f.rig.service.lastRequest("POST", u"api/mobile/images/upload"_s);
        // Comparing the whole ordered list also proves that no shop_id was sent, since an extra
        // field would make the lists differ.
        QCOMPARE(formFields(sent->body),
                 (Fields{{u"image"_s, u"chek rasmi.jpg"_s}, {u"model"_s, u"debt"_s}, {u"client_id"_s, u"5"_s}}));
        // The field list shows only the file's name, so its content is checked separately.
        QVERIFY(sent->body.contains("JPEGDATA"));

        // The same reply serves a second upload; with a shop given, shop_id stands between model
        // and client_id.
        r = f.rig.run(f.repo.uploadImage(5, u"debts"_s, f.photo, 12));
        sent = f.rig.service.lastRequest("POST", u"api/mobile/images/upload"_s);
        QCOMPARE(formFields(sent->body), (Fields{{u"image"_s, u"chek rasmi.jpg"_s},
                                                 {u"model"_s, u"debts"_s},
                                                 {u"shop_id"_s, u"12"_s},
                                                 {u"client_id"_s, u"5"_s}}));
    }

    void anImageIdThatIsNotANumberIsAFailure_data() {
        QTest::addColumn<QByteArray>("body");
        // Digits inside a string are not accepted as a number.
        QTest::newRow("text id") << QByteArray(R"({"data":{"image_id":"77"}})");
        QTest::newRow("missing id") << QByteArray(R"({"data":{}})");
        QTest::newRow("data is a list") << QByteArray(R"({"data":[77]})");
        // 1e20 is a valid JSON number but lies above the largest qint64, about 9.22e18, so it has
        // to be refused rather than wrapped.
        QTest::newRow("id past 64 bits") << QByteArray(R"({"data":{"image_id":1e20}})");
    }
    void anImageIdThatIsNotANumberIsAFailure() {
        QFETCH(QByteArray, body);
        Fixture f;
        // Status 200 with a bad body: the failure can come only from parsing, not from the HTTP
        // status.
        f.rig.service.reply("POST", u"api/mobile/images/upload"_s, Reply::text(200, body, "application/json"));
        const auto r = f.rig.run(f.repo.uploadImage(5, u"debt"_s, f.photo));
        QVERIFY(r && r->isFailure());
        QCOMPARE(r->failure().kind, ApiFailureKind::unknown);
    }

    void voiceUploads() {
        Fixture f;
        // The replies are used up in order, one per upload below: with text, without text, and
        // with a text of the wrong type.
        f.rig.service.sequence("POST", u"api/mobile/voice/store"_s,
                               {Reply::json(200, Json{{"data", {{"id", 9}, {"text", "Ikki kilo un"}}}}),
                                Reply::json(200, Json{{"data", {{"id", 10}, {"voice_url", "https://x/v.m4a"}}}}),
                                Reply::json(200, Json{{"data", {{"id", 11}, {"text", 5}}}})});
        auto r = f.rig.run(f.repo.uploadVoice(3, f.photo, 42, u"repayment"_s));
        QCOMPARE(r->data(), (VoiceUpload{9, u"Ikki kilo un"_s}));
        QCOMPARE(formFields(f.rig.service.lastRequest("POST", u"api/mobile/voice/store"_s)->body),
                 (Fields{{u"voice"_s, u"chek rasmi.jpg"_s},
                         {u"client_id"_s, u"3"_s},
                         {u"user_id"_s, u"42"_s},
                         {u"model"_s, u"repayment"_s}}));
        r = f.rig.run(f.repo.uploadVoice(3, f.photo, 42));
        QCOMPARE(r->data(), (VoiceUpload{10, QString()}));  // no transcription
        // Without a model the form holds just voice, client_id and user_id.
        QCOMPARE(formFields(f.rig.service.lastRequest("POST", u"api/mobile/voice/store"_s)->body).size(), 3);
        r = f.rig.run(f.repo.uploadVoice(3, f.photo, 42));
        QVERIFY(r->isFailure());  // a transcription that is not text
    }

    void attachingAnImageToADebt() {
        Fixture f;
        f.rig.service.installDemo();
        // A debt of the demo account's own shop, attached as that account.
        f.rig.setToken(f.rig.service.demoToken(devserver::demoUserId));
        const auto r = f.rig.run(f.repo.attachDebtImage(31, f.photo));
        QVERIFY(r && r->isSuccess());
        // The request is looked up by its route pattern, while sent->path holds the real path with
        // 31 filled in.
        const auto sent = f.rig.service.lastRequest("POST", u"api/mobile/debts/{id}/attach-image"_s);
        QCOMPARE(sent->path, u"api/mobile/debts/31/attach-image"_s);
        QCOMPARE(formFields(sent->body), (Fields{{u"image"_s, u"chek rasmi.jpg"_s}}));
    }

    void anUnreadableFileFailsBeforeAnythingIsSent() {
        Fixture f;
        const QString missing = f.dir.filePath(u"yo'q.png"_s);
        const auto image = f.rig.run(f.repo.uploadImage(5, u"debt"_s, missing));
        QVERIFY(image && image->isFailure());
        // The message names the file without its directory, as fileNameOf gives it.
        QCOMPARE(image->failure().message, u"Faylni o'qib bo'lmadi: yo'q.png"_s);
        const auto voice = f.rig.run(f.repo.uploadVoice(5, missing, 1));
        QVERIFY(voice->isFailure());
        const auto attach = f.rig.run(f.repo.attachDebtImage(5, missing));
        QVERIFY(attach->isFailure());
        // The count covers all three attempts, so the readability check has to come before any
        // request in each of them.
        QCOMPARE(f.rig.service.requests().size(), 0);
    }

    void fileNames_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("windows") << u"C:\\Users\\Ali\\Rasmlar\\chek.jpg"_s << u"chek.jpg"_s;
        QTest::newRow("slashes") << u"/home/ali/chek.jpg"_s << u"chek.jpg"_s;
        // With both separators present the last one decides, whichever kind it is.
        QTest::newRow("mixed") << u"C:\\a/b\\c.png"_s << u"c.png"_s;
        QTest::newRow("bare") << u"chek.jpg"_s << u"chek.jpg"_s;
    }
    void fileNames() {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(fileNameOf(path), name);
    }

    // Each picker is a coroutine that waits for its dialog, so the test starts it, finds the
    // dialog among the top-level widgets, operates it and then waits for the answer to appear.
    void pickersAnswerWhatTheDialogGave() {
        QTemporaryDir dir;
        const QString clip = dir.filePath(u"izoh.m4a"_s);
        // An empty file is enough: it only has to exist so that the dialog can accept it later.
        QFile(clip).open(QIODevice::WriteOnly);
        QWidget window;
        window.show();
        // Polls until a visible QFileDialog turns up; the result stays null if none does, which
        // the callers check before using it.
        const auto dialog = [] {
            QFileDialog* found = nullptr;
            testkit::waitFor([&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) found = d;
                return found != nullptr;
            });
            return found;
        };

        // The outer optional tells that the coroutine has finished, apart from what it answered.
        // The shared pointer is passed by value, so the coroutine frame keeps the slot alive by
        // itself.
        auto images = std::make_shared<std::optional<QStringList>>();
        QCoro::Task<void> t1 = [](QWidget* w, auto out) -> QCoro::Task<void> {
            *out = co_await uploads::pickImages(w, true);
        }(&window, images);
        QFileDialog* d = dialog();
        QVERIFY(d);
        QCOMPARE(d->fileMode(), QFileDialog::ExistingFiles);
        d->reject();
        QVERIFY(testkit::waitFor([&] { return images->has_value(); }));
        // A cancelled image dialog answers an empty list.
        QCOMPARE(**images, QStringList());

        // Two levels: the outer optional is set once the picker returns, the inner one is the
        // picked path or nothing.
        auto audio = std::make_shared<std::optional<std::optional<QString>>>();
        QCoro::Task<void> t2 = [](QWidget* w, auto out) -> QCoro::Task<void> { *out = co_await uploads::pickAudio(w); }(
                                                            &window, audio);
        d = dialog();
        QVERIFY(d);
        QVERIFY(d->nameFilters().first().contains(u"*.opus"_s));
        QCOMPARE(d->windowModality(), Qt::WindowModal);
        d->reject();
        QVERIFY(testkit::waitFor([&] { return audio->has_value(); }));
        // Finished, but with nothing picked.
        QCOMPARE(**audio, std::optional<QString>());

        // Without the reset the next wait would be satisfied at once by the answer of the
        // cancelled dialog.
        audio->reset();
        QCoro::Task<void> t3 = [](QWidget* w, auto out) -> QCoro::Task<void> { *out = co_await uploads::pickAudio(w); }(
                                                            &window, audio);
        d = dialog();
        d->setDirectory(dir.path());
        d->selectFile(clip);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object
        // system.
        QMetaObject::invokeMethod(d, "accept");
        QVERIFY(testkit::waitFor([&] { return audio->has_value(); }));
        QCOMPARE(**audio, std::optional<QString>(clip));
    }
};

BEXLORA_TEST(UploadRepositoryTest)
#include "upload_repository_test.moc"
