// The road a new user walks on the demo service: the ambassador tab opened, the style with the
// face chosen, a clip made by ffmpeg picked, both consents ticked and the video sent with its
// progress; the tab then says the video is in review. The tab before and during an upload and
// the dialog after it are saved as pictures at the smallest and a wide window in both languages
// (build/screenshots/ugc_*.png).
#include "features/engagement/ugc/presentation/ugc_view.h"

#include "features/engagement/social_tasks/social_tasks_test_support.h"
#include "features/engagement/ugc/presentation/ugc_view_new_video.h"
#include "features/engagement/ugc/presentation/ugc_view_test_support.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/progress_line.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

struct UgcNewVideoDemoUi : ugcviewtest::UiRig {
    explicit UgcNewVideoDemoUi(QSize window = {1280, 800}) : ugcviewtest::UiRig(true, window) {}
    // The view and the tab stay null until this has run, so faceCard() and the checks on the tab
    // may be used only after it.
    ugc::UgcNewVideoTab* open() {
        view = show(new ugc::UgcView(container()));
        tab = view->newVideoTab();
        return tab;
    }
    // A clip of the given length from a real muxer, under the rig's folder.
    QString ffmpegClip(const QString& name, double seconds) {
        // The program is looked up on the PATH. A missing one ends the whole test run through
        // qFatal rather than skipping a row, so a machine without it can't pass by accident.
        const QString ffmpeg = QStandardPaths::findExecutable(u"ffmpeg"_s);
        if (ffmpeg.isEmpty()) qFatal("ffmpeg is missing: install ffmpeg (scripts/setup does)");
        const QString path = rig.files.filePath(name);
        QProcess make;
        make.start(ffmpeg, {u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                            u"testsrc=size=640x360:rate=25"_s, u"-t"_s, QString::number(seconds), u"-c:v"_s, u"mpeg4"_s,
                            u"-q:v"_s, u"2"_s, u"-movflags"_s, u"+faststart"_s, path});
        // waitForFinished() is false when the program didn't start as well as when two minutes ran
        // out, so both end here, as does a non-zero exit code.
        if (!make.waitForFinished(120'000) || make.exitCode() != 0) qFatal("ffmpeg could not make the clip");
        return path;
    }
    // The tile is found by its template's kind, not by its place, so the order in which the
    // service lists the styles doesn't matter. Null means no style with a face was offered.
    ugc::UgcTemplateCard* faceCard() const {
        for (ugc::UgcTemplateCard* card : tab->cards())
            if (card->campaignTemplate().isWithFace()) return card;
        return nullptr;
    }
    // One way to press tiles, buttons and check boxes alike: the widget gets the focus as if
    // reached by Tab, then a Space press and release. A disabled widget doesn't act on it.
    void press(QWidget* w) {
        w->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w, Qt::Key_Space);
    }
    ugc::UgcView* view = nullptr;
    ugc::UgcNewVideoTab* tab = nullptr;
};

}  // namespace

class UgcNewVideoDemoTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Runs after every test function and every data row, so a language set by one can't leak into
    // the next.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void aNewUserSendsAVideo() {
        l10n::setLanguage(u"ru");
        UgcNewVideoDemoUi ui;
        ugc::UgcNewVideoTab* tab = ui.open();
        QCOMPARE(tab->nameLabel()->text(), u"Bexlora ambassadorlari"_s);  // the stored language, Uzbek
        QVERIFY(!tab->reasonBox()->isVisible());
        QVERIFY(tab->selectHint()->isVisible());
        ugc::UgcTemplateCard* face = ui.faceCard();
        QVERIFY(face);
        QCOMPARE(face->rewardLabel()->text(), u"+50 000 UZS"_s);
        QVERIFY(face->exampleButton());
        QTest::mouseClick(face->exampleButton(), Qt::LeftButton);
        // One click on the example must open exactly one link; the address collected here comes
        // from the tile's example button, not from the tile's own tap.
        QCOMPARE(ui.opened.size(), 1);
        QVERIFY(ui.opened.first().endsWith(u"demo/ugc/examples/with_face.mp4"_s));

        ui.press(face);
        QVERIFY(face->isSelected());
        QVERIFY(tab->scriptLabel()->text().startsWith(u"Salom!"_s));
        QCOMPARE(tab->rangeLine()->text(), u"Длительность: 15–60 s"_s);
        // The half second is deliberate input: 21.5 s is 21500 ms, and whole-number division makes
        // it 21 in the file line and in the sent form. The capital extension and the apostrophe
        // must come through to the shown name.
        ui.picked = ui.ffmpegClip(u"Do'konim.MP4"_s, 21.5);
        ui.press(tab->pickButton());
        // The line appears once both the pick and the reading of the clip's length have finished,
        // so waiting for it covers the two steps of runPick().
        QVERIFY(ui.runUntil([tab] { return tab->fileLine()->isVisible(); }));
        QVERIFY(tab->fileLine()->text().startsWith(u"Do'konim.MP4 · Длительность: 21 s · "_s));
        ui.press(tab->consent18Box());
        ui.press(tab->consentShowcaseBox());
        QVERIFY(tab->submitButton()->isEnabled());

        // The spy has to exist before the button is pressed, or the first progress reports would
        // be missed.
        QSignalSpy progress(tab, &ugc::UgcNewVideoTab::uploadProgressChanged);
        ui.press(tab->submitButton());
        QVERIFY(ui.runUntil([&] { return ui.dialog() != nullptr; }));
        QVERIFY(!progress.isEmpty());
        // The share is sent bytes over total bytes, so a finished upload must end on exactly 1.
        QCOMPARE(progress.last().first().toDouble(), 1.0);
        QCOMPARE(ui.dialog()->findChild<QLabel*>(u"ugcPostSubmitBody"_s)->text(),
                 u"После одобрения на ваш баланс будет зачислено 50 000 UZS. Проверка занимает 1–3 рабочих дня."_s);
        QTest::keyClick(ui.dialog()->findChild<AppButton*>(u"ugcPostSubmitOk"_s), Qt::Key_Space);
        QVERIFY(ui.runUntil([&] { return ui.dialog() == nullptr; }));
        // render() fills this box from the campaign's eligibility alone, so its appearance proves
        // that the tab has taken in a newer answer than the one it opened with.
        QVERIFY(ui.runUntil([tab] { return tab->reasonBox()->isVisible(); }));
        QCOMPARE(tab->reasonLabel()->text(), u"Ваше видео уже на проверке."_s);
        QVERIFY(!tab->uploadBlock()->isVisible());
        const auto sent = ui.rig.service.lastRequest("POST", ugctest::submissionsRoute);
        QVERIFY(sent);
        const auto fields = socialtaskstest::formFields(sent->body);
        // The form's fields are read by position, so a change in their order breaks these checks.
        // The last one shows that the file travels as ugc.mp4 and not under the user's own file
        // name.
        QCOMPARE(fields.at(0).second, u"11"_s);
        QCOMPARE(fields.at(2).second, u"21"_s);
        QCOMPARE(fields.at(5).second, u"ugc.mp4"_s);
    }

    void noTextIsCutOff_data() { testkit::addWindowRows(); }
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        UgcNewVideoDemoUi ui(testkit::pageSizeIn(window));
        // Width and language go into the picture's name, for example ugc_start_1920_ru, so the
        // rows of the table don't overwrite each other's pictures.
        const QString size = QString::number(window.width()) + u'_' + language;
        QStringList problems;
        // Text problems are collected over all four states and judged once at the end, so one run
        // lists them all. A failed save is marked at once, but QVERIFY leaves just the lambda and
        // the states after it are still visited.
        auto check = [&](const QString& name) {
            problems << testkit::textFitProblems(ui.host.window.get()) << testkit::squeezedButtons(ui.host.window.get())
                     << testkit::widerThanTheirView(ui.host.window.get());
            QVERIFY(!testkit::saveScreenshot(ui.host.window.get(), u"ugc_%1_%2"_s.arg(name, size)).isEmpty());
        };
        ugc::UgcNewVideoTab* tab = ui.open();
        check(u"start"_s);
        ui.press(ui.faceCard());
        ui.picked = ui.ffmpegClip(u"dokon_video_2026_mart_reklama.mp4"_s, 18);
        ui.press(tab->pickButton());
        QVERIFY(ui.runUntil([tab] { return tab->fileLine()->isVisible(); }));
        // One consent of two is ticked before the picture, so it also shows the consent hint and
        // the disabled send button.
        ui.press(tab->consent18Box());
        check(u"picked"_s);
        // The answer held back, so the upload stays on screen.
        ui.rig.service.reply(
            "POST", ugctest::submissionsRoute,
            testkit::Reply::json(201, Json{{"data", {{"id", 9}, {"status", "pending"}}}}).after(5'000));
        ui.press(tab->consentShowcaseBox());
        ui.press(tab->submitButton());
        QVERIFY(ui.runUntil([tab] { return tab->progressBar()->isVisible(); }));
        ui.settle();
        check(u"uploading"_s);
        // The same 5000 ms as the delay of the held reply. The service's clock is moved on by
        // hand, so the upload picture must be taken before this line.
        ui.rig.serviceClock.advance(5'000);
        QVERIFY(ui.runUntil([&] { return ui.dialog() != nullptr; }));
        ui.settle();
        check(u"dialog"_s);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

BEXLORA_TEST(UgcNewVideoDemoTest)
#include "ugc_new_video_demo_test.moc"
